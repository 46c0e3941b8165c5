#pragma once

#include <QString>

// The installation's files, all found from the executable's folder whatever the current folder
// is. Two layouts:
//
// A portable folder (the build's dist/, the Windows zip), which can be copied anywhere: everything
// lies beside the executable.
//   Setting/OPTIONS.INI, Setting/FEATURE.INI   the settings files
//   photos/                                     the default photo folder
//   Background/bg.bmp                           the default stage background
//   Sounds/music.wav, Sounds/result.wav         the draw's music and the result sound
//   Records/winners.csv                         the party's record of winners
//   Setting/PRIZES.INI                          the optional prize list
//   translations/tavelmira_en.qm                the program's English texts
//
// An installed program keeps Setting/ and Records/, everything it writes, in the user's data
// folder, <data home>/tavelmira/ (UserDataHome(), platform/datahome.h), which the first start
// makes. Two installed layouts:
//
// - Linux (a package, `cmake --install`): the executable lies in a folder named bin with
//   share/tavelmira/ beside that folder. The bundled photos/, Background/, Sounds/ and
//   translations/ are read from <prefix>/share/tavelmira/, which the user cannot write to. The
//   data home is $XDG_DATA_HOME (by default ~/.local/share).
//
// - Windows (the installer, packaging/windows/tavelmira.nsi): the executable lies in
//   %LOCALAPPDATA%\Programs\tavelmira\ with the bundled files beside it, as in the zip, and with
//   the file tavelmira.installed, which only the installer writes (and the uninstaller removes).
//   The data home is %APPDATA%. The marker, not the folder's place or name, tells an installed
//   program from a portable one: the installed folder holds the zip's files, the zip can be
//   unpacked anywhere (into Programs\ too) and stays portable there, and a user may install
//   elsewhere. The installer's other files (uninstall.exe) are left out of the rule: what says
//   "installed" is written for that purpose alone. A copy of an installed folder carries the
//   marker and so is installed too: it shares the user's settings and record.
//
// The layouts are told apart by their files alone, the same on every platform, so that a test on
// one platform checks the other's; only the data home comes from the system.
class TInstallation
{
public:
    // executablePath: the running executable's full path; the user's data home is the system's
    // (UserDataHome()).
    explicit TInstallation(const QString &executablePath = QString());
    // The same with the user's data home given (for a test, any platform's layout); an empty one
    // leaves everything beside the executable.
    TInstallation(const QString &executablePath, const QString &userDataHome);

    bool Installed() const { return m_installed; }
    // Where the bundled photos/, Background/ and Sounds/ are, with its trailing separator.
    const QString &AssetFolder() const { return m_assetFolder; }
    // Where Setting/ and Records/ are, with its trailing separator. It may not exist yet for an
    // installed program: the start-up makes it.
    const QString &DataFolder() const { return m_dataFolder; }

    QString SettingFolder() const; // without a trailing separator
    QString OptionsFile() const;
    QString FeatureFile() const;
    QString DefaultPhotosFolder() const; // with its trailing separator
    QString DefaultBackground() const;
    QString SoundFile(const QString &name) const;
    // The program's translations (translations/tavelmira_<code>.qm), with the bundled files;
    // without a trailing separator.
    QString TranslationsFolder() const;
    QString RecordsFolder() const; // without a trailing separator
    QString WinnersFile() const; // Records/winners.csv
    QString PrizesFile() const; // Setting/PRIZES.INI

    // A file a setting names (a prize's music or background): an absolute path as it is, else
    // relative to the folder of the bundled files; cleaned, in the platform's spelling. Empty for
    // an empty name.
    QString AssetPath(const QString &name) const;
    // The name a setting keeps for a chosen file: relative to the folder of the bundled files when
    // it lies in it (with '/', which every platform takes), so that a portable folder can be
    // moved; else the path as it is.
    QString AssetName(const QString &path) const;

    // The file the Windows installer writes beside the executable (see above).
    static QString MarkerName();

private:
    bool m_installed = false;
    QString m_assetFolder;
    QString m_dataFolder;
};
