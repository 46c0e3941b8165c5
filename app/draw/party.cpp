/*
 * Keeps a party's winner rows in memory and in its record: rows join memory first, m_saved marks
 * how many of them are on disk, and those beyond it wait for the next write or the retry timer. An
 * absence or a void is one more row rather than an edit, so the last draw, the replacements owed
 * and the next draw's number are worked out from the rows each time. For a verifiable draw the
 * order is SealNextDraw, SetDrawSeal, WinnerRows, then Write, because WinnerRows copies the seal,
 * pool and current prize held at that moment.
 */
#include "draw/party.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QTimer>

#include <algorithm>

#include "core/drawpool.h"
#include "platform/durablefile.h"
#include "platform/files.h"

namespace
{

const QString kLockName = QStringLiteral("winners.lock");
constexpr int kDefaultRetryMs = 5000;

} // namespace

TParty::TParty(const TInstallation &installation, QObject *parent)
    : QObject(parent)
    , m_installation(installation)
    , m_record(installation.WinnersFile())
    , m_media(installation)
    , m_retry(new QTimer(this))
{
    m_retry->setInterval(kDefaultRetryMs);
    // The timer starts only after a failed Write and stops once an append succeeds. A tick that
    // m_mayTry refuses leaves it running, so the next tick asks again; no function set means yes.
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (!m_mayTry || m_mayTry())
            RetryUnsaved();
    });
}

// Defined here because the header only forward-declares QLockFile, and unique_ptr needs the
// complete type to delete it.
TParty::~TParty() = default;

bool TParty::Lock()
{
    const QString folder = m_installation.RecordsFolder();
    if (!QDir().mkpath(folder))
        return true;
    m_lock = std::make_unique<QLockFile>(folder + Files::PathDelim() + kLockName);
    // Held for as long as the party lives, however long: only a dead owner makes it stale.
    m_lock->setStaleLockTime(0);
    // A timeout of 0 returns at once instead of waiting for the holder to let go.
    if (m_lock->tryLock(0))
        return true;
    // Only LockFailedError means somebody else holds the lock. Any other error, such as a folder
    // without write permission, gives true and the party runs without a lock.
    const bool held = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
    return !held;
}

void TParty::Read()
{
    WinnersCsv::TParsed parsed = m_record.Read();
    m_rows.Reset(parsed.rows);
    // Everything just read counts as saved. Reset replaces the rows in memory, so rows still
    // waiting at this point would be gone.
    m_saved = m_rows.Size();
    m_problems = std::move(parsed.problems);
}

QList<TWinnerRow> TParty::Unsaved() const
{
    return m_rows.Rows().sliced(m_saved);
}

bool TParty::Write(const QList<TWinnerRow> &rows, QString *error)
{
    // Memory takes the rows before the disk does, so a failure loses none of them. The caller must
    // not pass the same rows again after false: they would be recorded twice.
    m_rows.Append(rows);
    if (AppendUnsaved(error))
        return true;
    m_retry->start();
    return false;
}

bool TParty::RetryUnsaved()
{
    if (m_saved == m_rows.Size())
        return true;
    if (!AppendUnsaved(nullptr))
        return false;
    // Emitted only on this path; a caller of Write learns of success from its return value.
    emit Changed();
    return true;
}

bool TParty::AppendUnsaved(QString *error)
{
    QStringList notes;
    // The whole backlog goes in one append, in order, and m_saved moves only when it succeeds.
    // With 10 rows saved, 2 waiting and 1 new, three are written and m_saved becomes 13.
    if (!m_record.Append(Unsaved(), error, &notes))
        return false;
    m_saved = m_rows.Size();
    m_retry->stop();
    // A record rewritten as UTF-8 is no longer read as GB18030.
    if (!notes.isEmpty()) {
        m_problems.removeAll(WinnersCsv::kReadAsGb18030);
        m_problems += notes;
    }
    return true;
}

bool TParty::SaveUnsavedTo(const QString &fileName, QString *error) const
{
    return TWinnersRecord(fileName).Append(Unsaved(), error);
}

