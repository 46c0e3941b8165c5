#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "core/winnersrecord.h"

// The party's rows as the window holds them: the record as read, then every row decided since, in
// order (those not yet on disk last). Rows are only ever added, so what the draws and the winners
// page ask of them is kept up to date row by row: with a record of 100,000 rows no question costs a
// pass over it.
class TPartyRows
{
public:
    // Starts again from rows (the record read anew, or an empty one for a new party).
    void Reset(const QList<TWinnerRow> &rows);
    void Append(const QList<TWinnerRow> &rows);

    const QList<TWinnerRow> &Rows() const { return m_rows; }
    qsizetype Size() const { return m_rows.size(); }

    // Indexes into Rows() of the winning rows, oldest first.
    const QList<qsizetype> &Won() const { return m_won; }
    // Whether a later row marks the winning row at index absent (same photo, folder and prize).
    bool Absent(qsizetype index) const;
    // Whether a later row voids the winning row at index (same photo, folder and prize).
    bool Voided(qsizetype index) const;
    // DrawPool::PhotoKey of every photo with a winning row not voided, absent ones included: they
    // stay out.
    const QSet<QString> &WinnerKeys() const { return m_winnerKeys; }
    // Winning rows less absent and voided rows, by the prize name the rows carry (below 0 in a
    // damaged record): what Prizes::FilledFromCounts takes.
    const QHash<QString, int> &PrizeCounts() const { return m_filled; }

private:
    static QString WhoKey(const TWinnerRow &row);
    void Void(qsizetype index);

    QList<TWinnerRow> m_rows;
    QList<qsizetype> m_won;
    // By WhoKey: the last row marking it absent, the last winning row.
    QHash<QString, qsizetype> m_lastAbsent;
    QHash<QString, qsizetype> m_lastWin;
    QSet<qsizetype> m_voided; // winning rows a later row voids
    // By DrawPool::PhotoKey: winning rows not voided (a photo may have won several prizes).
    QHash<QString, int> m_wins;
    QSet<QString> m_winnerKeys;
    QHash<QString, int> m_filled; // may go below 0 in a damaged record; read through FilledFor
};
