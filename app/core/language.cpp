/*
 * Switches the application's texts by installing and removing two translators kept in one shared
 * state for the whole run. Apply is the only function that changes that state, and Current reports
 * what it reached, which can differ from the language asked for. The remaining functions convert
 * between languages, option texts and file names without touching it.
 */
#include "core/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

#include "core/qttranslation.h"

namespace Language
{

namespace
{

// The application's translators for the whole run: one for the program, one for Qt's own texts.
struct TTranslators {
    QTranslator program;
    QTranslator qt;
    bool programInstalled = false;
    bool qtInstalled = false;
    TLanguage current = TLanguage::Chinese;
};

TTranslators &Translators()
{
    static TTranslators translators;
    return translators;
}

void RemoveAll(TTranslators &translators)
{
    // The flags limit removal to translators that were installed, so the first Apply removes
    // nothing.
    if (translators.programInstalled)
        QCoreApplication::removeTranslator(&translators.program);
    if (translators.qtInstalled)
        QCoreApplication::removeTranslator(&translators.qt);
    translators.programInstalled = translators.qtInstalled = false;
}

} // namespace

TLanguage FromOption(const QString &value)
{
    return value.trimmed().compare(QLatin1String("en"), Qt::CaseInsensitive) == 0
        ? TLanguage::English
        : TLanguage::Chinese;
}

QString OptionValue(TLanguage language)
{
    return language == TLanguage::English ? QStringLiteral("en") : QStringLiteral("zh");
}

std::optional<TLanguage> FromArgument(const QString &value)
{
    // Unlike FromOption, the match is exact: "EN" or " en" gives nullopt here but English there.
    if (value == QLatin1String("en"))
        return TLanguage::English;
    if (value == QLatin1String("zh"))
        return TLanguage::Chinese;
    return std::nullopt;
}

QString ProgramFile(TLanguage language, const QString &folder)
{
    if (language == TLanguage::Chinese)
        return QString();
    return QDir(folder).filePath(QStringLiteral("tavelmira_en.qm"));
}

bool Apply(
    TLanguage language, const QString &programFolder, const QStringList &qtFolders, QString *error)
{
    TTranslators &translators = Translators();
    RemoveAll(translators);
    // Set before the load is tried, so a failed load already reports Chinese.
    translators.current = TLanguage::Chinese;
    if (language == TLanguage::English) {
        const QString file = ProgramFile(language, programFolder);
        if (translators.program.load(file)) {
            QCoreApplication::installTranslator(&translators.program);
            translators.programInstalled = true;
            translators.current = TLanguage::English;
            return true; // Qt's own texts stay in Qt's English
        }
        if (error)
            *error = QDir::toNativeSeparators(file);
    }
    // Reached for Chinese and for English that failed to load. A missing Qt translation does not
    // affect the result: Chinese returns true, failed English false.
    translators.qtInstalled = !QtTranslation::Install(translators.qt, qtFolders).isEmpty();
    return language == translators.current;
}

TLanguage Current()
{
    return Translators().current;
}

} // namespace Language
