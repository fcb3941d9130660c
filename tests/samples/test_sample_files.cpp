/*
 * Tests how the recorded list of sample documents is scrambled, stored, checked and turned into
 * file-list entries. SampleFixture builds a temporary program folder with a Samples folder, a
 * settings file inside the same temporary folder, a scripted prompt and an empty list. Most tests
 * call CaptureSampleList first to write the scrambled "Snapshot" setting, then load(), which hands
 * the list, settings, prompt and program folder to LoadSampleFiles. The prompt keeps every box it
 * showed and every URL it opened, and answers from yesNoAnswers, so each test reads back what was
 * asked and shown.
 */
#include "app/sample_files.h"
#include "common/settings_store.h"
#include "filelist/file_list_view.h"
#include "support/scripted_prompt.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane;
using folivane::testing::ScriptedPrompt;

namespace {

// The key for every scramble and unscramble in this file; the boundary rows below depend on its
// first two bytes and on its length.
const QString kKey = QStringLiteral("marigold");
// The exact wording each load is expected to ask, compared character for character.
const QString kQuestion = QStringLiteral("Would you like this software to open the folder where these sample files are "
                                         "stored (so that you can view them before working with them)?");

// A program folder with a Samples folder of the given files, and a settings file of its own.
struct SampleFixture {
    // mkpath creates the Samples folder even when files is empty; every file gets the same few
    // bytes, since only names and paths are checked.
    explicit SampleFixture(const QStringList &files, const QString &folderName = QStringLiteral("program"))
    {
        programFolder = dir.filePath(folderName);
        QDir().mkpath(programFolder + QStringLiteral("/Samples"));
        for (const QString &name : files) {
            QFile f(sample(name));
            if (f.open(QIODevice::WriteOnly))
                f.write("sample");
        }
    }
    // Spells a sample path the way the record and the list entries are expected to spell it:
    // forward slashes under programFolder.
    QString sample(const QString &name) const { return programFolder + QStringLiteral("/Samples/") + name; }
    QString record() const
    {
        // A missing setting unscrambles the "<absent>" default rather than giving an empty string,
        // so it cannot pass a comparison with an empty record by accident.
        return UnscrambleText(settings.GetSetting(QStringLiteral("Snapshot"), QStringLiteral("<absent>")), kKey);
    }
    void load() { LoadSampleFiles(list, settings, prompt, programFolder); }
    QStringList entries() const
    {
        QStringList out;
        // Entries are read from 1 up to count, so the list is indexed from 1 here.
        for (int i = 1; i <= list.count(); ++i)
            out << list.entryText(i);
        return out;
    }

    QTemporaryDir dir;
    QString programFolder;
    // Declared after dir because members are built in declaration order, so dir already exists
    // when its path is taken; it is also destroyed after the store.
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    ScriptedPrompt prompt;
    FileListView list;
};

// Takes codes as ints so that values above 127 can be written without a char cast at each call.
QByteArray Bytes(std::initializer_list<int> codes)
{
    QByteArray out;
    for (int c : codes)
        out.append(static_cast<char>(c));
    return out;
}

} // namespace

