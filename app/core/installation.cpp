#include "core/installation.h"

#include "platform/files.h"

TInstallation::TInstallation(const QString &executablePath)
    : m_folder(Files::ExtractFilePath(executablePath))
{
}

QString TInstallation::SettingFolder() const
{
    return m_folder + QStringLiteral("Setting");
}

QString TInstallation::OptionsFile() const
{
    return SettingFolder() + Files::PathDelim() + QStringLiteral("OPTIONS.INI");
}

QString TInstallation::FeatureFile() const
{
    return SettingFolder() + Files::PathDelim() + QStringLiteral("FEATURE.INI");
}

QString TInstallation::DefaultPhotosFolder() const
{
    return m_folder + QStringLiteral("photos") + Files::PathDelim();
}

QString TInstallation::DefaultBackground() const
{
    return m_folder + QStringLiteral("Background") + Files::PathDelim() + QStringLiteral("bg.bmp");
}

QString TInstallation::SoundFile(const QString &name) const
{
    return m_folder + QStringLiteral("Sounds") + Files::PathDelim() + name;
}

QString TInstallation::RecordsFolder() const
{
    return m_folder + QStringLiteral("Records");
}

QString TInstallation::WinnersFile() const
{
    return RecordsFolder() + Files::PathDelim() + QStringLiteral("winners.csv");
}

QString TInstallation::PrizesFile() const
{
    return SettingFolder() + Files::PathDelim() + QStringLiteral("PRIZES.INI");
}
