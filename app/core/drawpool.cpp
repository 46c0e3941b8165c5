#include "core/drawpool.h"

#include "platform/files.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

namespace DrawPool
{

QString PhotoKey(const QString &folder, const QString &fileName)
{
    // The folder is compared in the platform's form first, so that on Windows a trailing '\' is
    // a '/' by the time trailing separators are dropped.
    QString key = Files::ComparablePath(folder);
    while (key.endsWith(u'/'))
        key.chop(1);
    return key + u'/' + Files::ComparablePath(fileName);
}

bool RecordableName(const QString &fileName)
{
    return !fileName.contains(u'\n') && !fileName.contains(u'\r');
}

QString ShownName(const QString &fileName)
{
    QString shown = fileName;
    shown.replace(u'\r', QStringLiteral("\\r"));
    shown.replace(u'\n', QStringLiteral("\\n"));
    return shown;
}

QList<int> Eligible(const QString &folder, const QStringList &photos, const QSet<QString> &excluded)
{
    QList<int> eligible;
    eligible.reserve(photos.size());
    for (int i = 0; i < photos.size(); ++i) {
        if (excluded.isEmpty() || !excluded.contains(PhotoKey(folder, photos[i])))
            eligible.append(i);
    }
    return eligible;
}

bool InGroups(const std::optional<TPerson> &person, const QStringList &groups)
{
    if (groups.isEmpty())
        return true;
    if (!person)
        return false;
    if (!person->department.isEmpty() && groups.contains(person->department))
        return true;
    return std::any_of(person->groups.cbegin(), person->groups.cend(),
        [&](const QString &group) { return groups.contains(group); });
}

QList<int> ForPrize(const QString &folder, const QStringList &photos, const QSet<QString> &winners,
    bool excludeWinners, const TPrize *prize, const TNamesList &names)
{
    const bool again = prize && prize->repeat;
    QList<int> pool
        = Eligible(folder, photos, excludeWinners && !again ? winners : QSet<QString>());
    if (prize && !prize->groups.isEmpty())
        pool.removeIf([&](int i) { return !InGroups(names.Find(photos.at(i)), prize->groups); });
    return pool;
}

QList<int> DrawDistinct(int poolSize, int count, int avoid, QRandomGenerator &random)
{
    QList<int> drawn;
    if (poolSize <= 0 || count <= 0)
        return drawn;
    const bool avoiding = avoid >= 0 && avoid < poolSize;
    // The candidates are the positions other than avoid, numbered 0..candidates-1 with avoid
    // skipped. A Fisher-Yates shuffle stopped after count steps draws each from those not taken
    // yet; the swaps are kept in a hash, so a draw of a few from a large pool stays small.
    const int candidates = avoiding ? poolSize - 1 : poolSize;
    const int wanted = std::min(count, poolSize);
    drawn.reserve(wanted);
    QHash<int, int> swapped;
    const auto at = [&swapped](int i) { return swapped.value(i, i); };
    for (int k = 0; k < std::min(wanted, candidates); ++k) {
        const int j = k + int(random.bounded(quint32(candidates - k)));
        const int picked = at(j);
        swapped.insert(j, at(k));
        drawn.append(avoiding && picked >= avoid ? picked + 1 : picked);
    }
    // Only when every other position is taken is the last one shown drawn as well.
    if (wanted > candidates)
        drawn.append(avoid);
    return drawn;
}

} // namespace DrawPool
