#pragma once

// Helpers for tests of the main window: a temporary installation folder laid out as the program
// expects it beside its executable, a window started on it with recording stand-ins, and the
// ticks of a clock that runs only when a test fires it.

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "testsupport.h"
#include "unitMain.h"

struct TestInstall {
    QTemporaryDir dir;
    QTemporaryDir cacheDir;
    // Where the window keeps prepared pictures: a folder of the test's own, never the user's.
    QString cacheFolder = cacheDir.filePath("tavelmira");
    FakeDialogs dialogs;
    FakeSound sound;
    FakeDesktop desktop;
    QString exePath; // empty: tavelmira directly in the folder

    QString Folder() const { return dir.path() + QLatin1Char('/'); }
    QString Path(const QString &relative) const { return Folder() + relative; }
    QString Options() const { return Path("Setting/OPTIONS.INI"); }
    QString Feature() const { return Path("Setting/FEATURE.INI"); }

    // photos/ with count small JPEGs named p01.jpg..., and Background/bg.bmp.
    void AddDefaults(int photos = 3)
    {
        for (int i = 1; i <= photos; ++i)
            TestFiles::WriteJpeg(
                Path(QStringLiteral("photos/p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))), 40 + i,
                30 + i, i % 2 ? Qt::red : Qt::blue);
        AddBackground();
    }
    void AddBackground()
    {
        QDir().mkpath(Path("Background"));
        QImage background(64, 48, QImage::Format_RGB32);
        background.fill(Qt::darkGreen);
        QVERIFY(background.save(Path("Background/bg.bmp"), "BMP"));
    }
    void WriteOptions(const QByteArray &content) { TestFiles::Write(Options(), content); }
    QByteArray OptionsText() const { return TestFiles::Read(Options()); }

    TMainServices Services()
    {
        TMainServices services;
        services.exePath = exePath.isEmpty() ? Path("tavelmira") : exePath;
        services.dialogs = &dialogs;
        services.sound = &sound;
        services.desktop = &desktop;
        services.cacheFolder = cacheFolder;
        return services;
    }

    std::unique_ptr<TfrmMain> Start()
    {
        auto window = std::make_unique<TfrmMain>(Services());
        return window;
    }
};

// A window on the installation, 1028 x 750, whose clock runs only when a test fires it.
inline std::unique_ptr<TfrmMain> StartManual(TestInstall &install)
{
    auto frm = install.Start();
    frm->tmr1->SetManual(true);
    frm->resize(1028, 750);
    // A hidden window gets no resize events: the stage takes the size a shown one would have.
    frm->pnlRight->resize(798, 640);
    frm->bgMain->resize(798, 640);
    frm->FormResize(); // the prize line and the tiles placed for that stage, as a shown one does
    return frm;
}

// A manual window shown on the screen, for what only a shown window does (its close, its boxes'
// parent, its layout).
inline std::unique_ptr<TfrmMain> ShowManual(TestInstall &install)
{
    auto frm = StartManual(install);
    frm->show();
    if (!QTest::qWaitForWindowExposed(frm.get()))
        qFatal("the main window was not exposed");
    return frm;
}

// One tick as the clock gives it, waiting (without sleeping) until its photo is on show.
inline void Tick(TfrmMain &frm)
{
    frm.tmr1->Fire();
    QTRY_VERIFY_WITH_TIMEOUT(!frm.TickWaiting(), 10000);
}

// Draws once, to rest, and returns the photo on show.
inline QString DrawOnce(TfrmMain &frm)
{
    frm.btnBeginClick();
    Tick(frm);
    Tick(frm);
    frm.btnBeginClick();
    Tick(frm);
    return frm.PhotoOnShow();
}

// The rows of a record file as the program reads them.
inline QList<TWinnerRow> RecordRows(const QString &file)
{
    return WinnersCsv::Parse(TestFiles::Read(file)).rows;
}

// The nine lines the first start writes, for an installation in folder (with separator).
inline QByteArray DefaultOptionsText(const QString &folder)
{
    return QStringLiteral("[General]\n"
                          "bolSlowResultPhoto=False\n"
                          "strPhotosPath=%1photos/\n"
                          "strBackgroundPath=%1Background/bg.bmp\n"
                          "strPhotoShowTimer=50\n"
                          "bolPhotoCenter=True\n"
                          "bolEndMusic=True\n"
                          "bolBkMusic=True\n"
                          "bolPhotoDefaultSize=True\n"
                          "bolAutoSaveFeature=True\n")
        .arg(folder)
        .toUtf8();
}
