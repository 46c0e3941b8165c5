/*
 * Measures how the main window copes with winners records of growing length. For each size it
 * builds a throwaway installation on disk, with photos, background, settings and a generated
 * record, then times the window's construction and the last tick of several draws. Fakes stand in
 * for dialogs, sound and desktop, and the draw timer is fired by hand, so the run needs no user
 * and does not wait for timer intervals. Results become table rows, while progress goes to stderr.
 */
#include "recordbench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>

#include "core/winnersrecord.h"
#include "testsupport.h"
#include "unitMain.h"

namespace
{

constexpr int kPhotos = 60;
constexpr int kDraws = 5;

// A party's record of rows winners: every tenth photo name of a big folder, a few absent rows
// among them, under the one prize the installation draws for.
QByteArray RecordOf(int rows, const QString &folder)
{
    // The guest names never coincide with the p1.jpg to p60.jpg files on disk, so the record is
    // long but holds no row for a photo that can be drawn.
    QByteArray bytes = WinnersCsv::Header();
    // An estimate of 140 bytes a row, which saves repeated regrowth on large records.
    bytes.reserve(qsizetype(rows) * 140);
    TWinnerRow row;
    row.time = QStringLiteral("2026-12-18T20:00:00+08:00");
    row.prize = QStringLiteral("纪念奖");
    row.folder = folder;
    row.poolSize = rows + kPhotos;
    for (int i = 0; i < rows; ++i) {
        row.photo = QStringLiteral("guest%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
        row.name = QStringLiteral("来宾%1").arg(i);
        row.department = QStringLiteral("部门%1").arg(i % 40);
        // Rows 49, 99, 149 and so on are absent, two in every hundred.
        row.status = i % 50 == 49 ? kAbsent : kWon;
        bytes += WinnersCsv::Line(row);
    }
    return bytes;
}

// Goes through nanoseconds because elapsed() would drop the fractions of a millisecond.
double Ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

// Needs a GUI application object to exist already, since it creates a window and processes events.
QString RunRecordBench(const QList<int> &sizes)
{
    QString table;
    QTextStream out(&table);
    out << "| record rows | file | open (window made, record read and listed) | draw's end p50 | "
           "draw's end max |\n|---:|---:|---:|---:|---:|\n";
    for (const int rows : sizes) {
        QTemporaryDir dir;
        const QString root = dir.path() + QLatin1Char('/');
        for (int i = 1; i <= kPhotos; ++i)
            TestFiles::WriteJpeg(root + QStringLiteral("photos/p%1.jpg").arg(i), 64, 48);
        const QString photos = root + QStringLiteral("photos");
        QImage background(64, 48, QImage::Format_RGB32);
        background.fill(Qt::darkGreen);
        QDir().mkpath(root + QStringLiteral("Background"));
        background.save(root + QStringLiteral("Background/bg.bmp"), "BMP");
        TestFiles::Write(root + QStringLiteral("Setting/OPTIONS.INI"),
            QStringLiteral("[General]\nstrPhotosPath=%1\nbolExcludeWinners=True\nbolBkMusic=False\n"
                           "bolEndMusic=False\nstrPhotoShowTimer=50\n")
                .arg(photos)
                .toUtf8());
        // The count must exceed the winners already recorded, or nothing would be left to draw:
        // 1000 rows give a count of 2060.
        TestFiles::Write(root + QStringLiteral("Setting/PRIZES.INI"),
            QStringLiteral("[1]\nName=纪念奖\nCount=%1\n").arg(rows * 2 + kPhotos).toUtf8());
        const QByteArray record = RecordOf(rows, photos);
        TestFiles::Write(root + QStringLiteral("Records/winners.csv"), record);

        // The fakes and the cache folder are declared before the window, so they are destroyed
        // after it and the pointers in services stay valid for its whole life.
        FakeDialogs dialogs;
        FakeSound sound;
        FakeDesktop desktop;
        QTemporaryDir cache;
        TMainServices services;
        services.exePath = root + QStringLiteral("tavelmira");
        services.dialogs = &dialogs;
        services.sound = &sound;
        services.desktop = &desktop;
        services.cacheFolder = cache.path();

        QElapsedTimer timer;
        // Started after all files are written, so the figure covers the window's construction
        // alone.
        timer.start();
        auto window = std::make_unique<TfrmMain>(services);
        const double open = Ms(timer);
        // From here a tick happens only through Fire, which lets each one be timed separately.
        window->tmr1->SetManual(true);
        window->resize(1920, 1080);

        std::vector<double> ends;
        for (int draw = 0; draw < kDraws; ++draw) {
            window->btnBeginClick();
            for (int tick = 0; tick < 3; ++tick) {
                window->tmr1->Fire();
                // A tick may still be waiting when Fire returns, so events are processed until it
                // is through; otherwise the next one would start too early.
                while (window->TickWaiting())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
            // The same button starts and stops a draw. This click comes before the timer restarts,
            // so its own cost is not counted.
            window->btnBeginClick();
            // The tick that ends the draw: the winner written, the pool and the page refreshed.
            timer.restart();
            window->tmr1->Fire();
            while (window->TickWaiting())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            ends.push_back(Ms(timer));
            std::fprintf(stderr, "bench: draw %d ended in %.1f ms\n", draw + 1, ends.back());
        }
        // A box means the measure is of something else than a draw: say which.
        for (const FakeDialogs::Box &box : dialogs.boxes)
            std::fprintf(stderr, "bench: box %s: %s\n", qPrintable(box.kind), qPrintable(box.text));
        // Sorting puts the median of the five times at index 2 and the slowest at the back.
        std::sort(ends.begin(), ends.end());
        // The size is that of the generated record, before the draws add their winners, in units
        // of a million bytes.
        out << rows << " | " << QString::number(double(record.size()) / 1e6, 'f', 1) << " MB | "
            << QString::number(open, 'f', 0) << " ms | "
            << QString::number(ends[ends.size() / 2], 'f', 1) << " ms | "
            << QString::number(ends.back(), 'f', 1) << " ms |\n";
        out.flush();
        std::fprintf(stderr, "bench: record of %d rows measured\n", rows);
    }
    return table;
}
