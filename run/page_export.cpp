#include "run/page_export.h"

#include "common/error_report.h"
#include "common/events.h"
#include "common/paths.h"
#include "word/clipboard.h"
#include "run/folder_locks.h"
#include "run/output_folder.h"
#include "png/png_writer.h"
#include "run/run_stems.h"
#include "word/word.h"
#include "word/word_session.h"

#include <QFile>
#include <QStringList>

#include <climits>

#include <memory>
#include <optional>

namespace folivane {

namespace {

const QString kTag = QStringLiteral("in Folivane2021/08/31.Word1.SaveDocAsPNG ");

// The page image for page index n of stem S.
QString PagePath(const QString &stem, qint32 n) { return stem + QStringLiteral("_") + QString::number(n) + QStringLiteral(".png"); }

// A page's file name must fit the 255 bytes a name may have on Linux file systems.
QString PageNameProblem(const QString &documentPath, const QString &stem, qint32 page)
{
    const qsizetype bytes = QFile::encodeName(FileNameOf(PagePath(stem, page))).size();
    if (bytes <= NAME_MAX)
        return {};
    return QStringLiteral("The page images of %1 cannot be named: the name of page %2's image would be %3 bytes long, "
                          "longer than the %4 bytes a file name may have. Give the document a shorter name.")
        .arg(FileNameOf(documentPath)).arg(page).arg(bytes).arg(NAME_MAX);
}

word::Application &Need(const std::unique_ptr<word::Application> &app)
{
    if (!app)
        throw ConsequentFailure(QStringLiteral("The document engine is not running, so this step cannot be done."));
    return *app;
}

} // namespace

QString LinksLeftOutWarning(const QString &documentPath, const QStringList &links)
{
    if (links.isEmpty())
        return {};
    return QStringLiteral("%1: %2 linked picture(s) not loaded, being outside the document's folder or not on this "
                          "machine; drawn as empty frames: %3")
        .arg(documentPath).arg(links.size()).arg(links.join(QStringLiteral(", ")));
}

QString ReadWarningOf(const QString &documentPath, const QString &readWarning)
{
    return readWarning.isEmpty() ? QString() : documentPath + QStringLiteral(": ") + readWarning + u'.';
}

QString OutputStem(const QString &documentPath, bool option1, bool option2, const QString &outputFolder)
{
    const QString path = AbsolutePath(documentPath);
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString name = FileNameOf(dot < 0 ? QString() : path.left(dot));
    if (option1)
        return NormalizeSlashes(outputFolder + kSeparator + name);
    if (option2)
        return NormalizeSlashes(FolderOf(path) + kSeparator + name);
    return name;
}

ExportResult SaveDocAsPNG(RunHost &host, const QString &givenPath)
{
    Procedure proc(host.prompt(), kTag);
    // A relative path has no folder part to place the images beside: take it as the user meant it.
    const QString documentPath = AbsolutePath(givenPath);

    QString stem;
    proc.step(100, [&] { stem = OutputStem(documentPath, host.option1Selected(), host.option2Selected(), host.outputFolderText()); });
    // An earlier document of this run wrote images under these names: they stay as they are.
    QString earlier;
    proc.step(123, [&] {
        earlier = host.runStems ? host.runStems->earlierDocument(stem, documentPath) : QString();
        if (!earlier.isEmpty())
            throw Failure(QStringLiteral("%1 was not converted: its page images would take the names of those of %2, "
                                         "converted earlier in this run (%3_1.png and on). Convert one of them into "
                                         "another folder.")
                              .arg(documentPath, earlier, stem));
    });
    if (!earlier.isEmpty()) {
        word::DocumentWillNotBeOpened(documentPath, host.enginePool);
        host.documentFinished(documentPath, 0, proc.failures());
        ExportResult refused;
        refused.failuresReported = proc.failures();
        return refused;
    }

    qint16 pageStep = 0;
    std::unique_ptr<word::Application> app;
    qint32 pageCount = 0;
    qint32 pagesDone = 0;
    qint32 pageIndex = 0;
    bool lastPass = false;
    qint16 savedPageFit = 0;
    PageWriter writer;
    PageRange wanted;

    proc.step(124, [&] { pageStep = 1; });
    proc.step(125, [&] { wanted = host.wantedPages(); });
    // Found before the document is opened: drawing pages that cannot be kept only costs time.
    bool writable = true;
    proc.step(127, [&] {
        QString folder = FolderOf(stem);
        if (folder.size() > 1)
            folder.chop(1); // its trailing "/"
        QString problem = folder.isEmpty() ? QString() : OutputFolderProblem(folder);
        if (problem.isEmpty() && !folder.isEmpty() && host.folderLocks)
            problem = host.folderLocks->hold(folder);
        writable = problem.isEmpty();
        if (!writable)
            throw Failure(QStringLiteral("Cannot write the page images of %1 into %2: %3.").arg(FileNameOf(documentPath), folder, problem));
        if (const QString name = PageNameProblem(documentPath, stem, 1); !name.isEmpty()) {
            writable = false;
            throw Failure(name);
        }
    });
    if (!writable) {
        word::DocumentWillNotBeOpened(documentPath, host.enginePool);
        host.documentFinished(documentPath, 0, proc.failures());
        ExportResult refused;
        refused.failuresReported = proc.failures();
        return refused;
    }
    proc.step(126, [&] { app = word::CreateApplication(host.enginePool, host.conversionOptions()); });
    QStringList linksLeftOut;
    QString readWarning;
    proc.step(128, [&] {
        const word::WordDocument opened = Need(app).Documents().Open(documentPath);
        linksLeftOut = opened.LinksLeftOut();
        readWarning = opened.ReadWarning();
        if (!wanted.isAll()) // the engine prints only these pages
            Need(app).session()->wantPages(wanted.toString().toStdString());
    });
    proc.step(130, [&] { Need(app).ActiveDocument().Repaginate(); });
    proc.step(132, [&] { pageCount = Need(app).ActiveDocument().BuiltInDocumentProperties(word::wdPropertyPages); });
    proc.step(134, [&] { lastPass = false; });
    proc.step(135, [&] {
        if (const QString name = PageNameProblem(documentPath, stem, pageCount); !name.isEmpty()) {
            lastPass = true; // no page is drawn that could not be kept
            throw Failure(name);
        }
    });
    proc.step(136, [&] { savedPageFit = static_cast<qint16>(Need(app).ActiveWindow().ActivePane().View().Zoom().PageFit()); });
    proc.step(138, [&] { Need(app).ActiveWindow().ActivePane().View().Zoom().SetPageFit(word::wdPageFitBestFit); });

    // The first page that cannot be written ends the document: the rest could not be either. A
    // stop asked for during a run ends it before the next page (the window's also abandons the
    // engine's work in hand).
    while (!writer.failed() && proc.test(140, [&] { return !lastPass && !host.stopRequested(); })) {
        proc.step(142, [&] { host.setPointer(PointerCode::Hourglass); });
        proc.step(144, [&] { ++pageIndex; });

        std::optional<word::WordParagraphs> paragraphs;
        bool reflowed = false;
        proc.step(146, [&] { paragraphs.emplace(Need(app).ActiveDocument().Paragraphs()); });
        if (paragraphs) {
            for (auto &paragraph : *paragraphs) {
                if (proc.test(148, [&] { return paragraph.LeftIndent() < 0; }))
                    proc.step(150, [&] { paragraph.SetLeftIndent(Need(app).CentimetersToPoints(0)); reflowed = true; });
                if (proc.test(152, [&] { return paragraph.RightIndent() < 0; }))
                    proc.step(154, [&] { paragraph.SetRightIndent(Need(app).CentimetersToPoints(0)); reflowed = true; });
            }
        }
        // The walk can move text to other pages: the passes follow the document as it is now
        // laid out, so that every pass takes exactly one page.
        if (reflowed)
            proc.step(156, [&] { pageCount = Need(app).ActiveDocument().BuiltInDocumentProperties(word::wdPropertyPages); });
        // Once no later page is wanted, the rest goes in one pass, unpainted.
        if (proc.test(176, [&] { return pageCount - pagesDone <= pageStep || !wanted.wantsFrom(pageIndex); })) {
            proc.step(178, [&] { lastPass = true; });
            proc.step(180, [&] { Need(app).Selection().EndKey(word::wdStory, word::wdExtend); });
        } else {
            proc.step(182, [&] { Need(app).Selection().GoTo(word::wdGoToPage, word::wdGoToNext, pageStep + 1); });
            for (int move = 0; move < 100; ++move) {
                proc.step(186, [&] { ProcessPendingEvents(); });
                proc.step(188, [&] { Need(app).Selection().MoveUp(word::wdLine, 200, word::wdExtend); });
            }
        }
        // A page that is not wanted leaves the document unpainted, and its file is left alone.
        const bool pageWanted = proc.test(193, [&] { return wanted.contains(pageIndex); });
        // The page's pixels count among the pictures held from the moment it is drawn.
        if (pageWanted)
            writer.reserve();
        if (proc.test(192, [&] { return Need(app).Selection().HasText(); })) {
            if (pageWanted)
                proc.step(194, [&] { Need(app).Selection().Cut(); });
            else
                proc.step(195, [&] { Need(app).Selection().Delete(); });
        }

        // A pass whose page could not be drawn (the engine died) is no page done.
        bool drawn = true;
        if (pageWanted) {
            PagePicture picture;
            proc.step(196, [&] {
                picture = GetClipboardPicture(Need(app), 0);
                // Only a failed step before it leaves a pass without a picture.
                if (picture.isNull())
                    throw ConsequentFailure(QStringLiteral("The engine gave no picture for page %1 of %2.").arg(pageIndex).arg(FileNameOf(documentPath)));
            });
            // An older image must not survive under this page's name, even when this page fails.
            const QString pngPath = PagePath(stem, pageIndex);
            proc.step(200, [&] { DeleteFileQuietly(pngPath); });
            drawn = !picture.isNull();
            if (proc.test(198, [&] { return !picture.isNull(); }))
                proc.step(206, [&] { writer.submit(std::move(picture), pngPath); });
            writer.dropReservation();
        }

        proc.step(210, [&] { pagesDone += pageStep; });
        proc.step(212, [&] { ProcessPendingEvents(); });
        if (drawn)
            proc.step(214, [&] { host.pageDone(documentPath, pagesDone, pageCount); });
        proc.step(216, [&] { ProcessPendingEvents(); });
    }

    proc.step(217, [&] {
        const QString missing = wanted.beyond(pageCount);
        if (missing.isEmpty())
            return;
        if (pageCount <= 0) // the document was never read, which is reported already
            throw ConsequentFailure(QStringLiteral("The pages asked for cannot be written."));
        throw Failure(QStringLiteral("%1 has %2 page(s); pages %3 were asked for but do not exist.")
                          .arg(FileNameOf(documentPath)).arg(pageCount).arg(missing));
    });
    proc.step(218, [&] { Need(app).ActiveWindow().ActivePane().View().Zoom().SetPageFit(savedPageFit); });
    proc.step(220, [&] { Need(app).ActiveDocument().Close(word::wdDoNotSaveChanges); });
    proc.step(222, [&] { Need(app).quit(); });

    // Pages are written on other threads; every one is on disk, or reported, before returning.
    for (const auto &failed : writer.finish())
        proc.step(224, [&] { throw Failure(failed.description); });

    ExportResult result;
    result.pagesWritten = writer.written();
    result.failuresReported = proc.failures();
    result.pageCount = pageCount;
    result.files = writer.writtenFiles();
    result.linksLeftOut = linksLeftOut;
    result.readWarning = readWarning;
    if (host.runStems && result.pagesWritten > 0)
        host.runStems->recordWritten(stem, documentPath);
    host.documentFinished(documentPath, result.pagesWritten, result.failuresReported);
    return result;
}

} // namespace folivane
