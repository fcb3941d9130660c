#pragma once

namespace folivane {

// Lets the window repaint and take input during long work; does nothing without an application object.
void ProcessPendingEvents();

} // namespace folivane
