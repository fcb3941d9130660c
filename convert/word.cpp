// Placeholder until the engine client lands: every operation fails.
#include "convert/word.h"

#include "common/failure.h"

namespace folivane::word {
namespace {
[[noreturn]] void NotReady() { throw Failure(QStringLiteral("The document engine is not available in this build.")); }
EngineOptions g_options;
} // namespace
void SetEngineOptions(const EngineOptions &options) { g_options = options; }
EngineOptions CurrentEngineOptions() { return g_options; }
void WordParagraph::SetLeftIndent(double) { NotReady(); }
void WordParagraph::SetRightIndent(double) { NotReady(); }
WordParagraphs::WordParagraphs(std::shared_ptr<Session>) { NotReady(); }
void WordDocument::Repaginate() { NotReady(); }
int WordDocument::BuiltInDocumentProperties(int) { NotReady(); }
WordParagraphs WordDocument::Paragraphs() { NotReady(); }
void WordDocument::Close(int) { NotReady(); }
WordDocument WordDocuments::Open(const QString &) { NotReady(); }
int WordZoom::PageFit() { NotReady(); }
void WordZoom::SetPageFit(int) { NotReady(); }
void WordSelection::EndKey(int, int) { NotReady(); }
void WordSelection::GoTo(int, int, int) { NotReady(); }
void WordSelection::MoveUp(int, int, int) { NotReady(); }
QString WordSelection::Text() { NotReady(); }
void WordSelection::Cut() { NotReady(); }
Application::~Application() = default;
QString Application::Name() const { return QStringLiteral("Microsoft Word"); }
WordDocuments Application::Documents() { NotReady(); }
WordDocument Application::ActiveDocument() { NotReady(); }
WordWindow Application::ActiveWindow() { NotReady(); }
WordSelection Application::Selection() { NotReady(); }
void Application::quit() { NotReady(); }
std::unique_ptr<Application> CreateApplication() { NotReady(); }
std::unique_ptr<Application> GetRunningApplication() { NotReady(); }
void ShutdownEngines() {}
} // namespace folivane::word
