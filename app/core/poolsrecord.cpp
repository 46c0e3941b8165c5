/*
 * Turns the pools of draws into CSV rows and back, and locates and reads the seed files kept
 * beside a winners record. Append reads the file's tail, has Appended work out from it which bytes
 * must follow, and hands them to one durable write. Parse accepts whatever a cut write left: the
 * comma line Appended closes a torn row with is one Parse rejects, and that rejection ends the
 * run. In the second half, file names derive from the record's own name alone.
 */
#include "core/poolsrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "core/sealeddraw.h"
#include "core/winnersrecord.h"
#include "platform/durablefile.h"
#include "platform/files.h"

namespace
{

constexpr char kBom[] = "\xEF\xBB\xBF";

QByteArray Header()
{
    return QByteArray(kBom) + QStringLiteral("轮次,照片").toUtf8() + "\r\n";
}

// A draw's number: digits only, from 1, within int.
int DrawNumber(const QString &text)
{
    // Nine digits at most keeps toInt from overflowing: 999999999 still fits an int. 0 stands for
    // "no number", so a text of "0" is refused too.
    if (text.isEmpty() || text.size() > 9)
        return 0;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return 0;
    return text.toInt();
}

QString Problem(qsizetype lineNumber, const QString &why)
{
    return QCoreApplication::translate("PoolsCsv", "第 %1 行：%2").arg(lineNumber).arg(why);
}

// Only the last extension goes, so a.b.csv gives a.b-pools.csv. The match with "winners" is
// case-sensitive.
QString Beside(const QString &record, const QString &suffix, const QString &plain)
{
    const QFileInfo info(record);
    const QString name = info.completeBaseName() == QLatin1String("winners")
        ? plain
        : info.completeBaseName() + suffix;
    return info.dir().filePath(name);
}

} // namespace

namespace PoolsCsv
{

TParsed Parse(const QByteArray &bytes)
{
    TParsed parsed;
    QByteArrayView rest(bytes);
    if (rest.startsWith(QByteArrayView(kBom)))
        rest = rest.sliced(3);
    int runDraw = 0;
    QStringList run;
    // insert replaces an earlier run of the same number, so a later one wins. With runDraw at 0 no
    // run is open and a second call does nothing.
    auto endRun = [&] {
        if (runDraw > 0)
            parsed.pools.insert(runDraw, run);
        runDraw = 0;
        run.clear();
    };
    // Keeps a U+FEFF at a line's start, as the record's reader does: a name may begin with one.
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QStringList fields;
    for (qsizetype lineNumber = 1; !rest.isEmpty(); ++lineNumber) {
        const qsizetype lf = rest.indexOf('\n');
        // Rows before the torn line still count, through the endRun after the loop: "3,a.jpg",
        // then "3,b.j" without a line break, gives draw 3 just a.jpg.
        if (lf < 0) {
            parsed.problems << Problem(
                lineNumber, QCoreApplication::translate("PoolsCsv", "没有写完，已略过"));
            break;
        }
        QByteArrayView line = rest.first(lf);
        rest = rest.sliced(lf + 1);
        while (line.endsWith('\r'))
            line.chop(1);
        const QString text = decoder.decode(line);
        if (lineNumber == 1 && text == QStringLiteral("轮次,照片"))
            continue;
        const bool split = WinnersCsv::CsvFields(text, &fields);
        const int draw = split && fields.size() == 2 ? DrawNumber(fields.first()) : 0;
        // draw is 0 unless there are two fields, so last() is not reached on an empty list. The
        // empty name matters: a row torn after "3" is closed as "3," and must stay no row.
        if (draw <= 0 || fields.last().isEmpty()) {
            parsed.problems << Problem(
                lineNumber, QCoreApplication::translate("PoolsCsv", "不是“轮次,照片”的一行"));
            endRun();
            continue;
        }
        if (draw != runDraw) {
            endRun();
            runDraw = draw;
        }
        run.append(fields.last());
    }
    endRun();
    return parsed;
}

QByteArray Appended(const QByteArray &bytes, int draw, const QStringList &pool)
{
    const QByteArray header = Header();
    QByteArray appended;
    // The header takes 18 bytes: an empty file gets them all, one cut after 5 gets the other 13. A
    // complete header ends in a line break and needs neither branch.
    if (bytes.size() < header.size() && header.startsWith(bytes))
        appended = header.sliced(bytes.size());
    else if (!bytes.endsWith('\n'))
        appended = ",\r\n";
    const QByteArray number = QByteArray::number(draw) + ',';
    for (const QString &name : pool)
        appended += number + WinnersCsv::CsvField(name) + "\r\n";
    return appended;
}

bool Append(const QString &fileName, int draw, const QStringList &pool, QString *error)
{
    QByteArray bytes;
    if (QFileInfo::exists(fileName)) {
        QFile file;
        if (!Files::OpenPlainFile(file, fileName)) {
            if (error)
                *error = QStringLiteral("Unable to write to %1").arg(fileName);
            return false;
        }
        // Appended looks at the file's start only while it is shorter than the header, else at
        // its end: as many bytes as the header has tell it all, however long the file.
        const qint64 tail = Header().size();
        if (file.size() > tail)
            file.seek(file.size() - tail);
        bytes = file.read(tail);
    }
    return DurableFile::Append(fileName, Appended(bytes, draw, pool), error);
}

} // namespace PoolsCsv

namespace SealFiles
{

QString PoolsFor(const QString &record)
{
    return Beside(record, QStringLiteral("-pools.csv"), QStringLiteral("pools.csv"));
}

QString SeedFor(const QString &record)
{
    return Beside(record, QStringLiteral("-seed.txt"), QStringLiteral("seed.txt"));
}

QString RevealedFor(const QString &record)
{
    return Beside(
        record, QStringLiteral("-seed-revealed.txt"), QStringLiteral("seed-revealed.txt"));
}

std::optional<QByteArray> ReadSeed(const QString &fileName, QString *why)
{
    // 64 digits and a line break or two; a file much longer than that holds no seed.
    constexpr qint64 kLimit = 1024;
    // exists follows links, so a link to a missing target would pass for no file; the second test
    // sends it on to be opened.
    if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink())
        return std::nullopt;
    QFile file;
    QString reason;
    std::optional<QByteArray> seed;
    if (Files::OpenPlainFile(file, fileName, &reason)) {
        // One byte past the limit shows the file is too long without reading the rest.
        const QByteArray text = file.read(kLimit + 1);
        if (text.size() <= kLimit)
            seed = SealedDraw::SeedFromText(text);
        if (!seed)
            reason = QCoreApplication::translate("SealFiles", "应当只有 64 位十六进制数字");
    }
    if (!seed && why)
        *why = reason;
    return seed;
}

} // namespace SealFiles
