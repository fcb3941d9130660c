/*
 * Qt Test cases for SettingsStore over an INI file: plain text round trips, Boolean parsing, whole
 * numbers kept within a declared range, reading keys through the declared settings, defaults for
 * absent keys, and the exact bytes the declared settings write. WriteIni and ReadIni put bytes on
 * disk and read them back without going through the store, so each test can set up a file or check
 * one independently of the code under test. Every test uses its own QTemporaryDir, so no file
 * carries over from one test to the next.
 */
#include "common/settings_store.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// QVERIFY inside this void helper returns only from the helper: a failed open is recorded, but the
// calling test goes on. The QFile destructor closes the file, which flushes the bytes before the
// caller reads them.
void WriteIni(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray ReadIni(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a test expecting written text fails
    // rather than crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

using namespace folivane;

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void absentEmptyAndAnyText()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        // An absent key yields the default, but a saved empty string is a real value: the second
        // read gives "" rather than "dflt".
        QCOMPARE(store.GetSetting(QStringLiteral("Text1"), QStringLiteral("dflt")), QStringLiteral("dflt"));
        store.SaveSetting(QStringLiteral("Text1"), QString());
        QCOMPARE(store.GetSetting(QStringLiteral("Text1"), QStringLiteral("dflt")), QString());

        // Every code point from 1 to 255; code point 0 is left out.
        QString everyByte;
        for (int c = 1; c <= 255; ++c)
            everyByte.append(QChar(c));
        const QString withBlanks = QStringLiteral("/home/u/My Pictures/out put/");
        store.SaveSetting(QStringLiteral("Snapshot"), everyByte);
        store.SaveSetting(QStringLiteral("LastFolder"), withBlanks);
        // A second store over the same file shows that the values reached the disk and survive the
        // blanks and unusual characters.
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
        // "-1" reads as true, like "1".
        QTest::newRow("minus one") << "-1" << 1;
        QTest::newRow("word") << "Maybe" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void booleans()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        // A negative expected value marks a row whose text must throw rather than convert.
        if (expected < 0)
            QVERIFY_THROWS_EXCEPTION(std::exception, SettingsStore::ToBoolean(text));
        else
            QCOMPARE(SettingsStore::ToBoolean(text), expected == 1);
    }

    // A number is read within its declared range; anything else stored under its key reads as
    // its default, with a warning, never a failure.
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("line"); // the key's line in the file; empty: absent
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("warned");
        // The absent case writes only the group header and an empty line, so the key is missing
        // and 96 is returned without a warning.
        QTest::newRow("absent") << QByteArray() << 96 << false;
        QTest::newRow("in range") << QByteArray("Number=150") << 150 << false;
        QTest::newRow("lowest") << QByteArray("Number=24") << 24 << false;
        QTest::newRow("highest") << QByteArray("Number=600") << 600 << false;
        // The quotes are removed and the blanks around 300 are trimmed before the range check.
        QTest::newRow("blanks around") << QByteArray("Number=\" 300 \"") << 300 << false;
        QTest::newRow("below") << QByteArray("Number=23") << 96 << true;
        QTest::newRow("above") << QByteArray("Number=601") << 96 << true;
        QTest::newRow("negative") << QByteArray("Number=-150") << 96 << true;
        QTest::newRow("fraction") << QByteArray("Number=150.5") << 96 << true;
        QTest::newRow("word") << QByteArray("Number=lots") << 96 << true;
        QTest::newRow("empty") << QByteArray("Number=") << 96 << true;
        // A value too large for any int falls back to the default rather than wrapping.
        QTest::newRow("past any int") << QByteArray("Number=99999999999999999999") << 96 << true;
        QTest::newRow("a list") << QByteArray("Number=1, 2") << 96 << true;
    }
    void numbers()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, expected);
        QFETCH(bool, warned);
        // Key "Number" with default 96 and range 24 to 600, matching the warning text expected
        // below.
        static constexpr settings::Setting<int> kNumber{"Number", 96, 24, 600};
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("s.ini"));
        WriteIni(ini, "[Folivane]\n" + line + "\n");
        if (warned)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The setting Number is .*, not a whole number from 24 to 600; 96 is used instead\\.$")));
        QCOMPARE(SettingsStore(ini).get(kNumber), expected);

        // Written as its digits, and only within its range.
        SettingsStore store(ini);
        store.set(kNumber, 24);
        QCOMPARE(store.get(kNumber), 24);
        // A value outside the range throws, and the check that follows shows the stored 24 is left
        // unchanged.
        QVERIFY_THROWS_EXCEPTION(std::exception, store.set(kNumber, 601));
        QCOMPARE(store.get(kNumber), 24);
    }

    // A settings file as earlier versions wrote it reads through the declared settings.
    void earlierFilesStillRead()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Tarvel.ini"));
        // The file names keys by their stored text: Option1, Option2, Text1, LastFolder,
        // LastFolderDot and Extension must come back through kSaveToFolder, kSaveBesideSource,
        // kOutputFolder, kLastAddedFolder, kLastOutputFolder and kAddFolderExtension.
        WriteIni(ini, "[Folivane]\nOption1=False\nOption2=True\nText1=/home/ada/Pictures/Pages/\n"
                      "LastFolder=/home/ada/Documents\nLastFolderDot=/home/ada/Pictures/Pages\nExtension=docx\n");
        const SettingsStore store(ini);
        QCOMPARE(store.get(settings::kSaveToFolder), false);
        QCOMPARE(store.get(settings::kSaveBesideSource), true);
        QCOMPARE(store.get(settings::kOutputFolder), QStringLiteral("/home/ada/Pictures/Pages/"));
        QCOMPARE(store.get(settings::kLastAddedFolder), QStringLiteral("/home/ada/Documents"));
        QCOMPARE(store.get(settings::kLastOutputFolder), QStringLiteral("/home/ada/Pictures/Pages"));
        QCOMPARE(store.get(settings::kAddFolderExtension), QStringLiteral("docx"));
        // kSampleRecord has no line in the file and reads as empty text.
        QCOMPARE(store.get(settings::kSampleRecord), QString());
    }

    // Absent keys read as their declared defaults; nothing is written by reading.
    void declaredDefaults()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Tarvel.ini"));
        const SettingsStore store(ini);
        QCOMPARE(store.get(settings::kSaveToFolder), true);
        QCOMPARE(store.get(settings::kSaveBesideSource), false);
        QCOMPARE(store.get(settings::kAddFolderExtension), QStringLiteral("doc, docx"));
        QCOMPARE(store.get(settings::kLastAddedFolder), QString());
        // stored() reports that the key is absent, while get() substitutes
        // DefaultOutputFolderText().
        QCOMPARE(store.stored(settings::kOutputFolder), std::nullopt);
        QCOMPARE(store.get(settings::kOutputFolder), DefaultOutputFolderText());
        // Only reads happened, so the file must still not exist.
        QVERIFY(!QFile::exists(ini));
    }

    // What the declared settings write is what earlier versions wrote.
    void writesTheSameText()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Tarvel.ini"));
        SettingsStore store(ini);
        store.set(settings::kSaveToFolder, true);
        store.set(settings::kSaveBesideSource, false);
        store.set(settings::kOutputFolder, QStringLiteral("/srv/out put/"));
        // The expected bytes hold the group header, then one line per key in the order set,
        // Booleans as True and False, and the blank in the folder unquoted.
        QCOMPARE(ReadIni(ini), QByteArray("[Folivane]\nOption1=True\nOption2=False\nText1=/srv/out put/\n"));
    }

    void storedWordIsNotABoolean()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Tarvel.ini"));
        WriteIni(ini, "[Folivane]\nOption1=1\nOption2=Maybe\n");
        const SettingsStore store(ini);
        QCOMPARE(store.get(settings::kSaveToFolder), true);
        // A stored word that is not a Boolean throws on get, while a bad whole number falls back
        // to its default with a warning.
        QVERIFY_THROWS_EXCEPTION(std::exception, store.get(settings::kSaveBesideSource));
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
