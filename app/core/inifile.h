#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

#include "platform/filestamp.h"

// The settings file object: one per INI file path. Opening does no I/O; every read sees the file's
// current content (an edit made by hand counts at the next read); every write updates the file on
// disk before it returns, replacing it atomically (temporary file in the same folder, flushed,
// renamed over the old one).
//
// The draw reads options at every tick, so a read takes only the file's stamp (StampOf) and
// answers from the content read last while the stamp holds. File times advance in steps (a clock
// tick, two seconds on FAT): a second edit of the same size within the step of the first keeps
// the stamp. So a stamp is trusted only for content read at least settle after the stamp was first
// seen, when any later edit must fall into a later step; until then every read reads the file.
//
// Files are UTF-8. Reading accepts a UTF-8 byte-order mark and CRLF line ends; a write keeps the
// file's line-end style and every line it does not change (comments, unknown keys, blanks, order).
class TIniFile
{
public:
    explicit TIniFile(const QString &fileName,
        std::chrono::milliseconds settle = std::chrono::milliseconds(2000));

    const QString &FileName() const { return m_fileName; }

    // The key's value as stored (blanks around it removed), or def when the file, the section
    // or the key is missing.
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // The key's value as stored, or nothing when the file, the section or the key is missing.
    std::optional<QString> Value(const QString &section, const QString &key) const;
    // Creates file, section and key as needed; replaces a value in place; appends a new key at the
    // end of its section. Throws EIniFileException("Unable to write to <path>") on failure.
    void WriteString(const QString &section, const QString &key, const QString &value);
    // Several keys of one section set in one replace of the file, in order, as WriteString would
    // set them one after the other: a crash leaves the file with all of them or none.
    void WriteStrings(const QString &section, const QList<std::pair<QString, QString>> &values);

    // The key's text as a whole number, or def when missing or not a number.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    void WriteInteger(const QString &section, const QString &key, int value);

private:
    // The content as read last, with what has been looked up in it.
    struct TCache {
        TFileStamp stamp;
        bool readable = false;
        QByteArray content;
        bool trusted = false; // read at least settle after its stamp was first seen
        QHash<QString, std::optional<QString>> lookups; // by section and key
    };

    const TCache &Current() const;

    QString m_fileName;
    std::chrono::milliseconds m_settle;
    mutable std::optional<TCache> m_cache;
    mutable QElapsedTimer m_stampSeen; // since the cached stamp was first seen
};

// The text operations behind TIniFile, on file content in memory (also the fuzzing entry points).
namespace IniText
{
// Value of section/key in content, if present. Section and key names compare case-insensitively.
std::optional<QString> Lookup(
    const QByteArray &content, const QString &section, const QString &key);
// content with section/key set to value, every other line kept byte for byte.
QByteArray WithValue(
    const QByteArray &content, const QString &section, const QString &key, const QString &value);
// Converts an INI integer text; nullopt when it is not a whole number in range.
std::optional<int> ToInteger(const QString &text);

// A section header and the lines after it, up to the next header.
struct TSection {
    QString name; // as written between the brackets, trimmed
    QByteArray body;
    qsizetype offset = 0; // of the header line in the content
    QByteArray header; // the header line as written, with its line break
};
// Every section header in file order, repeated ones too, recognised as Lookup recognises them.
QList<TSection> Sections(const QByteArray &content);
// The line end a write inserts into content: that of its first line break, else the platform's.
QByteArray LineEnd(const QByteArray &content);
} // namespace IniText
