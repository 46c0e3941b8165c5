#include "core/partyrows.h"

#include "core/drawpool.h"

void TPartyRows::Reset(const QList<TWinnerRow> &rows)
{
    m_rows.clear();
    m_won.clear();
    m_lastAbsent.clear();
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
            m_winnerKeys.insert(DrawPool::PhotoKey(row.folder, row.photo));
            ++m_filled[row.prize];
        } else if (row.status == kAbsent) {
            m_lastAbsent.insert(WhoKey(row), index);
            --m_filled[row.prize];
        }
    }
}

bool TPartyRows::Absent(qsizetype index) const
{
    const auto absent = m_lastAbsent.constFind(WhoKey(m_rows.at(index)));
    return absent != m_lastAbsent.cend() && *absent > index;
}

QString TPartyRows::WhoKey(const TWinnerRow &row)
{
    return row.photo + QChar(0) + row.folder + QChar(0) + row.prize;
}
