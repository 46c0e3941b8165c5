/*
 * Judges the music and background files that prizes name, and remembers verdicts and decoded
 * pictures by file stamp. Check, Music and Background all go through Verdict, which compares the
 * stamp at the moment of asking, so a file changed after Check is judged anew when a draw needs
 * it. A background is judged by decoding it in ReadPicture, which keeps the picture for Background
 * to hand out.
 */
#include "draw/prizemedia.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <exception>

#include "media/picture.h"
#include "media/wav.h"

namespace
{

// Pictures kept for the stage, in KiB: a dozen backgrounds of a 1080p screen.
constexpr qsizetype kPicturesKiB = 128 * 1024;
// A path longer than this is shown with its middle left out: a line of the page stays a line.
constexpr qsizetype kShownPathChars = 200;

// A path of 250 characters becomes its first 100, the ellipsis and its last 100, so the file
// name's end stays readable.
QString Shown(const QString &path)
{
    if (path.size() <= kShownPathChars)
        return path;
    const qsizetype half = kShownPathChars / 2;
    return path.first(half) + QStringLiteral("…") + path.last(half);
}

} // namespace

TPrizeMedia::TPrizeMedia(const TInstallation &installation)
    : m_installation(installation)
    , m_pictures(kPicturesKiB)
{
}

bool TPrizeMedia::Check(const QList<TPrize> &prizes)
{
    QStringList problems;
    QHash<QString, TChecked> named; // the files the prizes name now; the others are forgotten
    const auto check = [&](const TPrize &prize, TKind kind, const QString &name) {
        if (name.isEmpty())
            return;
        const QString path = m_installation.AssetPath(name);
        const TVerdict verdict = Verdict(kind, path);
        // Verdict has just left the file's entry in m_checked, so this lookup must follow it. An
        // unchanged file named by two prizes is judged once, yet gives a line for each.
        named.insert(Key(kind, path), m_checked.value(Key(kind, path)));
        if (verdict == TVerdict::Serves)
            return;
        const bool music = kind == TKind::Music;
        const QString what = verdict == TVerdict::Missing
            ? (music ? QCoreApplication::translate("PrizeMedia", "音乐文件不存在")
                     : QCoreApplication::translate("PrizeMedia", "背景图片不存在"))
            : (music ? QCoreApplication::translate("PrizeMedia", "音乐文件无法播放")
                     : QCoreApplication::translate("PrizeMedia", "背景图片无法读取"));
        // One arg() call with three strings fills the markers in a single pass, so a %2 inside a
        // prize's name stays plain text.
        problems << QCoreApplication::translate("PrizeMedia", "%1：%2：%3")
                        .arg(prize.name, what, Shown(path));
    };
    for (const TPrize &prize : prizes) {
        check(prize, TKind::Music, prize.music);
        check(prize, TKind::Background, prize.background);
    }
    // Done before the comparison, so files no longer named are forgotten even when the lines stay
    // the same.
    m_checked = std::move(named);
    if (problems == m_problems)
        return false;
    m_problems = std::move(problems);
    return true;
}

QString TPrizeMedia::Music(const TPrize *prize)
{
    if (prize && !prize->music.isEmpty()) {
        const QString path = m_installation.AssetPath(prize->music);
        if (Verdict(TKind::Music, path) == TVerdict::Serves)
            return path;
    }
    return m_installation.SoundFile(QStringLiteral("music.wav"));
}

QImage TPrizeMedia::Background(const TPrize *prize)
{
    if (!prize || prize->background.isEmpty())
        return QImage();
    const QString path = m_installation.AssetPath(prize->background);
    if (Verdict(TKind::Background, path) != TVerdict::Serves)
        return QImage();
    return ReadPicture(path, m_checked.value(Key(TKind::Background, path)).stamp);
}

TPrizeMedia::TVerdict TPrizeMedia::Verdict(TKind kind, const QString &path)
{
    const QString key = Key(kind, path);
    // Taken before the file is read: a write during the check leaves the older stamp in the entry,
    // and the next call checks again.
    const TFileStamp stamp = StampOf(path);
    if (const auto checked = m_checked.constFind(key);
        checked != m_checked.constEnd() && checked->stamp == stamp)
        return checked->verdict;
    TChecked checked { stamp, TVerdict::Unusable };
    if (!QFileInfo::exists(path))
        checked.verdict = TVerdict::Missing;
    else if (kind == TKind::Music ? CheckWavFile(path) : !ReadPicture(path, stamp).isNull())
        checked.verdict = TVerdict::Serves;
    m_checked.insert(key, checked);
    return checked.verdict;
}

QString TPrizeMedia::Key(TKind kind, const QString &path)
{
    return (kind == TKind::Music ? QStringLiteral("music:") : QStringLiteral("background:")) + path;
}

// The path goes in last: chained arg() calls fill the lowest marker left, so a %2 in a path put in
// earlier would be taken for a marker.
QString TPrizeMedia::PictureKey(const QString &path, const TFileStamp &stamp)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(stamp.size)
        .arg(stamp.modified)
        .arg(stamp.changed)
        .arg(path);
}

QImage TPrizeMedia::ReadPicture(const QString &path, const TFileStamp &stamp)
{
    const QString key = PictureKey(path, stamp);
    if (const QImage *kept = m_pictures.object(key))
        return *kept;
    if (key == m_lastPictureKey)
        return m_lastPicture;
    QImage picture;
    try {
        picture = LoadPictureFile(path);
    } catch (const std::exception &) {
        return QImage(); // its line on the page says so
    }
    // A picture larger than the whole bound is not kept there, but the last one read always is:
    // the stage asks for it again at every change of the page.
    m_lastPicture = picture;
    m_lastPictureKey = key;
    // A 1920 by 1080 picture at 4 bytes a pixel costs 8100. The floor of 1 makes pictures under 1
    // KiB count too.
    const qsizetype kib = std::max<qsizetype>(1, picture.sizeInBytes() / 1024);
    // The cache owns this copy and deletes it at once if its cost exceeds the bound.
    m_pictures.insert(key, new QImage(picture), kib);
    return picture;
}
