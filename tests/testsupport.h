#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include "media/sound.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"

// Test stand-ins for the parts of the system a test cannot drive: they record what the program
// asked for and answer with what the test set up.
class FakeDialogs : public IDialogs
{
public:
    struct Box {
        QString kind; // "error", "message", "warning", "confirm", "choose"
        QString text;
    };
    QList<Box> boxes;
    std::optional<QString> folderAnswer; // what BrowseForFolder returns
    std::optional<QString> fileAnswer; // what OpenFile returns
    QString lastPrompt, lastSelected, lastInitialDir, lastFilter;
    int modalShown = 0;
    std::function<void()> whileBoxOpen; // runs inside every box, as a nested loop would
    bool confirmAnswer = true; // what Confirm returns
    std::optional<QString> saveAnswer; // what SaveFile returns
    QString lastSuggested;
    // What Choose returns, one answer a box, in order; -1 (closed) when none is left.
    QList<int> chooseAnswers;

    void ShowError(QWidget *, const QString &text) override;
    void ShowMessage(QWidget *, const QString &text) override;
    void ShowWarningCancel(QWidget *, const QString &text) override;
    std::optional<QString> BrowseForFolder(
        QWidget *, const QString &prompt, const QString &selected) override;
    std::optional<QString> OpenFile(
        QWidget *, const QString &initialDir, const QString &filter) override;
    void ShowModal(QWidget *dialog) override;
    bool Confirm(QWidget *, const QString &text) override;
    std::optional<QString> SaveFile(
        QWidget *, const QString &suggested, const QString &filter) override;
    int Choose(QWidget *, const QString &text, const QStringList &buttons) override;

    QStringList Texts(const QString &kind) const;
};

class FakeSound : public ISound
{
public:
    QStringList calls; // "loop <file>", "once <file>", "stop"
    std::function<void()> whilePlayingOnce; // runs as a one-shot starts
    void PlayLooped(const QString &fileName) override { calls << "loop " + fileName; }
    void PlayOnce(const QString &fileName) override
    {
        calls << "once " + fileName;
        if (whilePlayingOnce)
            whilePlayingOnce();
    }
    void Stop() override { calls << "stop"; }
};

class FakeDesktop : public IDesktop
{
public:
    QStringList opened;
    bool answer = true;
    bool OpenAddress(const QString &address) override
    {
        opened << address;
        return answer;
    }
};

// The tests run as root, whom a file's permissions keep from nothing.
bool RunsAsRoot();

namespace TestFiles
{
// Writes bytes to path, making folders as needed.
void Write(const QString &path, const QByteArray &bytes);
QByteArray Read(const QString &path);
// A JPEG of the given size with a plain colour (made with Qt's writer).
void WriteJpeg(const QString &path, int width, int height, Qt::GlobalColor color = Qt::red);
} // namespace TestFiles
