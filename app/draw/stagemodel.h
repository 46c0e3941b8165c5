#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/drawlogic.h"
#include "core/platetext.h"

class QTimer;

// What the stage shows, whichever window shows it: the single frame's photo or a grid of tiles
// with a photo and a plate each, the line over the stage, a notice for the hall, the blank cover,
// and the pages of a big draw's winners at rest. The main window's stage and the stage window on
// the projector both follow it; where things stand and the pictures at their sizes are each
// view's own. It changes only by the commands below, each of which says so by Changed().
class TStageModel : public QObject
{
    Q_OBJECT
public:
    struct TTile {
        QString photo; // empty: no photo yet
        TPlateText plate;
        bool operator==(const TTile &) const = default;
    };

    explicit TStageModel(QObject *parent = nullptr);

    // What a photo's plate says (the names list as it is now).
    void SetPlates(std::function<TPlateText(const QString &photo)> plateFor);
    TPlateText PlateFor(const QString &photo) const;

    // The single frame: the photo whose picture it shows, as the last tick or the rest left it.
    const QString &PhotoOnShow() const { return m_photoOnShow; }
    // Each command that can leave the stage as it was returns whether it changed it.
    bool ShowPhoto(const QString &photo);

    // The grid of a draw of several winners; 0 tiles: the single frame has the stage.
    int Tiles() const { return int(m_tiles.size()); }
    const TTile &Tile(int index) const { return m_tiles.at(index); }
    const QList<TTile> &GridTiles() const { return m_tiles; }
    void StartGrid(int tiles); // that many tiles without photos
    void HideGrid();
    // A tick's photos on the tiles, from the first; an empty photo leaves its tile as it was.
    bool ShowTiles(const QStringList &photos);
    // The plates again, after the names list or its box changed.
    void RefreshPlates();

    // The winners a stop decided, whether or not their pictures could be shown: each tile, or
    // the frame, names its winner; a view drops the picture it showed where the photo changed.
    bool ShowDecided(const QStringList &winners);

    // A big draw's winners at rest: the first page is the tiles the draw rests on.
    void SetPages(const QStringList &winners, int perPage);
    const DrawLogic::TWinnerPages &Pages() const { return m_pages; }
    bool MorePages() const { return m_pages.More(); }
    // The next page's winners on tiles of their own (a short last page has fewer).
    void NextPage();

    // The line over the stage: the prize of the winners on show or of the next draw, with the
    // page of a big draw's winners on show.
    void SetPrizeText(const QString &text);
    QString Line() const;

    // A notice for the hall, for ms (0: a notice's usual time); it goes by itself.
    void ShowNotice(const QString &text, int ms = 0);
    void HideNotice();
    const QString &Notice() const { return m_notice; }
    // The absent winner the notice asks about (the record's row), until the notice goes.
    void AskAbsent(qsizetype row, const QString &text);
    std::optional<qsizetype> AbsentAsked() const { return m_absentAsked; }

    bool Blank() const { return m_blank; }
    void SetBlank(bool on);

    // A new party or a draw taken back: nothing on the stage but its background.
    void Clear();

signals:
    void Changed();

private:
    std::function<TPlateText(const QString &)> m_plateFor;
    QString m_photoOnShow;
    QList<TTile> m_tiles;
    DrawLogic::TWinnerPages m_pages;
    QString m_prizeText;
    QString m_notice;
    QTimer *m_noticeTimer = nullptr;
    std::optional<qsizetype> m_absentAsked;
    bool m_blank = false;
};
