#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/nameslist.h"
#include "core/prizes.h"

class QRandomGenerator;

// The photos a draw picks from: the library, less the winners of the party's record when
// winners are left out. Photos are matched by folder and file name.
namespace DrawPool
{

// The key a photo is matched by: its folder (without a trailing separator) and file name, in a
// form that compares the way the platform's file names do.
QString PhotoKey(const QString &folder, const QString &fileName);

// Whether the record can keep fileName exactly: its rows are lines, so a line break in a name
// would come back as another name and its winner would not be left out again.
bool RecordableName(const QString &fileName);
// fileName with its line breaks shown as \n, for a report line.
QString ShownName(const QString &fileName);

// Library indexes of the photos not in excluded (keys as PhotoKey), in library order.
QList<int> Eligible(
    const QString &folder, const QStringList &photos, const QSet<QString> &excluded);

// Whether the prize's groups let person win it: no groups lets everyone; else one of the person's
// groups or their department must be listed, and a photo without a row in the names list (nullopt)
// is in no group.
bool InGroups(const std::optional<TPerson> &person, const QStringList &groups);

// Library indexes of the photos a draw for prize may pick, in library order: the party's winners
// (keys as PhotoKey) left out when excludeWinners says so and the prize does not let them win
// again, and only the people of its groups when it has any. prize null: no prize list.
QList<int> ForPrize(const QString &folder, const QStringList &photos, const QSet<QString> &winners,
    bool excludeWinners, const TPrize *prize, const TNamesList &names);

// count distinct positions in [0, poolSize), each drawn uniformly from those not taken yet and
// never equal to avoid (the position shown last) while another is left. Fewer when the pool is
// smaller than count.
QList<int> DrawDistinct(int poolSize, int count, int avoid, QRandomGenerator &random);

} // namespace DrawPool
