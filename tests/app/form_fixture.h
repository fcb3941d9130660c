/*
 * Builds a Form1 whose outside dependencies all come from this struct: settings and a program
 * folder inside one temporary directory, scripted prompts, and lambdas for the word probe, the
 * random draw, the desktop folder and the program's end. A test sets the public fields, then calls
 * create() or load(). The lambdas read their fields through this each time they run, so a change
 * made after create() still reaches the form, while programFolder and makeBatchRun are copied when
 * environment() runs.
 */
#pragma once

#include "app/form1.h"
#include "common/settings_store.h"
#include "support/scripted_prompt.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace folivane::testing {

// A main window with everything from outside replaced: settings in a temporary file, a program
// folder of its own, scripted prompts, a fixed desktop and random draw, and a recorded end.
struct FormFixture {
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    // Declared after dir so that dir is constructed first, since members initialise in declaration
    // order.
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    QString programFolder = dir.filePath(QStringLiteral("program"));
    QString desktop = QStringLiteral("/home/tester/Desktop");
    double randomDraw = 0.5;
    bool wordAvailable = true;
    QString engineReason = QStringLiteral("LibreOffice is not installed (no folder /usr/lib/libreoffice/program).");
    int probes = 0;
    // Each requested exit code is appended here, and the process goes on, so a test can check an
    // end without exiting.
    QList<int> ends;
    std::function<std::unique_ptr<BatchRun>(RunHost &)> makeBatchRun;
    std::unique_ptr<Form1> form;

    FormFixture() { QDir().mkpath(programFolder); }

    Form1Environment environment()
    {
        Form1Environment env;
        env.prompt = &prompt;
        env.settings = &settings;
        env.programFolder = programFolder;
        env.wordProbe = [this]() -> std::optional<QString> {
            ++probes;
            if (wordAvailable)
                return std::nullopt;
            return engineReason;
        };
        env.random = [this] { return randomDraw; };
        env.defaultOutputFolder = [this] { return desktop; };
        env.endProgram = [this](int code) { ends << code; };
        // Copied when environment() runs, so a test must set makeBatchRun before create() or
        // load().
        env.makeBatchRun = makeBatchRun;
        return env;
    }

    Form1 &create()
    {
        form = std::make_unique<Form1>(environment());
        return *form;
    }

    Form1 &load()
    {
        create().Form_Load();
        return *form;
    }

    // findChild gives nullptr when no child has that object name.
    template <typename T> T *child(const char *name) const
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }

    std::optional<QString> stored(const char *key) const { return settings.value(QString::fromLatin1(key)); }
    void store(const char *key, const QString &value) { settings.SaveSetting(QString::fromLatin1(key), value); }
};

} // namespace folivane::testing
