#include "engine_client/worker_engine.h"

#include "common/failure.h"
#include "common/stage_times.h"
#include "engine_client/pixel_box.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

namespace folivane::word {

namespace {

using engine::Op;
using engine::Reader;
using engine::Writer;

// The reply's body, after the frame's length and status byte.
std::string_view Body(const std::string &reply) { return std::string_view(reply).substr(detail::Worker::bodyOffset()); }

// The CPU seconds a reply says its request spent printing to PDF and encoding (0: none, or an
// engine that does not say).
struct WorkerSeconds {
    double exported = 0;
    double encoded = 0;
    double filtered = 0; // parts of encoded
    double deflated = 0;
};

WorkerSeconds SecondsOf(const Writer &message, const std::string &reply)
{
    try {
        Reader in(Body(reply));
        switch (static_cast<Op>(message.data().front())) {
        case Op::PageCount: in.i32(); break;
        case Op::RenderPage: in.i32(); in.i32(); in.view(); break;
        case Op::RenderEncoded: in.view(); in.i32(); in.i32(); break;
        default: return {};
        }
        WorkerSeconds seconds;
        seconds.exported = in.more() ? in.f64() : 0;
        if (in.more()) {
            seconds.encoded = in.f64();
            seconds.filtered = in.f64();
            seconds.deflated = in.f64();
        }
        return seconds;
    } catch (const std::runtime_error &) {
        return {}; // a damaged reply is its reader's to report
    }
}

// Documents open in this process's engines: the cores are shared among them.
std::atomic<int> g_openDocuments{0};

// How many threads a document's pages may be drawn on: every core when it is the only document
// being converted, one each when there are as many documents as cores.
int DrawThreads()
{
    return std::max(1, QThread::idealThreadCount() / std::max(1, g_openDocuments.load()));
}

// Which stage of a conversion a request's time counts for.
Stage StageOf(const Writer &message)
{
    switch (static_cast<Op>(message.data().front())) {
    case Op::Open:
    case Op::CloseDocument: return Stage::Load;
    case Op::PageCount: return Stage::Layout; // the document is laid out to its end
    case Op::RenderPage:
    case Op::RenderEncoded: return Stage::Draw;
    default: return Stage::Selection;
    }
}

Writer OpenRequest(const QString &path)
{
    const QString absolute = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    return Writer().op(Op::Open).text(QFile::encodeName(absolute).toStdString());
}

} // namespace

std::vector<std::string> LoadAheadRequests(const QString &path)
{
    return {OpenRequest(path).data(), Writer().op(Op::PageCount).data()};
}

WorkerEngine::WorkerEngine(std::shared_ptr<WorkerPool> pool) : m_pool(std::move(pool)), m_worker(m_pool->acquire()) {}

WorkerEngine::~WorkerEngine() { release(); }

std::string WorkerEngine::call(const Writer &message)
{
    StageTimer timer(StageOf(message), m_worker ? static_cast<pid_t>(m_worker->pid()) : 0);
    if (!m_worker)
        throw ConsequentFailure(QStringLiteral("The application has quit."));
    std::string reply = m_worker->request(message);
    if (StageTimesWanted()) {
        const WorkerSeconds seconds = SecondsOf(message, reply);
        timer.moveOut(Stage::Export, seconds.exported);
        timer.moveOut(Stage::Encode, seconds.encoded);
        timer.moveOut(Stage::Filter, seconds.filtered);
        timer.moveOut(Stage::Deflate, seconds.deflated);
    }
    return reply;
}

std::vector<std::string> WorkerEngine::open(const QString &path)
{
    const Writer request = OpenRequest(path);
    // A worker that loaded a document ahead serves that document only.
    if (m_worker)
        m_worker = m_pool->forDocument(std::move(m_worker), path);
    if (!std::exchange(m_counted, true))
        ++g_openDocuments;
    engine::OpenReply reply = engine::ReadOpenReply(Body(call(request)));
    m_readWarning = std::move(reply.readWarning);
    return std::move(reply.linksLeftOut);
}

int WorkerEngine::pageCount() { return Reader(Body(call(Writer().op(Op::PageCount)))).i32(); }

void WorkerEngine::wantPages(const std::string &pages) { call(Writer().op(Op::WantPages).text(pages)); }

QImage WorkerEngine::printPage(int page, int dpi)
{
    auto reply = std::make_unique<std::string>(call(Writer().op(Op::RenderPage).i32(page).i32(dpi)));
    Reader in(Body(*reply));
    const int w = in.i32();
    const int h = in.i32();
    const std::string_view rgb = in.view();
    if (w <= 0 || h <= 0 || rgb.size() != static_cast<std::size_t>(w) * h * 3)
        throw Failure(QStringLiteral("The document engine returned a damaged picture of page %1.").arg(page));
    // The picture keeps the reply's storage: the rows are used where they arrived.
    uchar *pixels = reinterpret_cast<uchar *>(reply->data()) + (rgb.data() - reply->data());
    QImage image(pixels, w, h, static_cast<qsizetype>(w) * 3, QImage::Format_RGB888,
                 [](void *storage) { delete static_cast<std::string *>(storage); }, reply.get());
    if (image.isNull())
        throw Failure(QStringLiteral("Out of memory for the picture of page %1.").arg(page));
    reply.release(); // owned by the picture now
    SetResolution(image, dpi);
    return image;
}

PagePicture WorkerEngine::drawPage(int page, int dpi)
{
    const std::string reply = call(Writer().op(Op::RenderEncoded).i32(page).i32(dpi).i32(DrawThreads()));
    Reader in(Body(reply));
    const std::string_view file = in.view();
    const int w = in.i32();
    const int h = in.i32();
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    if (w <= 0 || h <= 0 || file.substr(0, kSignature.size()) != kSignature)
        throw Failure(QStringLiteral("The document engine returned a damaged picture of page %1.").arg(page));
    return PagePicture::Encoded(QByteArray(file.data(), static_cast<qsizetype>(file.size())), QSize(w, h));
}

QSizeF WorkerEngine::pagePoints(int page)
{
    const std::string reply = call(Writer().op(Op::PageSize).i32(page));
    Reader in(Body(reply));
    if (!in.more())
        return {}; // an engine that does not know the request
    const double width = in.f64();
    const double height = in.f64();
    return QSizeF(width, height);
}

std::vector<ParagraphIndents> WorkerEngine::paragraphs()
{
    const std::string reply = call(Writer().op(Op::Paragraphs));
    Reader in(Body(reply));
    const int n = in.i32();
    std::vector<ParagraphIndents> items;
    items.reserve(static_cast<std::size_t>(std::max(0, n)));
    for (int i = 0; i < n; ++i) {
        ParagraphIndents p;
        p.left = in.f64();
        p.right = in.f64();
        items.push_back(p);
    }
    return items;
}

void WorkerEngine::setIndent(int paragraph, IndentSide side, double points)
{
    const engine::Side s = side == IndentSide::Left ? engine::Side::Left : engine::Side::Right;
    call(Writer().op(Op::SetIndent).i32(paragraph).u8(static_cast<std::uint8_t>(s)).f64(points));
}

int WorkerEngine::pageFit() { return Reader(Body(call(Writer().op(Op::GetPageFit)))).i32(); }

void WorkerEngine::setPageFit(int value) { call(Writer().op(Op::SetPageFit).i32(value)); }

QString WorkerEngine::pageText(int first, int last)
{
    return QString::fromStdString(Reader(Body(call(Writer().op(Op::PageText).i32(first).i32(last)))).text());
}

void WorkerEngine::close()
{
    if (std::exchange(m_counted, false))
        --g_openDocuments;
    call(Writer().op(Op::CloseDocument));
}

void WorkerEngine::release()
{
    if (std::exchange(m_counted, false))
        --g_openDocuments;
    if (m_worker)
        m_pool->release(std::move(m_worker));
    m_worker.reset();
}

bool WorkerEngine::gone() const { return !m_worker || !m_worker->usable(); }

qint64 WorkerEngine::pid() const { return m_worker ? m_worker->pid() : -1; }

} // namespace folivane::word
