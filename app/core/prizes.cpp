#include "core/prizes.h"

#include "core/inifile.h"
#include "core/winnersrecord.h"
#include "platform/files.h"

#include <QByteArrayView>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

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

// The reasons a section's keys make it unusable, empty when the prize is good.
QStringList CheckPrize(const QByteArray &section, TPrize &prize)
{
    const QString header = QStringLiteral("s");
    const QByteArray content = "[s]\n" + section;
    QStringList reasons;

    prize.name = IniText::Lookup(content, header, QStringLiteral("Name")).value_or(QString());
    if (prize.name.isEmpty())
        reasons << QStringLiteral("没有 Name");

    const auto number = [&](const QString &key, int max, std::optional<int> absent, int *out) {
        const std::optional<QString> text = IniText::Lookup(content, header, key);
        if (!text || (text->isEmpty() && absent)) {
            if (absent)
                *out = *absent;
            else
                reasons << QStringLiteral("没有 %1").arg(key);
            return;
        }
        const std::optional<int> value = IniText::ToInteger(*text);
        if (!value && IsDigits(*text))
            reasons << QStringLiteral("%1 超过 %2").arg(key).arg(max);
        else if (!value || *value < 1)
            reasons << QStringLiteral("%1 不是 1 以上的整数").arg(key);
        else if (*value > max)
            reasons << QStringLiteral("%1 超过 %2").arg(key).arg(max);
        else
            *out = *value;
    };
    number(QStringLiteral("Count"), Prizes::kMaxCount, std::nullopt, &prize.count);
    number(QStringLiteral("PerDraw"), Prizes::kMaxPerDraw, 1, &prize.perDraw);
    return reasons;
}

QString Problem(const QString &section, const QString &why)
{
    return QStringLiteral("[%1]：%2").arg(section, why);
}

} // namespace

namespace Prizes
{

TPrizeList Parse(const QByteArray &bytes)
{
    TPrizeList list;
    list.present = true;
    const std::optional<QByteArray> content = AsUtf8(bytes);
    if (!content) {
        list.problems
            << QStringLiteral("%1 不是 UTF-8 或 GB18030 编码的文本，奖项未使用").arg(kFileName);
        return list;
    }

    // By number, so that the drawing order does not depend on the order of the sections.
    QMap<int, std::pair<QString, TPrize>> byNumber; // the section as written, its prize
    QSet<int> seen;
    for (const IniText::TSection &section : IniText::Sections(*content)) {
        const std::optional<int> number = IniText::ToInteger(section.name);
        if (!number || *number < 1) {
            list.problems << Problem(section.name, QStringLiteral("节名不是 1 以上的整数"));
            continue;
        }
        if (seen.contains(*number)) {
            list.problems << Problem(
                section.name, QStringLiteral("与前面的 [%1] 重复，只用前面的").arg(*number));
            continue;
        }
        seen.insert(*number);
        TPrize prize;
        const QStringList reasons = CheckPrize(section.body, prize);
        if (!reasons.isEmpty()) {
            list.problems << Problem(section.name, reasons.join(QStringLiteral("；")));
            continue;
        }
        byNumber.insert(*number, { section.name, prize });
    }
    // The record counts winners by prize name, so two prizes of one name would share their
    // count: the one drawn first keeps the name.
    QHash<QString, QString> sectionOfName;
    for (const auto &[section, prize] : std::as_const(byNumber)) {
        if (const auto first = sectionOfName.constFind(prize.name);
            first != sectionOfName.constEnd()) {
            list.problems << Problem(
                section, QStringLiteral("Name 与 [%1] 相同").arg(first.value()));
            continue;
        }
        sectionOfName.insert(prize.name, section);
        list.prizes.append(prize);
    }
    return list;
}

TPrizeList Read(const QString &fileName)
{
    TPrizeList list;
    QFile file(fileName);
    if (!file.exists())
        return list;
    list.present = true;
    if (!file.open(QIODevice::ReadOnly)) {
        list.problems << QStringLiteral("无法读取 %1：%2").arg(fileName, file.errorString());
        return list;
    }
    // One byte past the limit is enough to tell that the file is too large.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        list.problems << QStringLiteral("无法读取 %1：%2").arg(fileName, file.errorString());
        return list;
    }
    if (bytes.size() > kMaxFileSize) {
        list.problems << QStringLiteral("%1 太大（超过 1 MB），奖项未使用").arg(fileName);
        return list;
    }
    return Parse(bytes);
}

bool Write(const QString &fileName, const QList<TPrize> &prizes, QString *error)
{
    // A byte-order mark, so that Notepad on an older Windows opens the names as UTF-8 too. Each
    // section is made by the settings writer, which keeps a value on one line and trims it as the
    // reader will; its line end is the platform's, as for any settings file it creates.
    QByteArray content(kBom.data(), kBom.size());
    for (qsizetype i = 0; i < prizes.size(); ++i) {
        const QString section = QString::number(i + 1);
        QByteArray text;
        text = IniText::WithValue(text, section, QStringLiteral("Name"), prizes[i].name);
        text = IniText::WithValue(
            text, section, QStringLiteral("Count"), QString::number(prizes[i].count));
        text = IniText::WithValue(
            text, section, QStringLiteral("PerDraw"), QString::number(prizes[i].perDraw));
        if (i > 0)
            content += Files::NewLine();
        content += text;
    }

    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
        if (error)
            *error = QStringLiteral("Unable to write to %1").arg(fileName);
        return false;
    }
    return true;
}

QHash<QString, int> Filled(const QList<std::pair<QString, QString>> &rows)
{
    QHash<QString, int> filled;
    for (const auto &[prize, status] : rows) {
        if (status == kWon)
            ++filled[prize];
        else if (status == kAbsent)
            --filled[prize];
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

} // namespace Prizes
