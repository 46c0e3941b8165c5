#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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

// count distinct positions in [0, poolSize), each drawn uniformly from those not taken yet and
// never equal to avoid (the position shown last) while another is left. Fewer when the pool is
// smaller than count.
QList<int> DrawDistinct(int poolSize, int count, int avoid, QRandomGenerator &random);

} // namespace DrawPool
