/*
 * Recomputes the recorded draws of a party from the seed and the candidate lists and reports where
 * the record differs. Run reads the seed, the winners record and the pools file, adds the prize
 * list and options when it finds them, and passes everything to Check as one TAudit. Check groups
 * the winning rows by draw number and has CheckDraw compare each group with its pool, the earlier
 * winners, the folder and the winners the seed gives. Entries in differs make a draw fail, while
 * notes are only printed. Run returns 2 when an input cannot be read, 1 when the check fails and 0
 * otherwise.
 */
#include "core/drawverifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "core/drawpool.h"
#include "core/errors.h"
#include "core/inifile.h"
#include "core/options.h"
#include "core/partyrows.h"
#include "core/poolsrecord.h"
#include "core/sealeddraw.h"
#include "platform/files.h"

namespace
{

// Larger files are no record of a party (a million winners take about 200 MB).
constexpr qint64 kFileLimit = qint64(512) << 20;
// Photos of a folder outside a pool named in one note at most.
constexpr int kListedAtMost = 20;

QString Listed(const QStringList &names)
{
    QString text = names.mid(0, kListedAtMost).join(u'、');
    // The number is the total and not the rest: 23 names show 20 and then 23.
    if (names.size() > kListedAtMost)
        text += QCoreApplication::translate("DrawVerifier", " 等 %1 张").arg(names.size());
    return text;
}

// The checks of one draw: what differs, and notes.
struct TDrawCheck {
    QStringList differs;
    QStringList notes;
};

// What a draw's checks share: its first row (the others must agree with it), its pool sorted, and
// the keys (DrawPool::PhotoKey) of the pool's photos and of the party's winners before it.
struct TDrawFacts {
    // Refers to a row inside the audit, so the facts must not outlive it; CheckDraw keeps both
    // within one call.
    const TWinnerRow &first;
    QStringList sorted;
    QSet<QString> pooled;
    QSet<QString> earlier;
};

// The pool as written against the rows: sorted, its digest, its size, no photo twice.
void CheckPool(const QStringList &pool, TDrawFacts &facts, TDrawCheck &check)
{
    // Besides checking, this fills facts.pooled, which CheckFolder reads, so it has to run first.
    const TWinnerRow &first = facts.first;
    if (facts.sorted != pool)
        check.differs << QCoreApplication::translate("DrawVerifier", "候选名单没有按文件名排序");
    // Taken over the sorted copy, so the order of names in the file cannot change the digest;
    // wrong order is reported by the test above alone.
    const QString digest = SealedDraw::PoolDigest(facts.sorted);
    if (digest != first.poolDigest)
        check.differs << QCoreApplication::translate(
            "DrawVerifier", "候选摘要不符（记录为“%1”，候选名单算得 %2）")
                             .arg(first.poolDigest, digest);
    if (first.poolSize != pool.size())
        check.differs << QCoreApplication::translate(
            "DrawVerifier", "参与人数 %1 与候选名单的 %2 张照片不符")
                             .arg(first.poolSize)
                             .arg(pool.size());
    QStringList repeated;
    for (const QString &name : std::as_const(facts.sorted)) {
        // Compared by key and not by spelling, so two names the platform treats as one file count
        // as a repeat. The first of them is not listed: a name present three times appears twice.
        const QString key = DrawPool::PhotoKey(first.folder, name);
        if (facts.pooled.contains(key))
            repeated << name;
        facts.pooled.insert(key);
    }
    if (!repeated.isEmpty())
        check.differs << QCoreApplication::translate("DrawVerifier", "候选名单中有重复的照片：")
                + Listed(repeated);
}

// The winners before the draw are left out of its pool when winners were, unless its prize lets
// them win again.
void CheckExclusions(const DrawVerifier::TAudit &audit, const TDrawFacts &facts, TDrawCheck &check)
{
    // Without both settings the rule for this draw is unknown, so the check is skipped with a note
    // and the draw does not fail for it.
    if (!audit.prizes || !audit.excludeWinners) {
        check.notes << QCoreApplication::translate("DrawVerifier",
            "不知道中奖者是否不再参加抽奖（记录旁没有 Setting/ 的"
            "OPTIONS.INI），没有核对候选名单是否排除了已中奖者");
        return;
    }
    // A prize missing from the list gives no index and is treated as one that does not let winners
    // back in.
    const std::optional<int> prize = Prizes::PrizeOf(*audit.prizes, facts.first.prize);
    if (!*audit.excludeWinners || (prize && audit.prizes->at(*prize).repeat))
        return;
    QStringList again;
    for (const QString &name : facts.sorted)
        if (facts.earlier.contains(DrawPool::PhotoKey(facts.first.folder, name)))
            again << name;
    if (!again.isEmpty())
        check.differs << QCoreApplication::translate("DrawVerifier", "已中奖的照片仍在候选名单中：")
                + Listed(again);
}

// Every pooled photo is in the folder; photos of the folder that are in no pool and won nothing
// before are noted.
void CheckFolder(const DrawVerifier::TAudit &audit, const TDrawFacts &facts, TDrawCheck &check)
{
    const QString &folder = facts.first.folder;
    const std::optional<QStringList> listed
        = audit.listFolder ? audit.listFolder(folder) : std::nullopt;
    // A missing listFolder function ends here too, as if the folder could not be read, and fails
    // the draw.
    if (!listed) {
        check.differs << QCoreApplication::translate("DrawVerifier", "照片目录无法读取：") + folder;
        return;
    }
    QSet<QString> present;
    QStringList missing, outside;
    for (const QString &name : *listed) {
        const QString key = DrawPool::PhotoKey(folder, name);
        present.insert(key);
        // Earlier winners are passed over because their absence from the pool is expected.
        if (!facts.pooled.contains(key) && !facts.earlier.contains(key))
            outside << name;
    }
    for (const QString &name : facts.sorted)
        if (!present.contains(DrawPool::PhotoKey(folder, name)))
            missing << name;
    if (!missing.isEmpty())
        check.differs << QCoreApplication::translate("DrawVerifier", "照片目录中没有这些照片：")
                + Listed(missing);
    if (!outside.isEmpty())
        check.notes << QCoreApplication::translate("DrawVerifier",
                           "照片目录中这些照片不在候选名单里（不是此前的中奖者；"
                           "可能属于奖项分组以外，或在抽奖后才放入）：")
                + Listed(outside);
}

TDrawCheck CheckDraw(const DrawVerifier::TAudit &audit, int draw, const QList<qsizetype> &rows)
{
    TDrawCheck check;
    // Check makes an entry only when it has a row to put in it, so rows is never empty, and its
    // indexes ascend, so this is the draw's earliest winning row.
    const TWinnerRow &first = audit.rows.at(rows.first());
    QStringList recorded;
    bool agree = true;
    for (qsizetype index : rows) {
        const TWinnerRow &row = audit.rows.at(index);
        recorded << row.photo;
        agree = agree && row.poolDigest == first.poolDigest && row.folder == first.folder
            && row.prize == first.prize && row.poolSize == first.poolSize;
    }
    // Disagreement does not stop the checks; they go on with the first row's values.
    if (!agree)
        check.differs << QCoreApplication::translate(
            "DrawVerifier", "本轮各行的奖项、照片目录、参与人数或候选摘要不一致");
    // Everything after this needs the pool, so the draw ends here with what was found so far.
    if (!audit.pools.contains(draw)) {
        check.differs << QCoreApplication::translate("DrawVerifier", "候选名单文件中没有这一轮");
        return check;
    }
    const QStringList &pool = audit.pools.value(draw);
    TDrawFacts facts { first, SealedDraw::SortedPool(pool), {}, {} };
    // The winners before it as the program counts them: absent ones stay out, voided ones are back.
    TPartyRows before;
    // Replays the rows in front of the draw's first winning row: if that is at index 12, rows 0 to
    // 11 decide who had won by then.
    before.Reset(audit.rows.first(rows.first()));
    facts.earlier = before.WinnerKeys();
    CheckPool(pool, facts, check);
    CheckExclusions(audit, facts, check);
    CheckFolder(audit, facts, check);

    QStringList expected;
    // Winners returns positions in the sorted pool, so they must be looked up in facts.sorted and
    // not in the list as written. The number of winners asked for is the number of winning rows
    // recorded.
    for (int position :
        SealedDraw::Winners(audit.seed, draw, int(facts.sorted.size()), int(rows.size())))
        expected << facts.sorted.at(position);
    // Compares the lists in order, so the right people in another sequence still count as a
    // difference.
    if (recorded != expected)
        check.differs << QCoreApplication::translate(
            "DrawVerifier", "中奖者不符（记录为 %1，按种子应为 %2）")
                             .arg(recorded.join(u'、'),
                                 expected.isEmpty()
                                     ? QCoreApplication::translate("DrawVerifier", "无")
                                     : expected.join(u'、'));
    return check;
}

// The file's bytes, or nullopt with why.
std::optional<QByteArray> ReadFile(const QString &fileName, QString *why)
{
    QFile file;
    if (!Files::OpenPlainFile(file, fileName, why))
        return std::nullopt;
    if (file.size() > kFileLimit) {
        *why = QCoreApplication::translate("DrawVerifier", "文件过大");
        return std::nullopt;
    }
    // The size tested above can be out of date if the file is still growing. Asking for one byte
    // more than the limit shows this without reading the whole file.
    QByteArray bytes = file.read(kFileLimit + 1);
    if (bytes.size() > kFileLimit) {
        *why = QCoreApplication::translate("DrawVerifier", "文件过大");
        return std::nullopt;
    }
    return bytes;
}

// Turns the exception into an empty result, so one unreadable folder fails its own draw and the
// other draws are still checked.
std::optional<QStringList> ListPhotos(const QString &folder)
{
    try {
        return Files::ListPhotoFolder(folder).photos;
    } catch (const EAppError &) {
        return std::nullopt;
    }
}

} // namespace