bool TParty::Archive(const QDateTime &now, QString *archivedTo, QString *error)
{
    // Rows that wait exist only in memory, and the Reset below would drop them.
    if (m_saved < m_rows.Size()) {
        if (error)
            *error = QStringLiteral("Unable to write to %1").arg(m_record.FileName());
        return false;
    }
    QString archived;
    if (!m_record.Archive(now, &archived, error))
        return false;
    if (archivedTo)
        *archivedTo = archived;
    m_rows.Reset({});
    m_saved = 0;
    m_problems.clear();
    m_chosenPrize.reset();
    m_prizeOnStage.clear();
    // The seed and the pools go with the record they prove; a new party makes its own seed.
    for (const auto &[from, to] : { std::pair { SeedFile(), SealFiles::SeedFor(archived) },
             std::pair { PoolsFile(), SealFiles::PoolsFor(archived) },
             std::pair { RevealedFile(), SealFiles::RevealedFor(archived) } }) {
        if (archived.isEmpty() || !QFileInfo::exists(from) || Files::RenameToNewName(from, to))
            continue;
        if (error)
            *error = QStringLiteral("Unable to rename %1 to %2").arg(from, to);
        return false;
    }
    return true;
}

std::optional<QByteArray> TParty::ReadSeed(QString *error) const
{
    const QString fileName = SeedFile();
    QString why;
    // Three outcomes: a seed; no seed and no reason, when there is none yet; no seed with a
    // reason, which becomes the message. A missing seed leaves error untouched, so a caller
    // telling the two apart must pass in an empty string.
    const std::optional<QByteArray> seed = SealFiles::ReadSeed(fileName, &why);
    if (!seed && !why.isEmpty() && error)
        *error = QCoreApplication::translate("Party",
            "可验证抽奖的种子文件已损坏或无法读取：\r\n%1\r\n"
            "它应当只有 64 位十六进制数字。为了不破坏已公布的承诺值，"
            "程序不会另造种子，可验证抽奖不能进行。请找回原来的种子文件，"
            "或在选项中关闭“可验证抽奖”。")
                     .arg(fileName);
    return seed;
}

std::optional<QByteArray> TParty::EnsureSeed(QString *error)
{
    QString damaged;
    std::optional<QByteArray> seed = ReadSeed(&damaged);
    if (!damaged.isEmpty()) {
        if (error)
            *error = damaged;
        return std::nullopt;
    }
    if (seed)
        return seed;
    seed = SealedDraw::NewSeed();
    QDir().mkpath(QFileInfo(SeedFile()).path());
    // The seed is handed out only once it is on disk, so no commitment is given for a seed that
    // was not kept.
    if (!DurableFile::Replace(
            SeedFile(), SealedDraw::SeedText(*seed).toLatin1() + Files::NewLine(), error))
        return std::nullopt;
    return seed;
}

bool TParty::SealNextDraw(const QStringList &poolNames, TSeal *seal, QString *error)
{
    if (SeedRevealed()) {
        if (error)
            *error = QCoreApplication::translate("Party",
                "本场的种子已经公布，任何人都能预先算出中奖者，"
                "不能再进行可验证抽奖。请开始新的一场，"
                "或在选项中关闭“可验证抽奖”。");
        return false;
    }
    const std::optional<QByteArray> seed = EnsureSeed(error);
    if (!seed)
        return false;
    const int draw = NextDrawNumber();
    const QStringList pool = SealedDraw::SortedPool(poolNames);
    // The seal is filled in last: on any failure the caller's seal stays as it was.
    if (!PoolsCsv::Append(PoolsFile(), draw, pool, error))
        return false;
    *seal = TSeal { *seed, draw, pool };
    return true;
}

int TParty::NextDrawNumber() const
{
    int highest = 0;
    QSet<std::pair<QString, QString>> draws; // the winners of one draw share time and prize
    for (const TWinnerRow &row : m_rows.Rows()) {
        highest = std::max(highest, row.draw);
        if (row.status == kWon)
            draws.insert({ row.time, row.prize });
    }
    // Whichever count is larger wins, so a number already used is not given again. With draw
    // numbers up to 2 but five different pairs of time and prize, the next draw is max(2, 5) + 1 =
    // 6.
    return std::max(highest, int(draws.size())) + 1;
}

std::optional<QString> TParty::RevealSeed(QString *error)
{
    QString damaged;
    const std::optional<QByteArray> seed = ReadSeed(&damaged);
    if (!seed) {
        if (error)
            *error = damaged.isEmpty()
                ? QCoreApplication::translate("Party", "本场没有可验证抽奖的种子")
                : damaged;
        return std::nullopt;
    }
    const QString text = SealedDraw::SeedText(*seed);
    if (!DurableFile::Replace(RevealedFile(), text.toLatin1() + Files::NewLine(), error))
        return std::nullopt;
    return text;
}

