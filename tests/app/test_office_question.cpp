// The question Start asks while the user's own LibreOffice is open: once per start of the
// program, and never again once the user went on with "Do not ask again" ticked.
#include "filelist/file_list_view.h"
#include "form_fixture.h"
#include "support/fake_running_office.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace folivane;
using folivane::testing::FakeRunningOffice;
using folivane::testing::FormFixture;

namespace {

// Presses Start in a window just started on the fixture's settings; returns the questions
// about a running LibreOffice it asked. Nobody can write into /proc, so a run that goes on ends
// with one report before any document is opened.
QList<testing::ScriptedPrompt::Asked> Start(FormFixture &f, bool newProgram)
{
    if (newProgram) {
        f.form.reset();
        f.load();
        f.child<QLineEdit>("Text1")->setText(QStringLiteral("/proc"));
        f.form->listView()->addEntry(QStringLiteral("/no/such/document.docx"));
    }
    const qsizetype before = f.prompt.asked.size();
    f.child<QPushButton>("PushButton2")->click();
    QList<testing::ScriptedPrompt::Asked> questions;
    for (qsizetype i = before; i < f.prompt.asked.size(); ++i)
        if (f.prompt.asked[i].text.endsWith(QStringLiteral("Would you like to proceed anyway?")))
            questions << f.prompt.asked[i];
    return questions;
}

} // namespace

class TestOfficeQuestion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void askedOncePerStartUntilTheUserSaysNotToAsk_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("askedAgainInThisStart");
        QTest::addColumn<int>("askedInTheNextStart");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes") << true << false << 0 << 1 << QString();
        QTest::newRow("yes, do not ask again") << true << true << 0 << 0 << QStringLiteral("False");
        // A remembered no would make Start do nothing without a word.
        QTest::newRow("no, ticked: not remembered") << false << true << 1 << 1 << QString();
    }
    void askedOncePerStartUntilTheUserSaysNotToAsk()
    {
        QFETCH(bool, yes);
        QFETCH(bool, ticked);
        QFETCH(int, askedAgainInThisStart);
        QFETCH(int, askedInTheNextStart);
        QFETCH(QString, stored);
        FakeRunningOffice office;
        FormFixture f;
        f.prompt.yesNoAnswers = {yes, true, true};
        f.prompt.checkAnswers = {ticked};

        const auto first = Start(f, true);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].kind, QStringLiteral("question"));
        QCOMPARE(first[0].title, QStringLiteral("Folivane"));
        QCOMPARE(first[0].checkText, QStringLiteral("Do not ask again"));
        QCOMPARE(f.stored("AskWhenOfficeOpen").value_or(QString()), stored);
        if (yes) // the run went on, to the unwritable folder
            QVERIFY(f.prompt.errorReports().last().contains(QStringLiteral("Cannot write the page images into /proc")));
        else
            QVERIFY(f.prompt.errorReports().isEmpty());

        QCOMPARE(Start(f, false).size(), askedAgainInThisStart);
        QCOMPARE(Start(f, true).size(), askedInTheNextStart);
    }
};

QTEST_MAIN(TestOfficeQuestion)
#include "test_office_question.moc"
