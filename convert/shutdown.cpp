/*
 * Ends the process at once: _Exit runs no atexit handlers or destructors, so unfinished pages,
 * engine workers and C streams are dealt with first.
 */
#include "convert/shutdown.h"

#include "convert/png_writer.h"
#include "convert/word.h"

#include <cstdio>
#include <cstdlib>

namespace folivane {

void EndProgramNow(int exitCode)
{
    RemoveUnfinishedPages();
    word::ShutdownEngines(true);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace folivane
