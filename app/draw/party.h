#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "core/installation.h"
#include "core/nameslist.h"
#include "core/partyrows.h"
#include "core/poolsrecord.h"
#include "core/prizes.h"
#include "core/sealeddraw.h"
#include "core/winnersrecord.h"
#include "draw/prizemedia.h"
#include "platform/filestamp.h"

class QLockFile;
class QTimer;

// The party as the draws use it: its record, Records/winners.csv, read at the start, every winner
// appended the moment it is decided, the rows that could not be written kept and tried again, the
// lock that keeps a second window of the program off the same record, the archive of a new
// party; and its prizes, the one the next draw is for and how many it takes, and the music and
// background of the prize on the stage. It shows nothing: a failed write comes back to the caller
// (and as WriteFailed), and the window decides what to say.
class TParty : public QObject
{
    Q_OBJECT
public:
    explicit TParty(const TInstallation &installation, QObject *parent = nullptr);
    ~TParty() override;

    // Takes Records/winners.lock for as long as this object lives; false when another live
    // process (or another party of this one) holds it. A folder that cannot be made takes no
    // record either, and says so at the first write: that is no reason to refuse.
    bool Lock();
    // The record as it is on disk now, and what its reader could not use.
    void Read();

    const TPartyRows &Rows() const { return m_rows; }
    qsizetype Saved() const { return m_saved; } // the first Saved() rows are on disk
    QList<TWinnerRow> Unsaved() const;
    // What the record's reader and appender said (lines that are no rows, an encoding rewritten).
    const QStringList &Problems() const { return m_problems; }
    const QString &FileName() const { return m_record.FileName(); }

    // Adds rows, and appends them with any that waited, in one write. false with the reason in
    // error when the record could not be written: the rows wait, are tried again every little
    // while (see SetRetry) and go with the next write.
    bool Write(const QList<TWinnerRow> &rows, QString *error = nullptr);
    // Appends the rows that wait, without a word; true when none wait any more.
    bool RetryUnsaved();
    // The rows that wait, appended to another file of the operator's choice (they still wait).
    bool SaveUnsavedTo(const QString &fileName, QString *error = nullptr) const;
    // Renames the record for a new party and starts from an empty one, the seed and the pools of
    // its verifiable draws with it (SealFiles beside the archive): the next party gets a seed of
    // its own. Rows that wait must have been written first: false with error when they have not.
    // A seed or pools file that could not follow also gives false with error, the record archived
    // (archivedTo set) all the same.
    bool Archive(const QDateTime &now, QString *archivedTo, QString *error = nullptr);

    // The prize list (Setting/PRIZES.INI) as read last; a chosen prize it no longer has goes. The
    // files its prizes name for their music and background are checked with it.
    void ReadPrizes();
    // Reads it again when the file changed since (an organiser's edit in a text editor); true
    // when it did.
    bool ReadPrizesIfChanged();
    const TPrizeList &PrizeList() const { return m_prizes; }
    // Writes an edited list and reads it back; false with error when it could not.
    bool WritePrizes(const QList<TPrize> &prizes, QString *error = nullptr);
    // The prize the next draw is for: the one the operator chose, else the first not filled;
    // nullopt without a list or with every prize filled.
    std::optional<int> CurrentPrize() const;
    // That prize itself; null when there is none.
    const TPrize *NextPrize() const;
    // The operator's choice for the next draw (nullopt: the list's order again).
    void ChoosePrize(std::optional<int> index);
    // Winners by prize name, their former names' rows included (Prizes::Filled).
    QHash<QString, int> Filled() const;
    // The prize whose winners rest on the stage (the name their rows carry), from a draw's end
    // until the next starts; empty: none. A new party has none.
    void SetPrizeOnStage(const QString &name) { m_prizeOnStage = name; }
    // The stage's prize line for the winners on show, or for the next draw (Prizes::LineText).
    QString PrizeLineText() const;
    // The files the prizes name for their music and background checked again (a file may have
    // been replaced or taken away since); true when what the problems say changed.
    bool CheckPrizeMedia() { return m_media.Check(m_prizes.prizes); }
    // One line for each of those files that does not serve (TPrizeMedia::Problems).
    const QStringList &PrizeMediaProblems() const { return m_media.Problems(); }
    // The music the next draw loops: its prize's own, else Sounds/music.wav.
    QString DrawMusic() { return m_media.Music(NextPrize()); }
    // The background the stage shows: during a draw that of the prize it is for, at rest that of
    // the prize whose winners rest on the stage (until the next draw starts); a null image for the
    // operator's background, which stands when the prize has none of its own (or none that reads)
    // and before a party's first draw.
    QImage StageBackground(bool drawing);
    // Winners the next draw takes: one for each winner of the prize it is for marked absent since
    // the last draw (a replacement draw leaves the prize's batches as they were), else the current
    // prize's PerDraw, no more than its slots left; never more than poolSize photos (at least 1).
    int NextDrawSize(int poolSize) const;
    // The photos the next draw may pick, as indexes of the library's photos (DrawPool::ForPrize:
    // all, less this party's winners when they are left out, and only the people of the next
    // prize's groups when it names some), made again from the library as it is; true when they
    // changed.
    bool RebuildPool(const QString &folder, const QStringList &photos, const TNamesList &names,
        bool excludeWinners);
    const QList<int> &Pool() const { return m_pool; }
    // The seal of the draw running or last run (SealNextDraw), none when it is not verifiable.
    void SetDrawSeal(std::optional<TSeal> seal) { m_seal = std::move(seal); }
    const std::optional<TSeal> &DrawSeal() const { return m_seal; }
    // The rows for a draw's winners, photos of folder, as the record takes them: the prize the
    // draw is for, each person by the names list, the pool the draw picked from (its seal's, for
    // a verifiable draw, with the draw's number and the pool's digest). Empty photos have none.
    QList<TWinnerRow> WinnerRows(const QStringList &photos, const QString &folder,
        const TNamesList &names, const QDateTime &now) const;

