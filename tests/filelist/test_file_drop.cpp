/*
 * Tests dropping onto FileListView. A fixture shows the view with a ScriptedPrompt and
 * FakeWindowPointer attached and sends synthetic drag-enter, drag-move and drop events to its
 * viewport. Dropped local files are added as given, and dropped folders are walked for document
 * types after the drop event returns. Names that are not valid text are gathered into one message,
 * and data other than local files is refused at every drag stage.
 */
#include "filelist/file_list_view.h"

#include "fixtures.h"
#include "support/scripted_prompt.h"

#include <QMimeData>
#include <QTest>
#include <QUrl>

using namespace folivane;
using folivane::testing::FakeWindowPointer;
using folivane::testing::ScriptedPrompt;
using folivane::testing::Tree;

class TestFileDrop : public QObject {
    Q_OBJECT

    struct Fixture {
        Tree tree;
        ScriptedPrompt prompt;
        FakeWindowPointer pointer;
        FileListView view;
        Fixture()
        {
            // Attached before any drop, so every message and pointer change the view makes is
            // recorded.
            view.setPrompt(&prompt);
            view.setWindowPointer(&pointer);
            view.addColumn(QStringLiteral(" Word File(s)"));
            view.resize(400, 200);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));

            // "one" holds a document, a PDF, a lock file, two hidden files without extensions and
            // a sub folder with text, ODT and photo files. Loose files sit at the root.
            tree.file(QStringLiteral("one/b.doc"));
            tree.file(QStringLiteral("one/a.pdf"));
            tree.file(QStringLiteral("one/~$b.doc"));
            tree.file(QStringLiteral("one/.writable"));
            tree.file(QStringLiteral("one/.readonly"), false);
            tree.file(QStringLiteral("one/sub/c.txt"));
            tree.file(QStringLiteral("one/sub/e.ODT"));
            tree.file(QStringLiteral("one/sub/photo.jpg"));
            tree.file(QStringLiteral("two/d.doc"));
            tree.file(QStringLiteral("~$loose.doc"));
            tree.file(QStringLiteral("loose.pdf"));
        }
        QStringList entries() const
        {
            QStringList out;
            for (int i = 1; i <= view.count(); ++i)
                out.append(view.entryText(i).mid(tree.root().size() + 1));
            return out;
        }
        // Sends one drag event to the list; returns whether the list would take the drop.
        bool send(QEvent::Type type, const QMimeData &data)
        {
            // A point well inside the 400×200 view, so the events land on the list.
            const QPoint at(20, 20);
            bool accepted = false;
            // The view's decision is read from the event's accepted flag once sendEvent returns.
            if (type == QEvent::DragEnter) {
                QDragEnterEvent e(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(view.viewport(), &e);
                accepted = e.isAccepted();
            } else if (type == QEvent::DragMove) {
                QDragMoveEvent e(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(view.viewport(), &e);
                accepted = e.isAccepted();
            } else {
                QDropEvent e(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(view.viewport(), &e);
                accepted = e.isAccepted();
            }
            return accepted;
        }
        QList<QUrl> urls(const QStringList &relative) const
        {
            QList<QUrl> out;
            for (const QString &r : relative)
                out.append(QUrl::fromLocalFile(tree.path(r)));
            return out;
        }
    };

private slots:
    // A dropped file is taken as it is; a dropped folder gives its documents (every type the
    // engine reads, in any letter case), as "Add All Word Files In Folder" does, so photos and
    // PDFs in it do not end in error boxes. A folder without a document is said to have none.
    void dropsAddFilesAndFolderTrees_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("said");
        // From "one", only b.doc and sub/e.ODT are documents; the ODT matches despite its
        // capitals. The PDF, lock file, hidden files, text file and photo are not added.
        const QStringList one{"one/b.doc", "one/sub/e.ODT"};
        // Dropped files skip every rule: the PDF and even the lock file are added.
        QTest::newRow("files as they are") << QStringList{"loose.pdf", "~$loose.doc"}
                                           << QStringList{"loose.pdf", "~$loose.doc"} << QString();
        QTest::newRow("a folder, its documents") << QStringList{"one"} << one << QString();
        // Folders are walked in drop order, not in name order.
        QTest::newRow("two folders in drop order") << QStringList{"two", "one"} << QStringList{"two/d.doc"} + one
                                                   << QString();
        QTest::newRow("a folder and a file") << QStringList{"one", "loose.pdf"} << one + QStringList{"loose.pdf"}
                                             << QString();
        // This folder holds only p.jpg, created by the test below, so the view reports it has no
        // document.
        QTest::newRow("a folder without documents") << QStringList{"one/sub/photos"} << QStringList{}
                                                    << "No document was found in ";
    }
    void dropsAddFilesAndFolderTrees()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, entries);
        QFETCH(QString, said);
        Fixture f;
        f.tree.file(QStringLiteral("one/sub/photos/p.jpg"));
        QMimeData data;
        data.setUrls(f.urls(dropped));
        QVERIFY(f.send(QEvent::DragEnter, data));
        QVERIFY(f.send(QEvent::DragMove, data));
        QVERIFY(f.send(QEvent::Drop, data));
        QCoreApplication::processEvents(); // the walk runs once the drop has returned
        // QTRY_COMPARE keeps processing events until the list matches or its wait runs out, since
        // the walk is queued.
        QTRY_COMPARE(f.entries(), entries);
        // A drop never shows the hourglass.
        QVERIFY(!f.pointer.history.contains(PointerCode::Hourglass));
        if (said.isEmpty()) {
            // Without a message expected, the prompt must not have been asked anything at all.
            QVERIFY(f.prompt.asked.isEmpty());
        } else {
            QCOMPARE(f.prompt.messages().size(), 1);
            QVERIFY2(f.prompt.messages()[0].text.startsWith(said), qPrintable(f.prompt.messages()[0].text));
        }
    }

    void namesThatAreNotTextAreReported_data()
    {
        // Dropped URLs are given encoded, the way a file manager sends them.
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("reported");
        // A bad file name or bad folder name is reported in the "\x" form, and nothing is added
        // for it.
        QTest::newRow("a file") << QStringList{"odd%FF.doc"} << QStringList{} << QStringList{"odd\\xFF.doc"};
        QTest::newRow("a folder") << QStringList{"odd%FE%FD"} << QStringList{} << QStringList{"odd\\xFE\\xFD"};
        QTest::newRow("files beside it") << QStringList{"loose.pdf", "odd%FF.doc", "two"}
                                         << QStringList{"loose.pdf", "two/d.doc"} << QStringList{"odd\\xFF.doc"};
        // Inside a dropped folder, the unreadable subfolder (with a trailing '/') and the
        // unreadable file are both reported, while e.doc is still added.
        QTest::newRow("inside a dropped folder") << QStringList{"three"} << QStringList{"three/e.doc"}
                                                 << QStringList{"three/in\\xE9/", "three/f\\xE9.doc"};
        // Percent-encoded bytes that form valid text give an ordinary name, which is added with no
        // message.
        QTest::newRow("letters of other scripts are text") << QStringList{"%C3%A9t%C3%A9.doc"}
                                                           << QStringList{QStringLiteral("été.doc")} << QStringList{};
    }
    void namesThatAreNotTextAreReported()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, reported);
        Fixture f;
        f.tree.nativeFile("odd\xff.doc");
        f.tree.nativeFolder("odd\xfe\xfd");
        f.tree.nativeFile("\xc3\xa9t\xc3\xa9.doc");
        f.tree.file(QStringLiteral("three/e.doc"));
        f.tree.nativeFile("three/f\xe9.doc");
        f.tree.nativeFile("three/in\xe9/g.doc");
        QList<QUrl> urls;
        // The root is encoded once, and each name is appended as already-encoded bytes, so "%FF"
        // stays one raw byte instead of being encoded again.
        const QByteArray root = QUrl::fromLocalFile(f.tree.root()).toEncoded();
        for (const QString &name : dropped)
            urls.append(QUrl::fromEncoded(root + '/' + name.toLatin1()));
        QMimeData data;
        data.setUrls(urls);
        QVERIFY(f.send(QEvent::DragEnter, data));
        // No move event is sent here; an accepted enter followed by a drop is enough.
        QVERIFY(f.send(QEvent::Drop, data));
        QCoreApplication::processEvents(); // the walk runs once the drop has returned
        QCOMPARE(f.entries(), entries);
        const auto messages = f.prompt.messages();
        if (reported.isEmpty()) {
            QVERIFY(messages.isEmpty());
            return;
        }
        QCOMPARE(messages.size(), 1);
        QStringList full;
        for (const QString &name : reported)
            full.append(f.tree.root() + u'/' + name);
        // The message ends with "\r\r" followed by the full reported paths joined by "\r".
        QVERIFY2(messages[0].text.endsWith(QStringLiteral("\r\r") + full.join(u'\r')), qPrintable(messages[0].text));
    }

    void otherDataIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("image") << "image";
        QTest::newRow("web address") << "web";
    }
    void otherDataIsRefused()
    {
        QFETCH(QString, kind);
        Fixture f;
        QMimeData data;
        // Plain text holding a local path, an image and a web URL are each refused at enter, move
        // and drop, and nothing is added.
        if (kind == u"text")
            data.setText(f.tree.path(QStringLiteral("loose.pdf")));
        else if (kind == u"image")
            data.setImageData(QImage(4, 4, QImage::Format_RGB32));
        else
            data.setUrls({QUrl(QStringLiteral("https://example.org/a.doc"))});
        QVERIFY(!f.send(QEvent::DragEnter, data));
        QVERIFY(!f.send(QEvent::DragMove, data));
        QVERIFY(!f.send(QEvent::Drop, data));
        QCoreApplication::processEvents();
        QCOMPARE(f.view.count(), 0);
    }
};

QTEST_MAIN(TestFileDrop)
#include "test_file_drop.moc"
