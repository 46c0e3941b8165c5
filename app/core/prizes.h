#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The optional prize list: Setting/PRIZES.INI, sections [1], [2], ... in drawing order, each with
// Name= (text), Count= (winners of that prize, a whole number from 1) and PerDraw= (winners per
// draw, default 1, up to 500). A malformed file never stops the program: a bad prize is left out
// and the reason given.
//
// Groups= lists the groups or departments (of the photo folder's names list) whose people may win
// the prize, separated by ";" or "；"; without it everyone may. Repeat=True lets the party's
// earlier winners win it again (a grand prize open to all); Repeat=False, the default, follows the
// box "中奖者不再参加抽奖". Both are written only for a prize that has them.
//
// Music= names a WAV file that loops during the prize's draws in place of Sounds/music.wav, and
// Background= a picture the stage shows during them and while their winners rest on it, in place
// of the operator's background; each relative to the folder of the bundled files, or absolute
// (TInstallation::AssetPath). The file names are kept as written: whether the files serve is the
// draw's question (TPrizeMedia). Written only for a prize that has them, as Groups= and Repeat=.
//
// A prize renamed on the winners page keeps its former names in OldName1=, OldName2=, ... (numbered
// from 1 without a gap; written only once a prize has been renamed, so a list never renamed looks
// as it always has). The record is never rewritten: its rows keep the name the prize had when they
// were drawn, and they count for the prize through its former names.
//
// Write keeps what it does not understand. It rebuilds the file from its current content: the
// lines before the first section stay first; a prize read from the file keeps its own section's
// comments, unknown keys and line ends, with Name, Count, PerDraw and its former names set and its
// header renumbered; a new prize gets a section as a new file has; every section left out when
// reading stays byte for byte (but for trailing blank lines), so that its problem stays on the page
// until someone mends it by hand. Sections are renumbered in the new order, the prizes taking
// 1, 2, 3, ... but skipping the numbers of sections left out, so that a section left out keeps its
// number and its place among the prizes; one that repeated a prize's number follows that prize
// under its new number, and one with no number at all goes to the end. Each block is followed by
// one blank line. Before it replaces the file, Write reads its result back: if a section left out
// would now be read as a prize, or change one, nothing is written and the error says which
// sections stand in the way. A file it cannot read (unreadable, too large, neither UTF-8 nor
// GB18030) is not written over either.

struct TPrize {
    QString name;
    int count = 1;
    int perDraw = 1;
    // Names the prize had before, oldest first; none is its current name.
    QStringList formerNames {};
    // The groups or departments whose people may win it (Groups=研发部;销售部); empty: everyone.
    QStringList groups {};
    // Earlier winners of the party may win it again (Repeat=True), whatever the box says.
    bool repeat = false;
    // Its own stage music (Music=, a WAV file) and background (Background=, a picture), as the
    // file names them; empty: the defaults.
    QString music {};
    QString background {};
    // The number of the section it was read from, 0 for one that is not from the file: Write keeps
    // that section's other lines with it.
    int section = 0;
    bool operator==(const TPrize &) const = default;
};

struct TPrizeList {
    bool present = false; // the file exists
    QList<TPrize> prizes; // in drawing order
    // Sections left out, and why: "[3]：Count 不是 1 以上的整数".
    QStringList problems;
};

namespace Prizes
{

inline const QString kFileName = QStringLiteral("PRIZES.INI");
constexpr int kMaxPerDraw = 500;
constexpr int kMaxCount = 100000;

TPrizeList Parse(const QByteArray &bytes);
TPrizeList Read(const QString &fileName);
// Writes the list as described above, replacing the file atomically. false with error when it
// could not ("Unable to write to <path>") or would not (what in the file it would lose or change).
bool Write(const QString &fileName, const QList<TPrize> &prizes, QString *error = nullptr);

// The prize a record row's prize name counts for: the prize of that name, else the first in
// drawing order that had it as a former name (a name a prize has now is never another's former
// one: the winners page refuses such a name, and a hand-made file's rows go to the current name).
std::optional<int> PrizeOf(const QList<TPrize> &prizes, const QString &recordedName);

// How many winners each prize has, by its current name: its won rows less its absent and void
// rows, its former names' rows included. A row of no prize of the list counts under its own name.
// rows: (prize name, status) of the record, in order.
QHash<QString, int> Filled(
    const QList<TPrize> &prizes, const QList<std::pair<QString, QString>> &rows);
// The same from the rows counted already: won less absent and voided, by the prize name the rows
// carry.
QHash<QString, int> FilledFromCounts(
    const QList<TPrize> &prizes, const QHash<QString, int> &byRecordedName);

// The first prize whose count is not filled; nullopt when all are (or there are none).
std::optional<int> Current(const QList<TPrize> &prizes, const QHash<QString, int> &filled);

// Winners the next draw of prize takes: PerDraw, but no more than the slots left (at least 1).
int NextDrawSize(const TPrize &prize, int filled);

// The groups of a Groups= value: split at ";" or "；", blanks around each taken away, empty ones
// and repeats left out; and back to the text a file holds.
QStringList SplitGroups(const QString &text);
QString GroupsText(const QStringList &groups);

// The stage's prize line: "<name>  <filled> / <count>" of the prize whose winners rest on the
// stage (drawn: the name their rows carry) until the next draw starts, so the hall reads what
// was won and not what comes next; otherwise of the prize the next draw is for; "所有奖项已抽完"
// when every prize is filled; empty without a prize list.
QString LineText(const QList<TPrize> &prizes, const QHash<QString, int> &filled,
    std::optional<int> current, const QString &drawn = QString());

} // namespace Prizes
