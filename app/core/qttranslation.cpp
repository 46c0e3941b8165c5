#include "core/qttranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtTranslation
{

namespace
{
const QString kFileName = QStringLiteral("qtbase_zh_CN");
} // namespace

QStringList Folders(const QString &exeFolder)
{
    return { QDir(exeFolder).filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) };
}

QString Install(QTranslator &translator, const QStringList &folders)
{
    for (const QString &folder : folders) {
        // Named in full, not by the system's locale: the program speaks Chinese everywhere.
        if (!folder.isEmpty() && translator.load(kFileName, folder)) {
            QCoreApplication::installTranslator(&translator);
            return translator.filePath();
        }
    }
    return QString();
}

} // namespace QtTranslation
