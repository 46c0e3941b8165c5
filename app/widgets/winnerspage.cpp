#include "widgets/winnerspage.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QSet>
#include <QSpinBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "widgets/controls.h"
#include "widgets/icons.h"

namespace
{

enum TPrizeColumn { kPrizeName, kPrizeCount, kPrizePerDraw };
// What the name cell keeps of its prize besides the three numbers: the section it was read from
// and its former names. The cell moves with the prize.
constexpr int kSectionRole = Qt::UserRole;
constexpr int kFormerNamesRole = Qt::UserRole + 1;
// The name the prize had when the table was last filled or edited: a change of the name cell is a
// rename from it.
constexpr int kKnownNameRole = Qt::UserRole + 2;
// The winners the count cell's prize has so far.
constexpr int kFilledRole = Qt::UserRole + 3;
// Who may win the prize (its groups, and whether earlier winners may): kept by the name cell, so an
// edit of the table writes them back as they were.
constexpr int kGroupsRole = Qt::UserRole + 4;
constexpr int kRepeatRole = Qt::UserRole + 5;
// Its own music and background, kept the same way.
constexpr int kMusicRole = Qt::UserRole + 6;
constexpr int kBackgroundRole = Qt::UserRole + 7;

// The count cell reads as the prize's progress, "3/10", while its editor and the list read back
// from the table take the count alone.
class TCountItem : public QTableWidgetItem
{
public:
    QVariant data(int role) const override
    {
        const QVariant value = QTableWidgetItem::data(role);
        const QVariant filled = QTableWidgetItem::data(kFilledRole);
        if (role != Qt::DisplayRole || !filled.isValid())
            return value;
        return QStringLiteral("%1/%2").arg(filled.toInt()).arg(value.toInt());
    }
};

QTableWidgetItem *NewPrizeCell(int column)
{
    QTableWidgetItem *item = column == kPrizeCount ? new TCountItem : new QTableWidgetItem;
    if (column != kPrizeName)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}
enum TWinnerColumn { kWinnerPrize, kWinnerName, kWinnerDepartment, kWinnerTime };

// The 12-pixel font of the options panel's labels.
QFont SmallFont()
{
    QFont font;
    font.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("WenQuanYi Micro Hei") });
    font.setPixelSize(12);
    return font;
}

QLabel *SmallLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(SmallFont());
    label->setWordWrap(true);
    return label;
}

QLabel *WarningLabel(QWidget *parent)
{
    QLabel *label = SmallLabel(QString(), parent);
    label->setStyleSheet(QStringLiteral("QLabel { color: rgb(200, 0, 0); }"));
    label->hide();
    return label;
}

// Tables that ask for no more than their minimum height. The page's layout gives them what is
// left over; a preferred height of their own would make the page scroll for rows that the table's
// own scroll bar can show.
template <class TTable> class TMinimumHeight : public TTable
{
public:
    using TTable::TTable;
    QSize sizeHint() const override
    {
        return QSize(TTable::sizeHint().width(), TTable::minimumHeight());
    }
};
using TPageTable = TMinimumHeight<QTableWidget>;
using TPageView = TMinimumHeight<QTableView>;

// A table of the page: small text, whole rows selected one at a time, no row numbers.
void StyleTable(QTableView *table)
{
    table->setFont(SmallFont());
    table->horizontalHeader()->setFont(SmallFont());
    table->horizontalHeader()->setHighlightSections(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
}

QTableWidget *SmallTable(const QStringList &columns, QWidget *parent)
{
    auto *table = new TPageTable(0, int(columns.size()), parent);
    table->setHorizontalHeaderLabels(columns);
    StyleTable(table);
    return table;
}

// Two buttons side by side, or one across the width when second is null.
void AddButtonRow(QGridLayout *grid, QPushButton *first, QPushButton *second)
{
    const int row = grid->rowCount();
    if (second) {
        grid->addWidget(first, row, 0);
        grid->addWidget(second, row, 1);
    } else {
        grid->addWidget(first, row, 0, 1, 2);
    }
}

// A file name as the prize list keeps it: one line, no blanks around it (as a write stores it).
QString FileNameText(const QString &text)
{
    return QString(text).remove(u'\r').remove(u'\n').trimmed();
}

// The time of day of a record's time ("2026-12-17T20:31:05+08:00" -> "20:31:05"), as it was
// written, whatever the zone this computer is in now.
QString ClockText(const QString &time)
{
    const QDateTime parsed = QDateTime::fromString(time, Qt::ISODate);
    return parsed.isValid() ? parsed.time().toString(QStringLiteral("HH:mm:ss")) : time;
}

// A list of winners of the page's own.
class TListedList : public IListedWinners
{
public:
    explicit TListedList(const QList<TListedWinner> &winners)
        : m_winners(winners)
    {
    }
    qsizetype Count() const override { return m_winners.size(); }
    TListedWinner At(qsizetype index) const override { return m_winners.at(index); }
    QSet<QString> PrizeNames() const override
    {
        QSet<QString> names;
        for (const TListedWinner &winner : m_winners)
            names.insert(winner.row.prize);
        return names;
    }

private:
    QList<TListedWinner> m_winners;
};

} // namespace

