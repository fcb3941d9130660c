// The window during and at the end of a run: what it says when documents fail, going on without
// stopping at each failure, stopping a run, closing the window while one goes, each document's
// state in the list, and the offer to open the folder of the page images.
#include "app/is_installed.h"
#include "support/run_without_guard.h"
#include "filelist/file_list_view.h"
#include "form_fixture.h"
#include "support/fixture_documents.h"
#include "support/link_fixtures.h"
#include "support/visible_text.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace folivane;
using folivane::testing::BadInput;
using folivane::testing::FixtureDocument;
using folivane::testing::FormFixture;
using folivane::testing::RunWithoutGuard;
using folivane::testing::VisibleText;

namespace {

const QString kStart = QStringLiteral("Start Saving As PNG");

// Whether an icon draws anything (a blank one only keeps its room).
bool Shows(const QIcon &icon)
{
    const QImage image = icon.pixmap(16, 16).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// A window with an output folder of its own and the given list.
struct RunWindow {
    FormFixture f;
    QTemporaryDir out;

    explicit RunWindow(const QStringList &documents)
    {
        f.makeBatchRun = [](RunHost &host) { return std::make_unique<RunWithoutGuard>(host); };
        f.load();
        f.child<QLineEdit>("Text1")->setText(out.path() + u'/');
        for (const QString &document : documents)
            f.form->listView()->addEntry(document);
    }
    QPushButton *start() { return f.child<QPushButton>("PushButton2"); }
    QString caption() { return f.child<QProgressBar>("ProgressBar1")->text(); }
    QStringList pages() { return QDir(out.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name); }
    QString ending() { return f.prompt.asked.isEmpty() ? QString() : f.prompt.asked.last().text; }
    QString state(int position) { return f.form->listView()->entryState(position); }

    // Runs `act` once, as soon as the caption shows `caption` during the run.
    void when(const QString &captionPart, const std::function<void()> &act)
    {
        auto *timer = new QTimer(f.form.get());
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, captionPart, act] {
            if (!caption().contains(captionPart))
                return;
            timer->stop();
            act();
        });
        timer->start();
    }
};

} // namespace

class TestRunWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        if (!WordCanBeDriven())
            QSKIP("The document engine cannot be started in this build.");
    }

    // A run with failed documents does not end with "Done." but says what came of each.
    void endingCountsConvertedAndFailed()
    {
        RunWindow w({BadInput(QStringLiteral("zero-bytes.docx")), FixtureDocument(QStringLiteral("letter.docx")),
                     BadInput(QStringLiteral("random-bytes.docx"))});
        w.start()->click();
        QCOMPARE(w.pages(), QStringList{QStringLiteral("letter_1.png")});
        const QString ending = w.ending();
        QVERIFY2(ending.startsWith(QStringLiteral("Finished with errors: 1 document converted, 2 failed.")), qPrintable(ending));
        QVERIFY(ending.contains(BadInput(QStringLiteral("zero-bytes.docx"))));
        QVERIFY(ending.contains(BadInput(QStringLiteral("random-bytes.docx"))));
        QCOMPARE(w.f.prompt.asked.last().icon, Prompt::Icon::Warning);
    }

    // "Load Linked Pictures From Anywhere On This Computer" reaches the engine of the run that
    // follows: a picture outside the document's folder is drawn when it is ticked, and left out
    // (and named at the end) when it is not.
    void linkSettingReachesTheEngine_data()
    {
        QTest::addColumn<bool>("anywhere");
        QTest::newRow("unticked") << false;
        QTest::newRow("ticked") << true;
    }
    void linkSettingReachesTheEngine()
    {
        QFETCH(bool, anywhere);
        if (!folivane::testing::KernelConfinesFiles())
            QSKIP("The kernel cannot confine the engine's files here.");
        QTemporaryDir root;
        const QColor colour(255, 0, 255);
        folivane::testing::Picture(root.filePath(QStringLiteral("outside/secret.png")), colour);
        const QString document = root.filePath(QStringLiteral("docs/linking.fodt"));
        folivane::testing::Write(document, folivane::testing::LinkingDocument(QStringLiteral("../outside/secret.png")));
        RunWindow w({document});
        auto *setting = w.f.form->findChild<QAction *>(QStringLiteral("FollowLinks"));
        QVERIFY(setting && !setting->isChecked());
        if (anywhere)
            setting->trigger();
        w.start()->click();
        QCOMPARE(w.pages(), QStringList{QStringLiteral("linking_1.png")});
        const int pixels = folivane::testing::PixelsOf(QImage(w.out.filePath(QStringLiteral("linking_1.png"))), colour);
        QVERIFY2(anywhere ? pixels > 1000 : pixels == 0, qPrintable(QString::number(pixels)));
        QCOMPARE(w.ending().contains(QStringLiteral("secret.png")), !anywhere);
    }

    // Every failure report offers to go on; once ticked, the later failures wait for the end.
    // "Do Not Stop For Errors" in the context menu chooses that before the run: no box at all,
    // for a list left alone. The end gives each failed document its reason.
    void failuresWaitForTheEndOnceTheUserSaysSo_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("beforehand");
        QTest::newRow("not ticked: every failure stops the run") << false << false;
        QTest::newRow("ticked: the others are listed at the end") << true << false;
        QTest::newRow("chosen before the run: none stops it") << false << true;
    }
    void failuresWaitForTheEndOnceTheUserSaysSo()
    {
        QFETCH(bool, ticked);
        QFETCH(bool, beforehand);
        const QStringList bad{BadInput(QStringLiteral("zero-bytes.docx")), BadInput(QStringLiteral("random-bytes.docx")),
                              BadInput(QStringLiteral("plain-text.odt"))};
        RunWindow w(bad + QStringList{FixtureDocument(QStringLiteral("letter.docx"))});
        w.f.prompt.goOnAnswers = {ticked};
        if (beforehand) {
            w.f.form->findChild<QAction *>(QStringLiteral("Unattended"))->trigger();
            QCOMPARE(w.f.stored("DoNotStopForErrors"), std::optional<QString>(QStringLiteral("True")));
        }
        w.start()->click();

        const QStringList reports = w.f.prompt.errorReports();
        if (beforehand)
            QCOMPARE(reports.size(), 0);
        else if (ticked)
            QCOMPARE(reports.size(), 1);
        else
            QVERIFY(reports.size() >= bad.size());
        for (const auto &box : w.f.prompt.asked)
            if (box.title == kErrorReportTitle)
                QVERIFY(box.offeredToGoOn);
        // The box names the document it is about.
        if (!beforehand)
            QVERIFY2(reports.first().startsWith(QStringLiteral("Document: zero-bytes.docx\r\n")), qPrintable(reports.first()));
        QCOMPARE(w.pages(), QStringList{QStringLiteral("letter_1.png")});
        const QString ending = w.ending();
        QVERIFY2(ending.startsWith(QStringLiteral("Finished with errors: 1 document converted, 3 failed.")), qPrintable(ending));
        for (const QString &document : bad) // each with a reason
            QVERIFY2(ending.contains(QRegularExpression(QStringLiteral("\r\n") + QRegularExpression::escape(document) + QStringLiteral(": [^\r]{10,}"))),
                     qPrintable(ending));
    }

    // The start button becomes "Stop" during a run, and Escape does the same: the engine's work
    // in hand is abandoned, the document's pages are removed, and the end says what was done.
    void stopEndsTheRunAtOnce_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Stop button") << false;
        QTest::newRow("Escape") << true;
    }
    void stopEndsTheRunAtOnce()
    {
        QFETCH(bool, escape);
        RunWindow w({FixtureDocument(QStringLiteral("letter.docx")), FixtureDocument(QStringLiteral("many-pages.odt")),
                     FixtureDocument(QStringLiteral("report.odt"))});
        w.f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.f.form.get()));
        QString textDuringRun;
        w.when(QStringLiteral("many-pages.odt (Page 2 of"), [&] {
            textDuringRun = VisibleText(w.start()->text());
            if (escape)
                QTest::keyClick(w.f.form.get(), Qt::Key_Escape);
            else
                w.start()->click();
        });
        w.start()->click();

        QCOMPARE(textDuringRun, QStringLiteral("Stop"));
        QCOMPARE(VisibleText(w.start()->text()), kStart);
        QVERIFY(!w.f.form->batchRun().RunInProgress());
        QCOMPARE(w.pages(), QStringList{QStringLiteral("letter_1.png")});
        const QString ending = w.ending();
        QVERIFY2(ending.startsWith(QStringLiteral("Stopped: 1 document converted, 0 failed, 1 document not started.")),
                 qPrintable(ending));
        QVERIFY2(ending.contains(QStringLiteral("many-pages.odt was stopped after page ")), qPrintable(ending));
        QVERIFY(w.f.prompt.errorReports().isEmpty());
        QVERIFY2(w.state(2).startsWith(QStringLiteral("Stopped after page ")), qPrintable(w.state(2)));
        QCOMPARE(w.state(3), QStringLiteral("Not started"));
        QVERIFY(Shows(w.f.form->listView()->topLevelItem(2)->icon(0)));
        // The end offers the folder of the page that was kept, and opens nothing unasked.
        QCOMPARE(w.f.prompt.asked.last().folderOffered, w.out.path() + u'/');
        QVERIFY(w.f.prompt.opened.isEmpty());
    }

    // Each document's state in this run, as its icon and tooltip: an entry dragged elsewhere
    // keeps its own, one added during the run has none, and the next run starts them over.
    void listShowsEachDocumentsState()
    {
        RunWindow w({FixtureDocument(QStringLiteral("letter.docx")), BadInput(QStringLiteral("zero-bytes.docx")),
                     FixtureDocument(QStringLiteral("report.odt")), FixtureDocument(QStringLiteral("table.rtf"))});
        FileListView *list = w.f.form->listView();
        QStringList during;
        w.f.form->show(); // the caption is read as shown
        QVERIFY(QTest::qWaitForWindowExposed(w.f.form.get()));
        w.when(QStringLiteral("report.odt (Page 2 of 4)"), [&] {
            for (int position = 1; position <= list->count(); ++position)
                during << w.state(position);
            list->addEntry(FixtureDocument(QStringLiteral("picture.docx")));
        });
        w.start()->click();
        QCOMPARE(during.size(), 4);
        QCOMPARE(during[0], QStringLiteral("1 page written"));
        // The failure's own words, as its report gave them.
        QVERIFY2(during[1].startsWith(QStringLiteral("Failed: ")), qPrintable(during[1]));
        const QString reason = during[1].mid(8).section(u'\n', 0, 0);
        QVERIFY(!reason.isEmpty());
        QVERIFY2(w.f.prompt.errorReports().first().simplified().contains(reason), qPrintable(reason));
        QCOMPARE(during[2], QStringLiteral("Converting page 3 of 4"));
        QCOMPARE(during[3], QStringLiteral("Waiting"));
        QCOMPARE(w.state(3), QStringLiteral("4 pages written"));
        QCOMPARE(w.state(4), QStringLiteral("1 page written"));
        QCOMPARE(w.state(5), QString());
        QVERIFY(!list->topLevelItem(0)->icon(0).isNull());

        QStringList atNextStart;
        w.when(QStringLiteral("Processing: letter.docx"), [&] {
            for (int position = 1; position <= list->count(); ++position)
                atNextStart << w.state(position);
            w.start()->click(); // Stop
        });
        w.start()->click();
        QCOMPARE(atNextStart.mid(1), QStringList(4, QStringLiteral("Waiting")));
        QCOMPARE(w.state(5), QStringLiteral("Not started"));
        QVERIFY(Shows(list->topLevelItem(4)->icon(0)));

        // An entry added after the run keeps the room of an icon, in line with those that show one.
        list->addEntry(FixtureDocument(QStringLiteral("footnote.doc")));
        const QIcon added = list->topLevelItem(5)->icon(0);
        QVERIFY(!added.isNull());
        QCOMPARE(added.actualSize(QSize(16, 16)), list->topLevelItem(0)->icon(0).actualSize(QSize(16, 16)));
        QCOMPARE(list->visualItemRect(list->topLevelItem(5)).height(), list->visualItemRect(list->topLevelItem(0)).height());
    }

    // As each document starts, the list scrolls to its entry.
    void listShowsTheDocumentAtWork()
    {
        const QStringList names{"letter.docx", "table.rtf", "picture.docx", "footnote.doc", "vertical-japanese.docx",
                                "huge-page.odt", "landscape-section.docx", "report.odt"};
        QStringList documents;
        for (const QString &name : names)
            documents << FixtureDocument(name);
        RunWindow w(documents);
        FileListView *list = w.f.form->listView();
        w.f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.f.form.get()));
        w.f.form->resize(1, 1); // its smallest: a few rows in view
        QTRY_COMPARE(w.f.form->size(), w.f.form->minimumSize());
        QVERIFY(!list->isShown(7));
        bool shown = false;
        w.when(QStringLiteral("Processing: landscape-section.docx"), [&] {
            shown = list->isShown(7);
            w.start()->click(); // Stop
        });
        w.start()->click();
        QVERIFY(shown);
    }

    // After a run the keyboard is on the list, so that an Enter after the end's box starts no
    // second run.
    void focusLeavesStartAfterARun()
    {
        RunWindow w({FixtureDocument(QStringLiteral("letter.docx"))});
        w.f.form->show();
        QVERIFY(QTest::qWaitForWindowActive(w.f.form.get()));
        w.start()->setFocus();
        QTest::keyClick(w.start(), Qt::Key_Return);
        QCOMPARE(w.pages(), QStringList{QStringLiteral("letter_1.png")});
        const qsizetype boxes = w.f.prompt.asked.size();
        QCOMPARE(w.f.form->focusWidget(), w.f.form->listView());
        QTest::keyClick(w.f.form->focusWidget(), Qt::Key_Return);
        QCOMPARE(w.f.prompt.asked.size(), boxes);
        QVERIFY(!w.f.form->batchRun().RunInProgress());
    }

    // While a document opens, before any page is done, the bar moves without a value and its
    // caption says the document is being opened; the first page gives it a value again.
    void barShowsTheEngineAtWorkWhileADocumentOpens()
    {
        RunWindow w({FixtureDocument(QStringLiteral("report.odt"))});
        auto *bar = w.f.child<QProgressBar>("ProgressBar1");
        w.f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.f.form.get()));
        int openingMaximum = -1;
        QString openingCaption;
        w.when(QStringLiteral("Processing: report.odt"), [&] {
            openingMaximum = bar->maximum();
            openingCaption = w.caption();
        });
        int pageMaximum = -1;
        w.when(QStringLiteral("(Page 1 of"), [&] { pageMaximum = bar->maximum(); });
        w.start()->click();
        QCOMPARE(openingMaximum, 0);
        QVERIFY2(openingCaption.contains(QStringLiteral("opening")), qPrintable(openingCaption));
        QCOMPARE(pageMaximum, 100);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
    }

    // Clear List, Delete and a double-click change nothing during a run, and say why in a
    // tooltip rather than a box.
    void listSaysWhyItCannotChangeDuringARun()
    {
        RunWindow w({FixtureDocument(QStringLiteral("report.odt")), FixtureDocument(QStringLiteral("letter.docx"))});
        FileListView *list = w.f.form->listView();
        w.f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.f.form.get()));
        const std::vector<std::pair<QString, std::function<void()>>> actions{
            {QStringLiteral("Delete"),
             [&] {
                 list->selectEntry(2);
                 QTest::keyClick(list, Qt::Key_Delete);
             }},
            {QStringLiteral("double-click"),
             [&] {
                 const QPoint at = list->visualItemRect(list->topLevelItem(1)).center();
                 QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
             }},
            {QStringLiteral("Clear List"), [&] { w.f.child<QPushButton>("PushButton3")->click(); }},
        };
        QStringList said;
        QList<int> counts;
        w.when(QStringLiteral("report.odt (Page 1 of"), [&] {
            for (const auto &[name, act] : actions) {
                QToolTip::showText(list->mapToGlobal(QPoint(1, 1)), name, list); // what was there before
                act();
                said << QToolTip::text();
                counts << list->count();
            }
            w.start()->click(); // Stop
        });
        w.start()->click();
        QCOMPARE(said, QStringList(3, QStringLiteral("The list cannot be changed while documents are being converted.")));
        QCOMPARE(counts, QList<int>(3, 2));
        int boxes = 0;
        for (const auto &box : w.f.prompt.asked)
            boxes += box.text.contains(QStringLiteral("cannot be changed")) ? 1 : 0;
        QCOMPARE(boxes, 0);
    }

    // The end of a run offers to open the folder the page images went to; the desktop opens
    // it only when the user asks, and a desktop that cannot is said so.
    void endOffersTheFolderOfThePages_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("desktopCanOpen");
        QTest::newRow("closed with OK") << false << true;
        QTest::newRow("opened") << true << true;
        QTest::newRow("no file manager") << true << false;
    }
    void endOffersTheFolderOfThePages()
    {
        QFETCH(bool, open);
        QFETCH(bool, desktopCanOpen);
        RunWindow w({FixtureDocument(QStringLiteral("letter.docx"))});
        w.f.prompt.openFolderAnswers = {open};
        w.f.prompt.desktopCanOpen = desktopCanOpen;
        w.start()->click();
        const QString folder = w.out.path() + u'/';
        QList<testing::ScriptedPrompt::Asked> endings;
        for (const auto &box : w.f.prompt.asked)
            if (box.kind == QLatin1String("message"))
                endings << box;
        QCOMPARE(endings.first().text, QStringLiteral("Done.\r\n\r\n1 page image written in %1.").arg(w.out.path()));
        QCOMPARE(endings.first().folderOffered, folder);
        QCOMPARE(w.f.prompt.opened, open ? QList<QUrl>{QUrl::fromLocalFile(folder)} : QList<QUrl>{});
        QCOMPARE(endings.size(), open && !desktopCanOpen ? 2 : 1);
        if (endings.size() == 2)
            QVERIFY2(endings[1].text.contains(folder), qPrintable(endings[1].text));
    }

    // Closing the window during a run asks first and names the unfinished document.
    void closingDuringARunAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("stay") << false;
        QTest::newRow("close") << true;
    }
    void closingDuringARunAsksFirst()
    {
        QFETCH(bool, answer);
        RunWindow w({FixtureDocument(QStringLiteral("report.odt"))});
        w.f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.f.form.get()));
        w.f.prompt.yesNoAnswers = {answer};
        bool closed = true;
        QList<int> endsAtClose;
        w.when(QStringLiteral("report.odt (Page 1 of"), [&] {
            closed = w.f.form->close();
            endsAtClose = w.f.ends;
        });
        w.start()->click();

        QCOMPARE(closed, answer);
        QCOMPARE(endsAtClose, answer ? QList<int>{0} : QList<int>{});
        QList<QString> questions;
        for (const auto &box : w.f.prompt.asked)
            if (box.kind == QLatin1String("question"))
                questions << box.text;
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].contains(QStringLiteral("report.odt")), qPrintable(questions[0]));
    }
};

QTEST_MAIN(TestRunWindow)
#include "test_run_window.moc"
