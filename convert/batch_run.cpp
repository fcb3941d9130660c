#include "convert/batch_run.h"

namespace folivane {

void BatchRun::PushButton2_Click() {}
bool BatchRun::WordOpenCancels() { return false; }

} // namespace folivane