// The winners table's rows, made when the view asks for them.
class TWinnersModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void Reset(const IListedWinners *winners)
    {
        beginResetModel();
        m_winners = winners;
        m_count = winners ? winners->Count() : 0;
        endResetModel();
    }
    // The winner at row, if the list still has it.
    std::optional<TListedWinner> At(int row) const
    {
        if (!m_winners || row < 0 || row >= m_count || row >= m_winners->Count())
            return std::nullopt;
        return m_winners->At(row);
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(std::min<qsizetype>(m_count, INT_MAX));
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 4;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        const QStringList headers = { TWinnersPage::tr("奖项"), TWinnersPage::tr("姓名"),
            TWinnersPage::tr("部门"), TWinnersPage::tr("时间") };
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < headers.size())
            return headers.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The headers and the rows' texts again, in the language now in use.
    void Retranslate()
    {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const std::optional<TListedWinner> winner = At(index.row());
        if (!winner)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return Text(*winner, index.column());
        case Qt::ToolTipRole:
            return Tip(*winner);
        case Qt::ForegroundRole:
            if (winner->absent || winner->voided)
                return QBrush(QColor(150, 150, 150));
            return {};
        default:
            return {};
        }
    }

private:
    static QString Text(const TListedWinner &winner, int column)
    {
        switch (column) {
        case kWinnerPrize:
            return winner.row.prize;
        case kWinnerName:
            return winner.row.name
                + (winner.voided        ? TWinnersPage::tr("(作废)")
                        : winner.absent ? TWinnersPage::tr("(缺席)")
                                        : QString());
        case kWinnerDepartment:
            return winner.row.department;
        default:
            // The mark goes on the time, whose column is always wide enough: a long name is cut
            // short.
            return ClockText(winner.row.time) + (winner.unsaved ? QStringLiteral("*") : QString());
        }
    }
    // The columns are narrow: the tip gives the whole of the row.
    static QString Tip(const TListedWinner &winner)
    {
        QStringList who = { winner.row.name, winner.row.department, winner.row.prize };
        who.removeAll(QString());
        QStringList tip = { who.join(QStringLiteral(" · ")) };
        if (!winner.row.photo.isEmpty())
            tip << TWinnersPage::tr("照片：%1").arg(winner.row.photo);
        if (!winner.row.time.isEmpty())
            tip << TWinnersPage::tr("时间：%1").arg(winner.row.time);
        if (winner.absent)
            tip << TWinnersPage::tr("缺席");
        if (winner.voided)
            tip << TWinnersPage::tr("作废：这一轮已收回");
        if (winner.unsaved)
            tip << TWinnersPage::tr("尚未写入记录文件");
        return tip.join(QLatin1Char('\n'));
    }

    const IListedWinners *m_winners = nullptr;
    qsizetype m_count = 0;
};

namespace
{

// The prize table's editors: a line for the name, spin boxes that take only the allowed numbers.
class TPrizeDelegate : public QStyledItemDelegate
{
public:
    using TAcceptName = std::function<bool(int row, const QString &name)>;

    TPrizeDelegate(TAcceptName acceptName, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_acceptName(std::move(acceptName))
    {
    }

    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        if (index.column() == kPrizeName) {
            auto *line = new QLineEdit(parent);
            line->setFrame(false);
            return line;
        }
        auto *spin = new QSpinBox(parent);
        spin->setRange(1, index.column() == kPrizeCount ? Prizes::kMaxCount : Prizes::kMaxPerDraw);
        spin->setFrame(false);
        // Arrows would leave no room for the digits in a column this narrow; the arrow keys and
        // the wheel still step.
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return spin;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(index.data(Qt::EditRole).toString());
        else if (auto *spin = qobject_cast<QSpinBox *>(editor))
            spin->setValue(index.data(Qt::EditRole).toInt());
    }

    // From now on an edit is dropped, not written.
    void Forget() { m_acceptName = nullptr; }

    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (!m_acceptName)
            return;
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            const QString name = line->text().trimmed();
            if (m_acceptName(index.row(), name))
                model->setData(index, name, Qt::EditRole);
        } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            // A number typed out of range never gets this far; a half-typed one goes back to the
            // last whole value.
            spin->interpretText();
            model->setData(index, spin->value(), Qt::EditRole);
        }
    }

private:
    TAcceptName m_acceptName;
};

