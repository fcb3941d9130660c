/*
 * Turns a run's DocumentState into the words and icon of its list entry; ShowDocumentState finds
 * the entry by the run place, so the state lands on it even after a drag has moved it.
 */
#include "app/document_states.h"

#include "filelist/file_list_view.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace folivane {

namespace {

// Singular only for exactly one, so 0 gives "0 pages".
QString Pages(int n) { return n == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(n); }

// An empty ring: left out, neither done nor failed. The styles have no symbol for that.
QIcon NotStartedIcon()
{
    // A 16-pixel transparent square with a 10-pixel grey ring inset by 3 pixels.
    QPixmap ring(16, 16);
    ring.fill(Qt::transparent);
    QPainter painter(&ring);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(128, 128, 128), 2));
    painter.drawEllipse(QRectF(3, 3, 10, 10));
    return QIcon(ring);
}

} // namespace

QString DocumentStateText(const DocumentState &state)
{
    using Kind = DocumentState::Kind;
    switch (state.kind) {
    case Kind::Waiting:
        return QStringLiteral("Waiting");
    case Kind::Converting:
        // A page of 0 or below is shown as the document still being opened.
        if (state.page <= 0)
            return QStringLiteral("Converting: opening the document");
        return QStringLiteral("Converting page %1 of %2").arg(state.page).arg(state.pageCount);
    case Kind::Written:
        return Pages(state.pagesWritten) + QStringLiteral(" written");
    case Kind::Failed: {
        // An empty reason is replaced, so a failure always has words after its colon.
        const QString reason = state.reason.isEmpty() ? QStringLiteral("no page image was written.") : state.reason;
        if (state.pagesWritten > 0)
            return QStringLiteral("Failed (%1 written): ").arg(Pages(state.pagesWritten)) + reason;
        return QStringLiteral("Failed: ") + reason;
    }
    case Kind::Stopped:
        // A page count of 0 is read as a stop while the document was being opened.
        if (state.pageCount == 0)
            return QStringLiteral("Stopped while it was being opened; no page image was written");
        return QStringLiteral("Stopped after page %1 of %2; its page images of this run were removed")
            .arg(state.page)
            .arg(state.pageCount);
    case Kind::NotStarted:
        return QStringLiteral("Not started");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

QIcon DocumentStateIcon(DocumentState::Kind kind)
{
    using Kind = DocumentState::Kind;
    QStyle *style = QApplication::style();
    switch (kind) {
    case Kind::Converting:
        return style->standardIcon(QStyle::SP_MediaPlay);
    case Kind::Written:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case Kind::Failed:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case Kind::Stopped:
        return style->standardIcon(QStyle::SP_MediaStop);
    case Kind::NotStarted:
        return NotStartedIcon();
    // Waiting falls through to the blank icon below.
    case Kind::Waiting:
        break;
    }
    // Keeps the room of a symbol, so that paths do not move as the run goes.
    return FileListView::blankIcon();
}

void ShowDocumentState(FileListView &list, int place, const DocumentState &state)
{
    // The run's place is turned into the entry's current position before the state is set.
    list.setEntryState(list.positionOfRunPlace(place), DocumentStateIcon(state.kind), DocumentStateText(state));
}

} // namespace folivane