    // The winner at index of the winners newest first did not come: a row says so, and the next
    // draw is for that winner's prize. false when there is no such winner, or with error when the
    // row could not be written (it waits, as any row).
    bool MarkAbsent(qsizetype index, const QDateTime &now, QString *error = nullptr);
    // The newest winner of the last draw not marked absent nor voided, as an index of the winners
    // newest first; nullopt when the last draw has none left (or there was none).
    std::optional<qsizetype> NewestPresentOfLastDraw() const;
    // Every winner of the last draw that still stands (not absent, not voided), as indexes of the
    // winners newest first; empty when none does.
    QList<qsizetype> LastDraw() const;
    // Takes the last draw back: a void row for each of its winners that still stands, so that
    // their slots go back to the prize (the next draw is for it) and they may win again. Nothing
    // is deleted: the record stays a list of what happened. false when nothing stands, or with
    // error when the rows could not be written (they wait, as any row).
    bool VoidLastDraw(const QDateTime &now, QString *error = nullptr);
    // The winning row at index of the winners newest first; index must be valid.
    const TWinnerRow &Winner(qsizetype index) const;

    // Verifiable draws. The seal of the next draw: the party's seed (Records/seed.txt, made now
    // when the party has none: at its first verifiable draw), the draw's number (NextDrawNumber)
    // and its pool sorted, which is appended to Records/pools.csv before this returns, so that a
    // draw's pool is on disk before anyone can win it. false with error, and the draw must not
    // start, when the seed file is damaged (never replaced: a new seed would break the commitment
    // shown before the first draw), cannot be made, or the pool cannot be written.
    bool SealNextDraw(const QStringList &poolNames, TSeal *seal, QString *error = nullptr);
    // The party's seed, made when it has none yet (the operator switched verifiable draws on, so
    // that its commitment can be shown before the first draw); nullopt with error as above.
    std::optional<QByteArray> EnsureSeed(QString *error);
    // One more than the draws of the record: its highest draw number, or its draws of winners
    // when more (draws before verifiable ones were switched on count too).
    int NextDrawNumber() const;
    // The commitment of the party's seed, empty when it has none yet or it is damaged.
    QString Commitment() const;
    QString SeedFile() const { return SealFiles::SeedFor(m_record.FileName()); }
    QString RevealedFile() const { return SealFiles::RevealedFor(m_record.FileName()); }
    // "公布种子", after the party's draws: the seed's text, written beside the record
    // (RevealedFile) so that auditors have it with the record, and from then on the party takes no
    // verifiable draw (its picks could be computed ahead). nullopt with error when the party has
    // no usable seed or the file could not be written.
    std::optional<QString> RevealSeed(QString *error);
    bool SeedRevealed() const;
    QString PoolsFile() const { return SealFiles::PoolsFor(m_record.FileName()); }

    // How often waiting rows are tried again, and whether a try may happen now (the window holds
    // them back during a draw, whose ticks a write would delay; its end writes anyway).
    void SetRetry(int intervalMs, std::function<bool()> mayTry);

signals:
    // Rows that waited reached the disk by a retry.
    void Changed();

private:
    bool AppendUnsaved(QString *error);
    // The seed on disk: nullopt with error when there is none (missing: error empty) or it is
    // damaged.
    std::optional<QByteArray> ReadSeed(QString *error) const;
    // Absent rows at the record's end, after its last winning row, of the prize at index.
    int Replacements(int prize) const;

    TInstallation m_installation;
    TWinnersRecord m_record;
    TPartyRows m_rows;
    qsizetype m_saved = 0;
    QStringList m_problems;
    std::unique_ptr<QLockFile> m_lock;
    TPrizeList m_prizes;
    TPrizeMedia m_media;
    TFileStamp m_prizesStamp; // of the file as read last
    std::optional<int> m_chosenPrize;
    QString m_prizeOnStage;
    QList<int> m_pool;
    std::optional<TSeal> m_seal;
    QTimer *m_retry = nullptr;
    std::function<bool()> m_mayTry;
};
