// The word processor's object model, backed by the document-engine worker (engine/).
//
// Calls that need the engine are one request each; the selection is kept here, page-granular,
// so moving it costs no round trip. Pages are never really removed from the engine's document:
// a cut marks them, and the selection no longer sees them.

#include "convert/word.h"

#include "common/failure.h"
#include "convert/clipboard.h"
#include "convert/engine_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace folivane::word {

namespace {
std::mutex g_optionsMutex;

// The request time limit can be set per user or per run without rebuilding:
// FOLIVANE_ENGINE_TIMEOUT=seconds.
EngineOptions InitialOptions()
{
    EngineOptions options;
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("FOLIVANE_ENGINE_TIMEOUT", &ok);
    if (ok && seconds > 0)
        options.requestTimeoutSeconds = seconds;
    return options;
}

EngineOptions g_options = InitialOptions();

using engine::Op;
using engine::Reader;
using engine::Writer;

QString NoDocument() { return QStringLiteral("This command is not available because no document is open."); }
} // namespace

void SetEngineOptions(const EngineOptions &options)
{
    std::lock_guard lock(g_optionsMutex);
    g_options = options;
}

EngineOptions CurrentEngineOptions()
{
    std::lock_guard lock(g_optionsMutex);
    return g_options;
}

// One application object's document session on one worker.
class Session {
public:
    explicit Session(std::shared_ptr<detail::Worker> worker) : m_worker(std::move(worker)), m_dpi(CurrentEngineOptions().dpi) {}
    ~Session() { end(); }

    std::string call(const Writer &message)
    {
        if (!m_worker)
            throw Failure(QStringLiteral("The application has quit."));
        return m_worker->request(message);
    }

    void requireDocument() const
    {
        if (!m_open)
            throw Failure(NoDocument());
    }

    void open(const QString &path)
    {
        if (m_open)
            close();
        const QString absolute = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
        call(Writer().op(Op::Open).text(QFile::encodeName(absolute).toStdString()));
        m_open = true;
        m_pages = 0;
        m_pagesKnown = false;
        m_cut.clear();
        m_anchor = m_active = 0;
    }

    void close()
    {
        if (!m_open)
            return;
        m_open = false;
        call(Writer().op(Op::CloseDocument));
    }

    int repaginate()
    {
        requireDocument();
        const std::string answer = call(Writer().op(Op::Repaginate));
        m_pages = Reader(answer).i32();
        m_pagesKnown = true;
        return m_pages;
    }

    int pages()
    {
        requireDocument();
        if (!m_pagesKnown) {
            const std::string answer = call(Writer().op(Op::PageCount));
            m_pages = Reader(answer).i32();
            m_pagesKnown = true;
        }
        return m_pages;
    }

    void layoutChanged() { m_pagesKnown = false; }

    // Engine page numbers (1-based) of the pages not cut yet, in order.
    std::vector<int> remaining()
    {
        const int n = pages();
        if (static_cast<int>(m_cut.size()) < n)
            m_cut.resize(static_cast<std::size_t>(n), false);
        std::vector<int> out;
        for (int p = 1; p <= n; ++p)
            if (!m_cut[static_cast<std::size_t>(p - 1)])
                out.push_back(p);
        return out;
    }

    // Selection: positions 0..R over the remaining pages; position k is the start of remaining
    // page k+1, R the end of the document.
    void collapseAt(int position)
    {
        m_anchor = m_active = position;
    }

    std::vector<int> selectedPages()
    {
        const std::vector<int> rest = remaining();
        const int r = static_cast<int>(rest.size());
        const int from = std::clamp(std::min(m_anchor, m_active), 0, r);
        const int to = std::clamp(std::max(m_anchor, m_active), 0, r);
        return std::vector<int>(rest.begin() + from, rest.begin() + to);
    }

    void end()
    {
        if (!m_worker)
            return;
        try {
            close();
        } catch (const std::exception &) {
            // A worker that fails to close is not kept: Release below sees it unusable or ends it.
        }
        detail::ReleaseWorker(std::move(m_worker));
        m_worker.reset();
    }

    std::shared_ptr<detail::Worker> m_worker;
    int m_dpi = 96;
    bool m_open = false;
    int m_pages = 0;
    bool m_pagesKnown = false;
    std::vector<bool> m_cut;
    int m_anchor = 0;
    int m_active = 0;
};

