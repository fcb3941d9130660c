#pragma once

#include "common/window_pointer.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace folivane::testing {

// A throw-away folder tree; paths are given relative to its root.
class Tree {
public:
    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    QString file(const QString &relative, bool writable = true) const
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        f.close();
        if (!writable)
            ::chmod(QFile::encodeName(full).constData(), 0444);
        return full;
    }
    QString folder(const QString &relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    QString link(const QString &relative, const QString &target) const
    {
        QFile::link(target, path(relative));
        return path(relative);
    }

private:
    QTemporaryDir m_dir;
};

// The window's pointer setting, with every change kept.
class FakeWindowPointer : public WindowPointer {
public:
    PointerCode pointer() const override { return current; }
    void setPointer(PointerCode code) override
    {
        current = code;
        history.append(code);
    }
    PointerCode current = PointerCode::Default;
    QList<PointerCode> history;
};

} // namespace folivane::testing
