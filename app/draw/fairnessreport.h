#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/nameslist.h"
#include "core/prizes.h"
#include "core/winnersrecord.h"

// The fairness report for the organisers, a PDF: per prize, the people each draw picked from and
// the winners that stand; per department, its share of the people against its share of the wins
// with the range a fair draw gives, and the chi-square test over departments in plain words; the
// seed's commitment and the seed once revealed, and the check of the record when it was made.
namespace FairnessReport
{

struct TInput {
    QString record; // the record's path, as the report names it
    QDateTime made;
    QList<TPrize> prizes;
    QList<TWinnerRow> rows; // the record as read
    // The people by department: the photo folder's photos, each under its names list row's
    // department (empty: none).
    QHash<QString, int> headcount;
    QString commitment; // empty: the party has none
    QString seed; // empty: not revealed yet
    QStringList checked; // the record's check, a line per draw; empty: not checked
    QStringList problems; // lines of the record that are no rows ("第 N 行：why")
};

// The report's input from a record on disk: the record itself (at most kMaxRecordBytes), the prize
// list of its installation (Setting/PRIZES.INI beside Records/), the people of the photo folder
// its newest row names with that folder's names list, and its seal (AddSeal). false with error
// when the record cannot be read; a folder or prize list that is gone only leaves that part out.
bool FromRecord(const QString &record, TInput *input, QString *error);
constexpr qint64 kMaxRecordBytes = 256LL * 1024 * 1024;

// The seal of the record's party, when it has one: the commitment of the seed beside the record,
// the seed itself once revealed, and the verifier's lines.
void AddSeal(const QString &record, TInput *input);

// Headcount by department of a folder's photos under its names list: of photos the caller has
// listed already, or of the folder listed now.
QHash<QString, int> Headcount(const QStringList &photos, const TNamesList &names);
QHash<QString, int> Headcount(const QString &folder);

// Writes the report. false with error when the file could not be written.
bool Write(const QString &fileName, const TInput &input, QString *error);

} // namespace FairnessReport
