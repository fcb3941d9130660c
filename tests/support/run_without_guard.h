#pragma once

#include "run/batch_run.h"

namespace folivane::testing {

// A batch run that never asks about a running word processor: a LibreOffice the tester happens
// to have open must not stop the run.
class RunWithoutGuard : public BatchRun {
public:
    using BatchRun::BatchRun;
    bool WordOpenCancels() override { return false; }
};

} // namespace folivane::testing
