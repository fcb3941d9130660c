#pragma once

// One application object's document session on one engine.

#include "common/conversion_options.h"
#include "common/page_picture.h"
#include "word/page_selection.h"
#include "engine_client/pixel_box.h"
#include "engine_client/word_engine.h"

#include <QImage>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace folivane::word {

class Session {
public:
    Session(std::unique_ptr<WordEngine> engine, const ConversionOptions &options);
    ~Session();

    // The engine, for one call; throws ConsequentFailure once the application has quit.
    WordEngine &engine();
    // Throws ConsequentFailure when no document is open (its open failed and was reported).
    void requireDocument() const;

    void open(const QString &path);
    // The open document's linked pictures that the engine did not load.
    std::vector<std::string> linksLeftOut;
    std::string readWarning; // the open document's, see WordEngine::readWarning
    // Only these pages of the open document ("1-3,7,10-") will be drawn: the engine prints only them.
    void wantPages(const std::string &pages);
    void close();
    // The page count, read from the engine when the layout may have changed.
    int pages();
    void layoutChanged() { m_pagesKnown = false; }

    // The selection, with the page count brought up to date first.
    PageSelection &selection();
    // The picture the last cut left; null when the selection moved since.
    const PagePicture &picture() const { return m_picture; }
    void clearPicture() { m_picture = PagePicture(); }
    // Paints the selected pages into the picture and takes them out of the selection's document.
    void cut();
    // Takes the selected pages out of the selection's document without painting them.
    void remove();

    // The engine goes back where it came from (or ends); later calls fail.
    void end();
    bool engineGone() const;
    qint64 enginePid() const;

private:
    // A page to be saved on its own, as the engine gives it.
    PagePicture drawPage(int page);
    // A page's pixels, shrunk into the box when there is one.
    QImage renderPage(int page);

    std::unique_ptr<WordEngine> m_engine;
    int m_dpi = 96;
    PixelBox m_box;
    QSizeF m_lastPageInches; // of the page drawn last, to draw the next at the resolution its box needs
    bool m_open = false;
    bool m_pagesKnown = false;
    PageSelection m_selection;
    PagePicture m_picture;
};

} // namespace folivane::word
