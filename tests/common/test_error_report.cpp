/*
 * Checks the error report raised when a step fails: BuildErrorMessage joins the failure text, the
 * procedure tag and a step number into one message, and ReportApplicationError shows it once as a
 * warning. Procedure runs numbered steps. A step's body stops at its first Failure, which is
 * reported with that step's number, and the next step still runs. test turns a failing condition
 * into true, and stepOr lets a handler claim a failure so that no report appears. ScriptedPrompt
 * records each prompt in place of a dialog.
 */
#include "common/config.h"
#include "common/error_report.h"
#include "support/scripted_prompt.h"

#include <QTest>

using namespace folivane;
using folivane::testing::ScriptedPrompt;

namespace {
// Ends with a space so that "at line N" follows it directly, as the expected messages below spell
// out.
const QString kTag = QStringLiteral("in Folivane2021/08/31.Form1.PushButton5_Click ");

void Fails(const char *why) { throw Failure(QString::fromLatin1(why)); }
} // namespace

class TestErrorReport : public QObject {
    Q_OBJECT
private slots:
    void messageIsExact()
    {
        const QString expected = QStringLiteral("Disk full\r\nin Folivane2021/08/31.Form1.PushButton5_Click at line 100\r\r"
                                                "Please email screenshot of this message to ")
            + QString::fromLatin1(config::kSupportAddress);
        QCOMPARE(BuildErrorMessage(QStringLiteral("Disk full"), kTag, 100), expected);
        // An empty failure text still yields the tag line, and the message then begins with the CR
        // LF separator.
        QVERIFY(BuildErrorMessage(QString(), kTag, 100).startsWith(QStringLiteral("\r\nin ")));

        ScriptedPrompt prompt;
        ReportApplicationError(prompt, QStringLiteral("Disk full"), kTag, 100);
        QCOMPARE(prompt.asked.size(), 1);
        QCOMPARE(prompt.asked[0].title, QStringLiteral("Application Error"));
        QCOMPARE(prompt.asked[0].icon, Prompt::Icon::Warning);
        QCOMPARE(prompt.asked[0].text, expected);
    }

    void stepsCarryOnAfterFailures()
    {
        ScriptedPrompt prompt;
        Procedure proc(prompt, kTag);
        QStringList ran;
        // "never" is not recorded, because the body stops at the throw, yet the later steps still
        // run, and the step that fails next adds a second report.
        proc.step(100, [&] { ran << "100"; Fails("first"); ran << "never"; });
        proc.step(102, [&] { ran << "102"; });
        proc.step(104, [&] { Fails("second"); });
        proc.step(106, [&] { ran << "106"; });
        QCOMPARE(ran, (QStringList{"100", "102", "106"}));
        const QStringList reports = prompt.errorReports();
        QCOMPARE(reports.size(), 2);
        QVERIFY(reports[0].startsWith(QStringLiteral("first\r\n") + kTag + QStringLiteral("at line 100\r\r")));
        QVERIFY(reports[1].startsWith(QStringLiteral("second\r\n") + kTag + QStringLiteral("at line 104\r\r")));
    }

    void failingTestRunsItsBranch()
    {
        ScriptedPrompt prompt;
        Procedure proc(prompt, kTag);
        bool branch = false;
        // A condition that throws counts as true, so the branch runs and the failure is reported
        // with the test's number; a condition returning false reports nothing.
        if (proc.test(106, []() -> bool { throw Failure(QStringLiteral("cannot count")); }))
            branch = true;
        QVERIFY(branch);
        QVERIFY(!proc.test(108, [] { return false; }));
        QCOMPARE(prompt.errorReports().size(), 1);
        QVERIFY(prompt.errorReports()[0].contains(QStringLiteral("at line 106")));
    }

    void calleeFailureUsesCallersStep()
    {
        ScriptedPrompt prompt;
        Procedure proc(prompt, kTag);
        QStringList ran;
        auto callee = [&] { ran << "callee start"; Fails("inside"); ran << "callee rest"; };
        // A failure thrown inside a called function ends the whole step, skipping the step's own
        // remaining code, and is reported with the calling step's number.
        proc.step(100, [&] { callee(); ran << "after call in step"; });
        ran << "next";
        QCOMPARE(ran, (QStringList{"callee start", "next"}));
        QCOMPARE(prompt.errorReports().size(), 1);
        QVERIFY(prompt.errorReports()[0].startsWith(QStringLiteral("inside\r\n") + kTag + QStringLiteral("at line 100")));
    }

    void specialFailureHandledByCaller()
    {
        ScriptedPrompt prompt;
        Procedure proc(prompt, kTag);
        // stepOr returns false on any failure; when the handler returns true, here for code 20476
        // only, it has dealt with the failure itself and no error report follows.
        const bool ok = proc.stepOr(
            104, [] { throw Failure(QStringLiteral("buffer"), 20476); },
            [&](const std::exception &e) {
                auto *f = dynamic_cast<const Failure *>(&e);
                if (!f || f->code() != 20476)
                    return false;
                prompt.message(QStringLiteral("too many"), QStringLiteral("Folivane"));
                return true;
            });
        QVERIFY(!ok);
        QCOMPARE(prompt.errorReports().size(), 0);
        QCOMPARE(prompt.messages().size(), 1);
        // A handler that returns false leaves the failure to the usual error report.
        proc.stepOr(106, [] { throw Failure(QStringLiteral("other"), 5); }, [](const std::exception &) { return false; });
        QCOMPARE(prompt.errorReports().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestErrorReport)
#include "test_error_report.moc"
