#include "core/installation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/files.h"

namespace
{

const QString kName = QStringLiteral("tavelmira");

// A folder in the platform's spelling, with its trailing separator.
QString FolderText(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path)) + Files::PathDelim();
}

} // namespace

TInstallation::TInstallation(const QString &executablePath)
    : TInstallation(
        executablePath, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
{
}

TInstallation::TInstallation(const QString &executablePath, const QString &userDataHome)
    : m_assetFolder(Files::ExtractFilePath(executablePath))
    , m_dataFolder(m_assetFolder)
{
    const QDir executableFolder(m_assetFolder);
    if (m_assetFolder.isEmpty() || userDataHome.isEmpty()
        || executableFolder.dirName() != QLatin1String("bin"))
        return;
    const QString share = executableFolder.filePath(QStringLiteral("../share/") + kName);
    if (!QFileInfo(share).isDir())
        return;
    m_installed = true;
    m_assetFolder = FolderText(share);
    m_dataFolder = FolderText(userDataHome + u'/' + kName);
}

QString TInstallation::SettingFolder() const
{
    return m_dataFolder + QStringLiteral("Setting");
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
    return m_assetFolder + QStringLiteral("photos") + Files::PathDelim();
}

QString TInstallation::DefaultBackground() const
{
    return m_assetFolder + QStringLiteral("Background") + Files::PathDelim()
        + QStringLiteral("bg.bmp");
}

QString TInstallation::SoundFile(const QString &name) const
{
    return m_assetFolder + QStringLiteral("Sounds") + Files::PathDelim() + name;
}

QString TInstallation::RecordsFolder() const
{
    return m_dataFolder + QStringLiteral("Records");
}

QString TInstallation::WinnersFile() const
{
    return RecordsFolder() + Files::PathDelim() + QStringLiteral("winners.csv");
}

QString TInstallation::PrizesFile() const
{
    return SettingFolder() + Files::PathDelim() + QStringLiteral("PRIZES.INI");
}
