#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/nameslist.h"
#include "platform/filestamp.h"

class QFileSystemWatcher;
class QTimer;
namespace Files
{
struct TFolderListing;
}

// The photo library: the JPEG files of one folder, the files of it the draw leaves out, its names
// list, and the folder kept up with on disk. Photos copied in, taken out or renamed are taken
// once the folder has been quiet for a while, unless the owner says a change may not be taken
// now (a draw goes on with the photos it started with): then it waits for CatchUp. It shows
// nothing: Changed says that the listing is new, and the window decides what follows.
class TPhotoLibrary : public QObject
{
    Q_OBJECT
public:
    // A copy of hundreds of photos into the folder makes an event for each: the folder is listed
    // again once it has been quiet this long.
    static constexpr int kSettleMs = 1000;

    explicit TPhotoLibrary(QObject *parent = nullptr);
    ~TPhotoLibrary() override;

    // Lists folder and watches it instead of the one before. Throws EInOutError for a folder
    // that cannot be listed, and the library stays as it was.
    void Load(const QString &folder);

    const QString &Folder() const { return m_folder; } // without a separator at its end
    const QStringList &Photos() const { return m_photos; } // by name
    // The folder's other files, and photos whose names the record could not keep, as a report
    // shows them; the names list is none of them.
    const QStringList &Skipped() const { return m_skipped; }
    QString PathOf(const QString &fileName) const; // a file of the folder
    // Photos of the listing that turned out not to be readable (a draw or the preparation tried),
    // each once, until the next listing. true when photo was not among them yet.
    bool MarkUnreadable(const QString &photo);
    const QStringList &Unreadable() const { return m_unreadable; }
    const TNamesList &Names() const { return m_names; }
    // The names list read again when names.csv or names.xlsx changed on disk since it was read
    // (edited, added or taken away); true when it was.
    bool ReadNamesIfChanged();

    // Whether a change seen on disk may be taken now; asked when the folder has settled.
    void SetMayReload(std::function<bool()> mayReload) { m_mayReload = std::move(mayReload); }
    // A change was seen that could not be taken then.
    bool ChangeWaiting() const { return m_changeWaiting; }
    // The folder is watched (one deleted is not, until CatchUp finds it back).
    bool Watched() const;
    // The folder listed again, as after it settled.
    void Reload();
    // At rest again: a change that waited is taken, and a folder put back (a drive plugged in
    // again) is watched and listed again.
    void CatchUp();

signals:
    // The library is a new listing (Load, or a change on disk taken).
    void Changed();

private:
    void Take(const QString &folder, const Files::TFolderListing &listing);
    void ReadNames();
    QList<TFileStamp> NamesStamps() const;
    void Watch();

    QString m_folder;
    QStringList m_photos;
    QStringList m_skipped;
    QStringList m_unreadable;
    TNamesList m_names;
    QList<TFileStamp> m_namesStamps; // of names.csv and names.xlsx
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_settle = nullptr;
    std::function<bool()> m_mayReload;
    bool m_changeWaiting = false;
};
