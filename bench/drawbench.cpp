/*
 * Builds throwaway installations on disk and runs timed draws on a real TfrmMain placed in them.
 * TBenchInstall writes the background and settings into a temporary folder and lends the window
 * fake services; TDrawRun makes the window from those and wraps its tick timer, so that the meter
 * hears of a tick before the work for it starts. Run() presses the begin button, collects the
 * meter's records until the caller's test is met, then presses it again and waits the draw out.
 * The services point into the installation, so it has to outlive the window.
 */
#include "drawbench.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QTimer>

#include <unistd.h>

#include "core/drawlogic.h"
#include "core/framing.h"
#include "core/timer.h"
#include "unitMain.h"
#include "widgets/controls.h"
#include "widgets/stageview.h"
#include "widgets/winnergrid.h"

namespace
{

QString Bool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// A short write counts as a failure, and the sizes compared are bytes of UTF-8, so a path with
// non-ASCII letters is measured properly. A folder that cannot be made shows up as a failed open.
bool WriteText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

bool WriteInstallation(const QString &folder, const TBenchInstall::TSettings &settings)
{
    const QString background = folder + QStringLiteral("/Background/bg.bmp");
    QDir().mkpath(folder + QStringLiteral("/Background"));
    // Both ways of placing the file refuse a name that is taken: link() fails on it and
    // QFile::copy() does not overwrite. Without this, writing an installation twice into the same
    // folder would fail.
    QFile::remove(background);
    // A hard link costs no copying, but it cannot cross file systems, hence the copy as second
    // choice.
    if (::link(QFile::encodeName(settings.background).constData(),
            QFile::encodeName(background).constData())
            != 0
        && !QFile::copy(settings.background, background))
        return false;
    // Auto-save is off so that closing a window leaves the installation as it was.
    const QString options = QStringLiteral("[General]\n"
                                           "bolSlowResultPhoto=False\n"
                                           "strPhotosPath=%1/\n"
                                           "strBackgroundPath=%2\n"
                                           "strPhotoShowTimer=%3\n"
                                           "bolPhotoCenter=True\n"
                                           "bolEndMusic=True\n"
                                           "bolBkMusic=True\n"
                                           "bolPhotoDefaultSize=%4\n"
                                           "bolAutoSaveFeature=False\n")
                                .arg(settings.photoFolder, background)
                                .arg(settings.interval)
                                .arg(Bool(settings.natural));
    if (settings.gridTiles > 1
        && !WriteText(folder + QStringLiteral("/Setting/PRIZES.INI"),
            QStringLiteral("[1]\nName=Prize\nCount=100000\nPerDraw=%1\n").arg(settings.gridTiles)))
        return false;
    return WriteText(folder + QStringLiteral("/Setting/OPTIONS.INI"), options);
}

TBenchInstall::TBenchInstall(const TSettings &settings)
    : m_settings(settings)
{
    m_ok = m_dir.isValid() && WriteInstallation(m_dir.path(), settings);
}

// Every call hands out the same fakes and the same cache folder, so a window made after another
// one has closed finds the cache the first left; the second-start measurements depend on that. No
// file is created at exePath.
TMainServices TBenchInstall::Services()
{
    TMainServices services;
    services.exePath = m_dir.path() + QStringLiteral("/tavelmira");
    services.dialogs = &m_dialogs;
    services.sound = &m_sound;
    services.desktop = &m_desktop;
    services.cacheFolder = m_dir.path() + QStringLiteral("/cache"); // its own, made afresh
    return services;
}

QStringList TBenchInstall::Boxes() const
{
    QStringList boxes;
    for (const FakeDialogs::Box &box : m_dialogs.boxes)
        boxes << box.kind + QStringLiteral(": ") + box.text;
    return boxes;
}

void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TDrawRun::TDrawRun(TBenchInstall &install, TTickMeter &meter, bool naive)
    : m_meter(meter)
    , m_naive(naive)
{
    m_window = std::make_unique<TfrmMain>(install.Services());
    m_window->resize(kWindowWidth, kWindowHeight);
    m_window->show();
    Settle(300); // the first paint of the whole window is not a tick's
    TfrmMain *window = m_window.get();
    // Copied before OnTimer is replaced, since the wrapper below has to call the window's own
    // handler and not itself.
    const std::function<void()> tick = m_window->tmr1->OnTimer;
    m_window->tmr1->OnTimer = [this, window, tick] {
        m_meter.TickFired();
        if (m_naive) {
            NaiveTick();
            return;
        }
        tick();
        if (window->TickWaiting())
            m_meter.TickWaits();
    };
    if (install.Settings().gridTiles > 1) {
        const TWinnerGrid *grid = m_window->Grid();
        // The tiles change together: any of them differing is a new set on show.
        m_meter.Watch(m_window->Grid(), [grid] {
            // Folds the tiles' cache keys into one number in which position counts: keys 5 and 7
            // give 5,000,022, swapped they give 7,000,026. The arithmetic is unsigned, so a large
            // grid wraps round without harm.
            quint64 key = 0;
            for (int i = 0; i < grid->Count(); ++i)
                key = key * 1'000'003 + quint64(grid->Tile(i).picture.image.cacheKey());
            return qint64(key);
        });
    } else {
        m_meter.Watch(m_window->imgBMP);
    }
}

bool TDrawRun::OnFirstScreen() const
{
    return m_window->screen() == QGuiApplication::screens().constFirst();
}

bool TDrawRun::SetStageWindow(bool open)
{
    // The meter lets go of the picture before the window can be deleted.
    m_meter.WatchMirror(nullptr);
    m_window->SetStageWindow(open);
    TStageView *view = m_window->StageWindow();
    if (view)
        m_meter.WatchMirror(view->Image());
    return (view != nullptr) == open;
}

// The meter belongs to the caller and goes on to the next run, so it has to forget the watched
// widgets while they still exist.
TDrawRun::~TDrawRun()
{
    m_meter.Unwatch();
    m_meter.onTick = nullptr;
    m_window.reset();
}

bool TDrawRun::Run(const std::function<bool(const std::vector<TTick> &)> &done, int timeoutMs)
{
    TfrmMain &frm = *m_window;
    QEventLoop loop;
    bool finished = false;
    // Ticks that come after the test was met are still recorded, so Ticks() can hold more than the
    // caller waited for, but done() is not asked again. The callback refers to locals and is
    // therefore cleared before returning.
    m_meter.onTick = [&] {
        m_ticks.push_back({ m_meter.ticks.back(), G_strCurrentPhoto });
        if (!finished && done(m_ticks)) {
            finished = true;
            loop.quit();
        }
    };
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(timeoutMs);
    m_meter.dropped = 0;
    m_meter.longestEventMs = 0;
    m_beganNs = NowNs();
    frm.btnBeginClick();
    loop.exec();

    // Stop as the operator does; the tick after the stop ends the draw.
    frm.btnBeginClick();
    // The naive wrapper returns before the window's own handler, so no stopping tick would switch
    // the timer off and the loop below would wait out its 60 seconds.
    if (m_naive)
        frm.tmr1->SetEnabled(false);
    QElapsedTimer stopping;
    stopping.start();
    while (frm.tmr1->Enabled() && stopping.elapsed() < 60000)
        Settle(5);
    // Time for the last picture to be painted and reported while the callback is still in place.
    Settle(30);
    m_meter.onTick = nullptr;
    return finished;
}

void TDrawRun::NaiveTick()
{
    TfrmMain &frm = *m_window;
    frm.PickRandomPicture();
    const QString photo = G_strCurrentPhoto;
    const bool centre = frm.ReadBool(Options::TOption::PhotoCenter);
    const bool natural = frm.ReadBool(Options::TOption::PhotoDefaultSize);

    // The whole photo, decoded in full here and now, then scaled to the size it is shown at.
    QImageReader reader(photo);
    reader.setAutoTransform(true);
    const QImage full = reader.read();
    TDecodedPicture picture;
    // An unreadable photo leaves picture.ok false: the panel text still changes, but no new
    // picture is set.
    if (!full.isNull()) {
        const QSize stage = frm.bgMain->size();
        const QRect frame = Framing::NextFrameRect(frm.pnlPhoto->geometry(), stage, frm.StageTop(),
            centre, natural ? std::optional<QSize>(full.size()) : std::nullopt);
        const TDecodeRequest request = Framing::RequestFor(photo, full.size(), frame, stage);
        const QImage drawn = request.drawSize == full.size()
            ? full
            : full.scaled(request.drawSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        picture.ok = true;
        picture.uprightSize = full.size();
        picture.drawSize = request.drawSize;
        picture.area = request.visible;
        picture.image = drawn.copy(request.visible);
    }

    // What the real tick does to the window.
    frm.StatusBar->SetPanelText(2, QStringLiteral("照片位置: ") + photo);
    if (picture.ok)
        frm.imgBMP->SetPicture(picture);
    frm.pnlPhoto->show();
    if (centre)
        frm.pnlPhoto->move(HalfOf(frm.bgMain->width() - frm.pnlPhoto->width()),
            HalfOf(frm.bgMain->height() - frm.pnlPhoto->height()));
    if (natural && picture.ok)
        frm.pnlPhoto->resize(picture.uprightSize);
    frm.imgBMP->setGeometry(frm.pnlPhoto->rect());
}
