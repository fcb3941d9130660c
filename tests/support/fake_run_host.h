/*
 * Stands in for the run's window: the run reads its list and output options from public fields,
 * and each progress call goes to the RunProgress in shown, whose percent and caption are then
 * appended to values and captions. Pointer changes are kept in pointers, finished documents in
 * finished, and every question goes to the ScriptedPrompt in scripted.
 */
#pragma once

#include "app/run_progress.h"
#include "common/failure.h"
#include "run/run_host.h"
#include "support/scripted_prompt.h"

#include <QStringList>

#include <functional>

namespace folivane::testing {

// A run host without a window: the list and output choice are plain fields, and everything the
// run shows is recorded.
class FakeRunHost : public RunHost {
public:
    int entryCount() override { return static_cast<int>(entries.size()); }
    QString entryText(int position) override
    {
        // Positions count from 1: with three entries, 1 to 3 are valid and 3 reads entries[2];
        // anything else throws Failure.
        if (position < 1 || position > entries.size())
            throw Failure(QStringLiteral("Index out of bounds"));
        return entries[position - 1];
    }
    ConversionOptions conversionOptions() override
    {
        // Starting from options lets its other fields through unchanged; only placement and folder
        // are overwritten.
        ConversionOptions o = options;
        // option1 wins over option2: both true still gives Folder, both false gives WorkingFolder.
        o.placement = option1 ? OutputPlacement::Folder : option2 ? OutputPlacement::BesideSource : OutputPlacement::WorkingFolder;
        o.outputFolder = folder;
        return o;
    }
    // Recorded as the window shows them.
    void documentStarted(const QString &path, int position, int count) override
    {
        shown.documentStarted(path, position, count);
        // Recording after forwarding makes values and captions hold the state this call produced.
        record();
    }
    void pageDone(const QString &path, int done, int count) override
    {
        shown.pageDone(path, done, count);
        record();
    }
    void runEnded() override
    {
        shown.runEnded();
        record();
    }
    PointerCode pointer() const override { return current; }
    void setPointer(PointerCode code) override
    {
        current = code;
        // pointers keeps every code set, repeats included, while current holds only the last one
        // for pointer().
        pointers.push_back(code);
    }
    Prompt &prompt() override { return scripted; }
    void documentFinished(const QString &path, int pagesWritten, int failuresReported) override
    {
        // Completions touch neither shown nor values and captions.
        finished.push_back({path, pagesWritten, failuresReported});
    }

    struct Finished {
        QString path;
        int pages;
        int failures;
    };

    QStringList entries;
    ConversionOptions options; // its placement and folder are the fields below
    bool option1 = true;
    bool option2 = false;
    QString folder;
    QList<double> values;
    QStringList captions;
    QList<PointerCode> pointers;
    QList<Finished> finished;
    PointerCode current = PointerCode::Default;
    std::function<void(const QString &)> onCaption;
    ScriptedPrompt scripted;
    RunProgress shown;

private:
    void record()
    {
        // Both lists grow by one per progress call, so index i of each describes the same moment.
        values.push_back(shown.percent());
        captions.push_back(shown.caption());
        // The hook runs after the record, so a test reacting to a caption finds it already
        // counted.
        if (onCaption)
            onCaption(shown.caption());
    }
};

} // namespace folivane::testing
