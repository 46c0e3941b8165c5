#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The modal boxes and dialogs of the program. The real ones are Qt's; tests put in their own.
// A message box is titled with the caption of its parent's window, or the application's name when
// it has no parent or the window no caption.
class IDialogs
{
public:
    virtual ~IDialogs() = default;

    // Error box (the error icon, OK).
    virtual void ShowError(QWidget *parent, const QString &text) = 0;
    // Plain message box: no icon, OK.
    virtual void ShowMessage(QWidget *parent, const QString &text) = 0;
    // Warning box whose one button is Cancel.
    virtual void ShowWarningCancel(QWidget *parent, const QString &text) = 0;
    // Folder browser: prompt above the tree, selected folder at start (may be empty), no way to
    // make a folder. nullopt when cancelled, else the chosen folder's full path.
    virtual std::optional<QString> BrowseForFolder(
        QWidget *parent, const QString &prompt, const QString &selected)
        = 0;
    // Open-file dialog (a picture, a sound); filter as "Bitmaps (*.bmp)", several separated by
    // ";;". nullopt when cancelled, else the chosen file's full path.
    virtual std::optional<QString> OpenFile(
        QWidget *parent, const QString &initialDir, const QString &filter)
        = 0;
    // Runs a dialog window modally and returns when it is closed.
    virtual void ShowModal(QWidget *dialog) = 0;
    // A question with OK and Cancel; true for OK.
    virtual bool Confirm(QWidget *parent, const QString &text) = 0;
    // Save dialog with a suggested path; nullopt when cancelled, else the chosen file's path.
    virtual std::optional<QString> SaveFile(
        QWidget *parent, const QString &suggested, const QString &filter)
        = 0;
    // A question answered with one of several buttons, the first the default and the last the
    // one Esc or closing the box chooses; the index of the button chosen (-1 for none at all).
    virtual int Choose(QWidget *parent, const QString &text, const QStringList &buttons) = 0;
};

// Qt's real boxes and dialogs.
IDialogs &SystemDialogs();
