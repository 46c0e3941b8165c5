/*
 * Settles in the constructor which folder holds the bundled files and which holds what the program
 * writes; the methods then join names to one of the two. Both start as the executable's folder,
 * and an installed layout replaces one or both. The joined paths are not checked for existence.
 * AssetPath and AssetName translate between the name a setting stores and a full path.
 */
#include "core/installation.h"

#include <QDir>
#include <QFileInfo>

#include "platform/datahome.h"
#include "platform/files.h"

namespace
{

const QString kName = QStringLiteral("tavelmira");
const QString kMarker = QStringLiteral("tavelmira.installed");

// A folder in the platform's spelling, with its trailing separator.
QString FolderText(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path)) + Files::PathDelim();
}

} // namespace

TInstallation::TInstallation(const QString &executablePath)
    : TInstallation(executablePath, UserDataHome())
{
}

// The data folder copies the asset folder, so m_assetFolder must stay declared before
// m_dataFolder.
TInstallation::TInstallation(const QString &executablePath, const QString &userDataHome)
    : m_assetFolder(Files::ExtractFilePath(executablePath))
    , m_dataFolder(m_assetFolder)
{
    if (m_assetFolder.isEmpty() || userDataHome.isEmpty())
        return;
    // The marker is tested before the bin rule, so a marked folder that is itself named bin keeps
    // its assets beside the executable.
    const QDir executableFolder(m_assetFolder);
    // The Windows installer's folder: the bundled files stay beside the executable.
    if (QFileInfo(executableFolder.filePath(kMarker)).isFile()) {
        m_installed = true;
        m_dataFolder = FolderText(userDataHome + u'/' + kName);
        return;
    }
    if (executableFolder.dirName() != QLatin1String("bin"))
        return;
    // For /usr/bin/ this gives /usr/bin/../share/tavelmira, which FolderText later cleans to
    // /usr/share/tavelmira/.
    const QString share = executableFolder.filePath(QStringLiteral("../share/") + kName);
    if (!QFileInfo(share).isDir())
        return;
    m_installed = true;
    m_assetFolder = FolderText(share);
    m_dataFolder = FolderText(userDataHome + u'/' + kName);
}

QString TInstallation::MarkerName()
{
    return kMarker;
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

QString TInstallation::TranslationsFolder() const
{
    return m_assetFolder + QStringLiteral("translations");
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

QString TInstallation::AssetPath(const QString &name) const
{
    if (name.isEmpty())
        return QString();
    const QString path = QDir::isAbsolutePath(name) ? name : m_assetFolder + name;
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

QString TInstallation::AssetName(const QString &path) const
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    // cleanPath drops the trailing separator of any folder but a root. Without it put back,
    // /opt/app would also match /opt/app2/a.wav.
    QString folder = QDir::cleanPath(QDir::fromNativeSeparators(m_assetFolder));
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // The size test keeps first() within range and leaves the folder itself without an empty name.
    // With assets in /opt/app/, /opt/app/Sounds/a.wav becomes Sounds/a.wav.
    if (!m_assetFolder.isEmpty() && clean.size() > folder.size()
        && Files::ComparablePath(clean.first(folder.size())) == Files::ComparablePath(folder))
        return clean.sliced(folder.size());
    return QDir::toNativeSeparators(path);
}
