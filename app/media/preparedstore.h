#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <array>
#include <filesystem>
#include <optional>

#include "media/jpegdecoder.h"
#include "media/preparedentry.h"

// Prepared pictures kept on disk between starts, one file per picture (PreparedEntry) in a folder
// of their own, the user's cache folder. Bounded: once the entries pass the bound, the least
// recently used go first. An entry is written whole or not at all (a temporary file renamed) and
// checked whenever it is read; one that fails a check is deleted, never shown. Safe to call from
// several threads at once; nothing here throws.
//
// The entries are sealed with a secret of the user's, kept in the folder (kSecretName, readable by
// its owner only), made at the first use: an entry that anyone else wrote or changed is refused
// like a damaged one. Only plain files are read: a FIFO or a device under an entry's name is a
// miss, never waited on, and its name is removed as a damaged entry's is.
//
// A folder that cannot be created or listed, or a secret that can neither be read nor made,
// disables the store; a folder that cannot be written to (full, read-only) makes it read-only for
// the rest of the run, since every later picture would be encoded for nothing. Either way
// Problem() says so in one line and the caller decodes as it would without the store. Files in
// the folder that are not the store's own are left alone.
class TPreparedStore
{
public:
    static constexpr qint64 kDefaultMaxBytes = 2ll << 30;
    static constexpr char kSecretName[] = "entries.key";

    // Creates the folder when missing, reads its secret (made when missing), lists its entries and
    // removes temporary files that a crash left behind.
    explicit TPreparedStore(const QString &folder, qint64 maxBytes = kDefaultMaxBytes);

    // The picture kept for key, if there is one and it passes every check; a hit counts as a use.
    std::optional<TDecodedPicture> Load(const TPreparedKey &key);
    // Whether an entry is kept for key, from the listing alone: its bytes are checked when it is
    // loaded. A hit counts as a use, as a load's does (the entry is not read, only its file's time
    // set), so that the folder in use is the last to leave. Cheap enough to ask for every photo of
    // a folder.
    bool Has(const TPreparedKey &key);
    // Keeps picture under key, replacing what was kept for it. false with error set ("Unable to
    // write to <path>" when the disk refused) when it was not kept.
    bool Save(const TPreparedKey &key, const TDecodedPicture &picture, QString *error = nullptr);

    bool Enabled() const;
    bool Writable() const;
    QString Problem() const; // why it is disabled or read-only; empty while all is well
    qint64 Bytes() const; // what its entries take on disk
    QString Folder() const { return m_folder; }
    QString PathOf(const QString &entryName) const;

private:
    using TTime = std::filesystem::file_time_type;
    struct TEntry {
        qint64 bytes = 0;
        TTime lastUse;
    };
    void Scan();
    TTime NextUse(); // a time later than every use before it
    // Counts a use of the entry now, in the listing and in its file's time; false when it is no
    // longer kept. The caller holds the entry's file lock.
    bool Touch(const QString &name);
    QStringList TakeLeastRecentlyUsed(const QString &keep);
    void Remove(const QStringList &names);
    // Whatever touches an entry's file (read and check, write, delete) holds its lock, so that
    // an entry found damaged is never confused with a new one written meanwhile.
    QMutex &FileLock(const QString &name);

    const QString m_folder;
    const std::filesystem::path m_root;
    const qint64 m_maxBytes;
    std::array<QMutex, 64> m_fileLocks; // taken before m_mutex, one at a time
    mutable QMutex m_mutex; // guards everything below
    QHash<QString, TEntry> m_entries; // by file name
    qint64 m_bytes = 0;
    TTime m_lastUse = TTime::min(); // the clock's epoch is not the calendar's
    bool m_enabled = false;
    bool m_writable = false;
    QString m_problem;
    QByteArray m_secret; // set before the store is enabled, then never changed
};
