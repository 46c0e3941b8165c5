#include "media/preparedstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <system_error>

#include "platform/durablefile.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace
{

// An entry of a 100 MP picture of pure noise stays below this; anything larger is not an entry.
constexpr qint64 kMaxEntryBytes = 256ll << 20;
// A temporary file this old belongs to no write in progress (one takes milliseconds), not even
// one of another copy of the program using the same folder.
constexpr auto kLeftoverAge = std::chrono::minutes(10);

// What the writes leave behind when the program stops between creating a temporary file and
// renaming it: the entry's or the secret's name with a suffix.
bool IsLeftoverName(const QString &name)
{
    const QString secretName = QLatin1String(TPreparedStore::kSecretName);
    if (name.startsWith(secretName + u'.'))
        return true;
    const qsizetype dot = name.indexOf(QLatin1String(".prep."));
    return dot > 0 && PreparedEntry::IsEntryName(name.left(dot + 5));
}

// A new secret under path, unless one is there already. The file is made with its owner's
// permissions only (QTemporaryFile's), written whole and flushed to the disk under a temporary
// name, then renamed: a crash never leaves part of a secret, and the rename never replaces a file
// (nor writes through a link), so of two copies of the program starting at once the first to
// rename wins and the other reads its secret. false when there is still no secret under path.
bool MakeSecret(const QString &path)
{
    QByteArray secret(PreparedEntry::kSecretBytes, '\0');
    QRandomGenerator::system()->fillRange(
        reinterpret_cast<quint32 *>(secret.data()), secret.size() / qsizetype(sizeof(quint32)));
    QString temporary;
    {
        // Its handle closes with the object, not with close(): on Windows the write below could
        // not open the file while it stays open here.
        QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
        if (!file.open())
            return false;
        temporary = file.fileName();
        file.setAutoRemove(false);
    }
    if (!DurableFile::Append(temporary, secret) || !Files::RenameToNewName(temporary, path))
        QFile::remove(temporary);
    return QFileInfo::exists(path);
}

// The secret the entries of folder are sealed with; empty, with problem set, when it can neither
// be read nor made.
QByteArray ReadSecret(const QString &folder, QString &problem)
{
    const QString path = folder + u'/' + QLatin1String(TPreparedStore::kSecretName);
    if (!QFileInfo::exists(path) && !MakeSecret(path)) {
        problem = QStringLiteral("Unable to create %1").arg(QDir::toNativeSeparators(path));
        return {};
    }
    // Read back even when made just now: another copy's may have won.
    QFile file;
    QByteArray secret;
    if (Files::OpenPlainFile(file, path))
        secret = file.read(PreparedEntry::kSecretBytes + 1);
    if (secret.size() != PreparedEntry::kSecretBytes) {
        problem = QStringLiteral("Unable to read %1").arg(QDir::toNativeSeparators(path));
        return {};
    }
    return secret;
}

QString NoMemoryText()
{
    return QStringLiteral("Not enough memory to keep the picture");
}

} // namespace

TPreparedStore::TPreparedStore(const QString &folder, qint64 maxBytes)
    : m_folder(folder)
    , m_root(folder.toStdU16String())
    , m_maxBytes(maxBytes)
{
    try {
        if (m_folder.isEmpty())
            m_problem = QStringLiteral("There is no cache folder to keep prepared pictures in");
        else if (!QDir().mkpath(m_folder))
            m_problem
                = QStringLiteral("Unable to create %1").arg(QDir::toNativeSeparators(m_folder));
        else if (m_secret = ReadSecret(m_folder, m_problem); !m_secret.isEmpty())
            Scan();
    } catch (...) {
        m_enabled = false;
        m_problem = NoMemoryText();
    }
}

void TPreparedStore::Scan()
{
    std::error_code error;
    fs::directory_iterator it(m_root, error), end;
    if (error) {
        m_problem = QStringLiteral("Unable to read %1").arg(QDir::toNativeSeparators(m_folder));
        return;
    }
    const TTime now = TTime::clock::now();
    for (; it != end; it.increment(error)) {
        if (error)
            break;
        const QString name = QString::fromStdU16String(it->path().filename().u16string());
        const bool entry = PreparedEntry::IsEntryName(name);
        if (!entry && !IsLeftoverName(name))
            continue; // not the store's
        std::error_code fileError;
        const qint64 bytes = qint64(it->file_size(fileError));
        const TTime time = it->last_write_time(fileError);
        if (fileError || !it->is_regular_file(fileError))
            continue;
        if (entry) {
            // A time in the future (a clock set wrong once) would stay the newest for ever.
            const TTime lastUse = std::min(time, now);
            m_entries.insert(name, { bytes, lastUse });
            m_bytes += bytes;
            m_lastUse = std::max(m_lastUse, lastUse);
        } else if (now - time > kLeftoverAge) {
            fs::remove(it->path(), fileError);
        }
    }
    m_enabled = true;
    m_writable = true;
    // The bound may be smaller than on the last run.
    Remove(TakeLeastRecentlyUsed(QString()));
}

bool TPreparedStore::Enabled() const
{
    QMutexLocker lock(&m_mutex);
    return m_enabled;
}

bool TPreparedStore::Writable() const
{
    QMutexLocker lock(&m_mutex);
    return m_enabled && m_writable;
}

QString TPreparedStore::Problem() const
{
    QMutexLocker lock(&m_mutex);
    return m_problem;
}

qint64 TPreparedStore::Bytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

