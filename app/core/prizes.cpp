#include "core/prizes.h"

#include "core/inifile.h"
#include "core/winnersrecord.h"
#include "platform/files.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

// The file is read with the settings file's own rules (IniText): a section runs from its header
// to the next one, names compare without case, blanks around names and values are dropped, and
// the first of a repeated key counts. Only the headers are found here, so that each section can
// be looked up on its own: a repeated section is then left out whole, rather than lending the
// first one the keys it lacks.
namespace
{

// A prize list no one writes by hand reaches this size; a larger file is not read at all.
constexpr qint64 kMaxFileSize = 1024 * 1024;

constexpr QByteArrayView kBom("\xEF\xBB\xBF");

// The file as UTF-8: as it is when it is UTF-8 already, else decoded from GB18030 (what Notepad
// saves as "ANSI" on a Chinese Windows). nullopt when it is neither.
std::optional<QByteArray> AsUtf8(const QByteArray &bytes)
{
    // The decoders work when their result is taken, not when they are called.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
        return bytes;
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    if (!gb18030.isValid())
        return std::nullopt;
    const QString text = gb18030.decode(bytes);
    if (gb18030.hasError())
        return std::nullopt;
    return text.toUtf8();
}

// A whole number too large for ToInteger is still too large, not "not a number".
bool IsDigits(const QString &text)
{
    const QStringView digits
        = QStringView(text).startsWith(u'+') ? QStringView(text).sliced(1) : QStringView(text);
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return c.isDigit() && c.unicode() < 0x80;
    });
}

QString FormerNameKey(int n)
{
    return QStringLiteral("OldName%1").arg(n);
}

