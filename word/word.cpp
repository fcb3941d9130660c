// The word processor's object model, backed by a word engine (word_engine.h): by default
// LibreOffice in a worker process of ours (engine/).
//
// Calls that need the engine are one call each; the selection is kept here, page-granular,
// so moving it costs no round trip. Pages are never really removed from the engine's document:
// a cut marks them, and the selection no longer sees them.

#include "word/word.h"

#include "common/failure.h"
#include "engine_client/running_office.h"
#include "word/word_session.h"
#include "engine_client/worker_pool.h"

#include <memory>

namespace folivane::word {

namespace {

// Objects of a running instance found by GetRunningApplication carry a null session; every member
// needing the engine passes through here and throws for them.
Session &Need(const std::shared_ptr<Session> &session)
{
    if (!session)
        throw Failure(QStringLiteral("This application object only answers its name."));
    return *session;
}

// Builds the sentence from member, argument name and value, e.g. GoTo with What 3 gives "GoTo does
// not support item 3."
[[noreturn]] void Unsupported(const char *member, const char *argument, int value)
{
    throw Failure(QStringLiteral("%1 does not support %2 %3.").arg(QLatin1String(member), QLatin1String(argument)).arg(value));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Paragraphs

void WordParagraph::SetLeftIndent(double points)
{
    Session &s = Need(m_session);
    s.requireDocument();
    // The engine is told first; the page count is marked stale because an indent can change the
    // layout, and the cached indent is updated only once the call succeeded.
    s.engine().setIndent(m_index, IndentSide::Left, points);
    s.layoutChanged();
    m_left = points;
}

void WordParagraph::SetRightIndent(double points)
{
    Session &s = Need(m_session);
    s.requireDocument();
    s.engine().setIndent(m_index, IndentSide::Right, points);
    s.layoutChanged();
    m_right = points;
}

WordParagraphs::WordParagraphs(std::shared_ptr<Session> session)
{
    Session &s = Need(session);
    s.requireDocument();
    const std::vector<ParagraphIndents> indents = s.engine().paragraphs();
    m_items.reserve(indents.size());
    // Each paragraph keeps its position in the engine's list as the index the indent setters send
    // back.
    for (std::size_t i = 0; i < indents.size(); ++i) {
        WordParagraph p;
        p.m_session = session;
        p.m_index = static_cast<int>(i);
        p.m_left = indents[i].left;
        p.m_right = indents[i].right;
        m_items.push_back(std::move(p));
    }
}

// ---------------------------------------------------------------------------------------------
// Document

void WordDocument::Repaginate()
{
    Session &s = Need(m_session);
    // Forgets the cached count and reads it again at once, so the selection's page count is
    // refreshed now rather than on next use.
    s.layoutChanged();
    s.pages();
}

int WordDocument::BuiltInDocumentProperties(int property)
{
    Session &s = Need(m_session);
    // Any other property throws; the count comes from the cache unless the layout changed since it
    // was read.
    if (property != wdPropertyPages)
        throw Failure(QStringLiteral("The built-in document property %1 is not available.").arg(property));
    return s.pages();
}

WordParagraphs WordDocument::Paragraphs() { return WordParagraphs(m_session); }

void WordDocument::Close(int savechanges)
{
    Session &s = Need(m_session);
    s.requireDocument();
    // Any value other than wdDoNotSaveChanges throws before closing, so the document stays open.
    if (savechanges != wdDoNotSaveChanges)
        throw Failure(QStringLiteral("The document cannot be saved: documents are opened read-only."));
    s.close();
}

WordDocument WordDocuments::Open(const QString &path)
{
    // Session::open closes a document already open and starts the new one with a fresh selection
    // and no picture.
    Need(m_session).open(path);
    return WordDocument(m_session);
}

// ---------------------------------------------------------------------------------------------
// Window

int WordZoom::PageFit()
{
    Session &s = Need(m_session);
    s.requireDocument();
    return s.engine().pageFit();
}

void WordZoom::SetPageFit(int value)
{
    Session &s = Need(m_session);
    s.requireDocument();
    s.engine().setPageFit(value);
}

// ---------------------------------------------------------------------------------------------
// Selection

void WordSelection::EndKey(int Unit, int Extend)
{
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
    // Only numbers below 1 are refused; one past the remaining pages is accepted, since goToPage
    // clamps it to the end.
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
    s.selection().extendUp(count);
}

QString WordSelection::Text()
{
    Session &s = Need(m_session);
    s.requireDocument();
    const std::vector<int> pages = s.selection().selectedPages();
    QString text;
    // One request per run of consecutive engine pages.
    for (std::size_t i = 0; i < pages.size();) {
        // Pages 3, 4 and 7 give two requests: 3 to 4, then 7 to 7.
        std::size_t j = i;
        while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1)
            ++j;
        QString run = s.engine().pageText(pages[i], pages[j]);
        // A page that holds no paragraph of the main text (only a picture or a blank inserted
        // page) still has its paragraph mark: a selection of pages is never empty text.
        if (run.isEmpty())
            run = QString(static_cast<qsizetype>(j - i + 1), u'\r');
        // An empty run of two pages thus adds two carriage returns, one paragraph mark per page.
        text += run;
        i = j + 1;
    }
    return text;
}

bool WordSelection::HasText()
{
    Session &s = Need(m_session);
    s.requireDocument();
    // Answered from the client-side selection; the engine is asked only if the page count is
    // stale.
    return !s.selection().selectedPages().empty();
}

// Session::cut checks for an open document itself.
void WordSelection::Cut() { Need(m_session).cut(); }

void WordSelection::Delete() { Need(m_session).remove(); }

// ---------------------------------------------------------------------------------------------
// Application

Application::~Application()
{
    // A null session, from GetRunningApplication, has nothing to end; otherwise the engine is
    // released with this object.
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
    // Every object handed out shares the session, where the selection lives, so all of them move
    // the same selection.
    Need(m_session).requireDocument();
    return WordSelection(m_session);
}

// Afterwards engine() throws ConsequentFailure, and a later end does nothing.
void Application::quit() { Need(m_session).end(); }

std::shared_ptr<EngineSource> CreateWorkerPool(const ConversionOptions &run)
{
    // The options are captured by value, so every worker of this pool starts with the same ones.
    return WorkerPool::Create([run] { return EngineOptions::ForRun(run); });
}

std::shared_ptr<EngineSource> CreateWorkerPool(std::function<ConversionOptions()> current)
{
    // current is called each time a worker's options are needed, so changed settings reach later
    // workers.
    return WorkerPool::Create([current = std::move(current)] { return EngineOptions::ForRun(current()); });
}

std::unique_ptr<Application> CreateApplication(std::shared_ptr<EngineSource> engines, const ConversionOptions &options)
{
    // A null source falls back to the process's default pool; the session takes ownership of the
    // started engine.
    std::unique_ptr<WordEngine> engine = (engines ? *engines : *WorkerPool::Default()).startEngine();
    return std::unique_ptr<Application>(new Application(std::make_shared<Session>(std::move(engine), options)));
}

std::unique_ptr<Application> GetRunningApplication()
{
    if (!UserLibreOfficeIsOpen())
        throw Failure(QStringLiteral("LibreOffice is not running."));
    // Only checks that the user's LibreOffice is open; the object returned has no session.
    return std::unique_ptr<Application>(new Application(nullptr));
}

void ExpectNextDocument(const QString &path, const std::shared_ptr<EngineSource> &engines)
{
    (engines ? *engines : *WorkerPool::Default()).expectDocument(path);
}

void DocumentWillNotBeOpened(const QString &path, const std::shared_ptr<EngineSource> &engines)
{
    (engines ? *engines : *WorkerPool::Default()).dropExpected(path);
}

void ShutdownEngines(bool forGood) { WorkerPool::ShutdownAll(forGood); }

void AbandonEngineWork(bool abandon) { detail::AbandonWork(abandon); }

} // namespace folivane::word