// A button as low as a line of small letters beside it. The style draws its frame; its letters are
// centred on the whole button, not in the style's margins inside the frame, which at this height
// would cut them off (Windows' style draws them 4 pixels in).
class TSmallButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString text = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        painter.drawItemText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, option.palette,
            isEnabled(), text, QPalette::ButtonText);
    }
};

// The report: as tall as the lines it shows, a wrapped line counting as the lines it takes, from
// three (room for a short report without the box jumping) to ten (a long one does not push the
// winners off the page); beyond that it scrolls.
class TReportBox : public QPlainTextEdit
{
public:
    explicit TReportBox(QWidget *parent)
        : QPlainTextEdit(parent)
    {
        connect(document(), &QTextDocument::contentsChanged, this, &TReportBox::FitLines);
        FitLines();
    }

protected:
    // Called with the viewport's size: a new width (the panel's, or a scroll bar come or gone)
    // wraps the lines anew.
    void resizeEvent(QResizeEvent *event) override
    {
        QPlainTextEdit::resizeEvent(event);
        if (event->oldSize().width() != event->size().width())
            FitLines();
    }
    void changeEvent(QEvent *event) override
    {
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            FitLines();
    }

private:
    static constexpr int kFewestLines = 3;
    static constexpr int kMostLines = 10;

    void FitLines()
    {
        // The lines' own heights, as laid out at the present width: a Chinese fallback font can
        // make a line taller than the box's font says. Only the first blocks are laid out, so a
        // report of thousands of lines costs no more.
        QAbstractTextDocumentLayout *layout = document()->documentLayout();
        qreal shown = 0;
        qreal lineHeight = fontMetrics().lineSpacing();
        int lines = 0;
        for (QTextBlock block = document()->firstBlock(); block.isValid() && lines < kMostLines;
             block = block.next()) {
            layout->blockBoundingRect(block); // lays the block out
            const QTextLayout *text = block.layout();
            for (int line = 0; line < text->lineCount() && lines < kMostLines; ++line, ++lines) {
                lineHeight = text->lineAt(line).height();
                shown += lineHeight;
            }
        }
        shown += std::max(0, kFewestLines - lines) * lineHeight;
        // The document's margin above and below, and the pixel the box keeps free under its last
        // line before it offers to scroll.
        setFixedHeight(
            int(std::ceil(shown)) + 2 * int(document()->documentMargin()) + 1 + 2 * frameWidth());
    }
};

} // namespace

