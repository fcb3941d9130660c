/*
 * Keeps one picture in process memory behind a mutex, so any thread can set, clear or read it, and
 * each reader gets its own QImage value.
 */
#include "convert/clipboard.h"

#include <QMutex>

namespace folivane {

namespace {
QMutex g_mutex;
QImage g_picture;
} // namespace

void AutomationClipboard::clear()
{
    QMutexLocker lock(&g_mutex);
    g_picture = QImage();
}

void AutomationClipboard::setPicture(QImage picture)
{
    QMutexLocker lock(&g_mutex);
    g_picture = std::move(picture);
}

QImage AutomationClipboard::picture()
{
    QMutexLocker lock(&g_mutex);
    return g_picture;
}

QImage GetClipboardPicture(int /*format*/)
{
    return AutomationClipboard::picture();
}

} // namespace folivane
