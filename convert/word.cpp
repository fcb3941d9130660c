// The word processor's object model, backed by the document-engine worker (engine/).
//
// Calls that need the engine are one request each; the selection is kept here, page-granular,
// so moving it costs no round trip. Pages are never really removed from the engine's document:
// a cut marks them, and the selection no longer sees them.

#include "convert/word.h"

#include "common/failure.h"
#include "common/stage_times.h"
#include "convert/word_session.h"
#include "convert/running_office.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace folivane::word {

namespace {

using engine::Op;
using engine::Reader;
using engine::Writer;

// The sentence requireDocument throws when no open succeeded, so each command on a missing
// document fails with the same text.
QString NoDocument() { return QStringLiteral("This command is not available because no document is open."); }

// The reply's body, after the frame's length and status byte.
std::string_view Body(const std::string &reply) { return std::string_view(reply).substr(detail::Worker::bodyOffset()); }

// An Application made by GetRunningApplication has a null session, so every member but Name throws
// here.
Session &Need(const std::shared_ptr<Session> &session)
{
    if (!session)
        throw Failure(QStringLiteral("This application object only answers its name."));
    return *session;
}

// Which stage of a conversion a request's time counts for.
Stage StageOf(const Writer &message)
{
    // Each request built in this file starts with op(), so the first byte of the message is its op
    // code.
    switch (static_cast<Op>(message.data().front())) {
    case Op::Open:
    case Op::CloseDocument: return Stage::Load;
    case Op::PageCount: return Stage::Print; // the document is laid out to its end

    case Op::RenderPage: return Stage::Paint;
    // Any other request, such as SetIndent, PageText or Paragraphs, counts its time as selection
    // work.
    default: return Stage::Selection;
    }
}

// The resolution a picture was drawn at, which its PNG records (pixels per metre).
void SetResolution(QImage &image, int dpi)
{
    // At 96 dpi: 96 / 0.0254 = 3779.5, which qRound makes 3780 dots per metre on both axes.
    const int perMetre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
}

Writer OpenRequest(const QString &path)
{
    // An empty path is passed on unchanged instead of being made absolute against the current
    // folder.
    const QString absolute = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    // encodeName gives the file-system encoding of the path, which the engine gets as raw bytes.
    return Writer().op(Op::Open).text(QFile::encodeName(absolute).toStdString());
}

[[noreturn]] void Unsupported(const char *member, const char *argument, int value)
{
    // For example, Unsupported("EndKey", "unit", 5) throws "EndKey does not support unit 5."
    throw Failure(QStringLiteral("%1 does not support %2 %3.").arg(QLatin1String(member), QLatin1String(argument)).arg(value));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Session

Session::Session(std::shared_ptr<WorkerPool> pool, int dpi) : m_pool(std::move(pool)), m_worker(m_pool->acquire()), m_dpi(dpi) {}

// Ending here returns the worker to the pool when the last holder of the session goes away.
Session::~Session() { end(); }

std::string Session::call(const Writer &message)
{
    // The timer is made before the worker check, so a call after end() is still timed, with pid 0.
    const StageTimer timer(StageOf(message), m_worker ? static_cast<pid_t>(m_worker->pid()) : 0);
    // After end() the worker is null, and every further request fails as a consequence rather than
    // as a new error.
    if (!m_worker)
        throw ConsequentFailure(QStringLiteral("The application has quit."));
    return m_worker->request(message);
}

void Session::requireDocument() const
{
    if (!m_open)
        throw ConsequentFailure(NoDocument());
}

// True after end() and also while a worker is still held but can no longer be used.
bool Session::engineGone() const { return !m_worker || !m_worker->usable(); }

// -1 stands for "no worker"; a live worker's pid is never negative.
qint64 Session::enginePid() const { return m_worker ? m_worker->pid() : -1; }

void Session::open(const QString &path)
{
    // Opening while a document is open closes it first, so the worker never holds two documents.
    if (m_open)
        close();
    // The request is built before the worker is swapped, from the path as the caller gave it.
    const Writer request = OpenRequest(path);
    // A worker that loaded a document ahead serves that document only.
    if (m_worker)
        m_worker = m_pool->forDocument(std::move(m_worker), path);
    // If the open throws, m_open stays false, so later commands fail through requireDocument with
    // the no-document sentence.
    call(request);
    m_open = true;
    // The page count is read lazily: the first pages() call sends the PageCount request.
    m_pagesKnown = false;
    m_selection = PageSelection();
    m_picture = QImage();
}

void Session::close()
{
    // Closing with no open document does nothing, so end() can call close() unconditionally.
    if (!m_open)
        return;
    // The flag is cleared before the request, so a close that throws still leaves the session
    // closed and is not retried.
    m_open = false;
    call(Writer().op(Op::CloseDocument));
}

int Session::pages()
{
    requireDocument();
    // Only one PageCount request is sent until layoutChanged() marks the count stale again.
    if (!m_pagesKnown) {
        m_selection.setPageCount(Reader(Body(call(Writer().op(Op::PageCount)))).i32());
        m_pagesKnown = true;
    }
    return m_selection.pageCount();
}

PageSelection &Session::selection()
{
    // Called for its side effect: the selection's page count is brought up to date before it is
    // used.
    pages();
    return m_selection;
}

QImage Session::renderPage(int page)
{
    // The reply lives on the heap so that its buffer can outlive this call as the image's pixel
    // storage.
    auto reply = std::make_unique<std::string>(call(Writer().op(Op::RenderPage).i32(page).i32(m_dpi)));
    Reader in(Body(*reply));
    const int w = in.i32();
    const int h = in.i32();
    const std::string_view rgb = in.view();
    // The reply holds width, height and then packed RGB bytes; a 2 by 3 picture must carry exactly
    // 18 bytes.
    if (w <= 0 || h <= 0 || rgb.size() != static_cast<std::size_t>(w) * h * 3)
        throw Failure(QStringLiteral("The document engine returned a damaged picture of page %1.").arg(page));
    // The picture keeps the reply's storage: the rows are used where they arrived.
    uchar *pixels = reinterpret_cast<uchar *>(reply->data()) + (rgb.data() - reply->data());
    // Each row is w * 3 bytes with no padding; the cleanup function deletes the string when the
    // image's last copy is gone.
    QImage image(pixels, w, h, static_cast<qsizetype>(w) * 3, QImage::Format_RGB888,
                 [](void *storage) { delete static_cast<std::string *>(storage); }, reply.get());
    // release() has not run yet, so on this path the unique_ptr still frees the reply when the
    // exception leaves.
    if (image.isNull())
        throw Failure(QStringLiteral("Out of memory for the picture of page %1.").arg(page));
    reply.release(); // owned by the picture now
    SetResolution(image, m_dpi);
    return image;
}

// The picture is cleared first, so an empty selection leaves a null picture rather than an earlier
// one.
void Session::cut()
{
    requireDocument();
    m_picture = QImage();
    const std::vector<int> pages = selection().selectedPages();
    if (pages.empty())
        return;
    std::vector<QImage> pictures;
    // Width is the widest page and height the sum of all pages; pages of 800x1000 and 600x1000
    // give 800x2000.
    int width = 0;
    int height = 0;
    for (int page : pages) {
        pictures.push_back(renderPage(page));
        width = std::max(width, pictures.back().width());
        height += pictures.back().height();
    }
    // A single page is used as rendered, with the resolution renderPage already set.
    if (pictures.size() == 1) {
        m_picture = std::move(pictures.front());
    } else {
        // Several pages: one picture, the pages one under another on white.
        m_picture = QImage(width, height, QImage::Format_RGB888);
        m_picture.fill(Qt::white);
        // A composed image gets the same resolution as the pages drawn into it.
        SetResolution(m_picture, m_dpi);
        QPainter painter(&m_picture);
        int y = 0;
        for (const QImage &page : pictures) {
            // Each page starts at the left edge below the one before; a narrower page leaves white
            // on its right.
            painter.drawImage(0, y, page);
            y += page.height();
        }
    }
    // Pages are marked cut only after all of them painted, so a render failure leaves the
    // selection as it was.
    m_selection.cut();
}

// The same as cut() but without rendering: the selected pages go and the picture stays null.
void Session::remove()
{
    requireDocument();
    m_picture = QImage();
    selection().cut();
}

void Session::end()
{
    // A second end(), or end() after a failed acquire, finds no worker and does nothing.
    if (!m_worker)
        return;
    try {
        close();
    } catch (const std::exception &) {
        // A worker that fails to close is not kept: Release below sees it unusable or ends it.
    }
    // The reset guarantees a null worker afterwards whatever release does with its argument, so
    // call() then throws.
    m_pool->release(std::move(m_worker));
    m_worker.reset();
}

// ---------------------------------------------------------------------------------------------
// Paragraphs

void WordParagraph::SetLeftIndent(double points)
{
    // Changing an indent can reflow the text, so the cached page count is marked stale and m_left
    // is updated only after the request succeeded.
    Session &s = Need(m_session);
    s.requireDocument();
    s.call(Writer().op(Op::SetIndent).i32(m_index).u8(static_cast<std::uint8_t>(engine::Side::Left)).f64(points));
    s.layoutChanged();
    m_left = points;
}

void WordParagraph::SetRightIndent(double points)
{
    Session &s = Need(m_session);
    s.requireDocument();
    s.call(Writer().op(Op::SetIndent).i32(m_index).u8(static_cast<std::uint8_t>(engine::Side::Right)).f64(points));
    s.layoutChanged();
    m_right = points;
}

// One Paragraphs request: the reply holds a count, then a left and right indent for each
// paragraph, numbered from 0.
WordParagraphs::WordParagraphs(std::shared_ptr<Session> session)
{
    Session &s = Need(session);
    s.requireDocument();
    const std::string reply = s.call(Writer().op(Op::Paragraphs));
    Reader in(Body(reply));
    const int n = in.i32();
    // A negative count reserves nothing and the loop below adds no paragraph.
    m_items.reserve(static_cast<std::size_t>(std::max(0, n)));
    for (int i = 0; i < n; ++i) {
        WordParagraph p;
        p.m_session = session;
        p.m_index = i;
        p.m_left = in.f64();
        p.m_right = in.f64();
        m_items.push_back(std::move(p));
    }
}

// ---------------------------------------------------------------------------------------------
// Document

void WordDocument::Repaginate()
{
    // The count is marked stale and read again at once, so repagination costs one PageCount
    // request.
    Session &s = Need(m_session);
    s.layoutChanged();
    s.pages();
}

int WordDocument::BuiltInDocumentProperties(int property)
{
    Session &s = Need(m_session);
    // Only the page count is supported; any other property number is refused.
    if (property != wdPropertyPages)
        throw Failure(QStringLiteral("The built-in document property %1 is not available.").arg(property));
    return s.pages();
}

WordParagraphs WordDocument::Paragraphs() { return WordParagraphs(m_session); }

void WordDocument::Close(int savechanges)
{
    Session &s = Need(m_session);
    s.requireDocument();
    // Documents are opened read-only, so only wdDoNotSaveChanges is accepted.
    if (savechanges != wdDoNotSaveChanges)
        throw Failure(QStringLiteral("The document cannot be saved: documents are opened read-only."));
    s.close();
}

WordDocument WordDocuments::Open(const QString &path)
{
    // The document shares the application's session; opening replaces any document already open
    // there.
    Need(m_session).open(path);
    return WordDocument(m_session);
}

// ---------------------------------------------------------------------------------------------
// Window

int WordZoom::PageFit()
{
    Session &s = Need(m_session);
    s.requireDocument();
    return Reader(Body(s.call(Writer().op(Op::GetPageFit)))).i32();
}

void WordZoom::SetPageFit(int value)
{
    Session &s = Need(m_session);
    s.requireDocument();
    s.call(Writer().op(Op::SetPageFit).i32(value));
}

// ---------------------------------------------------------------------------------------------
// Selection

void WordSelection::EndKey(int Unit, int Extend)
{
    // Only extending the selection to the end of the story is supported; the earlier cut's picture
    // no longer belongs to the new selection.
    Session &s = Need(m_session);
    s.requireDocument();
    if (Unit != wdStory)
        Unsupported("EndKey", "unit", Unit);
    if (Extend != wdExtend)
        Unsupported("EndKey", "extend", Extend);
    s.clearPicture(); // a new selection: nothing of an earlier pass can be taken for it
    s.selection().extendToEnd();
}

void WordSelection::GoTo(int What, int Which, int name)
{
    Session &s = Need(m_session);
    s.requireDocument();
    if (What != wdGoToPage)
        Unsupported("GoTo", "item", What);
    if (Which != wdGoToNext)
        Unsupported("GoTo", "direction", Which);
    // Page numbers below 1 are refused before the selection is asked to move.
    if (name < 1)
        Unsupported("GoTo", "page", name);
    s.clearPicture();
    s.selection().goToPage(name);
}

void WordSelection::MoveUp(int Unit, int count, int Extend)
{
    Session &s = Need(m_session);
    s.requireDocument();
    if (Unit != wdLine)
        Unsupported("MoveUp", "unit", Unit);
    if (Extend != wdExtend)
        Unsupported("MoveUp", "extend", Extend);
    // Only line units with extension are supported; unlike EndKey and GoTo, the picture is left as
    // it is.
    s.selection().extendUp(count);
}

QString WordSelection::Text()
{
    Session &s = Need(m_session);
    s.requireDocument();
    // Pages {2, 3, 4, 7} are fetched with two requests: 2 to 4, then 7 to 7.
    const std::vector<int> pages = s.selection().selectedPages();
    QString text;
    // One request per run of consecutive engine pages.
    for (std::size_t i = 0; i < pages.size();) {
        std::size_t j = i;
        while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1)
            ++j;
        const std::string reply = s.call(Writer().op(Op::PageText).i32(pages[i]).i32(pages[j]));
        QString run = QString::fromStdString(Reader(Body(reply)).text());
        // A page that holds no paragraph of the main text (only a picture or a blank inserted
        // page) still has its paragraph mark: a selection of pages is never empty text.
        if (run.isEmpty())
            run = QString(static_cast<qsizetype>(j - i + 1), u'\r');
        // Runs are joined with nothing between them, in page order.
        text += run;
        i = j + 1;
    }
    return text;
}

bool WordSelection::HasText()
{
    Session &s = Need(m_session);
    s.requireDocument();
    // Needs no text request: any selected page counts as text, matching Text() which never returns
    // empty for a selection.
    return !s.selection().selectedPages().empty();
}

void WordSelection::Cut() { Need(m_session).cut(); }

void WordSelection::Delete() { Need(m_session).remove(); }

// ---------------------------------------------------------------------------------------------
// Application

Application::~Application()
{
    // A session-less application from GetRunningApplication has nothing to end.
    if (m_session)
        m_session->end();
}

// Answers without Need, so it is the one member that works on an application without a session.
QString Application::Name() const { return QStringLiteral("Microsoft Word"); }

WordDocuments Application::Documents()
{
    // Requires a session but no open document, since Documents is how one gets opened.
    Need(m_session);
    return WordDocuments(m_session);
}

WordDocument Application::ActiveDocument()
{
    Need(m_session).requireDocument();
    return WordDocument(m_session);
}

WordWindow Application::ActiveWindow()
{
    Need(m_session).requireDocument();
    return WordWindow(m_session);
}

WordSelection Application::Selection()
{
    Need(m_session).requireDocument();
    return WordSelection(m_session);
}

// The session stays alive after quit; its later calls fail because the worker is gone.
void Application::quit() { Need(m_session).end(); }

std::shared_ptr<WorkerPool> CreateWorkerPool() { return WorkerPool::Create(); }

std::unique_ptr<Application> CreateApplication(std::shared_ptr<WorkerPool> pool)
{
    const EngineOptions options = CurrentEngineOptions();
    // The dpi comes from the current engine options; a null pool falls back to the process's
    // default pool.
    auto session = std::make_shared<Session>(pool ? std::move(pool) : WorkerPool::Default(), options.dpi);
    return std::unique_ptr<Application>(new Application(std::move(session)));
}

std::unique_ptr<Application> GetRunningApplication()
{
    // Only checks that the user's LibreOffice is open; the application returned has no session and
    // answers only Name.
    if (!UserLibreOfficeIsOpen())
        throw Failure(QStringLiteral("LibreOffice is not running."));
    return std::unique_ptr<Application>(new Application(nullptr));
}

void ExpectNextDocument(const QString &path, const std::shared_ptr<WorkerPool> &pool)
{
    WorkerPool &p = pool ? *pool : *WorkerPool::Default();
    // An empty path passes no requests; otherwise the pool gets the same open and page-count bytes
    // Session sends, so a worker can load the document ahead.
    if (path.isEmpty())
        p.expectNext(path, {});
    else
        p.expectNext(path, {OpenRequest(path).data(), Writer().op(Op::PageCount).data()});
}

void DocumentWillNotBeOpened(const QString &path, const std::shared_ptr<WorkerPool> &pool)
{
    (pool ? *pool : *WorkerPool::Default()).forget(path);
}

// forGood is passed straight to the pool, which stops the workers of every pool.
void ShutdownEngines(bool forGood) { WorkerPool::ShutdownAll(forGood); }

} // namespace folivane::word
