#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A draw anyone can check afterwards: the winners follow from a seed fixed before the party's
// first draw, the draw's number and its pool, by the rule below, which an auditor can recompute
// with any HMAC-SHA256 at hand.
//
// The seed is 32 random bytes, kept as 64 lowercase hex digits. Its commitment, shown before the
// first draw, is SHA-256 of the 32 bytes, 64 hex digits in groups of four.
//
// The pool of a draw is its photos' file names, sorted as the platform compares file names
// (SortedPool): by Files::ComparablePath of each (case folded on Windows, as it stands elsewhere),
// then by the name itself, both in UTF-16 code units. A pick is a position in that order.
//
// Pick j (from 1) of draw k (from 1) over a pool of n photos:
//   h = HMAC-SHA256(key = the 32 seed bytes, message = "draw k pick j"), the numbers in decimal
//       ASCII, single spaces, no line end;
//   x = the first 8 bytes of h as an unsigned 64-bit number, big-endian;
//   limit = the largest multiple of n not above 2^64 (2^64 - (2^64 mod n));
//   x < limit: the pick is x mod n. Otherwise (rarely: fewer than n in 2^64) the same again with
//   the message "draw k pick j retry r" for r = 1, 2, … until a value is below limit.
// The winners of a draw of w winners are the picks j = 1, 2, … in order, a pick that repeats an
// earlier winner of the same draw skipped, until w distinct positions are found.
//
// The pool's digest, which the record keeps beside each winner: SHA-256 of the sorted names
// joined by "\n" (UTF-8, no line end after the last), its first 16 hex digits.
// A verifiable draw: the party's seed, the draw's number and its pool's file names in the order
// picks index (SortedPool).
struct TSeal {
    QByteArray seed;
    int draw = 0;
    QStringList pool;
};

namespace SealedDraw
{

constexpr int kSeedBytes = 32;

// 32 bytes from the system's secure generator.
QByteArray NewSeed();
// The seed as 64 lowercase hex digits.
QString SeedText(const QByteArray &seed);
// The seed back from its text: exactly 64 hex digits (either case), blanks and line ends around
// them allowed; nullopt for anything else.
std::optional<QByteArray> SeedFromText(const QByteArray &text);
// SHA-256 of the seed as "xxxx xxxx …" (16 groups of four hex digits).
QString Commitment(const QByteArray &seed);

// Pick j of draw k over a pool of n (n >= 1): a position in [0, n).
int Pick(const QByteArray &seed, int draw, int pick, int n);
// The positions of the count winners of draw k over a pool of n, in the order drawn; no more than
// n of them, none when n < 1.
QList<int> Winners(const QByteArray &seed, int draw, int n, int count);

// The pool's names in the order picks index.
QStringList SortedPool(QStringList names);
// The digest of a pool already sorted.
QString PoolDigest(const QStringList &sorted);

} // namespace SealedDraw
