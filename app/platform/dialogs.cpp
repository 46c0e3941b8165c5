/*
 * Puts Qt's widgets behind the IDialogs interface, so callers depend on that and not on
 * QMessageBox or QFileDialog. The message boxes live on the stack and run in exec(), so the answer
 * is known when the call returns. Cancelling a file or folder dialog gives nullopt, and a chosen
 * path is returned with native separators. The one shared object holds no state between calls.
 */
#include "platform/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace
{

// A box says which window it comes from by that window's caption; the program's name is the
// title of a box with no window, or one whose window has no caption.
QString TitleFor(QWidget *parent)
{
    if (parent) {
        // window() climbs from any child widget to its top-level window, so callers may pass the
        // widget at hand.
        const QString caption = parent->window()->windowTitle();
        if (!caption.isEmpty())
            return caption;
    }
    return QCoreApplication::applicationName();
}

class TQtDialogs : public IDialogs
{
public:
    void ShowError(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::Critical, TitleFor(parent), text, QMessageBox::Ok, parent);
        box.exec();
    }

    void ShowMessage(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, TitleFor(parent), text, QMessageBox::Ok, parent);
        box.exec();
    }

    void ShowWarningCancel(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::Warning, TitleFor(parent), text, QMessageBox::Cancel, parent);
        box.exec();
    }

    std::optional<QString> BrowseForFolder(
        QWidget *parent, const QString &prompt, const QString &selected) override
    {
        QFileDialog dialog(parent, prompt);
        dialog.setFileMode(QFileDialog::Directory);
        // Read-only: the dialog offers no way to make a folder.
        dialog.setOptions(
            QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
        dialog.setLabelText(QFileDialog::LookIn, prompt);
        // The empty test is needed: QDir of an empty path means the current folder, which exists,
        // so home would not be used.
        if (!selected.isEmpty() && QDir(selected).exists())
            dialog.setDirectory(selected);
        else
            dialog.setDirectory(QDir::homePath());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    }

    std::optional<QString> OpenFile(
        QWidget *parent, const QString &initialDir, const QString &filter) override
    {
        const QString chosen = QFileDialog::getOpenFileName(parent, QString(), initialDir, filter);
        if (chosen.isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(chosen);
    }

    void ShowModal(QWidget *dialog) override
    {
        if (auto *modal = qobject_cast<QDialog *>(dialog)) {
            modal->exec();
            return;
        }

        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }

    bool Confirm(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::Question, TitleFor(parent), text,
            QMessageBox::Ok | QMessageBox::Cancel, parent);
        // Enter pressed without looking must not confirm; Esc and closing the box answer Cancel as
        // well.
        box.setDefaultButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    }

    std::optional<QString> SaveFile(
        QWidget *parent, const QString &suggested, const QString &filter) override
    {
        // Qt itself asks before an existing file is chosen, so a returned path may name one the
        // user agreed to replace.
        const QString chosen = QFileDialog::getSaveFileName(parent, QString(), suggested, filter);
        if (chosen.isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(chosen);
    }

    int Choose(QWidget *parent, const QString &text, const QStringList &buttons) override
    {
        QMessageBox box(
            QMessageBox::Question, TitleFor(parent), text, QMessageBox::NoButton, parent);
        QList<QAbstractButton *> added;
        for (const QString &caption : buttons)
            added.append(box.addButton(caption, QMessageBox::AcceptRole));
        // All buttons share one role, so Qt can't tell which of several means Esc. With three
        // captions, Enter gives 0 and Esc gives 2; a lone button is both.
        if (!added.isEmpty()) {
            box.setDefaultButton(qobject_cast<QPushButton *>(added.constFirst()));
            // Esc and the title bar's close button answer with the last one.
            box.setEscapeButton(added.constLast());
        }
        box.exec();
        // exec()'s value is opaque for custom buttons, so the clicked one is looked up by
        // position. With an empty list Qt adds its own OK, which is not in added, giving -1.
        return int(added.indexOf(box.clickedButton()));
    }
};

} // namespace

IDialogs &SystemDialogs()
{
    // Created on the first call and kept until exit, so callers may hold the reference but must
    // not delete it.
    static TQtDialogs dialogs;
    return dialogs;
}
