// The winners record under kills: a writer appends numbered rows as fast as it can and is killed
// at a random moment, 200 times over, each new writer going on where the file ends. After every
// kill, every row the writer had confirmed is in the file, the rows are 1, 2, 3… in order and
// whole, and the only damage a kill may leave is a torn line: the file's last, or one that a later
// writer closed. A kill inside a row's count leaves that row with the digits written before it
// (the reader keeps a winner with a wrong count rather than lose the winner); that row is then the
// last, unconfirmed one, and stays as it is.

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "core/winnersrecord.h"
#include "recordrows.h"
#include "testsupport.h"

namespace
{

constexpr int kKills = 200;

// The line numbers the problems name ("第 N 行：…").
QList<int> ProblemLines(const QStringList &problems)
{
    QList<int> lines;
    static const QRegularExpression pattern(QStringLiteral("^第 (\\d+) 行："));
    for (const QString &problem : problems) {
        const QRegularExpressionMatch match = pattern.match(problem);
        lines << (match.hasMatch() ? match.captured(1).toInt() : -1);
    }
    return lines;
}

} // namespace

class TestRecordCrash : public QObject
{
    Q_OBJECT

private slots:
    void confirmedRowsSurviveKills();
};

void TestRecordCrash::confirmedRowsSurviveKills()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The first writer makes the folder and the file.
    const QString path = dir.filePath("Records/winners.csv");
    QRandomGenerator random(20261217);
    QByteArray whole = WinnersCsv::Header(); // the file as it is without damage, grown as needed
    qint64 wholeRows = 0;
    qint64 onDisk = 0; // rows in the file after the last kill
    int killsBeforeFirstRow = 0, unconfirmedOnDisk = 0, tornTails = 0;
    QSet<qint64> cutCounts; // rows whose count a kill cut short
    QElapsedTimer clock;
    clock.start();

    for (int kill = 0; kill < kKills; ++kill) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(TAVEL_RECORD_WRITER), { path, QString::number(onDisk + 1) });
        QVERIFY2(writer.waitForStarted(10000), qPrintable(writer.errorString()));
        QList<qint64> confirmed;
        auto takeLines = [&] {
            while (writer.canReadLine())
                confirmed << writer.readLine().trimmed().toLongLong();
        };
        if (random.bounded(4) == 0) {
            // A few milliseconds after the start: often before the first row, at times in it.
            QThread::usleep(random.bounded(20000));
        } else {
            // After some confirmed rows, while the next append is under way.
            const int wanted = random.bounded(1, 10);
            while (confirmed.size() < wanted) {
                QVERIFY2(writer.waitForReadyRead(10000), "the writer stopped confirming rows");
                takeLines();
            }
            QThread::usleep(random.bounded(3000));
        }
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        takeLines();

        for (qsizetype i = 0; i < confirmed.size(); ++i)
            QCOMPARE(confirmed[i], onDisk + 1 + i);
        const qint64 lastConfirmed = confirmed.isEmpty() ? onDisk : confirmed.last();

        const QByteArray content = TestFiles::Read(path);
        const WinnersCsv::TParsed parsed = WinnersCsv::Parse(content);
        const qint64 rows = parsed.rows.size();
        const QString at = QStringLiteral("kill %1: %2 rows on disk, %3 confirmed")
                               .arg(kill + 1)
                               .arg(rows)
                               .arg(lastConfirmed);
        // The append cut short holds at most two rows, and may have reached the disk.
        QVERIFY2(rows >= lastConfirmed && rows <= lastConfirmed + 2, qPrintable(at));
        for (qint64 n = 1; n <= rows; ++n) {
            if (parsed.rows[n - 1] == NumberedRow(n))
                continue;
            TWinnerRow cut = NumberedRow(n);
            const QString count = QString::number(cut.poolSize);
            cut.poolSize = parsed.rows[n - 1].poolSize;
            const bool cutNow = n == rows && n > lastConfirmed && !content.endsWith('\n');
            if (!(parsed.rows[n - 1] == cut) || !count.startsWith(QString::number(cut.poolSize))
                || !(cutNow || cutCounts.contains(n)))
                QFAIL(qPrintable(at + QStringLiteral(": row %1 is not row %1").arg(n)));
            cutCounts.insert(n);
        }

        const QList<QByteArray> lines = content.split('\n');
        for (int line : ProblemLines(parsed.problems)) {
            QVERIFY2(line >= 1 && line <= lines.size(), qPrintable(at));
            const bool tornTail = line == lines.size();
            QVERIFY2(tornTail || lines[line - 1].endsWith(",\r"),
                qPrintable(at + QStringLiteral(": line %1 is damaged").arg(line)));
        }
        if (parsed.problems.isEmpty()) {
            // The rows as read: the ones checked above, a cut count included.
            for (; wholeRows < rows; ++wholeRows)
                whole += WinnersCsv::Line(parsed.rows[wholeRows]);
            // A last row without its line break yet is the start of its line in whole.
            QVERIFY2(content.isEmpty() || content == whole
                    || (!content.endsWith('\n') && whole.startsWith(content)),
                qPrintable(at));
        }

        killsBeforeFirstRow += confirmed.isEmpty();
        unconfirmedOnDisk += rows > lastConfirmed;
        tornTails += !content.isEmpty() && !content.endsWith('\n');
        onDisk = rows;
    }
    qInfo("%d kills in %.1f s: %lld rows on disk; %d kills before the writer confirmed a row, %d "
          "with the append in flight on disk, %d torn tails, %lld cut inside a count",
        kKills, clock.elapsed() / 1000.0, onDisk, killsBeforeFirstRow, unconfirmedOnDisk, tornTails,
        qint64(cutCounts.size()));
}

QTEST_GUILESS_MAIN(TestRecordCrash)
#include "tst_recordcrash.moc"
