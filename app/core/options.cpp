#include "core/options.h"

#include <algorithm>

#include "core/inifile.h"
#include "core/installation.h"

namespace Options
{
namespace
{

const QString kSection = QStringLiteral("General");

constexpr TOptionInfo kTable[] = {
    { TOption::SlowResultPhoto, "bolSlowResultPhoto", TDefaultFrom::Text, "False", true, true },
    { TOption::PhotosPath, "strPhotosPath", TDefaultFrom::PhotosFolder, "", true, false },
    { TOption::BackgroundPath, "strBackgroundPath", TDefaultFrom::BackgroundFile, "", true, false },
    { TOption::PhotoShowTimer, "strPhotoShowTimer", TDefaultFrom::Text, "50", true, false },
    { TOption::PhotoCenter, "bolPhotoCenter", TDefaultFrom::Text, "True", true, true },
    { TOption::EndMusic, "bolEndMusic", TDefaultFrom::Text, "True", true, true },
    { TOption::BkMusic, "bolBkMusic", TDefaultFrom::Text, "True", true, true },
    { TOption::PhotoDefaultSize, "bolPhotoDefaultSize", TDefaultFrom::Text, "True", true, true },
    { TOption::AutoSaveFeature, "bolAutoSaveFeature", TDefaultFrom::Text, "True", true, true },
    // Written only when the operator switches design mode; a new file does not have it.
    { TOption::DesignMode, "bolDesignMode", TDefaultFrom::Text, "False", false, false },
    // Written when the box on the winners page changes; absent means False, or True once the
    // installation has a prize list (the window decides that).
    { TOption::ExcludeWinners, "bolExcludeWinners", TDefaultFrom::Text, "False", false, false },
    // Written when the names box on the winners page changes; absent means True.
    { TOption::ShowNames, "bolShowNames", TDefaultFrom::Text, "True", false, false },
    // Written when the operator opens or closes the stage window with a second screen there.
    { TOption::StageWindow, "bolStageWindow", TDefaultFrom::Text, "False", false, false },
    // Written when the operator switches verifiable draws on or off.
    { TOption::VerifiableDraw, "bolVerifiableDraw", TDefaultFrom::Text, "False", false, false },
    // The program's language, written when the operator picks one on the options page; absent
    // (or anything but "en") means Chinese (core/language.h).
    { TOption::Language, "strLanguage", TDefaultFrom::Text, "", false, false },
};

} // namespace

std::span<const TOptionInfo> All()
{
    return kTable;
}

const TOptionInfo &Info(TOption option)
{
    const auto *info = std::find_if(std::begin(kTable), std::end(kTable),
        [option](const TOptionInfo &row) { return row.option == option; });
    Q_ASSERT(info != std::end(kTable));
    return *info;
}

QString Key(TOption option)
{
    return QLatin1String(Info(option).key);
}

QString DefaultValue(TOption option, const TInstallation &installation)
{
    const TOptionInfo &info = Info(option);
    switch (info.defaultFrom) {
    case TDefaultFrom::PhotosFolder:
        return installation.DefaultPhotosFolder();
    case TDefaultFrom::BackgroundFile:
        return installation.DefaultBackground();
    case TDefaultFrom::Text:
        break;
    }
    return QLatin1String(info.defaultText);
}

QString TOptions::Text(TOption option) const
{
    // A key a new file is created with reads empty when an edit took it out, as it always has;
    // the others are absent until the operator first changes them, and absent means their default.
    const TOptionInfo &info = Info(option);
    return m_file.ReadString(
        kSection, Key(option), info.createdWithFile ? QString() : QLatin1String(info.defaultText));
}

bool TOptions::IsSet(TOption option) const
{
    return m_file.Value(kSection, Key(option)).has_value();
}

bool TOptions::Bool(TOption option) const
{
    return Text(option) == QLatin1String("True");
}

void TOptions::SetText(TOption option, const QString &value)
{
    m_file.WriteString(kSection, Key(option), value);
}

void TOptions::SetBool(TOption option, bool value)
{
    SetText(option, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void TOptions::WriteDefaults(const TInstallation &installation)
{
    // One replace for all of them: a first start killed halfway would otherwise leave a file
    // with some keys, which no later start completes, since only a missing file gets defaults.
    QList<std::pair<QString, QString>> values;
    for (const TOptionInfo &info : kTable)
        if (info.createdWithFile)
            values.append({ Key(info.option), DefaultValue(info.option, installation) });
    m_file.WriteStrings(kSection, values);
}

} // namespace Options
