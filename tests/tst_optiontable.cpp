// The options table against what depends on it: a new installation's file and the README's table
// of keys, which operators read to edit the file by hand.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "core/inifile.h"
#include "core/installation.h"
#include "core/options.h"
#include "platform/files.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Holds the options table to three things: the INI file written for a new installation, the key
// table in the README, and the values read back through Options::TOptions. Two of the tests walk
// Options::All(), so a new option is covered without being listed here. The tests that write files
// each work in their own temporary folder, so they share no state and can run in any order.
// Expected texts are spelled out in full, which means a changed default or key has to be changed
// here and in the README as well.
class TestOptionTable : public QObject
{
    Q_OBJECT

private slots:
    void keysAreUnique();
    void defaultsMakeTheNineLines();
    void firstFileKilledIsWholeOrAbsent();
    void readmeTableMatches();
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row.
    void onlyExactTrueIsTrue_data();
    void onlyExactTrueIsTrue();
    void optionSeenAtNextRead();
};

void TestOptionTable::keysAreUnique()
{
    QSet<QString> keys;
    for (const Options::TOptionInfo &info : Options::All()) {
        // Keys are compared in lower case, so two that differ only in case count as duplicates.
        QVERIFY2(!keys.contains(QString::fromLatin1(info.key).toLower()), info.key);
        keys.insert(QString::fromLatin1(info.key).toLower());
        // Compares addresses: Info() must return the very entry of the table, which is why the
        // loop takes info by reference and not as a copy.
        QCOMPARE(&Options::Info(info.option), &info);
    }
}

void TestOptionTable::defaultsMakeTheNineLines()
{
    QTemporaryDir dir;
    const TInstallation installation(dir.path() + QStringLiteral("/tavelmira"));
    QVERIFY(QDir().mkpath(installation.SettingFolder()));
    TIniFile file(installation.OptionsFile());
    Options::TOptions(file).WriteDefaults(installation);

    QFile written(installation.OptionsFile());
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The expected paths lie beside the tavelmira folder, not in it, and the photos path ends with
    // a separator.
    const QString sep = QString(Files::PathDelim());
    const QString folder = dir.path() + sep;
    const QStringList expected = {
        QStringLiteral("[General]"),
        QStringLiteral("bolSlowResultPhoto=False"),
        QStringLiteral("strPhotosPath=%1photos%2").arg(folder, sep),
        QStringLiteral("strBackgroundPath=%1Background%2bg.bmp").arg(folder, sep),
        QStringLiteral("strPhotoShowTimer=50"),
        QStringLiteral("bolPhotoCenter=True"),
        QStringLiteral("bolEndMusic=True"),
        QStringLiteral("bolBkMusic=True"),
        QStringLiteral("bolPhotoDefaultSize=True"),
        QStringLiteral("bolAutoSaveFeature=True"),
    };
    // Either line ending is accepted and empty lines are dropped, but the order of the keys
    // counts.
    QCOMPARE(QString::fromUtf8(written.readAll())
                 .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts),
        expected);
}

void TestOptionTable::firstFileKilledIsWholeOrAbsent()
{
#ifndef Q_OS_UNIX
    QSKIP("kills the writer with SIGKILL");
#else
    // A child process writes a new installation's file and is killed, in half the trials the
    // moment the file appears, in the others after a delay that grows from nothing to a few
    // milliseconds. Whenever the file is there, it has every line of a first start.
    QTemporaryDir dir;
    const TInstallation installation(dir.path() + QStringLiteral("/tavelmira"));
    QVERIFY(QDir().mkpath(installation.SettingFolder()));
    const QString path = installation.OptionsFile();
    TIniFile file(path);
    Options::TOptions(file).WriteDefaults(installation);
    QFile whole(path);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    // The bytes of an undisturbed write are the yardstick for every trial below.
    const QByteArray complete = whole.readAll();
    whole.close();

    // Only reported at the end: how many kills come before the file exists depends on timing, so
    // no number is demanded.
    int killedBeforeRename = 0;
    for (int trial = 0; trial < 40; ++trial) {
        // Without this, a file left by the previous trial could pass for the work of this child.
        QFile::remove(path);
        QVERIFY(!QFileInfo::exists(path));
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            Options::TOptions(file).WriteDefaults(installation);
            // _exit ends the child here without exit handlers. If it returned instead, it would
            // run on through the parent's test and remove the temporary folder they share.
            _exit(0);
        }
        int status = 0;
        bool exited = false;
        if (trial % 2 == 0) {
            // WNOHANG makes waitpid return at once, with 0 while the child still runs. Watching
            // for its exit too keeps the loop from spinning forever if the child ends without
            // leaving a file.
            while (!QFileInfo::exists(path) && !exited)
                exited = waitpid(child, &status, WNOHANG) == child;
        } else {
            // Odd trials only: trial 1 sleeps 100 microseconds, trial 39 sleeps 3900.
            usleep(useconds_t(trial * 100));
        }
        // A child already reaped in the loop must not be signalled, since its process id may
        // belong to another process by now. One that finished during the sleep is still unreaped,
        // so kill and waitpid remain valid for it.
        if (!exited) {
            kill(child, SIGKILL);
            QCOMPARE(waitpid(child, &status, 0), child);
        }
        QFile left(path);
        if (!left.exists()) {
            ++killedBeforeRename;
            continue;
        }
        QVERIFY(left.open(QIODevice::ReadOnly));
        QCOMPARE(left.readAll(), complete);
    }
    qInfo("%d of 40 kills left no file", killedBeforeRename);
