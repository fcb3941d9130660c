// Handing a folder to the desktop, and knowing when nothing could show it.
#include "app/desktop_open.h"
#include "app/qt_prompt.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane;

namespace {

// An opener program of the given shell body; it sees the handed-over path as $1.
QString Opener(const QTemporaryDir &dir, const QByteArray &body)
{
    const QString path = dir.filePath(QStringLiteral("xdg-open"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + body + '\n');
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestDesktopOpen : public QObject {
    Q_OBJECT
private slots:
    void opener_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: no opener at all
        QTest::addColumn<bool>("opened");
        QTest::newRow("a file manager shows it") << QByteArray("echo \"$1\" > \"$(dirname \"$0\")/handed\"; exit 0") << true;
        QTest::newRow("no method available (xdg-open's 3)") << QByteArray("echo \"$1\" > \"$(dirname \"$0\")/handed\"; exit 3") << false;
        QTest::newRow("the opener is missing") << QByteArray() << false;
        QTest::newRow("the opener stays with what it started")
            << QByteArray("echo \"$1\" > \"$(dirname \"$0\")/handed\"; exec sleep 30") << true;
    }
    void opener()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, opened);
        QTemporaryDir dir;
        const QString opener = body.isEmpty() ? dir.filePath(QStringLiteral("no-such-opener")) : Opener(dir, body);
        const QString folder = dir.filePath(QStringLiteral("Sample folder"));
        QCOMPARE(OpenWithDesktop(QUrl::fromLocalFile(folder + u'/'), opener, 500), opened);
        if (!body.isEmpty()) {
            QFile handed(dir.filePath(QStringLiteral("handed")));
            QTRY_VERIFY(handed.exists() && handed.size() > 0);
            QVERIFY(handed.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(handed.readAll()).trimmed(), folder + u'/');
        }
    }

    // The window's prompt says false when the desktop has no opener on its search path.
    void windowPromptWithoutOpener()
    {
        QTemporaryDir empty;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(empty.path()));
        QtPrompt prompt;
        const bool opened = prompt.openExternally(QUrl::fromLocalFile(empty.path()));
        qputenv("PATH", path);
        QVERIFY(!opened);
    }
};

QTEST_MAIN(TestDesktopOpen)
#include "test_desktop_open.moc"
