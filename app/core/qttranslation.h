#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

// Qt's own texts (the buttons of message boxes, the file and folder dialogs) in Chinese,
// the language of the program's own texts, whatever the system's language is.
namespace QtTranslation
{

// Where the translation is looked for, in order: translations/ in the executable's folder (a
// portable copy carries it there), then Qt's installed translations.
QStringList Folders(const QString &exeFolder);

// Loads the first of the folders that holds the translation into translator and installs it on
// the application, which must exist. Returns the file loaded, or an empty text when no folder
// holds it: Qt then keeps its English, and nothing else changes.
QString Install(QTranslator &translator, const QStringList &folders);

} // namespace QtTranslation
