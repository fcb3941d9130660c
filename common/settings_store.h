#pragma once

#include "common/settings_keys.h"

#include <QString>

#include <optional>

namespace folivane {

// The per-user store of named text values (application "Tarvel", section "Folivane").
// Absent and empty are different: an absent key reads as the caller's default.
// Values are only ever written when the user changes a choice; nothing is deleted.
class SettingsStore {
public:
    SettingsStore();
    // For tests: a store kept in the given INI file instead of the user's settings.
    explicit SettingsStore(const QString &iniFile);

    // The declared settings (common/settings_keys.h), by their type. An absent key reads as its
    // declared default; a stored Boolean that is neither True, False nor a number throws Failure.
    bool get(const settings::Setting<bool> &setting) const;
    QString get(const settings::Setting<QString> &setting) const;
    // A stored text that is not a whole number reads as the default.
    int get(const settings::Setting<int> &setting) const;
    std::optional<QString> stored(const settings::Setting<QString> &setting) const;
    // Throw Failure when the store cannot be written.
    void set(const settings::Setting<bool> &setting, bool value);
    void set(const settings::Setting<QString> &setting, const QString &value);
    void set(const settings::Setting<int> &setting, int value);

    // The stored text under any key, as the store holds it.
    QString GetSetting(const QString &key, const QString &defaultValue) const;
    std::optional<QString> value(const QString &key) const;
    // Throws Failure when the store cannot be written.
    void SaveSetting(const QString &key, const QString &value);

    // Text forms used by the readers for numbers and Booleans.
    static QString BooleanText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
    // "True"/"False" in any case, or a decimal number (zero is false); throws Failure otherwise.
    static bool ToBoolean(const QString &text);

private:
    QString m_iniFile;
};

} // namespace folivane
