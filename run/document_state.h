#pragma once

#include <QString>

namespace folivane {

// Where one document of a batch run stands, for the window's list.
struct DocumentState {
    enum class Kind { Waiting, Converting, Written, Failed, Stopped, NotStarted };

    Kind kind = Kind::Waiting;
    int page = 0;         // Converting: the page in hand, 0 while the document is opened; Stopped: pages done
    int pageCount = 0;    // Converting and Stopped
    int pagesWritten = 0; // Written and Failed
    QString reason{};     // Failed: the failures reported for it, one a line

    static DocumentState converting(int page, int pageCount) { return {Kind::Converting, page, pageCount, 0, {}}; }
};

} // namespace folivane
