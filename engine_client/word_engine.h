#pragma once

// The word processor behind the automation objects, as an interface: LibreOffice in a worker
// process of ours (worker_engine.h) is one implementation; a test's in-process stand-in, or a
// second engine, is another. One document at a time; every call may throw Failure with a
// sentence for the user (ConsequentFailure when the engine is gone already).

#include "common/page_picture.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace folivane::word {

struct ParagraphIndents {
    double left = 0; // points
    double right = 0;
};
enum class IndentSide { Left, Right };

class WordEngine {
public:
    virtual ~WordEngine() = default;
    // Opens the document read-only; the file on disk is never written. Returns the pictures it
    // links to that were not loaded (not a failure).
    virtual std::vector<std::string> open(const QString &path) = 0;
    // LibreOffice's warning of a read error on the open document, which it read all the same
    // (not a failure); empty when none.
    virtual std::string readWarning() const { return {}; }
    // The printed pages, the layout brought up to date to its end.
    virtual int pageCount() = 0;
    // Only these pages ("1-3,7,10-") of the open document will be printed: an engine may print
    // just them. Told after open, before the first page.
    virtual void wantPages(const std::string &pages) = 0;
    // Page `page` (from 1) as printed, drawn at dpi pixels per inch, as RGB888 that records it.
    virtual QImage printPage(int page, int dpi) = 0;
    // The same page as a picture to be saved: an engine may give the finished PNG file instead of
    // the pixels, drawn and encoded where the page is printed.
    virtual PagePicture drawPage(int page, int dpi) { return printPage(page, dpi); }
    // Page `page`'s width and height in points as printPage draws it; empty when the engine
    // cannot tell before drawing.
    virtual QSizeF pagePoints(int page) { (void)page; return {}; }
    // Every paragraph of the main text (table cells included).
    virtual std::vector<ParagraphIndents> paragraphs() = 0;
    virtual void setIndent(int paragraph, IndentSide side, double points) = 0;
    virtual int pageFit() = 0;
    virtual void setPageFit(int value) = 0;
    // The text of pages first to last.
    virtual QString pageText(int first, int last) = 0;
    // The document is closed, its changes discarded.
    virtual void close() = 0;
    // Done with: the engine is given back to where it came from, or ended; no call follows.
    virtual void release() = 0;
    virtual bool gone() const = 0;
    // The engine's process, for tests; -1 when it has none.
    virtual qint64 pid() const { return -1; }
};

// Where one owner's engines come from (the window's, a command-line run's), and what the owner
// tells them ahead so that the next document can be loaded while the current one is converted.
class EngineSource {
public:
    virtual ~EngineSource() = default;
    // An engine ready for a document; throws Failure when none can be started.
    virtual std::unique_ptr<WordEngine> startEngine() = 0;
    // The document opened after the current one (empty: none any more).
    virtual void expectDocument(const QString &path) = 0;
    // A document expected to be opened will not be after all.
    virtual void dropExpected(const QString &path) = 0;
};

} // namespace folivane::word
