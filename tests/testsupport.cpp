/*
 * Stands in for the real dialogs: box calls are added to one shared list and then run
 * whileBoxOpen, if it is set, before they return. The folder, open and save calls instead
 * overwrite the last arguments seen and return whatever optional the test stored, so nothing waits
 * for a user. The file helpers create missing folders first and end the test run with qFatal when
 * a file can't be opened for writing or a JPEG can't be saved.
 */
#include "testsupport.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

void FakeDialogs::ShowError(QWidget *, const QString &text)
{
    // Recorded before the hook runs, so code in whileBoxOpen already finds this box at the end of
    // boxes.
    boxes.append({ "error", text });
    if (whileBoxOpen)
        whileBoxOpen();
}

void FakeDialogs::ShowMessage(QWidget *, const QString &text)
{
    boxes.append({ "message", text });
    if (whileBoxOpen)
        whileBoxOpen();
}

void FakeDialogs::ShowWarningCancel(QWidget *, const QString &text)
{
    boxes.append({ "warning", text });
    if (whileBoxOpen)
        whileBoxOpen();
}

std::optional<QString> FakeDialogs::BrowseForFolder(
    QWidget *, const QString &prompt, const QString &selected)
{
    lastPrompt = prompt;
    lastSelected = selected;
    return folderAnswer;
}

std::optional<QString> FakeDialogs::OpenFile(
    QWidget *, const QString &initialDir, const QString &filter)
{
    lastInitialDir = initialDir;
    lastFilter = filter;
    return fileAnswer;
}

void FakeDialogs::ShowModal(QWidget *)
{
    ++modalShown;
}

bool FakeDialogs::Confirm(QWidget *, const QString &text)
{
    boxes.append({ QStringLiteral("confirm"), text });
    if (whileBoxOpen)
        whileBoxOpen();
    // Read after the hook, so whileBoxOpen can still change the answer.
    return confirmAnswer;
}

std::optional<QString> FakeDialogs::SaveFile(
    QWidget *, const QString &suggested, const QString &filter)
{
    lastSuggested = suggested;
    lastFilter = filter;
    return saveAnswer;
}

int FakeDialogs::Choose(QWidget *, const QString &text, const QStringList &)
{
    boxes.append({ QStringLiteral("choose"), text });
    if (whileBoxOpen)
        whileBoxOpen();
    // Each answer is used up: { 2, 0 } gives 2, then 0, then -1 for later boxes.
    return chooseAnswers.isEmpty() ? -1 : chooseAnswers.takeFirst();
}

QStringList FakeDialogs::Texts(const QString &kind) const
{
    QStringList texts;
    for (const Box &box : boxes)
        if (box.kind == kind)
            texts << box.text;
    return texts;
}

bool RunsAsRoot()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

namespace TestFiles
{

void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    // A file that can't be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteJpeg(const QString &path, int width, int height, Qt::GlobalColor color)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    if (!image.save(path, "JPEG", 90))
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace TestFiles
