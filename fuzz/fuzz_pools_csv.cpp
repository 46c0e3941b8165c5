// The pools file's reader on any content. Beyond not crashing: every problem names a line of the
// input; every pool read has names, none empty; a pool appended after the input, as the party
// appends one, reads back exactly and leaves every pool the input had as it was; and names made of
// the input's text, written as a pool and read again, come back the same.

#include "core/poolsrecord.h"
#include "fuzzcheck.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input's own bytes, not a copy, so that reading past them is caught.
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const PoolsCsv::TParsed parsed = PoolsCsv::Parse(bytes);

    static const QRegularExpression problem(QStringLiteral("^第 (\\d+) 行：.+$"));
    const qsizetype lines = bytes.count('\n') + 1;
    for (const QString &text : parsed.problems) {
        const QRegularExpressionMatch match = problem.match(text);
        FUZZ_CHECK(match.hasMatch());
        FUZZ_CHECK(match.captured(1).toLongLong() >= 1 && match.captured(1).toLongLong() <= lines);
    }
    for (auto it = parsed.pools.cbegin(); it != parsed.pools.cend(); ++it) {
        FUZZ_CHECK(it.key() > 0);
        FUZZ_CHECK(!it.value().isEmpty());
        for (const QString &name : it.value())
            FUZZ_CHECK(!name.isEmpty());
    }

    // Names as a folder could hold them: no line breaks (the library leaves those out).
    QStringList names;
    for (QString name : QString::fromUtf8(bytes).split(u'|')) {
        name.remove(u'\r');
        name.remove(u'\n');
        if (!name.isEmpty())
            names << name;
    }
    if (names.isEmpty())
        names << QStringLiteral("a.jpg");
    const int draw = parsed.pools.isEmpty() ? 1 : parsed.pools.lastKey() + 1;
    const PoolsCsv::TParsed after = PoolsCsv::Parse(bytes + PoolsCsv::Appended(bytes, draw, names));
    FUZZ_CHECK(after.pools.value(draw) == names);
    QMap<int, QStringList> before = after.pools;
    before.remove(draw);
    FUZZ_CHECK(before == parsed.pools);

    const PoolsCsv::TParsed alone = PoolsCsv::Parse(PoolsCsv::Appended({}, 3, names));
    FUZZ_CHECK(alone.problems.isEmpty());
    FUZZ_CHECK(alone.pools.size() == 1 && alone.pools.value(3) == names);
    return 0;
}
