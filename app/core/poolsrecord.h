#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The pools of a party's verifiable draws (core/sealeddraw.h): Records/pools.csv beside the record
// of winners, written before each draw starts, so that its pool is on disk before anyone can win
// it. The same CSV as the record (UTF-8 with a byte-order mark, CRLF, fields as WinnersCsv writes
// them), one header line and then a row for each photo of a draw's pool in the order picks index:
//   轮次,照片
//   3,IMG_0001.jpg
// The pool of draw k is the last run of consecutive rows numbered k: a draw that ended before a
// stop decided anyone is started again under its number and written again. A last line without a
// line break is torn by a crash (every write ends its rows) and never a row; the next append closes
// it with a comma, which keeps it no row and ends the run it interrupted.
namespace PoolsCsv
{

struct TParsed {
    QMap<int, QStringList> pools; // by draw number, names in the order written
    QStringList problems; // "第 N 行：why"
};
// Never fails: what cannot be read is left out and said in problems.
TParsed Parse(const QByteArray &bytes);

// What an append of draw's pool writes after the file's bytes: the header when there is none yet
// (the rest of it after a first write cut inside it), the closer of a torn last line, the rows.
QByteArray Appended(const QByteArray &bytes, int draw, const QStringList &pool);

// Looks at fileName's end and appends draw's pool to it in one durable write. false with error
// ("Unable to write to <fileName>") when it could not; the file is then as it was.
bool Append(const QString &fileName, int draw, const QStringList &pool, QString *error = nullptr);

} // namespace PoolsCsv

// The files a record of winners keeps beside it for its verifiable draws: Records/winners.csv has
// pools.csv and seed.txt; an archived winners-20261217-230501.csv has
// winners-20261217-230501-pools.csv and winners-20261217-230501-seed.txt.
namespace SealFiles
{

QString PoolsFor(const QString &record);
QString SeedFor(const QString &record);
// The seed as revealed after the party: its presence closes the party to verifiable draws.
QString RevealedFor(const QString &record);

// A seed file (SeedFor, RevealedFor) as the draws, the check and the report read it: a plain file
// of 64 hex digits (SealedDraw::SeedFromText), read no further than a little past them. nullopt
// with why when it cannot be read or holds no seed; why stays empty when there is no such file.
std::optional<QByteArray> ReadSeed(const QString &fileName, QString *why = nullptr);

} // namespace SealFiles