TWinnersPage::TWinnersPage(QWidget *parent)
    : QWidget(parent)
{
    // The page scrolls inside itself, so that it works in a window too short for all of it.
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette contentPalette = content->palette();
    contentPalette.setColor(QPalette::Window, QColor(240, 240, 240));
    content->setPalette(contentPalette);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(VerticalScrollArea(content));

    auto *column = new QVBoxLayout(content);
    // Everything fits the panel of a window of the default size without scrolling.
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
    auto gap = [column] { column->addSpacing(2); };

    auto *current = new QHBoxLayout;
    current->setSpacing(2);
    m_currentCaption = SmallLabel(QString(), content);
    m_currentCaption->setWordWrap(false);
    current->addWidget(m_currentCaption, 0, Qt::AlignTop);
    m_currentPrize = new QLabel(tr("没有奖项"), content);
    QFont bold = m_currentPrize->font();
    bold.setBold(true);
    m_currentPrize->setFont(bold);
    m_currentPrize->setWordWrap(true);
    current->addWidget(m_currentPrize, 1);
    column->addLayout(current);

    m_prizes = SmallTable({ QString(), QString(), QString() }, content);
    // A double-click chooses the prize, so editing starts on a click into a selected cell.
    m_prizes->setEditTriggers(
        QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_prizes->setItemDelegate(new TPrizeDelegate(
        [this](int row, const QString &name) {
            const QString refused = RefusedName(row, name);
            ShowEditNote(refused);
            return refused.isEmpty();
        },
        m_prizes));
    QHeaderView *prizeHeader = m_prizes->horizontalHeader();
    prizeHeader->setSectionResizeMode(kPrizeName, QHeaderView::Stretch);
    prizeHeader->setSectionResizeMode(kPrizeCount, QHeaderView::Fixed);
    prizeHeader->setSectionResizeMode(kPrizePerDraw, QHeaderView::Fixed);
    prizeHeader->resizeSection(kPrizeCount, 58); // room for the progress, "30/100"
    prizeHeader->resizeSection(kPrizePerDraw, 38);
    m_prizes->setMinimumHeight(84); // three prizes; the rules of the selected one below
    column->addWidget(m_prizes, 1);

    auto *prizeButtons = new QGridLayout;
    prizeButtons->setSpacing(4);
    m_addPrize = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::Add), content);
    m_removePrize = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::Remove), content);
    m_moveUp = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::MoveUp), content);
    m_moveDown = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::MoveDown), content);
    m_choosePrize = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::Choose), content);
    AddButtonRow(prizeButtons, m_addPrize, m_removePrize);
    AddButtonRow(prizeButtons, m_moveUp, m_moveDown);
    AddButtonRow(prizeButtons, m_choosePrize, nullptr);
    column->addLayout(prizeButtons);

    // The selected prize's rules below the table, which has no room for them, a line each: who may
    // win it, and its own music and background (a name typed, or a file chosen with "…"). The
    // lines stand close together, so that the page still fits a window of the default size.
    auto *rules = new QGridLayout;
    rules->setHorizontalSpacing(2);
    rules->setVerticalSpacing(2);
    rules->setColumnStretch(1, 1);
    const auto caption = [&](int row) {
        QLabel *label = SmallLabel(QString(), content);
        label->setWordWrap(false);
        rules->addWidget(label, row, 0);
        return label;
    };
    const auto line = [&] {
        auto *field = new QLineEdit(content);
        field->setFont(SmallFont());
        return field;
    };
    m_groupsCaption = caption(0);
    auto *who = new QHBoxLayout;
    who->setSpacing(2);
    m_prizeGroups = line();
    who->addWidget(m_prizeGroups, 1);
    m_prizeRepeat = new QCheckBox(content);
    m_prizeRepeat->setFont(SmallFont());
    who->addWidget(m_prizeRepeat);
    rules->addLayout(who, 0, 1, 1, 2);
    const auto fileRow = [&](int row, QLabel *&label, QLineEdit *&field, QAbstractButton *&choose) {
        label = caption(row);
        field = line();
        rules->addWidget(field, row, 1);
        auto *button = new QToolButton(content);
        button->setText(QStringLiteral("…"));
        button->setFont(SmallFont());
        rules->addWidget(button, row, 2);
        choose = button;
    };
    fileRow(1, m_musicCaption, m_prizeMusic, m_chooseMusic);
    fileRow(2, m_backgroundCaption, m_prizeBackground, m_chooseBackground);
    column->addLayout(rules);

    m_editNote = WarningLabel(content);
    column->addWidget(m_editNote);
    m_problems = WarningLabel(content);
    column->addWidget(m_problems);
    gap();

    m_exclude = new QCheckBox(content);
    column->addWidget(m_exclude);
    m_excludeNote = SmallLabel(QString(), content);
    m_excludeNote->setIndent(20); // under the box's caption, not its tick
    m_excludeNote->hide();
    column->addWidget(m_excludeNote);
    m_showNames = new QCheckBox(content);
    m_showNames->hide();
    column->addWidget(m_showNames);
    gap();

    m_winners = new TPageView(content);
    m_winnersModel = new TWinnersModel(m_winners);
    m_winners->setModel(m_winnersModel);
    StyleTable(m_winners);
    m_winners->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *winnerHeader = m_winners->horizontalHeader();
    winnerHeader->setSectionResizeMode(kWinnerName, QHeaderView::Stretch);
    winnerHeader->setSectionResizeMode(kWinnerTime, QHeaderView::ResizeToContents);
    winnerHeader->resizeSection(kWinnerPrize, 44);
    winnerHeader->resizeSection(kWinnerDepartment, 44);
    m_winners->setMinimumHeight(84); // three winners
    column->addWidget(m_winners, 2);

    auto *winnerButtons = new QGridLayout;
    winnerButtons->setSpacing(4);
    m_redraw = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::Redraw), content);
    m_export = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::Export), content);
    m_newParty = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::NewParty), content);
    AddButtonRow(winnerButtons, m_redraw, m_export);
    m_void = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::Void), content);
    AddButtonRow(winnerButtons, m_newParty, m_void);
    column->addLayout(winnerButtons);

    // The reports: the lists' check below, the fairness report beside its caption (a small
    // button, so that the page still fits the default window).
    auto *reports = new QHBoxLayout;
    reports->setSpacing(4);
    m_checkCaption = SmallLabel(QStringLiteral(" "), content);
    reports->addWidget(m_checkCaption);
    reports->addStretch(1);
    m_fairness = new TSmallButton(content);
    m_fairness->setFont(SmallFont());
    m_fairness->setFixedHeight(m_checkCaption->sizeHint().height());
    reports->addWidget(m_fairness);
    column->addLayout(reports);
    m_report = new TReportBox(content);
    m_report->setReadOnly(true);
    m_report->setFont(SmallFont());
    column->addWidget(m_report);
    Retranslate();

    connect(m_prizes, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling)
            return;
        if (item->column() == kPrizeName)
            NoteRename(item);
        emit PrizesEdited(PrizesInTable());
    });
    connect(m_prizes, &QTableWidget::itemSelectionChanged, this, [this] { UpdatePrizeButtons(); });
    connect(m_prizeGroups, &QLineEdit::editingFinished, this, [this] { PrizeRulesEdited(); });
    connect(m_prizeRepeat, &QCheckBox::toggled, this, [this] { PrizeRulesEdited(); });
    connect(m_prizeMusic, &QLineEdit::editingFinished, this, [this] { PrizeRulesEdited(); });
    connect(m_prizeBackground, &QLineEdit::editingFinished, this, [this] { PrizeRulesEdited(); });
    connect(m_chooseMusic, &QAbstractButton::clicked, this,
        [this] { ChoosePrizeFile(TPrizeFile::Music); });
    connect(m_chooseBackground, &QAbstractButton::clicked, this,
        [this] { ChoosePrizeFile(TPrizeFile::Background); });
    connect(m_prizes, &QTableWidget::cellDoubleClicked, this,
        [this](int row) { emit PrizeChosen(row); });
    connect(m_addPrize, &QPushButton::clicked, this, [this] { AddPrize(); });
    connect(m_removePrize, &QPushButton::clicked, this, [this] { RemovePrize(); });
    connect(m_moveUp, &QPushButton::clicked, this, [this] { MovePrize(-1); });
    connect(m_moveDown, &QPushButton::clicked, this, [this] { MovePrize(1); });
    connect(m_choosePrize, &QPushButton::clicked, this, [this] {
        if (const int row = SelectedPrize(); row >= 0)
            emit PrizeChosen(row);
    });
    connect(m_exclude, &QCheckBox::toggled, this, [this](bool on) {
        m_excludeNote->setVisible(on);
        emit ExcludeWinnersToggled(on);
    });
    connect(m_showNames, &QCheckBox::toggled, this, [this](bool on) { emit ShowNamesToggled(on); });
    connect(m_winners->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { UpdateWinnerButtons(); });
    connect(m_redraw, &QPushButton::clicked, this, [this] {
        if (const int index = SelectedWinner(); index >= 0)
            emit RedrawAbsent(index);
    });
    connect(m_export, &QPushButton::clicked, this, &TWinnersPage::ExportRequested);
    connect(m_newParty, &QPushButton::clicked, this, &TWinnersPage::NewPartyRequested);
    connect(m_void, &QPushButton::clicked, this, &TWinnersPage::VoidLastDrawRequested);
    connect(m_fairness, &QPushButton::clicked, this, &TWinnersPage::FairnessReportRequested);

    UpdatePrizeButtons();
    UpdateWinnerButtons();
}