#endif
}

// Rows of the README's OPTIONS.INI table: | `key` | `default` or (not written) | meaning |
void TestOptionTable::readmeTableMatches()
{
    QFile readme(QStringLiteral(TAVEL_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("| key | default | meaning |"));
    QVERIFY(start >= 0);
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"), start);
    // mid(2) drops the heading row and the dashes under it.
    const QStringList lines = text.mid(start, end - start).split(u'\n').mid(2);

    // No such folder is needed: the path only makes the defaults come out with the placeholder
    // that the README uses.
    const TInstallation installation(QStringLiteral("<install>/tavelmira"));
    QStringList documented, fromTable;
    // Group 1 is the key and group 3 the text between the backquotes, empty for (not written). A
    // row starting | `strPhotoShowTimer` | `50` | becomes strPhotoShowTimer=50, and an unwritten
    // default becomes key=-.
    static const QRegularExpression row(
        QStringLiteral("^\\| `(\\w+)` \\| (`([^`]*)`|\\(not written\\)) \\|"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = row.match(line);
        // A row in another form fails the test instead of being passed over, so a typing slip
        // cannot hide a key.
        QVERIFY2(match.hasMatch(), qPrintable(line));
        documented << match.captured(1) + u'='
                + (match.captured(3).isEmpty() ? QStringLiteral("-") : match.captured(3));
    }
    for (const Options::TOptionInfo &info : Options::All()) {
        QString value = info.createdWithFile ? Options::DefaultValue(info.option, installation)
                                             : QStringLiteral("-");
        // The README writes paths with forward slashes on every platform.
        value.replace(u'\\', u'/');
        fromTable << QString::fromLatin1(info.key) + u'=' + value;
    }
    // Compared as lists, so the README must also keep the order of the table.
    QCOMPARE(documented, fromTable);
}

void TestOptionTable::onlyExactTrueIsTrue_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("expected");
    QTest::newRow("True") << QByteArray("[General]\nbolBkMusic=True\n") << true;
    QTest::newRow("true") << QByteArray("[General]\nbolBkMusic=true\n") << false;
    QTest::newRow("TRUE") << QByteArray("[General]\nbolBkMusic=TRUE\n") << false;
    QTest::newRow("blank") << QByteArray("[General]\nbolBkMusic=\n") << false;
    // A missing key reads as false even though a new installation's file sets this one to True:
    // the default is not used as a fallback when reading.
    QTest::newRow("absent") << QByteArray("[General]\n") << false;
    QTest::newRow("other section") << QByteArray("[Photo]\nbolBkMusic=True\n") << false;
}

void TestOptionTable::onlyExactTrueIsTrue()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OPTIONS.INI"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    TIniFile ini(path);
    QCOMPARE(Options::TOptions(ini).Bool(Options::TOption::BkMusic), expected);
}

// The draw asks for options at every tick: an operator's edit of the file, or a box of the options
// panel, counts at the very next tick.
void TestOptionTable::optionSeenAtNextRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OPTIONS.INI"));
    // Replaces the whole file behind the back of the TIniFile under test. The local QFile closes
    // on return, so the content is on file before the next read.
    const auto handEdit = [&](const QByteArray &content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
    };
    handEdit("[General]\nbolBkMusic=True\nstrPhotoShowTimer=50\n");
    TIniFile ini(path);
    Options::TOptions options(ini);
    QVERIFY(options.Bool(Options::TOption::BkMusic));

    // TRUE is as long as True, so the file keeps its size and a check of size alone would miss
    // this edit. The same options object must now answer false.
    handEdit("[General]\nbolBkMusic=TRUE\nstrPhotoShowTimer=50\n");
    QVERIFY(!options.Bool(Options::TOption::BkMusic));
    options.SetBool(Options::TOption::BkMusic, true);
    QVERIFY(options.Bool(Options::TOption::BkMusic));
    options.SetText(Options::TOption::PhotoShowTimer, QStringLiteral("70"));
    QCOMPARE(options.Text(Options::TOption::PhotoShowTimer), QStringLiteral("70"));

    // Values set through the object must not outlive a later edit by hand: 90 has to win over the
    // 70 just set.
    handEdit("[General]\nbolBkMusic=True\nstrPhotoShowTimer=90\n");
    QCOMPARE(options.Text(Options::TOption::PhotoShowTimer), QStringLiteral("90"));
    QVERIFY(options.Bool(Options::TOption::BkMusic));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestOptionTable)
#include "tst_optiontable.moc"
