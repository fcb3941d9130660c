/*
 * Reads and writes named text values through QSettings in INI format, either in the per-user store
 * or in a given file, always inside one group. Each call opens a fresh QSettings through Open and
 * releases it when done, so the only state held is the file name. Each write is synced and checked
 * at once. The typed get overloads read through value and fall back to the declared default when
 * the key is absent. The set overloads write the text forms "True"/"False" and decimal digits.
 */
#include "common/settings_store.h"

#include "common/config.h"
#include "common/failure.h"

#include <QSettings>

#include <memory>

namespace folivane {

namespace {

std::unique_ptr<QSettings> Open(const QString &iniFile)
{
    auto settings = iniFile.isEmpty()
        ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                      QString::fromLatin1(config::kSettingsApplication),
                                      QString::fromLatin1(config::kSettingsApplication))
        : std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
    // Every key is read and written inside this group, so callers pass bare key names.
    settings->beginGroup(QString::fromLatin1(config::kSettingsSection));
    return settings;
}

} // namespace

SettingsStore::SettingsStore() = default;
SettingsStore::SettingsStore(const QString &iniFile) : m_iniFile(iniFile) {}

std::optional<QString> SettingsStore::value(const QString &key) const
{
    auto settings = Open(m_iniFile);
    // An access error throws instead of letting every key read as absent.
    if (settings->status() == QSettings::AccessError)
        throw Failure(QStringLiteral("The settings store cannot be read (%1).").arg(settings->fileName()));
    if (!settings->contains(key))
        return std::nullopt;
    // A key that is present but empty returns an empty text rather than nullopt, which keeps
    // absent and empty apart.
    return settings->value(key).toString();
}

QString SettingsStore::GetSetting(const QString &key, const QString &defaultValue) const
{
    return value(key).value_or(defaultValue);
}

void SettingsStore::SaveSetting(const QString &key, const QString &value)
{
    auto settings = Open(m_iniFile);
    settings->setValue(key, value);
    // sync writes at once, so status() can report a failed write before the call returns.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw Failure(QStringLiteral("The setting \"%1\" could not be saved in %2.").arg(key, settings->fileName()));
}

bool SettingsStore::get(const settings::Setting<bool> &setting) const
{
    const std::optional<QString> text = value(QString::fromLatin1(setting.key));
    // A stored text such as "maybe" makes ToBoolean throw instead of falling back to the default.
    return text ? ToBoolean(*text) : setting.defaultValue();
}

QString SettingsStore::get(const settings::Setting<QString> &setting) const
{
    return stored(setting).value_or(setting.defaultValue());
}

int SettingsStore::get(const settings::Setting<int> &setting) const
{
    bool ok = false;
    // An absent key becomes the empty text, which fails toInt and so gives the default; " 42 "
    // reads as 42 after trimming, while "4x" reads as the default.
    const int number = value(QString::fromLatin1(setting.key)).value_or(QString()).trimmed().toInt(&ok);
    return ok ? number : setting.defaultValue();
}

std::optional<QString> SettingsStore::stored(const settings::Setting<QString> &setting) const
{
    return value(QString::fromLatin1(setting.key));
}

void SettingsStore::set(const settings::Setting<bool> &setting, bool value)
{
    SaveSetting(QString::fromLatin1(setting.key), BooleanText(value));
}

void SettingsStore::set(const settings::Setting<QString> &setting, const QString &value)
{
    SaveSetting(QString::fromLatin1(setting.key), value);
}

void SettingsStore::set(const settings::Setting<int> &setting, int value)
{
    SaveSetting(QString::fromLatin1(setting.key), QString::number(value));
}

bool SettingsStore::ToBoolean(const QString &text)
{
    const QString t = text.trimmed();
    // The text is trimmed and compared without regard to case, so "true", "TRUE" and " False " all
    // match.
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Any decimal number is accepted: "0" and "0.0" read as false, "-1" and "2.5" as true.
    const double number = t.toDouble(&ok);
    if (ok)
        return number != 0.0;
    throw Failure(QStringLiteral("Type mismatch: \"%1\" is not True, False or a number.").arg(text), 13);
}

} // namespace folivane