TWinnersPage::~TWinnersPage()
{
    // An editor still open commits when the focus leaves it, which happens as the page's children
    // go, after this page has stopped being one: that edit is dropped.
    static_cast<TPrizeDelegate *>(m_prizes->itemDelegate())->Forget();
}

// Every caption and tip of the page in the language in use, at its making and at every change
// of the language; the texts the window sets (the current prize, the report) it sets again itself.
void TWinnersPage::Retranslate()
{
    m_currentCaption->setText(tr("当前奖项："));
    m_prizes->setHorizontalHeaderLabels({ tr("奖项"), tr("名额"), tr("每次") });
    m_prizes->setToolTip(tr("单击选中的格子或按 F2 修改；双击把奖项设为当前"));
    m_addPrize->setText(tr("添加"));
    m_removePrize->setText(tr("删除"));
    m_moveUp->setText(tr("上移"));
    m_moveDown->setText(tr("下移"));
    m_choosePrize->setText(tr("设为当前"));
    m_choosePrize->setToolTip(tr("下一次抽取选中的奖项"));
    m_groupsCaption->setText(tr("分组："));
    m_prizeGroups->setPlaceholderText(tr("全体"));
    m_prizeGroups->setToolTip(tr("只有这些分组或部门的人可抽选中的奖项，用 ; 分隔；空着是全体"));
    m_prizeRepeat->setText(tr("可重复中奖"));
    m_prizeRepeat->setToolTip(tr("本场已中奖的人也可抽选中的奖项（例如特等奖）"));
    m_musicCaption->setText(tr("音乐："));
    m_prizeMusic->setPlaceholderText(tr("默认"));
    m_prizeMusic->setToolTip(
        tr("抽选中的奖项时循环播放的 WAV 文件，例如 Sounds/一等奖.wav（相对于软件自带的 "
           "Sounds 文件夹所在的文件夹）或完整路径；空着用默认音乐"));
    m_backgroundCaption->setText(tr("背景："));
    m_prizeBackground->setPlaceholderText(tr("默认"));
    m_prizeBackground->setToolTip(
        tr("抽选中的奖项时和它的中奖者留在舞台上时的背景图片，写法同音乐；"
           "空着用“更换背景图片”选的背景"));
    for (QAbstractButton *choose : { m_chooseMusic, m_chooseBackground })
        choose->setToolTip(tr("选择文件"));
    m_exclude->setText(tr("中奖者不再参加抽奖"));
    m_excludeNote->setText(tr("缺席者仍不再参加抽奖"));
    m_showNames->setText(tr("舞台上显示姓名"));
    m_showNames->setToolTip(tr("照片下方显示名单中的姓名和部门"));
    m_winners->setToolTip(tr("本场的中奖者，最新的在上"));
    m_winnersModel->Retranslate();
    m_redraw->setText(tr("缺席重抽"));
    m_redraw->setToolTip(tr("选中的中奖者不在场：记为缺席，为同一奖项再抽一位"));
    m_export->setText(tr("导出…"));
    m_export->setToolTip(tr("把中奖名单另存为 Excel 或 CSV 文件"));
    m_newParty->setText(tr("新的一场"));
    m_newParty->setToolTip(tr("把本场的记录存档，从空的中奖名单开始"));
    m_void->setText(tr("作废本轮"));
    m_void->setToolTip(tr("收回最近一轮：记为作废，名额退回奖项，中奖者重新参加抽奖"));
    m_checkCaption->setText(tr("名单核对："));
    m_fairness->setText(tr("公平性报告…"));
    m_fairness->setToolTip(tr("把各奖项的中奖者和各部门的中奖比例（卡方检验）存为 PDF 报告"));
    m_report->setPlaceholderText(tr("没有要报告的问题"));
}

void TWinnersPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QWidget::changeEvent(event);
}

void TWinnersPage::SetCurrentPrize(const QString &text)
{
    m_currentPrize->setText(text);
}

void TWinnersPage::SetPrizes(const QList<TPrize> &prizes, const QStringList &problems,
    std::optional<int> current, const QHash<QString, int> &filled)
{
    // Cells are rewritten in place rather than the table cleared: this may be the answer to an
    // edit whose editor is still closing, and a value that did not change stays untouched.
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        m_prizes->setRowCount(int(prizes.size()));
        QFont plain = m_prizes->font();
        QFont bold = plain;
        bold.setBold(true);
        for (int row = 0; row < prizes.size(); ++row) {
            const TPrize &prize = prizes[row];
            const QVariant values[] = { prize.name, prize.count, prize.perDraw };
            for (int column = kPrizeName; column <= kPrizePerDraw; ++column) {
                QTableWidgetItem *item = m_prizes->item(row, column);
                if (!item) {
                    item = NewPrizeCell(column);
                    m_prizes->setItem(row, column, item);
                }
                item->setData(Qt::EditRole, values[column]);
                item->setFont(current == row ? bold : plain);
            }
            m_prizes->item(row, kPrizeCount)->setData(kFilledRole, filled.value(prize.name));
            QTableWidgetItem *name = m_prizes->item(row, kPrizeName);
            name->setData(kSectionRole, prize.section);
            name->setData(kFormerNamesRole, prize.formerNames);
            name->setData(kGroupsRole, prize.groups);
            name->setData(kRepeatRole, prize.repeat);
            name->setData(kMusicRole, prize.music);
            name->setData(kBackgroundRole, prize.background);
            name->setData(kKnownNameRole, prize.name);
        }
    }
    if (SelectedPrize() < 0 && current && *current >= 0 && *current < prizes.size())
        m_prizes->selectRow(*current);
    m_problems->setText(problems.join(QLatin1Char('\n')));
    m_problems->setVisible(!problems.isEmpty());
    UpdatePrizeButtons();
}

void TWinnersPage::SetExcludeWinners(bool on)
{
    {
        const QSignalBlocker quiet(m_exclude);
        m_exclude->setChecked(on);
    }
    m_excludeNote->setVisible(on);
}

void TWinnersPage::SetShowNames(bool on, bool namesListed)
{
    const QSignalBlocker quiet(m_showNames);
    m_showNames->setChecked(on);
    m_showNames->setVisible(namesListed);
}

void TWinnersPage::SetWinners(const QList<TListedWinner> &winners)
{
    auto own = std::make_unique<TListedList>(winners);
    SetWinners(own.get());
    m_ownList = std::move(own);
}

void TWinnersPage::SetWinners(const IListedWinners *winners)
{
    const QSignalBlocker quiet(m_winners->selectionModel());
    m_listed = winners;
    m_winnersModel->Reset(winners);
    m_ownList.reset();
    m_winners->clearSelection();
    int newest = -1;
    for (int row = 0; newest < 0; ++row) {
        const std::optional<TListedWinner> winner = m_winnersModel->At(row);
        if (!winner)
            break;
        if (!winner->absent && !winner->voided)
            newest = row;
    }
    if (newest >= 0)
        m_winners->selectRow(newest);
    else
        m_winners->setCurrentIndex({});
    UpdateWinnerButtons();
}

void TWinnersPage::SetReport(const QStringList &lines, const QString &tip)
{
    m_report->setPlainText(lines.join(QLatin1Char('\n')));
    m_report->setToolTip(tip);
}

