// Which processes count as a LibreOffice the user has open: a table of fake /proc entries.
#include "engine_client/running_office.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane;

namespace {

// The uid that processes are checked against; the 1001 row is another user.
constexpr uid_t kUser = 1000;
// A process whose UserInstallation lies under this folder is one of the engine's own and does not
// count.
const QByteArray kProfiles = "/home/ada/.cache/folivane/engine";

// The uid defaults to kUser, so most rows only state comm and arguments.
struct FakeProcess {
    QByteArray comm;
    uid_t uid = kUser;
    QStringList arguments;
};

// A folder laid out as /proc: one numbered folder per process with comm, status and cmdline.
class FakeProc {
public:
    // Writes comm with a trailing newline, and a status whose Uid line carries the given uid as
    // its first two fields. The cmdline has each argument followed by a NUL, as /proc lays it out.
    void add(int pid, const FakeProcess &p)
    {
        const QString dir = m_root.filePath(QString::number(pid));
        QDir().mkpath(dir);
        Write(dir + QStringLiteral("/comm"), p.comm + '\n');
        Write(dir + QStringLiteral("/status"), "Name:\t" + p.comm + "\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t"
                                                   + QByteArray::number(p.uid) + '\t' + QByteArray::number(p.uid)
                                                   + "\t1000\t1000\nGid:\t1000\t1000\t1000\t1000\n");
        QByteArray cmdline;
        for (const QString &a : p.arguments)
            cmdline += a.toUtf8() + '\0';
        Write(dir + QStringLiteral("/cmdline"), cmdline);
    }
    QString root() const { return m_root.path(); }

private:
    // A failed QVERIFY returns only from Write; the test is marked failed and goes on.
    static void Write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The folder and every fake process in it are removed when the FakeProc is destroyed.
    QTemporaryDir m_root;
};

const QString kBin = QStringLiteral("/usr/lib/libreoffice/program/soffice.bin");

} // namespace

// Needed so FakeProcess can be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(FakeProcess)

class TestRunningOffice : public QObject {
    Q_OBJECT
private slots:
    void oneProcess_data()
    {
        QTest::addColumn<FakeProcess>("process");
        QTest::addColumn<bool>("counts");
        const QByteArray office = "soffice.bin";
        // Rows expect that only soffice.bin of this user counts, and only without headless,
        // invisible, convert-to, print-to-file or cat in either dash form. An argument without a
        // dash is taken as a document.
        QTest::newRow("opened from the menu") << FakeProcess{office, kUser, {kBin}} << true;
        QTest::newRow("opened with a document") << FakeProcess{office, kUser, {kBin, "--writer", "/home/ada/a.odt"}} << true;
        QTest::newRow("a document named like an option") << FakeProcess{office, kUser, {kBin, "headless.odt"}} << true;
        QTest::newRow("headless") << FakeProcess{office, kUser, {kBin, "--headless"}} << false;
        QTest::newRow("headless, one dash") << FakeProcess{office, kUser, {kBin, "-headless", "-env:UserInstallation=file:///tmp/p"}} << false;
        QTest::newRow("invisible") << FakeProcess{office, kUser, {kBin, "--invisible", "--accept=pipe,name=x;urp;"}} << false;
        QTest::newRow("convert-to implies headless") << FakeProcess{office, kUser, {kBin, "--convert-to", "pdf", "a.docx"}} << false;
        QTest::newRow("print-to-file implies headless") << FakeProcess{office, kUser, {kBin, "--print-to-file", "a.docx"}} << false;
        QTest::newRow("cat implies headless") << FakeProcess{office, kUser, {kBin, "--cat", "a.docx"}} << false;
        QTest::newRow("one of our engine profiles")
            << FakeProcess{office, kUser, {kBin, "-env:UserInstallation=file://" + kProfiles + "/slot-1"}} << false;
        QTest::newRow("another user's") << FakeProcess{office, 1001, {kBin}} << false;
        QTest::newRow("the launcher, not the office") << FakeProcess{"oosplash", kUser, {"/usr/lib/libreoffice/program/oosplash"}} << false;
        QTest::newRow("another program") << FakeProcess{"soffice", kUser, {"/usr/bin/soffice"}} << false;
    }
    void oneProcess()
    {
        QFETCH(FakeProcess, process);
        QFETCH(bool, counts);
        FakeProc proc;
        proc.add(4242, process);
        // The root argument makes the check read the fake folder in place of /proc.
        QCOMPARE(UserLibreOfficeIsOpen(proc.root(), kUser, kProfiles), counts);
    }

    // One open LibreOffice among headless ones and other entries of /proc is enough.
    void anyProcessCounts()
    {
        FakeProc proc;
        proc.add(10, {"soffice.bin", kUser, {kBin, "--headless", "--convert-to", "pdf", "x.doc"}});
        proc.add(11, {"bash", kUser, {"/bin/bash"}});
        QDir().mkpath(proc.root() + QStringLiteral("/self"));
        // An empty numbered folder and the non-numbered "self" must be passed over without making
        // the result true.
        QDir().mkpath(proc.root() + QStringLiteral("/12")); // ended while being read: no files
        QVERIFY(!UserLibreOfficeIsOpen(proc.root(), kUser, kProfiles));
        proc.add(13, {"soffice.bin", kUser, {kBin, "--calc"}});
        // Adding one visible office among the others turns the result true.
        QVERIFY(UserLibreOfficeIsOpen(proc.root(), kUser, kProfiles));
    }

    // A folder that does not exist gives false rather than an error.
    void missingProcFolder() { QVERIFY(!UserLibreOfficeIsOpen(QStringLiteral("/no/such/proc"), kUser, kProfiles)); }
};

QTEST_GUILESS_MAIN(TestRunningOffice)
#include "test_running_office.moc"