bool TParty::SeedRevealed() const
{
    // The file itself is the state, so a revealed seed stays revealed after a restart.
    return QFileInfo::exists(RevealedFile());
}

QString TParty::Commitment() const
{
    const std::optional<QByteArray> seed = ReadSeed(nullptr);
    return seed ? SealedDraw::Commitment(*seed) : QString();
}

void TParty::ReadPrizes()
{
    // The stamp is taken before the read: an edit landing between the two leaves an older stamp,
    // and the next ReadPrizesIfChanged picks it up. The other way round it would be missed.
    m_prizesStamp = StampOf(m_installation.PrizesFile());
    m_prizes = Prizes::Read(m_installation.PrizesFile());
    if (m_chosenPrize && *m_chosenPrize >= m_prizes.prizes.size())
        m_chosenPrize.reset();
    m_media.Check(m_prizes.prizes);
}

bool TParty::ReadPrizesIfChanged()
{
    if (StampOf(m_installation.PrizesFile()) == m_prizesStamp)
        return false;
    ReadPrizes();
    return true;
}

bool TParty::WritePrizes(const QList<TPrize> &prizes, QString *error)
{
    const bool written = Prizes::Write(m_installation.PrizesFile(), prizes, error);
    // Read back even after a failed write, so that memory matches the file, and the new stamp
    // keeps our own write from looking like an organiser's edit.
    ReadPrizes();
    return written;
}

std::optional<int> TParty::CurrentPrize() const
{
    if (m_prizes.prizes.isEmpty())
        return std::nullopt;
    // A chosen prize is taken even when it is already filled.
    if (m_chosenPrize && *m_chosenPrize < m_prizes.prizes.size())
        return m_chosenPrize;
    return Prizes::Current(m_prizes.prizes, Filled());
}

const TPrize *TParty::NextPrize() const
{
    const std::optional<int> current = CurrentPrize();
    // Points into m_prizes, so it must not be kept across ReadPrizes.
    return current ? &m_prizes.prizes.at(*current) : nullptr;
}

void TParty::ChoosePrize(std::optional<int> index)
{
    if (index && (*index < 0 || *index >= m_prizes.prizes.size()))
        return;
    m_chosenPrize = index;
}

QHash<QString, int> TParty::Filled() const
{
    return Prizes::FilledFromCounts(m_prizes.prizes, m_rows.PrizeCounts());
}

bool TParty::RebuildPool(
    const QString &folder, const QStringList &photos, const TNamesList &names, bool excludeWinners)
{
    // The result depends on the rows, the next prize and the order of photos, so it has to be made
    // again after any of them changes.
    const QList<int> pool = DrawPool::ForPrize(
        folder, photos, m_rows.WinnerKeys(), excludeWinners, NextPrize(), names);
    // Compared element by element: Qt 6.4's list comparison hands memcmp a null pointer for an
    // empty list that never held anything.
    if (std::ranges::equal(pool, m_pool))
        return false;
    m_pool = pool;
    return true;
}

QList<TWinnerRow> TParty::WinnerRows(const QStringList &photos, const QString &folder,
    const TNamesList &names, const QDateTime &now) const
{
    // One prize and one time for all rows of the draw: LastDraw and NextDrawNumber recognise a
    // draw by that pair.
    const std::optional<int> prize = CurrentPrize();
    const QString time = WinnersCsv::TimeText(now);
    QList<TWinnerRow> rows;
    for (const QString &photo : photos) {
        if (photo.isEmpty())
            continue;
        const QString fileName = QFileInfo(photo).fileName();
        const TPerson person = NamesList::PersonFor(names, fileName);
        TWinnerRow row;
        row.time = time;
        row.prize = prize ? m_prizes.prizes.at(*prize).name : QString();
        row.name = person.name;
        row.department = person.department;
        row.photo = fileName;
        row.folder = folder;
        row.status = kWon;
        row.poolSize = int(m_pool.size());
        if (m_seal) {
            row.draw = m_seal->draw;
            row.poolDigest = SealedDraw::PoolDigest(m_seal->pool);
            row.poolSize = int(m_seal->pool.size());
        }
        rows.append(row);
    }
    return rows;
}

QString TParty::PrizeLineText() const
{
    return Prizes::LineText(m_prizes.prizes, Filled(), CurrentPrize(), m_prizeOnStage);
}