int TWinnersPage::SelectedWinner() const
{
    const QModelIndexList selected = m_winners->selectionModel()->selectedRows();
    if (!selected.isEmpty() && m_winnersModel->At(selected.first().row()))
        return selected.first().row();
    for (int row = 0;; ++row) {
        const std::optional<TListedWinner> winner = m_winnersModel->At(row);
        if (!winner)
            return -1;
        if (!winner->absent && !winner->voided)
            return row;
    }
}

QList<TPrize> TWinnersPage::PrizesInTable() const
{
    const QSet<QString> carried = PrizesOfWinners();
    QList<TPrize> prizes;
    for (int row = 0; row < m_prizes->rowCount(); ++row) {
        auto value = [&](int column) {
            const QTableWidgetItem *item = m_prizes->item(row, column);
            return item ? item->data(Qt::EditRole) : QVariant();
        };
        TPrize prize { value(kPrizeName).toString(), value(kPrizeCount).toInt(),
            value(kPrizePerDraw).toInt() };
        const QTableWidgetItem *name = m_prizes->item(row, kPrizeName);
        prize.section = name->data(kSectionRole).toInt();
        prize.groups = name->data(kGroupsRole).toStringList();
        prize.repeat = name->data(kRepeatRole).toBool();
        prize.music = name->data(kMusicRole).toString();
        prize.background = name->data(kBackgroundRole).toString();
        // A former name no winner of the party carries counts for nothing; kept, it would only
        // keep its name from another prize.
        for (const QString &former : name->data(kFormerNamesRole).toStringList())
            if (carried.contains(former))
                prize.formerNames.append(former);
        prizes.append(prize);
    }
    return prizes;
}

QSet<QString> TWinnersPage::PrizesOfWinners() const
{
    return m_listed ? m_listed->PrizeNames() : QSet<QString>();
}

void TWinnersPage::NoteRename(QTableWidgetItem *nameItem)
{
    const QString old = nameItem->data(kKnownNameRole).toString();
    const QString name = nameItem->text();
    const QScopedValueRollback<bool> filling(m_filling, true);
    nameItem->setData(kKnownNameRole, name);
    if (old.isEmpty() || old == name || !PrizesOfWinners().contains(old))
        return;
    // The record keeps the name its rows were drawn under: the prize answers to it still.
    QStringList formers = nameItem->data(kFormerNamesRole).toStringList();
    if (!formers.contains(old))
        formers.append(old);
    formers.removeAll(name);
    nameItem->setData(kFormerNamesRole, formers);
}

int TWinnersPage::SelectedPrize() const
{
    const QModelIndexList selected = m_prizes->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QString TWinnersPage::RefusedName(int row, const QString &name) const
{
    if (name.isEmpty())
        return tr("奖项名称不能为空");
    // The record counts a prize's winners by its name: two prizes of one name would share them.
    for (int other = 0; other < m_prizes->rowCount(); ++other) {
        const QTableWidgetItem *item = m_prizes->item(other, kPrizeName);
        if (other != row && item && item->text() == name)
            return tr("已有奖项“%1”，奖项名称不能重复").arg(name);
    }
    // Nor may a prize take the name another had when the party's winners of it were drawn: they
    // would count for both.
    for (int other = 0; other < m_prizes->rowCount(); ++other) {
        const QTableWidgetItem *item = m_prizes->item(other, kPrizeName);
        if (other != row && item && item->data(kFormerNamesRole).toStringList().contains(name)
            && PrizesOfWinners().contains(name))
            return tr("“%1”是奖项“%2”改名前的名称，已有中奖者，不能再用").arg(name, item->text());
    }
    return QString();
}

void TWinnersPage::ShowEditNote(const QString &text)
{
    m_editNote->setText(text);
    m_editNote->setVisible(!text.isEmpty());
}

void TWinnersPage::AddPrize()
{
    QString name = tr("新奖项");
    for (int n = 2; !RefusedName(-1, name).isEmpty(); ++n)
        name = tr("新奖项%1").arg(n);
    const int row = m_prizes->rowCount();
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        m_prizes->insertRow(row);
        const QVariant values[] = { name, 1, 1 };
        for (int column = kPrizeName; column <= kPrizePerDraw; ++column) {
            QTableWidgetItem *item = NewPrizeCell(column);
            item->setData(Qt::EditRole, values[column]);
            if (column == kPrizeName)
                item->setData(kKnownNameRole, name);
            m_prizes->setItem(row, column, item);
        }
    }
    m_prizes->selectRow(row);
    ShowEditNote(QString());
    emit PrizesEdited(PrizesInTable());
    // The operator names the new prize straight away.
    const QModelIndex nameCell = m_prizes->model()->index(row, kPrizeName);
    if (nameCell.isValid()) {
        m_prizes->setCurrentIndex(nameCell);
        m_prizes->edit(nameCell);
    }
}

