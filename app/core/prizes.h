#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The optional prize list: Setting/PRIZES.INI, sections [1], [2], ... in drawing order, each with
// Name= (text), Count= (winners of that prize, a whole number from 1) and PerDraw= (winners per
// draw, default 1, up to 50). A malformed file never stops the program: a bad prize is left out
// and the reason given.

struct TPrize {
    QString name;
    int count = 1;
    int perDraw = 1;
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
constexpr int kMaxPerDraw = 50;
constexpr int kMaxCount = 100000;

TPrizeList Parse(const QByteArray &bytes);
TPrizeList Read(const QString &fileName);
// Writes the list as sections [1].. in order, replacing the file atomically. false with error
// ("Unable to write to <path>") when it could not.
bool Write(const QString &fileName, const QList<TPrize> &prizes, QString *error = nullptr);

// How many winners each prize has: its won rows less its absent rows, by prize name.
// rows: (prize name, status) of the record, in order.
QHash<QString, int> Filled(const QList<std::pair<QString, QString>> &rows);

// The first prize whose count is not filled; nullopt when all are (or there are none).
std::optional<int> Current(const QList<TPrize> &prizes, const QHash<QString, int> &filled);

// Winners the next draw of prize takes: PerDraw, but no more than the slots left (at least 1).
int NextDrawSize(const TPrize &prize, int filled);

} // namespace Prizes
