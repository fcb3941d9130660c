#include "word/word_session.h"

#include "common/failure.h"

#include <QPainter>

#include <algorithm>

namespace folivane::word {

Session::Session(std::unique_ptr<WordEngine> engine, const ConversionOptions &options)
    : m_engine(std::move(engine)), m_dpi(options.dpi), m_box(options.width, options.height)
{
}

Session::~Session() { end(); }

WordEngine &Session::engine()
{
    if (!m_engine)
        throw ConsequentFailure(QStringLiteral("The application has quit."));
    return *m_engine;
}

void Session::requireDocument() const
{
    if (!m_open)
        throw ConsequentFailure(QStringLiteral("This command is not available because no document is open."));
}

bool Session::engineGone() const { return !m_engine || m_engine->gone(); }

qint64 Session::enginePid() const { return m_engine ? m_engine->pid() : -1; }

void Session::open(const QString &path)
{
    if (m_open)
        close();
    readWarning.clear();
    linksLeftOut = engine().open(path);
    readWarning = engine().readWarning();
    m_open = true;
    m_pagesKnown = false;
    m_selection = PageSelection();
    m_picture = PagePicture();
}

void Session::close()
{
    if (!m_open)
        return;
    m_open = false;
    engine().close();
}

void Session::wantPages(const std::string &pages)
{
    requireDocument();
    engine().wantPages(pages);
}

int Session::pages()
{
    requireDocument();
    if (!m_pagesKnown) {
        m_selection.setPageCount(engine().pageCount());
        m_pagesKnown = true;
    }
    return m_selection.pageCount();
}

PageSelection &Session::selection()
{
    pages();
    return m_selection;
}

PagePicture Session::drawPage(int page)
{
    // Encoded where it is drawn: only a page shrunk into a box is drawn here.
    if (m_box.isEmpty())
        return engine().drawPage(page, m_dpi);
    return renderPage(page);
}

QImage Session::renderPage(int page)
{
    WordEngine &e = engine();
    if (m_box.isEmpty())
        return e.printPage(page, m_dpi);
    // The page's shape from its size in points, where the engine tells it before drawing: neither
    // a first drawing at --dpi (too large for a huge page) nor its rounded pixels decide it.
    if (const QSizeF points = e.pagePoints(page); !points.isEmpty())
        m_lastPageInches = points / 72.0;
    return DrawInBox([&](int dpi) { return e.printPage(page, dpi); }, m_box, m_dpi, m_lastPageInches);
}

void Session::cut()
{
    requireDocument();
    m_picture = PagePicture();
    const std::vector<int> pages = selection().selectedPages();
    if (pages.empty())
        return;
    if (pages.size() == 1) {
        m_picture = drawPage(pages.front());
        m_selection.cut();
        return;
    }
    std::vector<QImage> pictures;
    int width = 0;
    int height = 0;
    for (int page : pages) {
        pictures.push_back(renderPage(page));
        width = std::max(width, pictures.back().width());
        height += pictures.back().height();
    }
    // Several pages: one picture, the pages one under another on white.
    QImage joined(width, height, QImage::Format_RGB888);
    joined.fill(Qt::white);
    joined.setDotsPerMeterX(pictures.front().dotsPerMeterX());
    joined.setDotsPerMeterY(pictures.front().dotsPerMeterY());
    {
        QPainter painter(&joined);
        int y = 0;
        for (const QImage &page : pictures) {
            painter.drawImage(0, y, page);
            y += page.height();
        }
    }
    m_picture = std::move(joined);
    m_selection.cut();
}

void Session::remove()
{
    requireDocument();
    m_picture = PagePicture();
    selection().cut();
}

void Session::end()
{
    if (!m_engine)
        return;
    try {
        close();
    } catch (const std::exception &) {
        // An engine that fails to close is not kept: its release sees it unusable or ends it.
    }
    m_engine->release();
    m_engine.reset();
}

} // namespace folivane::word
