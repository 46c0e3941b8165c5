#include "core/partyrows.h"

#include "core/drawpool.h"

void TPartyRows::Reset(const QList<TWinnerRow> &rows)
{
    m_rows.clear();
    m_won.clear();
    m_lastAbsent.clear();
    m_voided.clear();
    m_lastWin.clear();
    m_wins.clear();
    m_winnerKeys.clear();
    m_filled.clear();
    Append(rows);
}

void TPartyRows::Append(const QList<TWinnerRow> &rows)
{
    for (const TWinnerRow &row : rows) {
        const qsizetype index = m_rows.size();
        m_rows.append(row);
        if (row.status == kWon) {
            m_won.append(index);
            m_lastWin.insert(WhoKey(row), index);
            const QString photo = DrawPool::PhotoKey(row.folder, row.photo);
            ++m_wins[photo];
            m_winnerKeys.insert(photo);
            ++m_filled[row.prize];
        } else if (row.status == kAbsent) {
            m_lastAbsent.insert(WhoKey(row), index);
            --m_filled[row.prize];
        } else if (row.status == kVoid) {
            Void(index);
        }
    }
}

// A void takes back the newest win of the same photo and prize, if one is not taken back yet: its
// slot (unless an absent row gave it back already) and its place among the winners left out.
void TPartyRows::Void(qsizetype index)
{
    const QString who = WhoKey(m_rows.at(index));
    const qsizetype win = m_lastWin.value(who, -1);
    if (win < 0 || m_voided.contains(win))
        return; // nothing won to void: a row of a damaged record, counted for nothing
    m_voided.insert(win);
    const TWinnerRow &row = m_rows.at(index);
    if (!(m_lastAbsent.value(who, -1) > win))
        --m_filled[row.prize];
    const QString photo = DrawPool::PhotoKey(row.folder, row.photo);
    if (--m_wins[photo] <= 0) {
        m_wins.remove(photo);
        m_winnerKeys.remove(photo);
    }
}

bool TPartyRows::Absent(qsizetype index) const
{
    const auto absent = m_lastAbsent.constFind(WhoKey(m_rows.at(index)));
    return absent != m_lastAbsent.cend() && *absent > index;
}

bool TPartyRows::Voided(qsizetype index) const
{
    return m_voided.contains(index);
}

QString TPartyRows::WhoKey(const TWinnerRow &row)
{
    return row.photo + QChar(0) + row.folder + QChar(0) + row.prize;
}
