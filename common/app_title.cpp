#include "common/app_title.h"

#include "common/config.h"

namespace folivane {

namespace {
QString &Title()
{
    static QString title = QString::fromLatin1(config::kProductName);
    return title;
}
} // namespace

QString ApplicationTitle() { return Title(); }
void SetApplicationTitle(const QString &title) { Title() = title; }

} // namespace folivane