QString TPreparedStore::PathOf(const QString &entryName) const
{
    return m_folder + u'/' + entryName;
}

bool TPreparedStore::Has(const TPreparedKey &key)
{
    try {
        if (!key.IsValid())
            return false;
        const QString name = PreparedEntry::FileName(key);
        QMutexLocker fileLock(&FileLock(name));
        return Enabled() && Touch(name);
    } catch (...) {
        return false;
    }
}

bool TPreparedStore::Touch(const QString &name)
{
    TTime use;
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_entries.find(name);
        if (found == m_entries.end())
            return false;
        use = NextUse();
        found->lastUse = use;
    }
    // The file's time is the last use that the next run finds; where it cannot be set, the entry
    // only looks older than it is.
    std::error_code ignored;
    fs::last_write_time(m_root / name.toStdU16String(), use, ignored);
    return true;
}

std::optional<TDecodedPicture> TPreparedStore::Load(const TPreparedKey &key)
{
    try {
        if (!key.IsValid())
            return std::nullopt;
        const QString name = PreparedEntry::FileName(key);
        QMutexLocker fileLock(&FileLock(name));
        {
            // The listing made at the start and kept since answers a miss without the disk.
            QMutexLocker lock(&m_mutex);
            if (!m_enabled || !m_entries.contains(name))
                return std::nullopt;
        }
        std::optional<TDecodedPicture> picture;
        QFile file;
        if (Files::OpenPlainFile(file, PathOf(name)) && file.size() <= kMaxEntryBytes) {
            const QByteArray bytes = file.read(file.size());
            if (bytes.size() == file.size())
                picture = PreparedEntry::Read(bytes, key, m_secret);
        }
        file.close();
        // Whatever is under the name goes, a FIFO or a device too: remove() takes the name only,
        // never follows a link nor empties a folder.
        if (!picture) {
            {
                QMutexLocker lock(&m_mutex);
                m_bytes -= m_entries.take(name).bytes;
            }
            std::error_code ignored;
            fs::remove(m_root / name.toStdU16String(), ignored);
            return std::nullopt;
        }
        Touch(name);
        return picture;
    } catch (...) {
        return std::nullopt;
    }
}

bool TPreparedStore::Save(const TPreparedKey &key, const TDecodedPicture &picture, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    try {
        {
            QMutexLocker lock(&m_mutex);
            if (!m_enabled || !m_writable)
                return fail(m_problem);
        }
        QString text;
        const QByteArray bytes = PreparedEntry::Write(key, picture, m_secret, &text);
        if (bytes.isEmpty())
            return fail(text);
        if (bytes.size() > std::min(m_maxBytes, kMaxEntryBytes))
            return fail(QStringLiteral("The picture of %1 is too large to keep").arg(key.fileName));

        const QString name = PreparedEntry::FileName(key);
        QStringList leaving;
        {
            QMutexLocker fileLock(&FileLock(name));
            QSaveFile file(PathOf(name));
            // Never written in place: a reader sees the old entry or the new one, whole.
            file.setDirectWriteFallback(false);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
                || !file.commit()) {
                text = QStringLiteral("Unable to write to %1")
                           .arg(QDir::toNativeSeparators(PathOf(name)));
                QMutexLocker lock(&m_mutex);
                m_writable = false;
                m_problem = text;
                return fail(text);
            }
            QMutexLocker lock(&m_mutex);
            TEntry &entry = m_entries[name];
            m_bytes += bytes.size() - entry.bytes;
            entry = { bytes.size(), NextUse() };
            // The next run orders the entries by their files' times, which the system keeps more
            // coarsely than this clock.
            std::error_code ignored;
            fs::last_write_time(m_root / name.toStdU16String(), entry.lastUse, ignored);
            leaving = TakeLeastRecentlyUsed(name);
        }
        Remove(leaving);
        return true;
    } catch (...) {
        return fail(NoMemoryText());
    }
}

TPreparedStore::TTime TPreparedStore::NextUse()
{
    m_lastUse = std::max(TTime::clock::now(), m_lastUse + TTime::duration(1));
    return m_lastUse;
}

// The entries to remove so that the rest fit the bound, oldest use first, never `keep`; they are
// no longer counted when this returns.
QStringList TPreparedStore::TakeLeastRecentlyUsed(const QString &keep)
{
    if (m_bytes <= m_maxBytes)
        return {};
    std::vector<std::pair<TTime, QString>> byUse;
    byUse.reserve(size_t(m_entries.size()));
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (it.key() != keep)
            byUse.emplace_back(it->lastUse, it.key());
    std::sort(byUse.begin(), byUse.end());
    QStringList leaving;
    for (const auto &[use, name] : byUse) {
        if (m_bytes <= m_maxBytes)
            break;
        m_bytes -= m_entries.take(name).bytes;
        leaving.append(name);
    }
    return leaving;
}

// Deletes the files of entries taken out of the count, unless one was written again meanwhile.
void TPreparedStore::Remove(const QStringList &names)
{
    for (const QString &name : names) {
        QMutexLocker fileLock(&FileLock(name));
        {
            QMutexLocker lock(&m_mutex);
            if (m_entries.contains(name))
                continue;
        }
        std::error_code ignored;
        fs::remove(m_root / name.toStdU16String(), ignored);
    }
}

QMutex &TPreparedStore::FileLock(const QString &name)
{
    return m_fileLocks[qHash(name, 0) % m_fileLocks.size()];
}
