/*
 * Takes the open document apart one page per pass. Each pass selects the first remaining page,
 * times the check for text and the cut, then collects the picture the cut left on the session's
 * clipboard. The last pass instead extends to the end of the story, so whatever remains goes into
 * one picture.
 */
#include "word/cut_pages.h"

#include "word/clipboard.h"
#include "word/word.h"

#include <QElapsedTimer>

#include <algorithm>

namespace folivane::word {

namespace {
double MillisecondsOf(const QElapsedTimer &timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }
} // namespace

std::vector<CutPass> CutEveryPage(Application &app)
{
    const int pages = app.ActiveDocument().BuiltInDocumentProperties(wdPropertyPages);
    // A page count of zero still gets one pass, the end-of-story one.
    const int passes = std::max(1, pages);
    std::vector<CutPass> out;
    out.reserve(static_cast<std::size_t>(passes));
    for (int pass = 1; pass <= passes; ++pass) {
        WordSelection selection = app.Selection();
        if (pass == passes) {
            selection.EndKey(wdStory, wdExtend);
        } else {
            selection.GoTo(wdGoToPage, wdGoToNext, 2);
            // After earlier cuts, remaining page 2 always starts at position 1, so going there and
            // moving up 200 lines selects exactly the first remaining page.
            selection.MoveUp(wdLine, 200, wdExtend);
        }
        CutPass result;
        QElapsedTimer timer;
        timer.start();
        result.selectedText = selection.HasText();
        result.textMs = MillisecondsOf(timer);
        if (result.selectedText) {
            timer.restart();
            selection.Cut();
            result.cutMs = MillisecondsOf(timer);
        }
        // Read even when nothing was cut: GoTo and EndKey cleared the picture, so such a pass
        // yields a null image.
        result.picture = GetClipboardPicture(app, 0);
        out.push_back(std::move(result));
    }
    return out;
}

std::vector<QImage> CutEveryPagePicture(Application &app)
{
    std::vector<QImage> pictures;
    for (CutPass &pass : CutEveryPage(app))
        pictures.push_back(std::move(pass.picture));
    return pictures;
}

} // namespace folivane::word
