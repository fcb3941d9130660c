#pragma once

// The word processor's automation object model, as the page export drives it.
// Backed by LibreOffice running in a worker process of ours (folivane-engine).
// Every member that needs the engine may throw folivane::Failure with a sentence for the user.

#include "engine_client/engine_options.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace folivane::word {

// Constant values passed by the callers.
inline constexpr int wdStory = 6;
inline constexpr int wdLine = 5;
inline constexpr int wdExtend = 1;
inline constexpr int wdGoToPage = 1;
inline constexpr int wdGoToNext = 2;
inline constexpr int wdDoNotSaveChanges = 0;
inline constexpr int wdPageFitBestFit = 2;
inline constexpr int wdPropertyPages = 14;

class Application;
class Session;      // one document session on an engine, private to convert/
class EngineSource; // where one owner's engines come from (word_engine.h)

class WordParagraph {
public:
    double LeftIndent() const { return m_left; }
    double RightIndent() const { return m_right; }
    void SetLeftIndent(double points);
    void SetRightIndent(double points);

private:
    friend class WordParagraphs;
    std::shared_ptr<Session> m_session;
    int m_index = 0;
    double m_left = 0;
    double m_right = 0;
};

// Every paragraph of the main text (table cells included), read in one request.
class WordParagraphs {
public:
    explicit WordParagraphs(std::shared_ptr<Session> session);
    std::vector<WordParagraph>::iterator begin() { return m_items.begin(); }
    std::vector<WordParagraph>::iterator end() { return m_items.end(); }
    int Count() const { return static_cast<int>(m_items.size()); }

private:
    std::vector<WordParagraph> m_items;
};

class WordDocument {
public:
    explicit WordDocument(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    void Repaginate();
    // Only property 14 (number of pages) is known.
    int BuiltInDocumentProperties(int property);
    WordParagraphs Paragraphs();
    void Close(int savechanges);
    // The pictures the document links to that were not loaded (outside its folder, or remote).
    QStringList LinksLeftOut() const;
    // LibreOffice's warning of a read error on this document, read all the same; empty when none.
    QString ReadWarning() const;

private:
    std::shared_ptr<Session> m_session;
};

class WordDocuments {
public:
    explicit WordDocuments(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    // Opens read-only; the file on disk is never written.
    WordDocument Open(const QString &path);

private:
    std::shared_ptr<Session> m_session;
};

class WordZoom {
public:
    explicit WordZoom(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    int PageFit();
    void SetPageFit(int value);

private:
    std::shared_ptr<Session> m_session;
};

class WordView {
public:
    explicit WordView(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    WordZoom Zoom() { return WordZoom(m_session); }

private:
    std::shared_ptr<Session> m_session;
};

class WordPane {
public:
    explicit WordPane(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    WordView View() { return WordView(m_session); }

private:
    std::shared_ptr<Session> m_session;
};

class WordWindow {
public:
    explicit WordWindow(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    WordPane ActivePane() { return WordPane(m_session); }

private:
    std::shared_ptr<Session> m_session;
};

// Page-granular selection kept by the client: moving it costs no engine round trip. Only the
// arguments the page export passes are supported; any other throws.
class WordSelection {
public:
    explicit WordSelection(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    void EndKey(int Unit, int Extend);            // Unit wdStory, Extend wdExtend
    void GoTo(int What, int Which, int name);     // What wdGoToPage, Which wdGoToNext, name >= 1
    void MoveUp(int Unit, int count, int Extend); // Unit wdLine, Extend wdExtend
    QString Text();
    // Whether Text() would be non-empty, answered without reading it: every page holds at least
    // its paragraph mark, so a selection holds text exactly when it holds a page.
    bool HasText();
    // The picture of the selected page(s) goes to the session's clipboard, and they leave the
    // part of the document the selection sees next.
    void Cut();
    // The selected page(s) leave the part of the document the selection sees next, unpainted;
    // the clipboard is left empty.
    void Delete();

private:
    std::shared_ptr<Session> m_session;
};

class Application {
public:
    ~Application();
    QString Name() const; // "Microsoft Word"
    WordDocuments Documents();
    WordDocument ActiveDocument();
    WordWindow ActiveWindow();
    WordSelection Selection();
    double CentimetersToPoints(double centimeters) const { return centimeters * 72.0 / 2.54; }
    void quit();

    // The engine session behind this object; null for a running instance found by the lookup.
    const std::shared_ptr<Session> &session() const { return m_session; }

private:
    friend std::unique_ptr<Application> CreateApplication(std::shared_ptr<EngineSource> engines, const ConversionOptions &options);
    friend std::unique_ptr<Application> GetRunningApplication();
    explicit Application(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    std::shared_ptr<Session> m_session;
};

// Engine workers of one owner (the window, a command-line run): warm workers and the look-ahead
// are its own; they end with it. Its workers are started with the run's render route and limit.
std::shared_ptr<EngineSource> CreateWorkerPool(const ConversionOptions &run = {});
// The same for an owner whose options change between runs (the window's settings): each worker is
// started with the options current asks for, and a warm one started with others is replaced.
std::shared_ptr<EngineSource> CreateWorkerPool(std::function<ConversionOptions()> current);
// A new application (engine session) on an engine of the source (null: the process's default
// pool of workers), drawing pages as the options say. Throws Failure when the engine is missing
// or cannot start.
std::unique_ptr<Application> CreateApplication(std::shared_ptr<EngineSource> engines = {}, const ConversionOptions &options = {});
// The document that will be opened after the current one (empty: none any more). A second
// engine worker loads and lays it out while the current document is converted; the application
// that opens exactly that file next is given that worker. Nothing is reported here: opening it
// reports what went wrong, as it would have without this.
void ExpectNextDocument(const QString &path, const std::shared_ptr<EngineSource> &engines = {});
// A document expected to be opened will not be (it was refused first): a worker that loaded it
// ahead is ended.
void DocumentWillNotBeOpened(const QString &path, const std::shared_ptr<EngineSource> &engines = {});
// The word processor the user has open in a window (not a headless one). Throws Failure when none is.
std::unique_ptr<Application> GetRunningApplication();

// While abandoned (the user stopped the window's run), the engine's work in hand is not waited
// for: its worker is ended at once, and every engine call throws Stopped until work is allowed
// again.
void AbandonEngineWork(bool abandon);

// Ends every worker process now (at the end of a run, and in tests); with forGood, as the program
// ends, none is started any more.
void ShutdownEngines(bool forGood = false);


} // namespace folivane::word
