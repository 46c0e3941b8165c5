#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/installation.h"
#include "core/prizes.h"
#include "platform/filestamp.h"

// A prize's own stage music and background (Music= and Background= of the prize list) as the draws
// use them: each file found from the installation (TInstallation::AssetPath) and checked before
// it is needed, and again only once it has changed (its stamp); one line for the winners page for
// each file that does not serve; and what the stage plays and shows for a prize, the default
// standing in for a file that does not serve.
//
// Nothing a file holds can stop the program: a folder, a FIFO or a device is no file, a WAV is
// judged by its first chunks (CheckWavFile, which reads at most a megabyte of it), a picture is
// read by the background loader (LoadPictureFile) with its size caps. A picture that reads is
// kept, within a bound, for the stage to show without reading it again.
class TPrizeMedia
{
public:
    explicit TPrizeMedia(const TInstallation &installation);

    // Checks the files the prizes name (a file checked before only when it changed); true when
    // the problems changed.
    bool Check(const QList<TPrize> &prizes);
    // One line for each file that does not serve, in the order of the prizes:
    // "一等奖：音乐文件不存在：/party/a.wav", "一等奖：背景图片无法读取：/party/b.png".
    const QStringList &Problems() const { return m_problems; }

    // The file a draw of prize loops: its own music when that plays, else Sounds/music.wav (also
    // without a prize).
    QString Music(const TPrize *prize);
    // The picture the stage shows for prize: its own background when that reads; a null image
    // (the operator's background stays) otherwise, or without a prize.
    QImage Background(const TPrize *prize);

private:
    enum class TKind { Music, Background };
    enum class TVerdict { Serves, Missing, Unusable };
    struct TChecked {
        TFileStamp stamp;
        TVerdict verdict = TVerdict::Missing;
    };

    // What the file says now: the verdict kept while its stamp holds, else a new check.
    TVerdict Verdict(TKind kind, const QString &path);
    static QString Key(TKind kind, const QString &path);
    static QString PictureKey(const QString &path, const TFileStamp &stamp);
    QImage ReadPicture(const QString &path, const TFileStamp &stamp);

    TInstallation m_installation;
    QHash<QString, TChecked> m_checked; // by kind and path, of the files the prizes name
    QCache<QString, QImage> m_pictures; // by path and stamp; the cost in KiB
    QImage m_lastPicture; // the picture read last, kept whatever its size
    QString m_lastPictureKey;
    QStringList m_problems;
};
