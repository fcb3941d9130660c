#pragma once

// Hooks into the engine behind an application, for tests and benchmarks only.

#include "word/word.h"

namespace folivane::word::testing {

// The worker process behind an application created by CreateApplication; -1 for none.
qint64 EnginePid(const Application &app);
// The worker answers the next request never (hang) or dies on it (crash). Needs the worker to run
// with FOLIVANE_ENGINE_TEST_HOOKS=1 in its environment.
void MakeEngineHangOnNextRequest(Application &app);
void MakeEngineCrashOnNextRequest(Application &app);
// Worker processes of this program that are still running.
int LiveEngineCount();
// How the open document's pages are drawn: "print" or "tiles", a colon and why.
QString RenderPathOf(Application &app);

} // namespace folivane::word::testing
