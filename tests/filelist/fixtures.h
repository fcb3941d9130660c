/*
 * Test helpers shared by the file-list tests. Tree builds a throw-away folder tree under a
 * QTemporaryDir, including files, folders, symbolic links and names given as raw bytes, and on
 * destruction removes it byte by byte. FakeWindowPointer records every pointer change a command
 * makes, so tests can check the busy-pointer sequence.
 */
#pragma once

#include "common/window_pointer.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folivane::testing {

// A throw-away folder tree; paths are given relative to its root.
class Tree {
public:
    Tree() = default;
    // Copying is deleted because two copies would both remove the same tree when destroyed.
    Tree(const Tree &) = delete;
    // Qt cannot name files whose names are not valid text, so the tree is removed by bytes.
    ~Tree()
    {
        ::nftw(
            QFile::encodeName(root()).constData(),
            [](const char *p, const struct stat *, int, FTW *) {
                ::remove(p);
                // Returning 0 keeps nftw walking after a failed remove. FTW_DEPTH visits a
                // folder's contents before the folder, so each folder is already empty when it is
                // removed. FTW_PHYS removes a link itself rather than following it, which matters
                // because a test places a link back to the root.
                return 0;
            }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Creates any missing parent folders first and writes one byte so the file is not empty. When
    // writable is false it then sets mode 0444, read-only for everyone.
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

    // Names given as bytes, which need not be valid text (such as "bad\xff.doc").
    QByteArray nativePath(const QByteArray &relative) const { return QFile::encodeName(root()) + '/' + relative; }
    // mkdir makes only one level, so every ancestor is made in turn at each '/' before the full
    // path. For example, "a/b/c" makes a, then a/b, then a/b/c. Failures such as an existing
    // folder are ignored.
    QByteArray nativeFolder(const QByteArray &relative) const
    {
        for (qsizetype at = relative.indexOf('/'); at >= 0; at = relative.indexOf('/', at + 1))
            ::mkdir(nativePath(relative.left(at)).constData(), 0700);
        ::mkdir(nativePath(relative).constData(), 0700);
        return nativePath(relative);
    }
    QByteArray nativeFile(const QByteArray &relative) const
    {
        // The parent is made through nativeFolder when there is one. The file is then created
        // empty and closed at once, and its path is returned even if the open failed.
        if (relative.contains('/'))
            nativeFolder(relative.left(relative.lastIndexOf('/')));
        const int fd = ::open(nativePath(relative).constData(), O_WRONLY | O_CREAT, 0600);
        if (fd >= 0)
            ::close(fd);
        return nativePath(relative);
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
    // The pointer starts at Default and history starts empty, so a command that never sets the
    // pointer leaves history empty.
    PointerCode current = PointerCode::Default;
    QList<PointerCode> history;
};

} // namespace folivane::testing
