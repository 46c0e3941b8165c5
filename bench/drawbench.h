#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "meter.h"
#include "testsupport.h"
#include "unitMain.h"

class TfrmMain;

// The window the benchmark drives: 1920x1080, the options panel open, as on a big screen.
constexpr int kWindowWidth = 1920;
constexpr int kWindowHeight = 1080;

// An installation folder beside a make-believe executable: settings that point at a photo
// folder, a stage-sized background, silent sound and recording dialogs.
class TBenchInstall
{
public:
    struct TSettings {
        QString photoFolder;
        QString background; // a picture file, linked in as Background/bg.bmp
        int interval = 50;
        bool natural = false; // photos at their natural size rather than fitted into the frame
        int gridTiles = 0; // above 1: a prize list whose draws take that many winners at once
    };
    explicit TBenchInstall(const TSettings &settings);
    bool Ok() const { return m_ok; }
    const TSettings &Settings() const { return m_settings; }
    QString Folder() const { return m_dir.path(); }
    TMainServices Services();
    QStringList Boxes() const; // every box the program showed, as "kind: text"

private:
    TSettings m_settings;
    QTemporaryDir m_dir;
    bool m_ok = false;
    FakeDialogs m_dialogs;
    FakeSound m_sound;
    FakeDesktop m_desktop;
};

// Writes the settings of an installation in folder (for the start-up runs in a child process).
bool WriteInstallation(const QString &folder, const TBenchInstall::TSettings &settings);

// One draw on a real main window, the ticks timed by the meter (on the photo frame, or on the grid
// of tiles when the installation's draws take several winners). The naive draw replaces the
// tick with one that decodes the photo in full and scales it on the UI thread, the way a
// simple program would, and changes the window the same way the real tick does.
class TDrawRun
{
public:
    TDrawRun(TBenchInstall &install, TTickMeter &meter, bool naive);
    ~TDrawRun();

    struct TTick {
        TTickRecord record;
        QString photo;
    };
    // Starts the draw and keeps it running until done() says so after a tick (or timeoutMs
    // passed); then stops it and lets the stopping tick finish. Returns false on a timeout.
    bool Run(const std::function<bool(const std::vector<TTick> &)> &done, int timeoutMs);
    const std::vector<TTick> &Ticks() const { return m_ticks; }
    void ClearTicks() { m_ticks.clear(); }
    qint64 BeganNs() const { return m_beganNs; }
    TfrmMain &Window() { return *m_window; }
    // Whether the window stands on the first screen, where every draw is measured.
    bool OnFirstScreen() const;
    // Opens or closes the window's stage window; while it is open the meter waits for its
    // picture too (TTickMeter::WatchMirror). False when it is not as asked.
    bool SetStageWindow(bool open);

private:
    void NaiveTick();

    TTickMeter &m_meter;
    bool m_naive;
    std::unique_ptr<TfrmMain> m_window;
    std::vector<TTick> m_ticks;
    qint64 m_beganNs = 0;
};

// Lets the event loop run for ms milliseconds.
void Settle(int ms);
