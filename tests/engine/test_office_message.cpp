// LibreOffice's exception texts as the person converting reads them.
#include "engine/office_message.h"

#include <QTest>

using namespace folivane::engine;

class TestOfficeMessage : public QObject {
    Q_OBJECT

private slots:
    void explained_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sentence");
        // A message that is only a source location leaves the sentence with no parentheses, the
        // same as an empty one.
        QTest::newRow("only a source location")
            << " at /build/libreoffice-7.4.7/filter/source/config/cache/filtercache.cxx:397"
            << "LibreOffice could not examine the file.";
        QTest::newRow("words, then a location")
            << "Unsupported URL <file:///a.pdf>: \"type detection failed\" at /build/lo/framework/source/loadenv/loadenv.cxx:182"
            << "LibreOffice could not examine the file (Unsupported URL <file:///a.pdf>: \"type detection failed\").";
        // The location is cut out of the middle and the words on both sides kept: first, then
        // more.
        QTest::newRow("a location in the middle")
            << "first at /x/y.hxx:12, then more" << "LibreOffice could not examine the file (first, then more).";
        QTest::newRow("plain words") << "the disk is full" << "LibreOffice could not examine the file (the disk is full).";
        // Here the words after at are no source path, and the whole message stays in the
        // parentheses.
        QTest::newRow("a word like a location stays") << "look at page 3:4" << "LibreOffice could not examine the file (look at page 3:4).";
        QTest::newRow("nothing") << "" << "LibreOffice could not examine the file.";
    }
    void explained()
    {
        QFETCH(QString, message);
        QFETCH(QString, sentence);
        // The prefix is passed without its full stop; Explained adds it, after the parentheses
        // when there are any.
        QCOMPARE(QString::fromStdString(Explained("LibreOffice could not examine the file", message.toStdString())), sentence);
    }
};

QTEST_GUILESS_MAIN(TestOfficeMessage)
#include "test_office_message.moc"
