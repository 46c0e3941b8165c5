/*
 * Keeps the state of the stage and emits Changed for the views to read it back. StartGrid sets the
 * number of tiles, which ShowTiles and ShowDecided only fill; NextPage builds new ones from the
 * winners given to SetPages. A notice and the question tied to it end together, by the timer or by
 * a command.
 */
#include "draw/stagemodel.h"

#include <QTimer>

namespace
{
// How long a notice stays on the stage, and an absent winner's question waits for its answer.
constexpr int kNoticeMs = 5000;
} // namespace

TStageModel::TStageModel(QObject *parent)
    : QObject(parent)
    , m_noticeTimer(new QTimer(this))
{
    m_noticeTimer->setSingleShot(true);
    connect(m_noticeTimer, &QTimer::timeout, this, &TStageModel::HideNotice);
}

// Emits nothing: tiles keep the plates they have until RefreshPlates.
void TStageModel::SetPlates(std::function<TPlateText(const QString &)> plateFor)
{
    m_plateFor = std::move(plateFor);
}

TPlateText TStageModel::PlateFor(const QString &photo) const
{
    // Calling an empty std::function throws, so before SetPlates a photo gets an empty plate.
    return photo.isEmpty() || !m_plateFor ? TPlateText() : m_plateFor(photo);
}

bool TStageModel::ShowPhoto(const QString &photo)
{
    if (photo == m_photoOnShow)
        return false;
    m_photoOnShow = photo;
    emit Changed();
    return true;
}

void TStageModel::StartGrid(int tiles)
{
    m_tiles = QList<TTile>(std::max(0, tiles));
    emit Changed();
}

void TStageModel::HideGrid()
{
    if (m_tiles.isEmpty())
        return;
    m_tiles.clear();
    emit Changed();
}

bool TStageModel::ShowTiles(const QStringList &photos)
{
    bool changed = false;
    // The shorter list sets the end. With tiles A, B, C and photos "", B, D only the third tile
    // changes, and Changed goes out once after the loop.
    for (int i = 0; i < photos.size() && i < m_tiles.size(); ++i) {
        const QString &photo = photos.at(i);
        if (photo.isEmpty() || photo == m_tiles.at(i).photo)
            continue;
        m_tiles[i] = { photo, PlateFor(photo) };
        changed = true;
    }
    if (changed)
        emit Changed();
    return changed;
}

void TStageModel::RefreshPlates()
{
    for (TTile &tile : m_tiles)
        tile.plate = PlateFor(tile.photo);
    // Emitted even without tiles: the single frame's plate is not stored here, so a view has to
    // ask for it again.
    emit Changed();
}

bool TStageModel::ShowDecided(const QStringList &winners)
{
    if (m_tiles.isEmpty())
        return !winners.isEmpty() && ShowPhoto(winners.first());
    bool changed = false;
    for (int i = 0; i < winners.size() && i < m_tiles.size(); ++i) {
        // Unlike in ShowTiles, an empty name is not skipped here and would empty its tile.
        if (m_tiles.at(i).photo == winners.at(i))
            continue;
        m_tiles[i] = { winners.at(i), PlateFor(winners.at(i)) };
        changed = true;
    }
    if (changed)
        emit Changed();
    return changed;
}

void TStageModel::SetPages(const QStringList &winners, int perPage)
{
    m_pages = { winners, perPage, 0 };
    emit Changed();
}

void TStageModel::NextPage()
{
    if (!m_pages.More())
        return;
    // Stepped before OnPage is asked, so that the tiles are built from the new page.
    ++m_pages.page;
    const QStringList winners = m_pages.OnPage();
    m_tiles.clear();
    for (const QString &photo : winners)
        m_tiles.append({ photo, PlateFor(photo) });
    emit Changed();
}

void TStageModel::SetPrizeText(const QString &text)
{
    if (text == m_prizeText)
        return;
    m_prizeText = text;
    emit Changed();
}

QString TStageModel::Line() const
{
    const QString page = m_pages.Text();
    if (page.isEmpty())
        return m_prizeText;
    return m_prizeText.isEmpty() ? page : m_prizeText + QStringLiteral("  ") + page;
}

void TStageModel::ShowNotice(const QString &text, int ms)
{
    m_notice = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_absentAsked.reset();
    // Restarting a running timer gives a second notice its full time; an ms of 0 or less means
    // kNoticeMs.
    m_noticeTimer->start(ms > 0 ? ms : kNoticeMs);
    emit Changed();
}

void TStageModel::HideNotice()
{
    m_noticeTimer->stop();
    m_absentAsked.reset();
    if (m_notice.isEmpty())
        return;
    m_notice.clear();
    emit Changed();
}

void TStageModel::AskAbsent(qsizetype row, const QString &text)
{
    ShowNotice(text);
    // Set after ShowNotice, which drops the question of the notice before.
    m_absentAsked = row;
}

void TStageModel::SetBlank(bool on)
{
    if (on == m_blank)
        return;
    m_blank = on;
    emit Changed();
}

// Resets the fields itself, so that Changed goes out once. The prize text and the blank cover are
// kept.
void TStageModel::Clear()
{
    m_noticeTimer->stop();
    m_absentAsked.reset();
    m_notice.clear();
    m_tiles.clear();
    m_pages = {};
    m_photoOnShow.clear();
    emit Changed();
}