class TestSampleFiles : public QObject {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test locations instead of the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void scrambleBoundaries_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("scrambled");
        // The key starts with "m" (109), then "a" (97).
        QTest::newRow("plain sum") << Bytes({65, 65}) << Bytes({174, 162});
        // 146 + 109 is exactly 255 and is kept; 147 + 109 is 256 and becomes 1, so a sum above 255
        // drops by 255 and never lands on 0.
        QTest::newRow("sum 255 stays") << Bytes({146}) << Bytes({255});
        QTest::newRow("sum 256 becomes 1") << Bytes({147}) << Bytes({1});
        // 255 + 109 = 364, less 255, gives 109; 255 + 97 = 352 gives 97.
        QTest::newRow("largest sum") << Bytes({255, 255}) << Bytes({109, 97});
        QTest::newRow("difference 0 becomes 255") << Bytes({255}) << Bytes({109});
        // The ninth byte is scrambled with the first key byte again, so it matches the first
        // output byte, 174.
        QTest::newRow("key repeats after 8") << QByteArray(9, 'A') << Bytes({174, 162, 179, 170, 168, 176, 173, 165, 174});
    }
    void scrambleBoundaries()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, scrambled);
        QCOMPARE(ScrambleBytes(plain, kKey.toLatin1()), scrambled);
        QCOMPARE(UnscrambleBytes(scrambled, kKey.toLatin1()), plain);
        // A scrambled byte equal to its key byte reads back as 255.
        QCOMPARE(UnscrambleBytes(Bytes({109}), kKey.toLatin1()), Bytes({255}));
    }

    void everyByteRoundTrips()
    {
        QByteArray all;
        // Starts at 1, so no zero byte goes in.
        for (int c = 1; c <= 255; ++c)
            all.append(static_cast<char>(c));
        // Each extra leading 'x' moves every byte value one key position further along, so the 8
        // shifts cover all 8 positions.
        for (int shift = 0; shift < 8; ++shift) { // every byte against every key position
            const QByteArray plain = QByteArray(shift, 'x') + all;
            const QByteArray scrambled = ScrambleBytes(plain, kKey.toLatin1());
            QVERIFY(!scrambled.contains('\0'));
            QCOMPARE(UnscrambleBytes(scrambled, kKey.toLatin1()), plain);
        }
    }

    void textRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain path") << QStringLiteral("/opt/folivane/Samples/letter.docx|/opt/folivane/Samples/b.odt");
        QTest::newRow("blanks and symbols") << QStringLiteral("/home/a b/My Documents (old)/#1 & 100%.doc");
        QTest::newRow("non-Latin") << QStringLiteral("/home/ユーザー/Ελληνικά/Образцы/notice.docx");
    }
    void textRoundTrips()
    {
        QFETCH(QString, text);
        const QString scrambled = ScrambleText(text, kKey);
        // Every scrambled character is expected to be a single code from 1 to 255, even for
        // non-Latin text.
        for (QChar c : scrambled)
            QVERIFY(c.unicode() >= 1 && c.unicode() <= 255);
        QCOMPARE(UnscrambleText(scrambled, kKey), text);

        // ... and through the settings store.
        QTemporaryDir dir;
        // The save and the read use separate SettingsStore objects on the same file.
        SettingsStore(dir.filePath(QStringLiteral("s.ini"))).SaveSetting(QStringLiteral("Snapshot"), scrambled);
        const QString back = SettingsStore(dir.filePath(QStringLiteral("s.ini"))).GetSetting(QStringLiteral("Snapshot"), {});
        QCOMPARE(UnscrambleText(back, kKey), text);
    }

    void asciiIsCharacterByCharacter()
    {
        // ASCII text scrambles one character per byte: "AA" gives the same 174, 162 as the first
        // byte row.
        QCOMPARE(ScrambleText(QStringLiteral("AA"), kKey), QString(QChar(174)) + QChar(162));
        QCOMPARE(UnscrambleText(QString(QChar(109)), kKey), QString::fromUtf8(Bytes({255})));
        // A character outside Latin-1 unscrambles the same as "?".
        QCOMPARE(UnscrambleText(QStringLiteral("\u4e00"), kKey), UnscrambleText(QStringLiteral("?"), kKey));
    }

    void captureRecordsTheFolderInListingOrder()
    {
        SampleFixture f({"b.odt", "C.rtf", "a.docx"});
        // A folder inside Samples is made to check that only files are recorded.
        QVERIFY(QDir().mkpath(f.sample(QStringLiteral("not a file"))));
        CaptureSampleList(f.settings, f.programFolder);
        // C.rtf is expected after b.odt, so the recorded order ignores case; paths are joined with
        // '|'.
        QCOMPARE(f.record(), QStringList({f.sample("a.docx"), f.sample("b.odt"), f.sample("C.rtf")}).join(u'|'));
    }

    void captureOfAnEmptyOrMissingFolder()
    {
        SampleFixture f({});
        CaptureSampleList(f.settings, f.programFolder);
        // With no files, and then with no Samples folder at all, the setting is expected to read
        // as an empty string.
        QCOMPARE(f.settings.value(QStringLiteral("Snapshot")), QString());
        QVERIFY(QDir(f.programFolder + QStringLiteral("/Samples")).removeRecursively());
        CaptureSampleList(f.settings, f.programFolder);
        QCOMPARE(f.settings.value(QStringLiteral("Snapshot")), QString());
    }

    void loadingTwiceAddsOnceAndAsksTwice()
    {
        SampleFixture f({"a.docx", "b.odt", "c.rtf"});
        CaptureSampleList(f.settings, f.programFolder);
        f.load();
        // The second load adds no duplicates but asks the question again.
        f.load();
        QCOMPARE(f.entries(), QStringList({f.sample("a.docx"), f.sample("b.odt"), f.sample("c.rtf")}));
        QCOMPARE(f.prompt.asked.size(), 2);
        for (const auto &box : f.prompt.asked) {
            QCOMPARE(box.kind, QStringLiteral("question"));
            QCOMPARE(box.text, kQuestion);
            QCOMPARE(box.title, QStringLiteral("Folivane"));
        }
        // No answers are scripted, so the question is answered no.
        QVERIFY(f.prompt.opened.isEmpty()); // "No" opens nothing
    }

    void skipsDeletedAndListedSamples()
    {
        SampleFixture f({"a.docx", "b.odt", "c.rtf"});
        CaptureSampleList(f.settings, f.programFolder);
        QVERIFY(QFile::remove(f.sample("b.odt")));
        f.list.addEntry(f.sample("c.rtf"));
        f.list.addEntry(f.sample("A.DOCX")); // differs in case only: does not count
        f.load();
        // c.rtf, already listed, is not added again; A.DOCX does not stop a.docx, so the check is
        // case-sensitive; the deleted b.odt is left out; new entries go after existing ones.
        QCOMPARE(f.entries(), QStringList({f.sample("c.rtf"), f.sample("A.DOCX"), f.sample("a.docx")}));
        QCOMPARE(f.prompt.asked.size(), 1);
    }

    void yesShowsTheFolder()
    {
        SampleFixture f({"a.docx"});
        CaptureSampleList(f.settings, f.programFolder);
        f.prompt.yesNoAnswers = {true};
        f.load();
        // The opened URL ends with a slash after Samples.
        QCOMPARE(f.prompt.opened, QList<QUrl>{QUrl::fromLocalFile(f.programFolder + QStringLiteral("/Samples/"))});
        QCOMPARE(f.entries(), QStringList{f.sample("a.docx")});
    }

    // Yes with nothing on the desktop to show a folder: the user is told where the samples are.
    void yesWithoutAFileManager()
    {
        SampleFixture f({"a.docx"});
        CaptureSampleList(f.settings, f.programFolder);
        f.prompt.yesNoAnswers = {true};
        f.prompt.desktopCanOpen = false;
        f.load();
        QCOMPARE(f.prompt.opened.size(), 1);
        // The prompt counts the attempt to open the folder as one of the boxes it was asked for.
        QCOMPARE(f.prompt.asked.size(), 3); // question, the attempt, the message
        QCOMPARE(f.prompt.asked[2].kind, QStringLiteral("message"));
        QCOMPARE(f.prompt.asked[2].title, QStringLiteral("Folivane"));
        QCOMPARE(f.prompt.asked[2].text,
                 QStringLiteral("The sample folder could not be opened: no file manager is available to show it.\r\n\r\n"
                                "The sample files are in ")
                     + f.programFolder + QStringLiteral("/Samples"));
        QCOMPARE(f.entries(), QStringList{f.sample("a.docx")});
    }

    // A record belongs to one copy of the program: another copy (the build tree, an older
    // installation) records its own samples again.
    void recordBelongsToItsProgramFolder_data()
    {
        QTest::addColumn<QStringList>("recorded"); // plain paths; "" for an empty record
        QTest::addColumn<bool>("belongs");
        const QString here = QStringLiteral("/usr/local/lib/folivane/Samples/");
        QTest::newRow("this folder's samples") << QStringList{here + "a.docx", here + "b.odt"} << true;
        QTest::newRow("empty record") << QStringList{} << false;
        QTest::newRow("the build tree's samples")
            << QStringList{"/home/ada/folivane/build/bin/Samples/a.docx", "/home/ada/folivane/build/bin/Samples/b.odt"} << false;
        // A matching prefix is not enough: the path must continue with "/Samples/" after the
        // program folder.
        QTest::newRow("a folder whose name only starts the same")
            << QStringList{"/usr/local/lib/folivane-old/Samples/a.docx"} << false;
        QTest::newRow("partly another folder's") << QStringList{here + "a.docx", "/opt/folivane/Samples/b.odt"} << false;
        // A record that names only the Samples folder, with no file, does not belong.
        QTest::newRow("the folder itself, no file") << QStringList{here} << false;
    }
    void recordBelongsToItsProgramFolder()
    {
        QFETCH(QStringList, recorded);
        QFETCH(bool, belongs);
        const QString record = ScrambleText(recorded.join(u'|'), kKey);
        // The program folder is given without a trailing slash.
        QCOMPARE(SampleRecordBelongsTo(record, QStringLiteral("/usr/local/lib/folivane")), belongs);
    }

    void noRecordAddsNothingButStillAsks()
    {
        SampleFixture f({"a.docx"});
        // Without CaptureSampleList there is no record: nothing is added, yet the question is
        // still asked.
        f.load();
        QVERIFY(f.entries().isEmpty());
        QCOMPARE(f.prompt.asked.size(), 1);
    }

    void programFolderWithNonLatinName()
    {
        // Both the program folder and a file name are non-Latin; a.docx is expected to come first.
        SampleFixture f({"お知らせ.docx", "a.docx"}, QStringLiteral("Программа 程序"));
        CaptureSampleList(f.settings, f.programFolder);
        f.load();
        QCOMPARE(f.entries(), QStringList({f.sample("a.docx"), f.sample("お知らせ.docx")}));
    }
};

QTEST_MAIN(TestSampleFiles)
#include "test_sample_files.moc"
