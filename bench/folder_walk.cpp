// Folder-walk benchmark: builds a tree of 100,000 files in 5,000 folders (once) and times the
// walk, the walk with the file listing, the whole "add folder" action into the list, and
// `find` over the same tree for comparison. Then it walks chains of nested folders 500 and
// 2,000 deep, where a walk that looks at deeper folders again at every level falls behind.
//
//   folder_walk_bench [--deep-only] [tree-folder] [rounds]
//
// The tree is kept between runs; delete the folder to rebuild it. The chains are built afresh
// in the temporary folder, whose short path leaves room for 2,000 levels.

#include "common/settings_store.h"
#include "common/window_pointer.h"
#include "filelist/add_folder.h"
#include "filelist/file_list_view.h"
#include "filelist/folder_files.h"
#include "filelist/folder_walk.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace folivane;

namespace {

// The tree has kTopFolders folders directly under the root, each holding kSubFolders subfolders,
// and every folder of either kind gets kFilesPerFolder files.
constexpr int kTopFolders = 50;
constexpr int kSubFolders = 99;   // 50 + 50 * 99 = 5,000 folders
constexpr int kFilesPerFolder = 20; // 100,000 files

// 10 .doc, 5 .docx, 4 .txt and one lock file per folder.
QString FileName(int i)
{
    // The index picks the kind of file: 0–9 give .doc, 10–14 .docx and 15–18 .txt. Any index from
    // 19 up gives the same fixed lock-file name, so with 20 files per folder there is exactly one.
    if (i < 10)
        return QStringLiteral("report-%1.doc").arg(i);
    if (i < 15)
        return QStringLiteral("letter-%1.docx").arg(i);
    if (i < 19)
        return QStringLiteral("notes-%1.txt").arg(i);
    return QStringLiteral("~$report-0.doc");
}

void FillFolder(const QString &folder)
{
    // mkpath creates any missing parents too, so a subfolder can be filled before or without its
    // top folder existing.
    QDir().mkpath(folder);
    for (int i = 0; i < kFilesPerFolder; ++i) {
        QFile f(folder + u'/' + FileName(i));
        // Opening for writing creates an empty file, or truncates one left by an interrupted
        // build. The file closes when f goes out of scope at the end of each pass.
        f.open(QIODevice::WriteOnly);
    }
}

void MakeTree(const QString &root)
{
    for (int t = 0; t < kTopFolders; ++t) {
        // The two-digit zero padding gives, for t = 7, "top07"; subfolders follow the same rule,
        // so s = 5 gives "sub05".
        const QString top = QStringLiteral("%1/top%2").arg(root).arg(t, 2, 10, QChar(u'0'));
        FillFolder(top);
        for (int s = 0; s < kSubFolders; ++s)
            FillFolder(QStringLiteral("%1/sub%2").arg(top).arg(s, 2, 10, QChar(u'0')));
    }
    // The marker is written only after every folder is filled. A build cut short leaves no marker,
    // so main builds the tree again.
    QFile(root + QStringLiteral("/.complete")).open(QIODevice::WriteOnly);
}

// One folder "d" inside the other, depth levels below root; returns the deepest folder.
QString MakeChain(const QString &root, int depth)
{
    // With depth 3 the path becomes root/d/d/d, and deepest.doc is placed there.
    QString path = root;
    for (int level = 0; level < depth; ++level)
        path += QStringLiteral("/d");
    QDir().mkpath(path);
    QFile(path + QStringLiteral("/deepest.doc")).open(QIODevice::WriteOnly);
    return path;
}

// Answers every dialog without a person: input returns extension and browseForFolder returns
// folder, both set by main before each add-folder round. askYesNo always says no, and message only
// counts calls so main can report them.
class BenchPrompt : public Prompt {
public:
    QString extension;
    QString folder;
    int reports = 0;
    void message(const QString &, const QString &, Icon) override { ++reports; }
    bool askYesNo(const QString &, const QString &) override { return false; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return extension; }
    QStringList openFiles(const OpenFilesRequest &) override { return {}; }
    QString browseForFolder(const QString &, const QString &) override { return folder; }
    bool openExternally(const QUrl &) override { return false; }
};

// Holds only the last pointer code set, so PushButton4_Click can change the pointer without a real
// window.
class BenchPointer : public WindowPointer {
public:
    PointerCode pointer() const override { return code; }
    void setPointer(PointerCode c) override { code = c; }
    PointerCode code = PointerCode::Default;
};

// result is the value returned by the last round; best and median are overwritten by Measure.
struct Timing {
    double best = 1e300;
    double median = 0;
    qsizetype result = 0;
};

// Rounds must be at least 1, or seconds is empty when read; main clamps rounds to 1 or more.
Timing Measure(int rounds, const std::function<qsizetype()> &run)
{
    std::vector<double> seconds;
    Timing timing;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        timing.result = run();
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    timing.best = seconds.front();
    // For 5 rounds this is index 2, the true median; for 4 rounds it is index 2, the upper of the
    // two middle values.
    timing.median = seconds[seconds.size() / 2];
    return timing;
}

void Print(const char *what, const Timing &t, const char *unit)
{
    std::printf("%-44s %8.3f s best  %8.3f s median  %7lld %s\n", what, t.best, t.median,
                static_cast<long long>(t.result), unit);
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is used only when no platform is already chosen, so the "shown" case can still be
    // run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QStringList args = QCoreApplication::arguments().mid(1);
    // The flag is removed before positional arguments are read, so it may stand anywhere on the
    // command line.
    const bool deepOnly = args.removeAll(QStringLiteral("--deep-only")) > 0;
    QTemporaryDir scratch;
    // Without a folder argument the tree goes under scratch, which is deleted when scratch is
    // destroyed, so it is rebuilt on every such run.
    const QString root = !args.isEmpty() ? QDir(args[0]).absolutePath() : scratch.path() + "/tree";
    // A non-number or 0 converts to 0, which is clamped to 1.
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 5;
    BenchPrompt prompt;

    // Deep chains first: they need short paths, and a slow walk shows at once.
    for (const int depth : {500, 2000}) {
        // Each chain gets its own temporary folder, removed at the end of its pass before the next
        // depth is built.
        QTemporaryDir chainDir;
        MakeChain(chainDir.path(), depth);
        const Timing chain = Measure(rounds, [&] {
            QStringList folders{chainDir.path() + u'/'};
            GetSubDirectories2016(folders, true, prompt);
            // The starting entry is not counted, so a chain of 500 should report 500 folders.
            return folders.size() - 1;
        });
        // The QByteArray is kept in a variable so constData stays valid while Print uses it.
        const QByteArray label = QStringLiteral("GetSubDirectories2016, chain %1 deep").arg(depth).toUtf8();
        Print(label.constData(), chain, "folders");
    }
    if (deepOnly)
        return 0;

    if (!QFile::exists(root + QStringLiteral("/.complete"))) {
        std::printf("building %d files in %d folders under %s ...\n", kTopFolders * (kSubFolders + 1) * kFilesPerFolder,
                    kTopFolders * (kSubFolders + 1), qPrintable(root));
        MakeTree(root);
    }

    const Timing find = Measure(rounds, [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
        p.waitForFinished(-1);
        // The count is computed, not read from find: 100,000 files plus the .complete marker,
        // which find also lists.
        return qsizetype(kTopFolders * (kSubFolders + 1) * kFilesPerFolder + 1);
    });
    const Timing walk = Measure(rounds, [&] {
        QStringList folders{root + u'/'};
        GetSubDirectories2016(folders, true, prompt);
        return folders.size() - 1;
    });
    const auto walkAndList = [&](const QString &pattern) {
        // The pattern is captured by value, so each Measure call keeps its own copy.
        return Measure(rounds, [&, pattern] {
            QStringList folders{root + u'/'};
            GetSubDirectories2016(folders, true, prompt);
            Procedure proc(prompt, QStringLiteral("bench "));
            QStringList paths;
            AppendFolderSetFiles(folders, pattern, proc, [&](const QString &p) { paths.append(p); });
            return paths.size();
        });
    };
    const Timing listAll = walkAndList(QStringLiteral("*.*"));
    const Timing listDoc = walkAndList(QStringLiteral("*.doc"));
    const auto addFolder = [&](const QString &extension, bool shown) {
        return Measure(rounds, [&, extension, shown] {
            // A fresh settings file in a new temporary folder for every round keeps one round's
            // saved choices from affecting the next.
            QTemporaryDir settingsDir;
            SettingsStore settings(settingsDir.filePath(QStringLiteral("s.ini")));
            BenchPointer pointer;
            // A new view each round makes view.count() only this round's entries.
            FileListView view;
            view.addColumn(QStringLiteral(" Word File(s)"));
            if (shown) {
                view.resize(520, 170);
                view.show();
            }
            prompt.extension = extension;
            prompt.folder = root;
            PushButton4_Click(prompt, settings, pointer, view);
            // Queued events, such as painting of the shown view, run inside the timed round.
            QCoreApplication::processEvents();
            return qsizetype(view.count());
        });
    };
    const Timing addAll = addFolder(QStringLiteral("*"), false);
    const Timing addDoc = addFolder(QStringLiteral("doc"), false);
    const Timing addAllShown = addFolder(QStringLiteral("*"), true);

    std::printf("tree: %s, %d rounds\n", qPrintable(root), rounds);
    Print("find <tree> -type f", find, "entries");
    Print("GetSubDirectories2016", walk, "folders");
    Print("walk + files, every file (drop)", listAll, "files");
    Print("walk + files, *.doc", listDoc, "files");
    Print("add folder \"*\" into the list (hidden)", addAll, "entries");
    Print("add folder \"doc\" into the list (hidden)", addDoc, "entries");
    Print("add folder \"*\" into the list (shown)", addAllShown, "entries");
    // Printed only when some step reported through message.
    if (prompt.reports)
        std::printf("failure reports: %d\n", prompt.reports);
    return 0;
}
