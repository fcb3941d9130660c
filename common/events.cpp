/*
 * Runs pending Qt events, but only from the application's own thread and only when an application
 * object exists.
 */
#include "common/events.h"

#include <QCoreApplication>
#include <QThread>

namespace folivane {

void ProcessPendingEvents()
{
    auto *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

} // namespace folivane