// The reasons a section's keys make it unusable, empty when the prize is good.
QStringList CheckPrize(const QByteArray &section, TPrize &prize)
{
    const QString header = QStringLiteral("s");
    const QByteArray content = "[s]\n" + section;
    QStringList reasons;

    prize.name = IniText::Lookup(content, header, QStringLiteral("Name")).value_or(QString());
    if (prize.name.isEmpty())
        reasons << QCoreApplication::translate("Prizes", "没有 Name");

    const auto number = [&](const QString &key, int max, std::optional<int> absent, int *out) {
        const std::optional<QString> text = IniText::Lookup(content, header, key);
        if (!text || (text->isEmpty() && absent)) {
            if (absent)
                *out = *absent;
            else
                reasons << QCoreApplication::translate("Prizes", "没有 %1").arg(key);
            return;
        }
        const std::optional<int> value = IniText::ToInteger(*text);
        if (!value && IsDigits(*text))
            reasons << QCoreApplication::translate("Prizes", "%1 超过 %2").arg(key).arg(max);
        else if (!value || *value < 1)
            reasons << QCoreApplication::translate("Prizes", "%1 不是 1 以上的整数").arg(key);
        else if (*value > max)
            reasons << QCoreApplication::translate("Prizes", "%1 超过 %2").arg(key).arg(max);
        else
            *out = *value;
    };
    number(QStringLiteral("Count"), Prizes::kMaxCount, std::nullopt, &prize.count);
    number(QStringLiteral("PerDraw"), Prizes::kMaxPerDraw, 1, &prize.perDraw);

    if (const std::optional<QString> groups
        = IniText::Lookup(content, header, QStringLiteral("Groups")))
        prize.groups = Prizes::SplitGroups(*groups);
    if (const std::optional<QString> repeat
        = IniText::Lookup(content, header, QStringLiteral("Repeat"))) {
        if (repeat->compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            prize.repeat = true;
        else if (!repeat->isEmpty()
            && repeat->compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0)
            reasons << QCoreApplication::translate("Prizes", "Repeat 不是 True 或 False");
    }

    prize.music = IniText::Lookup(content, header, QStringLiteral("Music")).value_or(QString());
    prize.background
        = IniText::Lookup(content, header, QStringLiteral("Background")).value_or(QString());

    // An empty one is what a write leaves of a former name it no longer has.
    for (int n = 1;; ++n) {
        const std::optional<QString> former = IniText::Lookup(content, header, FormerNameKey(n));
        if (!former)
            break;
        if (!former->isEmpty() && *former != prize.name && !prize.formerNames.contains(*former))
            prize.formerNames.append(*former);
    }
    return reasons;
}

QString Problem(const QString &section, const QString &why)
{
    return QCoreApplication::translate("Prizes", "[%1]：%2").arg(section, why);
}

// The file as read: its sections, and for each the prize it gave or why it was left out.
struct TAnalysis {
    TPrizeList list;
    QByteArray content; // as UTF-8
    QList<IniText::TSection> sections;
    QList<int> prizeOf; // per section: index into list.prizes, -1 when left out
    QList<std::optional<int>> numberOf; // per section: its number, when it is one from 1
    QList<bool> repeats; // per section: its number is that of a section before it
};

TAnalysis Analyse(const QByteArray &bytes)
{
    TAnalysis analysis;
    TPrizeList &list = analysis.list;
    list.present = true;
    const std::optional<QByteArray> content = AsUtf8(bytes);
    if (!content) {
        list.problems << QCoreApplication::translate(
            "Prizes", "%1 不是 UTF-8 或 GB18030 编码的文本，奖项未使用")
                             .arg(Prizes::kFileName);
        return analysis;
    }
    analysis.content = *content;
    analysis.sections = IniText::Sections(*content);
    const qsizetype count = analysis.sections.size();
    analysis.prizeOf.fill(-1, count);
    analysis.numberOf.resize(count);
    analysis.repeats.fill(false, count);

    // By number, so that the drawing order does not depend on the order of the sections.
    QMap<int, std::pair<qsizetype, TPrize>> byNumber; // its section, its prize
    QSet<int> seen;
    for (qsizetype i = 0; i < count; ++i) {
        const IniText::TSection &section = analysis.sections[i];
        const std::optional<int> number = IniText::ToInteger(section.name);
        if (!number || *number < 1) {
            list.problems << Problem(
                section.name, QCoreApplication::translate("Prizes", "节名不是 1 以上的整数"));
            continue;
        }
        analysis.numberOf[i] = number;
        if (seen.contains(*number)) {
            analysis.repeats[i] = true;
            list.problems << Problem(section.name,
                QCoreApplication::translate("Prizes", "与前面的 [%1] 重复，只用前面的")
                    .arg(*number));
            continue;
        }
        seen.insert(*number);
        TPrize prize;
        prize.section = *number;
        const QStringList reasons = CheckPrize(section.body, prize);
        if (!reasons.isEmpty()) {
            list.problems << Problem(
                section.name, reasons.join(QCoreApplication::translate("Prizes", "；")));
            continue;
        }
        byNumber.insert(*number, { i, prize });
    }
    // The record counts winners by prize name, so two prizes of one name would share their
    // count: the one drawn first keeps the name.
    QHash<QString, QString> sectionOfName;
    for (const auto &[index, prize] : std::as_const(byNumber)) {
        const QString &section = analysis.sections[index].name;
        if (const auto first = sectionOfName.constFind(prize.name);
            first != sectionOfName.constEnd()) {
            list.problems << Problem(section,
                QCoreApplication::translate("Prizes", "Name 与 [%1] 相同").arg(first.value()));
            continue;
        }
        sectionOfName.insert(prize.name, section);
        analysis.prizeOf[index] = int(list.prizes.size());
        list.prizes.append(prize);
    }
    return analysis;
}

// Blanks and line breaks at the end of a block go; the block then ends with one line end.
QByteArray EndedBlock(QByteArray block, const QByteArray &eol)
{
    while (!block.isEmpty() && static_cast<unsigned char>(block.back()) <= 0x20)
        block.chop(1);
    return block + eol;
}

// The header line with number in place of what stands between its brackets.
QByteArray Renumbered(const QByteArray &header, int number)
{
    const qsizetype open = header.indexOf('[');
    const qsizetype close = header.indexOf(']', open + 1);
    QByteArray renumbered = header;
    renumbered.replace(open + 1, close - open - 1, QByteArray::number(number));
    return renumbered;
}

// A prize's section: its old one's lines with its keys set, or a new one's.
QByteArray PrizeBlock(
    const TPrize &prize, int number, const QByteArray &oldBlock, const QByteArray &eol)
{
    const QString section = QString::number(number);
    QByteArray block = oldBlock.isEmpty() ? '[' + section.toUtf8() + ']' + eol : oldBlock;
    block = IniText::WithValue(block, section, QStringLiteral("Name"), prize.name);
    block
        = IniText::WithValue(block, section, QStringLiteral("Count"), QString::number(prize.count));
    block = IniText::WithValue(
        block, section, QStringLiteral("PerDraw"), QString::number(prize.perDraw));
    // Written for a prize that has them, and emptied (meaning none) in one that had them.
    const auto optional = [&](const QString &key, const QString &value) {
        if (!value.isEmpty() || IniText::Lookup(block, section, key))
            block = IniText::WithValue(block, section, key, value);
    };
    optional(QStringLiteral("Groups"), Prizes::GroupsText(prize.groups));
    optional(QStringLiteral("Repeat"),
        prize.repeat
            ? QStringLiteral("True")
            : (IniText::Lookup(block, section, QStringLiteral("Repeat")) ? QStringLiteral("False")
                                                                         : QString()));
    optional(QStringLiteral("Music"), prize.music);
    optional(QStringLiteral("Background"), prize.background);
    int n = 1;
    for (const QString &former : prize.formerNames)
        block = IniText::WithValue(block, section, FormerNameKey(n++), former);
    // A key cannot be taken out, but an empty one counts for nothing.
    for (; IniText::Lookup(block, section, FormerNameKey(n)); ++n)
        block = IniText::WithValue(block, section, FormerNameKey(n), QString());
    return block;
}

// What a prize is, without where it was read from.
bool SamePrize(const TPrize &a, const TPrize &b)
{
    return a.name == b.name && a.count == b.count && a.perDraw == b.perDraw
        && a.formerNames == b.formerNames && a.groups == b.groups && a.repeat == b.repeat
        && a.music == b.music && a.background == b.background;
}

bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The file's current content, or nullopt with error when it cannot be read whole.
std::optional<QByteArray> CurrentContent(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.exists())
        return QByteArray();
    const QString refused = QCoreApplication::translate(
        "Prizes", "%1 无法读取（%2），奖项没有保存，以免丢失其中的内容");
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, refused.arg(fileName, file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        Fail(error, refused.arg(fileName, file.errorString()));
        return std::nullopt;
    }
    if (bytes.size() > kMaxFileSize) {
        Fail(error, refused.arg(fileName, QCoreApplication::translate("Prizes", "超过 1 MB")));
        return std::nullopt;
    }
    return bytes;
}

} // namespace