QImage TParty::StageBackground(bool drawing)
{
    if (drawing)
        return m_media.Background(NextPrize());
    const std::optional<int> onStage = m_prizeOnStage.isEmpty()
        ? std::nullopt
        : Prizes::PrizeOf(m_prizes.prizes, m_prizeOnStage);
    return m_media.Background(onStage ? &m_prizes.prizes.at(*onStage) : nullptr);
}

int TParty::NextDrawSize(int poolSize) const
{
    const std::optional<int> current = CurrentPrize();
    if (!current)
        return 1;
    const TPrize &prize = m_prizes.prizes.at(*current);
    const int filled = Filled().value(prize.name);
    const int replacements = Replacements(*current);
    // With 3 replacements owed, a count of 10 and 8 filled, the draw takes min(3, max(1, 2)) = 2.
    const int size = replacements > 0 ? std::min(replacements, std::max(1, prize.count - filled))
                                      : Prizes::NextDrawSize(prize, filled);
    // The inner max keeps the upper bound from falling below 1, which std::clamp does not allow;
    // an empty pool therefore still gives 1.
    return std::clamp(size, 1, std::max(1, poolSize));
}

int TParty::Replacements(int prize) const
{
    const QList<TWinnerRow> &rows = m_rows.Rows();
    int count = 0;
    // Counts back from the end and stops at the first row that is not an absence. For won A,
    // absent A, absent B, absent A, prize A gets 2; a later win or void brings it back to 0.
    for (qsizetype i = rows.size() - 1; i >= 0 && rows.at(i).status == kAbsent; --i)
        if (Prizes::PrizeOf(m_prizes.prizes, rows.at(i).prize) == prize)
            ++count;
    return count;
}

bool TParty::MarkAbsent(qsizetype index, const QDateTime &now, QString *error)
{
    const QList<qsizetype> &won = m_rows.Won();
    if (index < 0 || index >= won.size())
        return false;
    // The copy keeps the winner's prize, photo and draw number; only time and status differ.
    TWinnerRow absent = Winner(index);
    absent.time = WinnersCsv::TimeText(now);
    absent.status = kAbsent;
    if (const std::optional<int> prize = Prizes::PrizeOf(m_prizes.prizes, absent.prize))
        m_chosenPrize = prize;
    return Write({ absent }, error);
}

const TWinnerRow &TParty::Winner(qsizetype index) const
{
    const QList<qsizetype> &won = m_rows.Won();
    // Won() lists row positions oldest first, while index counts from the newest: of 5 winners,
    // index 0 is won.at(4).
    return m_rows.Rows().at(won.at(won.size() - 1 - index));
}

std::optional<qsizetype> TParty::NewestPresentOfLastDraw() const
{
    const QList<qsizetype> standing = LastDraw();
    return standing.isEmpty() ? std::nullopt : std::optional<qsizetype>(standing.first());
}

QList<qsizetype> TParty::LastDraw() const
{
    const QList<qsizetype> &won = m_rows.Won();
    QList<qsizetype> standing;
    if (won.isEmpty())
        return standing;
    // The winners of one draw are written together, with one time and one prize.
    const TWinnerRow &newest = Winner(0);
    for (qsizetype index = 0; index < won.size(); ++index) {
        const TWinnerRow &row = Winner(index);
        if (row.time != newest.time || row.prize != newest.prize)
            break;
        const qsizetype at = won.at(won.size() - 1 - index);
        // Winners who no longer stand are skipped, but the search does not go on to an earlier
        // draw. Once a draw is voided, a second VoidLastDraw finds nothing and returns false.
        if (!m_rows.Absent(at) && !m_rows.Voided(at))
            standing.append(index);
    }
    return standing;
}

bool TParty::VoidLastDraw(const QDateTime &now, QString *error)
{
    const QList<qsizetype> standing = LastDraw();
    if (standing.isEmpty())
        return false;
    QList<TWinnerRow> rows;
    // Oldest first, as the draw wrote them.
    for (auto index = standing.crbegin(); index != standing.crend(); ++index) {
        TWinnerRow row = Winner(*index);
        row.time = WinnersCsv::TimeText(now);
        row.status = kVoid;
        rows.append(row);
    }
    // Set before the write and kept if it fails, since the void rows already count in memory.
    if (const std::optional<int> prize = Prizes::PrizeOf(m_prizes.prizes, rows.first().prize))
        m_chosenPrize = prize;
    m_prizeOnStage.clear();
    return Write(rows, error);
}

void TParty::SetRetry(int intervalMs, std::function<bool()> mayTry)
{
    m_retry->setInterval(intervalMs);
    m_mayTry = std::move(mayTry);
}
