#include "common/default_output_folder.h"

#include "common/paths.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace folivane {

QString FirstExistingFolder(const QStringList &candidates)
{
    for (const QString &folder : candidates)
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return {};
}

QString DefaultOutputFolder()
{
    return FirstExistingFolder({QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                QStandardPaths::writableLocation(QStandardPaths::HomeLocation)});
}

QString DefaultOutputFolderText()
{
    const QString folder = DefaultOutputFolder();
    return folder.isEmpty() || folder.endsWith(kSeparator) ? folder : folder + kSeparator;
}

} // namespace folivane