namespace {
Session &Need(const std::shared_ptr<Session> &session)
{
    if (!session)
        throw Failure(QStringLiteral("This application object only answers its name."));
    return *session;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Paragraphs

void WordParagraph::SetLeftIndent(double points)
{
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

WordParagraphs::WordParagraphs(std::shared_ptr<Session> session)
{
    Session &s = Need(session);
    s.requireDocument();
    const std::string answer = s.call(Writer().op(Op::Paragraphs));
    Reader in(answer);
    const int n = in.i32();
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

void WordDocument::Repaginate() { Need(m_session).repaginate(); }

int WordDocument::BuiltInDocumentProperties(int property)
{
    Session &s = Need(m_session);
    if (property != wdPropertyPages)
        throw Failure(QStringLiteral("The built-in document property %1 is not available.").arg(property));
    return s.pages();
}

WordParagraphs WordDocument::Paragraphs() { return WordParagraphs(m_session); }

void WordDocument::Close(int savechanges)
{
    Session &s = Need(m_session);
    s.requireDocument();
    if (savechanges != wdDoNotSaveChanges)
        throw Failure(QStringLiteral("The document cannot be saved: documents are opened read-only."));
    s.close();
}

WordDocument WordDocuments::Open(const QString &path)
{
    Need(m_session).open(path);
    return WordDocument(m_session);
}

// ---------------------------------------------------------------------------------------------
// Window

int WordZoom::PageFit()
{
    Session &s = Need(m_session);
    s.requireDocument();
    return Reader(s.call(Writer().op(Op::GetPageFit))).i32();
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
    Session &s = Need(m_session);
    s.requireDocument();
    if (Unit != wdStory)
        throw Failure(QStringLiteral("EndKey supports only the whole story (unit %1 was asked).").arg(Unit));
    AutomationClipboard::clear(); // a new selection: nothing of an earlier pass can be taken for it
    const int end = static_cast<int>(s.remaining().size());
    if (Extend == wdExtend)
        s.m_active = end;
    else
        s.collapseAt(end);
}

void WordSelection::GoTo(int What, int Which, int name)
{
    Session &s = Need(m_session);
    s.requireDocument();
    if (What != wdGoToPage)
        throw Failure(QStringLiteral("GoTo supports only pages (item %1 was asked).").arg(What));
    AutomationClipboard::clear();
    const int r = static_cast<int>(s.remaining().size());
    int page; // 1-based among the remaining pages
    if (name > 0)
        page = name;
    else if (Which == wdGoToNext)
        page = std::min(s.m_active, r) + 2; // the page after the one holding the insertion point
    else
        page = 1;
    s.collapseAt(std::clamp(page - 1, 0, r)); // past the last page: the end of the document
}

void WordSelection::MoveUp(int Unit, int count, int Extend)
{
    Session &s = Need(m_session);
    s.requireDocument();
    if (Unit != wdLine)
        throw Failure(QStringLiteral("MoveUp supports only lines (unit %1 was asked).").arg(Unit));
    // Page-granular: a move of any number of lines from a page's start reaches the start of the
    // page above it at least; a count of n lines goes up at most n pages. Never past the start.
    const int to = std::max(0, s.m_active - std::max(0, count));
    if (Extend == wdExtend)
        s.m_active = to;
    else
        s.collapseAt(to);
}

QString WordSelection::Text()
{
    Session &s = Need(m_session);
    s.requireDocument();
    const std::vector<int> pages = s.selectedPages();
    QString text;
    // One request per run of consecutive engine pages.
    for (std::size_t i = 0; i < pages.size();) {
        std::size_t j = i;
        while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1)
            ++j;
        const std::string answer = s.call(Writer().op(Op::PageText).i32(pages[i]).i32(pages[j]));
        QString run = QString::fromStdString(Reader(answer).text());
        // A page that holds no paragraph of the main text (only a picture or a blank inserted
        // page) still has its paragraph mark: a selection of pages is never empty text.
        if (run.isEmpty())
            run = QString(static_cast<qsizetype>(j - i + 1), u'\r');
        text += run;
        i = j + 1;
    }
    return text;
}

void WordSelection::Cut()
{
    Session &s = Need(m_session);
    s.requireDocument();
    AutomationClipboard::clear();
    const std::vector<int> pages = s.selectedPages();
    if (pages.empty())
        return;
    std::vector<QImage> pictures;
    int width = 0;
    int height = 0;
    for (int page : pages) {
        const std::string answer = s.call(Writer().op(Op::RenderPage).i32(page).i32(s.m_dpi));
        Reader in(answer);
        const int w = in.i32();
        const int h = in.i32();
        const std::string_view rgb = in.view();
        if (w <= 0 || h <= 0 || rgb.size() != static_cast<std::size_t>(w) * h * 3)
            throw Failure(QStringLiteral("The document engine returned a damaged picture of page %1.").arg(page));
        QImage image(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y)
            std::memcpy(image.scanLine(y), rgb.data() + static_cast<std::size_t>(y) * w * 3, static_cast<std::size_t>(w) * 3);
        width = std::max(width, w);
        height += h;
        pictures.push_back(std::move(image));
    }
    QImage picture;
    if (pictures.size() == 1) {
        picture = std::move(pictures.front());
    } else {
        // Several pages: one picture, the pages one under another on white.
        picture = QImage(width, height, QImage::Format_RGB888);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        int y = 0;
        for (const QImage &page : pictures) {
            painter.drawImage(0, y, page);
            y += page.height();
        }
    }
    AutomationClipboard::setPicture(std::move(picture));
    for (int page : pages)
        s.m_cut[static_cast<std::size_t>(page - 1)] = true;
    s.collapseAt(std::min(s.m_anchor, s.m_active));
}

// ---------------------------------------------------------------------------------------------
// Application

Application::~Application()
{
    if (m_session)
        m_session->end();
}

QString Application::Name() const { return QStringLiteral("Microsoft Word"); }

WordDocuments Application::Documents()
{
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

void Application::quit()
{
    Need(m_session).end();
}

std::unique_ptr<Application> CreateApplication()
{
    auto session = std::make_shared<Session>(detail::AcquireWorker());
    return std::unique_ptr<Application>(new Application(std::move(session)));
}

namespace {

QByteArray ReadSmallFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(1 << 16);
}

// A LibreOffice of this user that is not ours: a soffice.bin process whose real user is ours
// and whose profile is not one of our engine profiles.
bool LibreOfficeOfThisUserRuns()
{
    const QByteArray ourProfiles = QByteArray::fromStdString(detail::ProfilesFolder());
    const QString uid = QString::number(::getuid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString base = QStringLiteral("/proc/") + entry;
        if (ReadSmallFile(base + QStringLiteral("/comm")).trimmed() != "soffice.bin")
            continue;
        bool sameUser = false;
        for (const QByteArray &line : ReadSmallFile(base + QStringLiteral("/status")).split('\n')) {
            if (line.startsWith("Uid:")) {
                const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
                sameUser = !fields.isEmpty() && QString::fromLatin1(fields.front()) == uid;
                break;
            }
        }
        if (!sameUser)
            continue;
        if (!ourProfiles.isEmpty() && ReadSmallFile(base + QStringLiteral("/cmdline")).contains(ourProfiles))
            continue;
        return true;
    }
    return false;
}

} // namespace

std::unique_ptr<Application> GetRunningApplication()
{
    if (!LibreOfficeOfThisUserRuns())
        throw Failure(QStringLiteral("LibreOffice is not running."));
    return std::unique_ptr<Application>(new Application(nullptr));
}

void ShutdownEngines() { detail::KillAllWorkers(); }

namespace testing {

qint64 EnginePid(const Application &app)
{
    return app.m_session && app.m_session->m_worker ? app.m_session->m_worker->pid() : -1;
}

void MakeEngineHangOnNextRequest(Application &app)
{
    Need(app.m_session).call(Writer().op(Op::TestHangNext));
}

void MakeEngineCrashOnNextRequest(Application &app)
{
    Need(app.m_session).call(Writer().op(Op::TestCrashNext));
}

int LiveEngineCount() { return detail::LiveWorkerCount(); }

QString RenderPathOf(Application &app)
{
    Session &s = Need(app.m_session);
    s.requireDocument();
    const std::string answer = s.call(Writer().op(Op::RenderPath));
    Reader in(answer);
    const bool print = in.u8() == 1;
    return (print ? QStringLiteral("print: ") : QStringLiteral("tiles: ")) + QString::fromStdString(in.text());
}

} // namespace testing

} // namespace folivane::word
