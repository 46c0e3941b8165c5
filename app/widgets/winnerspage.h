#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/prizes.h"
#include "core/winnersrecord.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class QTableWidget;
class QTableWidgetItem;
class QPlainTextEdit;

// A winner as the page lists it: the row of the record, whether a later row marks it absent or
// voids it, and whether it is still waiting to be written to the record.
struct TListedWinner {
    TWinnerRow row;
    bool absent = false;
    bool voided = false;
    bool unsaved = false;
};

// The winners the page lists, newest first, asked for row by row: a party of 100,000 winners costs
// the page only the rows on show. Whoever hands one to the page keeps it alive and unchanged until
// the next SetWinners (or the page's end).
class IListedWinners
{
public:
    virtual ~IListedWinners() = default;
    virtual qsizetype Count() const = 0;
    virtual TListedWinner At(qsizetype index) const = 0; // 0: the newest
    // The prize names any row of the party carries (a renamed prize keeps those as former names).
    virtual QSet<QString> PrizeNames() const = 0;
};

// The two files a prize may have of its own.
enum class TPrizeFile { Music, Background };

// The options panel's second page, "中奖名单": the current prize, the prize list editor, the box
// that leaves winners out of later draws, the party's winners (newest first), the absent winner's
// redraw, the export, a new party, and the report of what the folder's lists did not match. The
// window feeds it and answers its signals; the page itself reads and writes no file.
class TWinnersPage : public QWidget
{
    Q_OBJECT
public:
    explicit TWinnersPage(QWidget *parent = nullptr);
    ~TWinnersPage() override;

    // "三等奖  3 / 10", or a text such as "没有奖项" without a prize list.
    void SetCurrentPrize(const QString &text);
    // The prize list and its problems; current is the prize the next draw is for; filled, the
    // winners each prize has by name (the count column shows "filled/count").
    void SetPrizes(const QList<TPrize> &prizes, const QStringList &problems,
        std::optional<int> current, const QHash<QString, int> &filled = {});
    // Sets the box without emitting ExcludeWinnersToggled.
    void SetExcludeWinners(bool on);
    // Sets the names box without emitting ShowNamesToggled; it is there only when the photo
    // folder has a names list.
    void SetShowNames(bool on, bool namesListed);
    // Newest first. The selection falls on the newest winner that stands (not absent, not voided).
    void SetWinners(const IListedWinners *winners);
    // A list the page keeps a copy of.
    void SetWinners(const QList<TListedWinner> &winners);
    // Lines of the report (names-list problems, photos without a name, names without a photo,
    // files the folder does not take, photos that cannot be read), in a read-only box that grows
    // with them to ten lines and scrolls beyond.
    void SetReport(const QStringList &lines, const QString &tip = QString());

    // Whether the last draw has winners "作废本轮" could take back.
    void SetVoidable(bool voidable);

    // The winner "缺席重抽" is for: the selected one, else the newest that stands; -1 when none.
    int SelectedWinner() const;

    // What the "…" beside the selected prize's music or background asks for a file: the name to
    // write in the field (given what it holds now), or nullopt when the operator chose none.
    using TFileChooser
        = std::function<std::optional<QString>(TPrizeFile kind, const QString &current)>;
    void SetFileChooser(TFileChooser chooser) { m_chooseFile = std::move(chooser); }

    // The page's controls, for the window's key routing and for tests.
    QCheckBox *ExcludeBox() const { return m_exclude; }
    QCheckBox *ShowNamesBox() const { return m_showNames; }
    QTableView *WinnersTable() const { return m_winners; }
    QTableWidget *PrizeTable() const { return m_prizes; }
    QLineEdit *PrizeGroupsField() const { return m_prizeGroups; }
    QCheckBox *PrizeRepeatBox() const { return m_prizeRepeat; }
    QLineEdit *PrizeFileField(TPrizeFile kind) const;
    QAbstractButton *PrizeFileButton(TPrizeFile kind) const;
    QPushButton *RedrawButton() const { return m_redraw; }
    QPushButton *ExportButton() const { return m_export; }
    QPushButton *NewPartyButton() const { return m_newParty; }
    QPushButton *VoidButton() const { return m_void; }
    QPushButton *FairnessButton() const { return m_fairness; }

protected:
    void changeEvent(QEvent *event) override;

signals:
    // The operator changed the prize list (added, removed, moved, renamed, recounted).
    void PrizesEdited(const QList<TPrize> &prizes);
    // The operator picked another prize for the next draw.
    void PrizeChosen(int index);
    void ExcludeWinnersToggled(bool on);
    void ShowNamesToggled(bool on);
    // "缺席重抽" for the winner at this index of the list last set.
    void RedrawAbsent(int index);
    void ExportRequested();
    void NewPartyRequested();
    // "作废本轮": the last draw taken back (the window asks first).
    void VoidLastDrawRequested();
    // "公平性报告…": the party's fairness report saved as a PDF.
    void FairnessReportRequested();

private:
    void Retranslate();
    QList<TPrize> PrizesInTable() const;
    int SelectedPrize() const; // -1 when no row is selected
    // Why the prize in row may not be called name, or an empty text when it may.
    QString RefusedName(int row, const QString &name) const;
    // The name cell of a prize changed: a rename keeps the old name as a former name when a
    // winner of the party carries it.
    void NoteRename(QTableWidgetItem *nameItem);
    // The prize names the listed winners carry.
    QSet<QString> PrizesOfWinners() const;
    void ShowEditNote(const QString &text);
    void AddPrize();
    void RemovePrize();
    void MovePrize(int by);
    void UpdatePrizeButtons();
    void PrizeRulesEdited();
    void ChoosePrizeFile(TPrizeFile kind);
    void UpdateWinnerButtons();

    QLabel *m_currentCaption = nullptr;
    QLabel *m_currentPrize = nullptr;
    QTableWidget *m_prizes = nullptr;
    QPushButton *m_addPrize = nullptr;
    QPushButton *m_removePrize = nullptr;
    QPushButton *m_moveUp = nullptr;
    QPushButton *m_moveDown = nullptr;
    QPushButton *m_choosePrize = nullptr;
    QLineEdit *m_prizeGroups = nullptr; // the selected prize's groups
    QCheckBox *m_prizeRepeat = nullptr; // the selected prize lets earlier winners win again
    QLineEdit *m_prizeMusic = nullptr; // the selected prize's own music and background
    QLineEdit *m_prizeBackground = nullptr;
    QAbstractButton *m_chooseMusic = nullptr; // "…" beside them
    QAbstractButton *m_chooseBackground = nullptr;
    QLabel *m_groupsCaption = nullptr;
    QLabel *m_musicCaption = nullptr;
    QLabel *m_backgroundCaption = nullptr;
    QLabel *m_checkCaption = nullptr;
    TFileChooser m_chooseFile;
    QLabel *m_editNote = nullptr; // why the last edit of a prize name was refused
    QLabel *m_problems = nullptr; // the prize file's problems
    QCheckBox *m_exclude = nullptr;
    QLabel *m_excludeNote = nullptr;
    QCheckBox *m_showNames = nullptr;
    QTableView *m_winners = nullptr;
    class TWinnersModel *m_winnersModel = nullptr;
    QPushButton *m_redraw = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_newParty = nullptr;
    QPushButton *m_void = nullptr;
    QPushButton *m_fairness = nullptr;
    QPlainTextEdit *m_report = nullptr;
    std::unique_ptr<IListedWinners> m_ownList; // a list handed in by value
    const IListedWinners *m_listed = nullptr;
    bool m_filling = false; // the page itself is changing the prize table
};
