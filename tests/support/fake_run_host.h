#pragma once

#include "common/failure.h"
#include "convert/run_host.h"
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
        if (position < 1 || position > entries.size())
            throw Failure(QStringLiteral("Index out of bounds"));
        return entries[position - 1];
    }
    ConversionOptions conversionOptions() override
    {
        ConversionOptions o = options;
        o.placement = option1 ? OutputPlacement::Folder : option2 ? OutputPlacement::BesideSource : OutputPlacement::WorkingFolder;
        o.outputFolder = folder;
        return o;
    }
    void setProgressValue(double percent) override { values.push_back(percent); }
    void setProgressCaption(const QString &caption) override
    {
        captions.push_back(caption);
        if (onCaption)
            onCaption(caption);
    }
    PointerCode pointer() const override { return current; }
    void setPointer(PointerCode code) override
    {
        current = code;
        pointers.push_back(code);
    }
    Prompt &prompt() override { return scripted; }
    void documentFinished(const QString &path, int pagesWritten, int failuresReported) override
    {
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
};

} // namespace folivane::testing
