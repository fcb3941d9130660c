/*
 * Drops the name's last word, then more while it exceeds 40 characters and still has a space.
 */
#include "app/application_title.h"

namespace folivane {

QString TitleFromProductName(const QString &productName)
{
    QString title = productName;
    if (!title.contains(u' '))
        return title;
    do {
        title.truncate(title.lastIndexOf(u' '));
    } while (title.size() > 40 && title.contains(u' '));
    return title;
}

} // namespace folivane