namespace Prizes
{

TPrizeList Parse(const QByteArray &bytes)
{
    return Analyse(bytes).list;
}

TPrizeList Read(const QString &fileName)
{
    TPrizeList list;
    QFile file(fileName);
    if (!file.exists())
        return list;
    list.present = true;
    if (!file.open(QIODevice::ReadOnly)) {
        list.problems << QCoreApplication::translate("Prizes", "无法读取 %1：%2")
                             .arg(fileName, file.errorString());
        return list;
    }
    // One byte past the limit is enough to tell that the file is too large.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        list.problems << QCoreApplication::translate("Prizes", "无法读取 %1：%2")
                             .arg(fileName, file.errorString());
        return list;
    }
    if (bytes.size() > kMaxFileSize) {
        list.problems << QCoreApplication::translate("Prizes", "%1 太大（超过 1 MB），奖项未使用")
                             .arg(fileName);
        return list;
    }
    return Parse(bytes);
}

bool Write(const QString &fileName, const QList<TPrize> &prizes, QString *error)
{
    const std::optional<QByteArray> bytes = CurrentContent(fileName, error);
    if (!bytes)
        return false;
    if (!AsUtf8(*bytes))
        return Fail(error,
            QCoreApplication::translate(
                "Prizes", "%1 不是 UTF-8 或 GB18030 编码的文本，奖项没有保存，以免丢失其中的内容")
                .arg(fileName));
    const TAnalysis old = Analyse(*bytes);
    const QByteArray eol = IniText::LineEnd(old.content);

    // The prize sections of the file by number, and the numbers its left-out sections keep.
    QHash<int, qsizetype> sectionOfPrize;
    QSet<int> kept;
    for (qsizetype i = 0; i < old.sections.size(); ++i) {
        if (old.prizeOf[i] >= 0)
            sectionOfPrize.insert(*old.numberOf[i], i);
    }
    QSet<qsizetype> used;
    QList<qsizetype> origin; // per prize: its section, -1 for a new one
    for (const TPrize &prize : prizes) {
        const qsizetype section = prize.section > 0 ? sectionOfPrize.value(prize.section, -1) : -1;
        origin.append(section >= 0 && !used.contains(section) ? section : -1);
        if (origin.last() >= 0)
            used.insert(section);
    }
    // A section repeating the number of a prize that stays goes with that prize; every other
    // section left out keeps its number.
    QHash<qsizetype, QList<qsizetype>> followers; // by the prize's section
    QList<qsizetype> alone;
    for (qsizetype i = 0; i < old.sections.size(); ++i) {
        if (old.prizeOf[i] >= 0)
            continue;
        const qsizetype first = old.numberOf[i] ? sectionOfPrize.value(*old.numberOf[i], -1) : -1;
        if (old.repeats[i] && first >= 0 && used.contains(first)) {
            followers[first].append(i);
            continue;
        }
        alone.append(i);
        if (old.numberOf[i])
            kept.insert(*old.numberOf[i]);
    }

    // Blocks ordered by number; at one number, a prize before the sections that follow it.
    QMap<std::pair<qint64, qsizetype>, QByteArray> blocks;
    int number = 0;
    for (qsizetype p = 0; p < prizes.size(); ++p) {
        do
            ++number;
        while (kept.contains(number));
        const qsizetype section = origin[p];
        const QByteArray oldBlock = section < 0
            ? QByteArray()
            : Renumbered(old.sections[section].header, number) + old.sections[section].body;
        blocks.insert(
            { number, -1 }, EndedBlock(PrizeBlock(prizes[p], number, oldBlock, eol), eol));
        for (const qsizetype follower : followers.value(section))
            blocks.insert({ number, follower },
                EndedBlock(
                    Renumbered(old.sections[follower].header, number) + old.sections[follower].body,
                    eol));
    }
    for (const qsizetype i : std::as_const(alone)) {
        const qint64 at = old.numberOf[i] ? *old.numberOf[i] : std::numeric_limits<qint64>::max();
        blocks.insert({ at, i }, EndedBlock(old.sections[i].header + old.sections[i].body, eol));
    }

    // A byte-order mark, so that Notepad on an older Windows opens the names as UTF-8 too.
    QByteArray content(kBom.data(), kBom.size());
    const qsizetype bodyStart = old.content.startsWith(kBom) ? kBom.size() : 0;
    const qsizetype firstHeader
        = old.sections.isEmpty() ? old.content.size() : old.sections.first().offset;
    QByteArray leading = old.content.sliced(bodyStart, firstHeader - bodyStart);
    if (!leading.isEmpty() && !leading.endsWith('\n') && !leading.endsWith('\r'))
        leading += eol;
    content += leading;
    bool firstBlock = true;
    for (const QByteArray &block : std::as_const(blocks)) {
        if (!firstBlock)
            content += eol;
        content += block;
        firstBlock = false;
    }

    // Read back as the program will: the same prizes, and nothing left out brought to life.
    const TPrizeList result = Parse(content);
    const bool same = result.prizes.size() == prizes.size()
        && std::equal(prizes.begin(), prizes.end(), result.prizes.begin(), SamePrize);
    if (!same)
        return Fail(error,
            QCoreApplication::translate("Prizes",
                "%1 中有未使用的节，保存后会被当作奖项或改变奖项，奖项没有保存；"
                "请先在文件中改正或删除这些节：%2")
                .arg(
                    fileName, old.list.problems.join(QCoreApplication::translate("Prizes", "；"))));

    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        return Fail(error, QStringLiteral("Unable to write to %1").arg(fileName));
    return true;
}

