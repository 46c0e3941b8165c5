#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The language of the program's texts. The texts are written in Chinese in the code; English comes
// from translations/tavelmira_en.qm. Qt's own dialogs follow: in Chinese they take Qt's Chinese
// translation (core/qttranslation.h), in English they keep Qt's own English.
namespace Language
{

enum class TLanguage { Chinese, English };

// strLanguage of the options file: "en" is English; absent, empty or anything else is Chinese, so
// that no value written by hand can leave the program without texts.
TLanguage FromOption(const QString &value);
// What the options file keeps for a language.
QString OptionValue(TLanguage language);
// --lang on the command line: "en" or "zh"; anything else is no language (a wrong call).
std::optional<TLanguage> FromArgument(const QString &value);

// The program's translation file of a language in a folder; empty for Chinese, which needs none.
QString ProgramFile(TLanguage language, const QString &folder);

// Puts the application's texts into the language: the program's translation from programFolder
// (the installation's translations/) and Qt's own from the first of qtFolders that holds it. The
// translators installed before are removed first; every window gets a LanguageChange event.
// The application must exist. Returns false, and leaves the program in Chinese, when the
// program's translation cannot be loaded; *error then names the file.
bool Apply(TLanguage language, const QString &programFolder, const QStringList &qtFolders,
    QString *error = nullptr);
// The language applied last (Chinese before the first Apply).
TLanguage Current();

} // namespace Language
