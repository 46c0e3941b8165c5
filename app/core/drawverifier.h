#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/prizes.h"
#include "core/winnersrecord.h"

// The check of a party's verifiable draws (core/sealeddraw.h) that anyone can run afterwards:
//   tavelmira --verify Records/winners.csv --seed-file Records/seed.txt
// For each numbered draw of the record: its pool from the pools file beside the record
// (SealFiles::PoolsFor), checked against the rows' digest and pool size, against the winners
// before it (none of them in the pool when winners were left out, unless the prize lets them win
// again), against the photo folder the rows name (every pooled photo there; photos of the folder
// outside the pool are listed), and its winners recomputed from the seed. It needs no display.
namespace DrawVerifier
{

// What the check reads, as values.
struct TAudit {
    QList<TWinnerRow> rows; // the record, in order
    QMap<int, QStringList> pools; // by draw number (PoolsCsv)
    QByteArray seed;
    // The prize list and whether winners were left out of later draws; nullopt: not known (the
    // installation's Setting/ is not beside the record), and that check is left out with a note.
    std::optional<QList<TPrize>> prizes;
    std::optional<bool> excludeWinners;
    // The photos of a folder by name; nullopt when it cannot be listed.
    std::function<std::optional<QStringList>(const QString &folder)> listFolder;
};

struct TReport {
    QStringList lines; // "第 k 轮：OK" or what differs, each draw's notes indented after it
    int draws = 0;
    int failed = 0; // draws that differ
};

// Never fails: a record without numbered draws is one line and counts as failed.
TReport Check(const TAudit &audit);

// Reads the record, its pools file, the seed file and the installation's Setting/ beside the
// record (PRIZES.INI, OPTIONS.INI), lists the photo folders, and checks. lines gets what to
// print. 0: every draw verified; 1: a draw differs; 2: an input could not be used (a missing,
// unreadable, damaged or oversized file), said in one line.
int Run(const QString &recordFile, const QString &seedFile, QStringList *lines);

} // namespace DrawVerifier