std::optional<int> PrizeOf(const QList<TPrize> &prizes, const QString &recordedName)
{
    for (qsizetype i = 0; i < prizes.size(); ++i)
        if (prizes[i].name == recordedName)
            return int(i);
    for (qsizetype i = 0; i < prizes.size(); ++i)
        if (prizes[i].formerNames.contains(recordedName))
            return int(i);
    return std::nullopt;
}

QHash<QString, int> Filled(
    const QList<TPrize> &prizes, const QList<std::pair<QString, QString>> &rows)
{
    QHash<QString, int> counts;
    for (const auto &[prize, status] : rows) {
        if (status == kWon)
            ++counts[prize];
        else if (status == kAbsent || status == kVoid)
            --counts[prize];
    }
    return FilledFromCounts(prizes, counts);
}

QHash<QString, int> FilledFromCounts(
    const QList<TPrize> &prizes, const QHash<QString, int> &byRecordedName)
{
    QHash<QString, int> filled;
    for (auto count = byRecordedName.cbegin(); count != byRecordedName.cend(); ++count) {
        const std::optional<int> index = PrizeOf(prizes, count.key());
        filled[index ? prizes[*index].name : count.key()] += count.value();
    }
    // More absent rows than winners is a damaged record; a prize never has fewer than none.
    for (int &count : filled)
        count = std::max(count, 0);
    return filled;
}

