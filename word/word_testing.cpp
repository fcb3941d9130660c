/*
 * Test hooks reach an application's engine through its session. Need requires a session and Worker
 * requires its engine to be a WorkerEngine, throwing Failure otherwise. The public functions then
 * send one op to that worker and read any reply.
 */
#include "word/word_testing.h"

#include "common/failure.h"
#include "word/word_session.h"
#include "engine_client/worker_engine.h"

namespace folivane::word::testing {

namespace {
Session &Need(const Application &app)
{
    if (!app.session())
        throw Failure(QStringLiteral("This application has no engine."));
    return *app.session();
}

// The worker behind an application whose engine is LibreOffice's.
WorkerEngine &Worker(const Application &app)
{
    auto *worker = dynamic_cast<WorkerEngine *>(&Need(app).engine());
    if (!worker)
        throw Failure(QStringLiteral("This application's engine is not an engine worker."));
    return *worker;
}
} // namespace

// Unlike the other hooks, a missing session gives -1 instead of throwing.
qint64 EnginePid(const Application &app) { return app.session() ? app.session()->enginePid() : -1; }

void MakeEngineHangOnNextRequest(Application &app) { Worker(app).call(engine::Writer().op(engine::Op::TestHangNext)); }

void MakeEngineCrashOnNextRequest(Application &app) { Worker(app).call(engine::Writer().op(engine::Op::TestCrashNext)); }

int LiveEngineCount() { return WorkerPool::LiveWorkersOfAll(); }

QString RenderPathOf(Application &app)
{
    Session &s = Need(app);
    s.requireDocument();
    const std::string reply = Worker(app).call(engine::Writer().op(engine::Op::RenderPath));
    // The reply starts with a header, so reading begins at the worker's body offset.
    engine::Reader in(std::string_view(reply).substr(detail::Worker::bodyOffset()));
    // Only a first byte of 1 means print; any other value is reported as tiles, followed by the
    // text reason.
    const bool print = in.u8() == 1;
    return (print ? QStringLiteral("print: ") : QStringLiteral("tiles: ")) + QString::fromStdString(in.text());
}

} // namespace folivane::word::testing
