#pragma once

#include <QString>

// The installation's files, all found from the executable's folder whatever the current folder
// is, so the folder can be copied anywhere:
//   Setting/OPTIONS.INI, Setting/FEATURE.INI   the settings files
//   photos/                                     the default photo folder
//   Background/bg.bmp                           the default stage background
//   Sounds/music.wav, Sounds/result.wav         the draw's music and the result sound
//   Records/winners.csv                         the party's record of winners
//   Setting/PRIZES.INI                          the optional prize list
class TInstallation
{
public:
    // executablePath: the running executable's full path.
    explicit TInstallation(const QString &executablePath = QString());

    const QString &Folder() const { return m_folder; } // with its trailing separator
    QString SettingFolder() const; // without a trailing separator
    QString OptionsFile() const;
    QString FeatureFile() const;
    QString DefaultPhotosFolder() const; // with its trailing separator
    QString DefaultBackground() const;
    QString SoundFile(const QString &name) const;
    QString RecordsFolder() const; // without a trailing separator
    QString WinnersFile() const; // Records/winners.csv
    QString PrizesFile() const; // Setting/PRIZES.INI

private:
    QString m_folder;
};
