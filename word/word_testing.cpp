#include "word/word_testing.h"

#include "common/failure.h"
#include "word/word_session.h"

namespace folivane::word::testing {

namespace {
Session &Need(const Application &app)
{
    if (!app.session())
        throw Failure(QStringLiteral("This application has no engine."));
    return *app.session();
}
} // namespace

qint64 EnginePid(const Application &app) { return app.session() ? app.session()->enginePid() : -1; }

void MakeEngineHangOnNextRequest(Application &app) { Need(app).call(engine::Writer().op(engine::Op::TestHangNext)); }

void MakeEngineCrashOnNextRequest(Application &app) { Need(app).call(engine::Writer().op(engine::Op::TestCrashNext)); }

int LiveEngineCount() { return WorkerPool::LiveWorkersOfAll(); }

QString RenderPathOf(Application &app)
{
    Session &s = Need(app);
    s.requireDocument();
    const std::string reply = s.call(engine::Writer().op(engine::Op::RenderPath));
    engine::Reader in(std::string_view(reply).substr(detail::Worker::bodyOffset()));
    const bool print = in.u8() == 1;
    return (print ? QStringLiteral("print: ") : QStringLiteral("tiles: ")) + QString::fromStdString(in.text());
}

} // namespace folivane::word::testing
