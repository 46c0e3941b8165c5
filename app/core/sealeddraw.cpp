/*
 * Derives a draw's winning positions from a seed, so that the same inputs give the same winners
 * again. Winners asks Pick for picks 1, 2, … and Pick maps a keyed hash onto the pool's range
 * without bias. Positions index the order SortedPool gives, so names must be sorted before they
 * are looked up or passed to PoolDigest. No state is kept between calls.
 */
#include "core/sealeddraw.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/files.h"

namespace SealedDraw
{
namespace
{

quint64 FirstWord(const QByteArray &seed, const QByteArray &message)
{
    // Qt takes the message first and the key second; both are byte arrays, so a swap would compile
    // and change every pick.
    const QByteArray mac
        = QMessageAuthenticationCode::hash(message, seed, QCryptographicHash::Sha256);
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(mac.at(i));
    return value;
}

} // namespace

QByteArray NewSeed()
{
    QByteArray seed(kSeedBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(seed.begin(), seed.end());
    return seed;
}

QString SeedText(const QByteArray &seed)
{
    return QString::fromLatin1(seed.toHex());
}

std::optional<QByteArray> SeedFromText(const QByteArray &text)
{
    const QByteArray hex = text.trimmed();
    if (hex.size() != 2 * kSeedBytes)
        return std::nullopt;
    // fromHex skips characters that are not hex digits, so without this check a mistyped seed
    // would come back shorter.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    return QByteArray::fromHex(hex);
}

QString Commitment(const QByteArray &seed)
{
    const QByteArray hex = QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex();
    QStringList groups;
    for (qsizetype i = 0; i < hex.size(); i += 4)
        groups << QString::fromLatin1(hex.mid(i, 4));
    return groups.join(u' ');
}

int Pick(const QByteArray &seed, int draw, int pick, int n)
{
    if (n <= 1)
        return 0;
    // 2^64 mod n, without a 65-bit number: (2^64 - 1) mod n, plus one, mod n.
    const quint64 max = std::numeric_limits<quint64>::max();
    // For n = 10 this is (5 + 1) % 10 = 6, so the top 6 values are redrawn. The outer modulo
    // matters when n divides 2^64: n = 8 gives 7 + 1 = 8, then 0.
    const quint64 rest = (max % quint64(n) + 1) % quint64(n);
    const QByteArray message = QStringLiteral("draw %1 pick %2").arg(draw).arg(pick).toLatin1();
    quint64 value = FirstWord(seed, message);
    // Values from max - rest + 1 up form the incomplete last run of n: taken, they would favour
    // the first rest positions.
    for (int retry = 1; rest != 0 && value > max - rest; ++retry)
        value = FirstWord(seed, message + " retry " + QByteArray::number(retry));
    return int(value % quint64(n));
}

QList<int> Winners(const QByteArray &seed, int draw, int n, int count)
{
    QList<int> winners;
    // Capped at n, since the loop could never find more distinct positions than the pool has.
    const int wanted = std::min(std::max(0, count), std::max(0, n));
    // Picks of 4, 4, 7 with two wanted give 4 and 7, using three pick numbers.
    for (int pick = 1; winners.size() < wanted; ++pick) {
        const int position = Pick(seed, draw, pick, n);
        if (!winners.contains(position))
            winners.append(position);
    }
    return winners;
}

QStringList SortedPool(QStringList names)
{
    // The comparable forms made once, not at every comparison.
    QList<std::pair<QString, QString>> keyed;
    keyed.reserve(names.size());
    for (QString &name : names)
        keyed.append({ Files::ComparablePath(name), std::move(name) });
    // Names with equal comparable forms fall back to their own spelling, so the input order does
    // not matter.
    std::sort(keyed.begin(), keyed.end());
    QStringList sorted;
    sorted.reserve(keyed.size());
    for (auto &entry : keyed)
        sorted.append(std::move(entry.second));
    return sorted;
}

QString PoolDigest(const QStringList &sorted)
{
    const QByteArray hash
        = QCryptographicHash::hash(sorted.join(u'\n').toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(16));
}

} // namespace SealedDraw