void TWinnersPage::RemovePrize()
{
    const int row = SelectedPrize();
    if (row < 0)
        return;
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        m_prizes->removeRow(row);
    }
    if (m_prizes->rowCount() > 0)
        m_prizes->selectRow(qMin(row, m_prizes->rowCount() - 1));
    // The selection changed while the row was still there: the buttons go by what is left.
    UpdatePrizeButtons();
    ShowEditNote(QString());
    emit PrizesEdited(PrizesInTable());
}

void TWinnersPage::MovePrize(int by)
{
    const int row = SelectedPrize(), target = row + by;
    if (row < 0 || target < 0 || target >= m_prizes->rowCount())
        return;
    {
        // The items move with their marks (the current prize's bold) to the other row.
        const QScopedValueRollback<bool> filling(m_filling, true);
        for (int column = kPrizeName; column <= kPrizePerDraw; ++column) {
            QTableWidgetItem *moving = m_prizes->takeItem(row, column);
            QTableWidgetItem *other = m_prizes->takeItem(target, column);
            m_prizes->setItem(row, column, other);
            m_prizes->setItem(target, column, moving);
        }
    }
    m_prizes->selectRow(target);
    emit PrizesEdited(PrizesInTable());
}

void TWinnersPage::UpdatePrizeButtons()
{
    const int row = SelectedPrize();
    m_removePrize->setEnabled(row >= 0);
    m_choosePrize->setEnabled(row >= 0);
    m_moveUp->setEnabled(row > 0);
    m_moveDown->setEnabled(row >= 0 && row < m_prizes->rowCount() - 1);
    // The rules' fields show the selected prize's; setting them is no edit.
    const QScopedValueRollback<bool> filling(m_filling, true);
    const QTableWidgetItem *name = row >= 0 ? m_prizes->item(row, kPrizeName) : nullptr;
    if (!m_prizeGroups->hasFocus())
        m_prizeGroups->setText(
            name ? Prizes::GroupsText(name->data(kGroupsRole).toStringList()) : QString());
    m_prizeRepeat->setChecked(name && name->data(kRepeatRole).toBool());
    for (const auto &[field, role] :
        { std::pair(m_prizeMusic, kMusicRole), std::pair(m_prizeBackground, kBackgroundRole) })
        if (!field->hasFocus())
            field->setText(name ? name->data(role).toString() : QString());
    for (QWidget *control : std::initializer_list<QWidget *> { m_prizeGroups, m_prizeRepeat,
             m_prizeMusic, m_prizeBackground, m_chooseMusic, m_chooseBackground })
        control->setEnabled(name);
}

// The selected prize takes the groups, the repeat rule, the music and the background as the
// fields say, and the list is written as any edit of the table is.
void TWinnersPage::PrizeRulesEdited()
{
    const int row = SelectedPrize();
    if (m_filling || row < 0)
        return;
    QTableWidgetItem *name = m_prizes->item(row, kPrizeName);
    const QStringList groups = Prizes::SplitGroups(m_prizeGroups->text());
    const bool repeat = m_prizeRepeat->isChecked();
    const QString music = FileNameText(m_prizeMusic->text());
    const QString background = FileNameText(m_prizeBackground->text());
    if (groups == name->data(kGroupsRole).toStringList()
        && repeat == name->data(kRepeatRole).toBool() && music == name->data(kMusicRole).toString()
        && background == name->data(kBackgroundRole).toString())
        return;
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        name->setData(kGroupsRole, groups);
        name->setData(kRepeatRole, repeat);
        name->setData(kMusicRole, music);
        name->setData(kBackgroundRole, background);
    }
    emit PrizesEdited(PrizesInTable());
}

QLineEdit *TWinnersPage::PrizeFileField(TPrizeFile kind) const
{
    return kind == TPrizeFile::Music ? m_prizeMusic : m_prizeBackground;
}

QAbstractButton *TWinnersPage::PrizeFileButton(TPrizeFile kind) const
{
    return kind == TPrizeFile::Music ? m_chooseMusic : m_chooseBackground;
}

// "…": the file chosen goes into the field, and counts as typed there.
void TWinnersPage::ChoosePrizeFile(TPrizeFile kind)
{
    if (!m_chooseFile || SelectedPrize() < 0)
        return;
    QLineEdit *field = PrizeFileField(kind);
    const std::optional<QString> chosen = m_chooseFile(kind, FileNameText(field->text()));
    if (!chosen)
        return;
    field->setText(*chosen);
    PrizeRulesEdited();
}

void TWinnersPage::UpdateWinnerButtons()
{
    const int index = SelectedWinner();
    const std::optional<TListedWinner> winner = m_winnersModel->At(index);
    m_redraw->setEnabled(winner && !winner->absent && !winner->voided);
}

void TWinnersPage::SetVoidable(bool voidable)
{
    m_void->setEnabled(voidable);
}
