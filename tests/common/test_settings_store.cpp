#include "common/settings_store.h"

#include <QTemporaryDir>
#include <QTest>

using namespace folivane;

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void absentEmptyAndAnyText()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        QCOMPARE(store.GetSetting(QStringLiteral("Text1"), QStringLiteral("dflt")), QStringLiteral("dflt"));
        store.SaveSetting(QStringLiteral("Text1"), QString());
        QCOMPARE(store.GetSetting(QStringLiteral("Text1"), QStringLiteral("dflt")), QString());

        QString everyByte;
        for (int c = 1; c <= 255; ++c)
            everyByte.append(QChar(c));
        const QString withBlanks = QStringLiteral("/home/u/My Pictures/out put/");
        store.SaveSetting(QStringLiteral("Snapshot"), everyByte);
        store.SaveSetting(QStringLiteral("LastFolder"), withBlanks);
        SettingsStore again(dir.filePath(QStringLiteral("s.ini")));
        QCOMPARE(again.GetSetting(QStringLiteral("Snapshot"), {}), everyByte);
        QCOMPARE(again.GetSetting(QStringLiteral("LastFolder"), {}), withBlanks);
    }

    void booleans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1: not a Boolean
        QTest::newRow("True") << "True" << 1;
        QTest::newRow("false any case") << "fAlSe" << 0;
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("minus one") << "-1" << 1;
        QTest::newRow("word") << "Maybe" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void booleans()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        if (expected < 0)
            QVERIFY_THROWS_EXCEPTION(std::exception, SettingsStore::ToBoolean(text));
        else
            QCOMPARE(SettingsStore::ToBoolean(text), expected == 1);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
