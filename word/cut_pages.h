#pragma once

#include <QImage>

#include <vector>

namespace folivane::word {

class Application;

struct CutPass {
    QImage picture;      // null where the pass gave none
    bool selectedText = false;
    double textMs = 0;   // asking whether the selection holds text
    double cutMs = 0;    // cutting it (painting the page)
};

// Takes the open document apart page by page as the page export does (one pass per page, at
// least one; the last pass takes the rest). Failures propagate.
std::vector<CutPass> CutEveryPage(Application &app);
// The pictures alone.
std::vector<QImage> CutEveryPagePicture(Application &app);

} // namespace folivane::word