std::optional<int> Current(const QList<TPrize> &prizes, const QHash<QString, int> &filled)
{
    for (qsizetype i = 0; i < prizes.size(); ++i) {
        if (filled.value(prizes[i].name) < prizes[i].count)
            return int(i);
    }
    return std::nullopt;
}

int NextDrawSize(const TPrize &prize, int filled)
{
    const int left = prize.count - std::max(filled, 0);
    return std::max(std::min(prize.perDraw, left), 1);
}

QString LineText(const QList<TPrize> &prizes, const QHash<QString, int> &filled,
    std::optional<int> current, const QString &drawn)
{
    if (prizes.isEmpty())
        return QString();
    // A prize renamed since its draw goes by its new name; one removed since gives way.
    std::optional<int> shown = drawn.isEmpty() ? std::nullopt : PrizeOf(prizes, drawn);
    if (!shown)
        shown = current;
    if (!shown)
        return QCoreApplication::translate("Prizes", "所有奖项已抽完");
    const TPrize &prize = prizes.at(*shown);
    return QStringLiteral("%1  %2 / %3")
        .arg(prize.name)
        .arg(filled.value(prize.name))
        .arg(prize.count);
}

QStringList SplitGroups(const QString &text)
{
    QStringList groups;
    for (const QString &part : QString(text).replace(u'；', u';').split(u';')) {
        const QString group = part.trimmed();
        if (!group.isEmpty() && !groups.contains(group))
            groups.append(group);
    }
    return groups;
}

QString GroupsText(const QStringList &groups)
{
    return groups.join(u';');
}

} // namespace Prizes
