#pragma once

#include <QString>

#include <span>

class TIniFile;
class TInstallation;

// Every option of the options file, once: its key in [General], its default, and whether a new
// installation's file is created with it. The reset, the boxes of the options panel, the README's
// table and every read and write in the program come from here; no key is spelled anywhere else.
namespace Options
{

enum class TOption {
    SlowResultPhoto,
    PhotosPath,
    BackgroundPath,
    PhotoShowTimer,
    PhotoCenter,
    EndMusic,
    BkMusic,
    PhotoDefaultSize,
    AutoSaveFeature,
    DesignMode,
    ExcludeWinners,
    ShowNames,
    StageWindow,
    VerifiableDraw,
    Language,
};

// Where a default comes from: a fixed text, or the installation's own folders.
enum class TDefaultFrom { Text, PhotosFolder, BackgroundFile };

struct TOptionInfo {
    TOption option;
    const char *key;
    TDefaultFrom defaultFrom;
    const char *defaultText; // when defaultFrom is Text
    bool createdWithFile; // written, in table order, when the file is created or reset
    bool boxOnActivate; // its box in the options panel is set from the file at activation
};

// The table, in the order of the lines of a newly created file.
std::span<const TOptionInfo> All();
const TOptionInfo &Info(TOption option);
QString Key(TOption option);
QString DefaultValue(TOption option, const TInstallation &installation);

// Reads and writes options in the options file. Every read sees the file as it is now (TIniFile
// rereads it when its stamp changes), so an edit made while the program runs counts at the next
// use.
class TOptions
{
public:
    explicit TOptions(TIniFile &file)
        : m_file(file)
    {
    }

    QString Text(TOption option) const;
    bool Bool(TOption option) const; // exactly "True"
    // The file has the option's key (whatever its value).
    bool IsSet(TOption option) const;
    void SetText(TOption option, const QString &value);
    void SetBool(TOption option, bool value);
    // The options a new file is created with, in table order.
    void WriteDefaults(const TInstallation &installation);

private:
    TIniFile &m_file;
};

} // namespace Options