namespace DrawVerifier
{

TReport Check(const TAudit &audit)
{
    TReport report;
    // The map keeps draws in ascending number, whatever their order in the record, and each list
    // holds row indexes in file order, which CheckDraw depends on.
    QMap<int, QList<qsizetype>> draws;
    for (qsizetype i = 0; i < audit.rows.size(); ++i)
        if (audit.rows.at(i).draw > 0 && audit.rows.at(i).status == kWon)
            draws[audit.rows.at(i).draw].append(i);
    // Nothing to verify counts as a failure. As no draw is counted, Run prints no closing summary
    // but still returns 1.
    if (draws.isEmpty()) {
        report.lines << QCoreApplication::translate(
            "DrawVerifier", "中奖记录中没有可验证的抽奖（没有“轮次”）");
        report.failed = 1;
        return report;
    }
    for (auto it = draws.cbegin(); it != draws.cend(); ++it) {
        const TDrawCheck check = CheckDraw(audit, it.key(), it.value());
        ++report.draws;
        if (!check.differs.isEmpty())
            ++report.failed;
        report.lines << QCoreApplication::translate("DrawVerifier", "第 %1 轮：").arg(it.key())
                + (check.differs.isEmpty() ? QStringLiteral("OK") : check.differs.join(u'；'));
        for (const QString &note : check.notes)
            report.lines << QCoreApplication::translate("DrawVerifier", "  注：") + note;
    }
    return report;
}

int Run(const QString &recordFile, const QString &seedFile, QStringList *lines)
{
    QString why;
    // An empty why after a failed read is reported below as the file not being there.
    const std::optional<QByteArray> seed = SealFiles::ReadSeed(seedFile, &why);
    if (!seed) {
        *lines << QCoreApplication::translate("DrawVerifier", "种子文件无法使用：%1（%2）")
                      .arg(seedFile,
                          why.isEmpty()
                              ? QCoreApplication::translate("DrawVerifier", "没有这个文件")
                              : why);
        return 2;
    }
    const std::optional<QByteArray> record = ReadFile(recordFile, &why);
    if (!record) {
        *lines << QCoreApplication::translate("DrawVerifier", "中奖记录无法读取：%1（%2）")
                      .arg(recordFile, why);
        return 2;
    }
    const QString poolsFile = SealFiles::PoolsFor(recordFile);
    const std::optional<QByteArray> pools = ReadFile(poolsFile, &why);
    if (!pools) {
        *lines << QCoreApplication::translate("DrawVerifier", "候选名单文件无法读取：%1（%2）")
                      .arg(poolsFile, why);
        return 2;
    }

    TAudit audit;
    const WinnersCsv::TParsed parsed = WinnersCsv::Parse(*record);
    audit.rows = parsed.rows;
    const PoolsCsv::TParsed pooled = PoolsCsv::Parse(*pools);
    audit.pools = pooled.pools;
    audit.seed = *seed;
    // The installation the record belongs to: Records/ and Setting/ side by side.
    const QDir settings(QFileInfo(recordFile).absoluteDir().filePath(QStringLiteral("../Setting")));
    const QString optionsFile = settings.filePath(QStringLiteral("OPTIONS.INI"));
    // Prize list and exclusion setting are filled in together or not at all; without the options
    // file both stay unset and CheckExclusions only leaves a note.
    if (QFileInfo(optionsFile).isFile()) {
        const TPrizeList prizes = Prizes::Read(settings.filePath(Prizes::kFileName));
        audit.prizes = prizes.prizes;
        TIniFile ini(optionsFile);
        const Options::TOption exclude = Options::TOption::ExcludeWinners;
        const std::optional<QString> value
            = ini.Value(QStringLiteral("General"), Options::Key(exclude));
        // Unset, winners are left out once there is a prize list (as the window decides).
        audit.excludeWinners = value ? *value == QLatin1String("True") : prizes.present;
    }
    audit.listFolder = ListPhotos;

    *lines << QCoreApplication::translate("DrawVerifier", "种子的承诺值：")
            + SealedDraw::Commitment(*seed);
    // Problems found while parsing are listed ahead of the results but do not enter the return
    // value, which follows from report.failed.
    for (const QString &problem : parsed.problems)
        *lines << QCoreApplication::translate("DrawVerifier", "中奖记录 ") + problem;
    for (const QString &problem : pooled.problems)
        *lines << QCoreApplication::translate("DrawVerifier", "候选名单 ") + problem;
    const TReport report = Check(audit);
    *lines += report.lines;
    if (report.draws > 0)
        *lines << (report.failed == 0
                ? QCoreApplication::translate("DrawVerifier", "全部 %1 轮核对无误。")
                      .arg(report.draws)
                : QCoreApplication::translate("DrawVerifier", "%1 轮中有 %2 轮不符。")
                      .arg(report.draws)
                      .arg(report.failed));
    return report.failed == 0 ? 0 : 1;
}

} // namespace DrawVerifier
