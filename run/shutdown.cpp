/*
 * Removes unfinished pages, stops the word engines, flushes every C output stream, then ends the
 * process with std::_Exit, which runs no atexit handlers or destructors.
 */
#include "run/shutdown.h"

#include "png/png_writer.h"
#include "word/word.h"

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
