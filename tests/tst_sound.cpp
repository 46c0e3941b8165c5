/*
 * Tests sound from the bytes of a WAV file up to what is heard. The first half builds WAV files in
 * memory, reads them with ParseWav, converts clips with RenderPcm and WavImage and compares
 * samples. The second half plays through SystemSound into a private PulseAudio server, records the
 * monitor of its null sink with parec and measures the recording for length, gaps and pitch. The
 * server has to be up and named in the environment before anything in the process opens the sound
 * output, which is why initTestCase starts it. One test runs again in a child process, because it
 * needs an environment without a sound device.
 */
#include <QAudioDevice>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "media/sound.h"
#include "media/wav.h"
#include "testsupport.h"

namespace
{

// The cast keeps the low 16 bits, so negative samples and large tags both work: -16384 becomes
// 0xC000, written as the bytes 00 C0.
QByteArray Le16(int v)
{
    QByteArray b(2, Qt::Uninitialized);
    qToLittleEndian(quint16(v), b.data());
    return b;
}

QByteArray Le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

// Goes through the bit pattern, so the byte order in the file is little-endian whatever the
// machine uses.
QByteArray F32(float v)
{
    return Le32(std::bit_cast<quint32>(v));
}

QByteArray F64(double v)
{
    QByteArray b(8, Qt::Uninitialized);
    qToLittleEndian(std::bit_cast<quint64>(v), b.data());
    return b;
}

QByteArray S16(std::initializer_list<int> samples)
{
    QByteArray b;
    for (int s : samples)
        b += Le16(s);
    return b;
}

// A chunk with its header; an odd body gets its pad byte unless told otherwise.
QByteArray Chunk(const char *id, const QByteArray &body, bool pad = true)
{
    // Exactly four characters are taken from id, so a short name needs its blank, as in "fmt ".
    // The size field counts the body without the pad byte: "abc" gives a size of 3 and a chunk of
    // 12 bytes, or 11 without the pad.
    QByteArray c = QByteArray(id, 4) + Le32(quint32(body.size())) + body;
    if (pad && body.size() % 2)
        c += '\0';
    return c;
}

// Builds a plain format chunk with a 16-byte body. Callers that want the bare body cut off the
// 8-byte header with mid(8).
QByteArray Fmt(int tag, int channels, int rate, int bits, int blockAlign = -1)
{
    // The default rounds each sample up to whole bytes: 24-bit stereo gives 2 * 3 = 6, and 4-bit
    // mono gives 1. A caller passes its own value when the block size should not follow from the
    // bits.
    if (blockAlign < 0)
        blockAlign = channels * ((bits + 7) / 8);
    return Chunk("fmt ",
        Le16(tag) + Le16(channels) + Le32(quint32(rate)) + Le32(quint32(rate * blockAlign))
            + Le16(blockAlign) + Le16(bits));
}

// Puts the format tag in the first four bytes, followed by a fixed tail of twelve. The tail's
// length is given explicitly because it begins with a zero byte, where a plain string conversion
// would stop.
QByteArray Guid(quint32 tag)
{
    static const char tail[] = "\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
    return Le32(tag) + QByteArray(tail, 12);
}

// The body is 40 bytes: the 16 of a plain format chunk, the extension size, and the 22 bytes that
// size counts, which are 2 for the valid bits, 4 for the value 3 and 16 for the GUID. The guid
// argument must therefore be 16 bytes long, and bits a multiple of 8.
QByteArray FmtExtensible(const QByteArray &guid, int channels, int rate, int bits, int validBits)
{
    const int blockAlign = channels * (bits / 8);
    return Chunk("fmt ",
        Le16(0xFFFE) + Le16(channels) + Le32(quint32(rate)) + Le32(quint32(rate * blockAlign))
            + Le16(blockAlign) + Le16(bits) + Le16(22) + Le16(validBits) + Le32(3) + guid);
}

QByteArray Wav(const QByteArray &chunks)
{
    // The RIFF size leaves out its own 8-byte header but includes the four letters of WAVE, hence
    // the 4.
    return "RIFF" + Le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// Samples of a rendered buffer as -1..1 values, for comparing with expectations.
QList<double> Decode(const QByteArray &pcm, TSampleType format)
{
    QList<double> values;
    const char *p = pcm.constData();
    const char *end = p + pcm.size();
    switch (format) {
    case TSampleType::UInt8:
        // Unsigned 8-bit samples have their zero at 128, so 0xFF gives (255 - 128) / 127 = 1.
        for (; p < end; ++p)
            values << (quint8(*p) - 128) / 127.0;
        break;
    case TSampleType::Int16:
        // Dividing by 32767 makes the largest positive sample exactly 1. ParseWav's clips scale by
        // 32768 instead, so 16384 reads as 0.5 there and as 0.500015 here; the tolerance in
        // render() covers the difference.
        for (; p + 2 <= end; p += 2)
            values << qFromLittleEndian<qint16>(p) / 32767.0;
        break;
    case TSampleType::Int32:
        for (; p + 4 <= end; p += 4)
            values << qFromLittleEndian<qint32>(p) / 2147483647.0;
        break;
    case TSampleType::Float32:
        for (; p + 4 <= end; p += 4)
            values << std::bit_cast<float>(qFromLittleEndian<quint32>(p));
        break;
    default:
        break;
    }
    return values;
}

// Takes the data as it is: the caller must see to it that the bytes are whole frames of the given
// type and channel count.
TPcmClip Clip(int rate, int channels, TSampleType type, const QByteArray &data)
{
    TPcmClip clip;
    clip.sampleRate = rate;
    clip.channels = channels;
    clip.sampleType = type;
    clip.data = data;
    return clip;
}

TPcmFormat Format(int rate, int channels, TSampleType sampleType)
{
    return TPcmFormat { rate, channels, sampleType };
}

QString Fixture(const QString &name)
{
    // The two literals are joined at compile time, so TAVEL_TEST_DATA must be defined as a quoted
    // string.
    return QStringLiteral(TAVEL_TEST_DATA "/wav/") + name;
}

// What the sound server's monitor heard: the loudest channel of each frame.
struct TRecording {
    int rate = 0;
    std::vector<double> level;

    double Ms(qint64 frames) const { return frames * 1000.0 / rate; }
    // Cuts off the fraction: 295 ms at 44,100 Hz is 13,009.5 and gives 13,009 frames.
    qint64 Frames(double ms) const { return qint64(ms * rate / 1000.0); }
    // The threshold is 2% of full scale. A steady tone can fall below it for a moment at each zero
    // crossing, so the tests allow a quiet run of a millisecond or two and do not demand none at
    // all.
    bool Loud(qint64 i) const { return level[size_t(i)] > 0.02; }
    // Gives the first loud frame, or -1 for a silent recording. Offset gives -1 in the same case,
    // so the tests check the onset before they use either one as a position.
    qint64 Onset() const
    {
        for (qint64 i = 0; i < qint64(level.size()); ++i)
            if (Loud(i))
                return i;
        return -1;
    }
    qint64 Offset() const // one past the last loud frame
    {
        for (qint64 i = qint64(level.size()) - 1; i >= 0; --i)
            if (Loud(i))
                return i + 1;
        return -1;
    }
    // Looks at the frames from `from` up to but not including `to`. A loud frame sets the run back
    // to zero, so separate quiet spots do not add up: quiet, quiet, loud, quiet gives 2.
    qint64 LongestQuiet(qint64 from, qint64 to) const
    {
        qint64 longest = 0, run = 0;
        for (qint64 i = from; i < to; ++i) {
            run = Loud(i) ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        return longest;
    }
};

// Records the private sound server's null sink while `play` runs, for `ms` milliseconds in all.
class TRecorder
{
public:
    TRecorder()
        : m_file(m_dir.filePath("rec.wav"))
    {
    }

    // Returns nothing if parec does not start or its file cannot be read. The time `ms` begins
    // when `play` returns, so whatever time `play` itself takes is recorded in addition.
    std::optional<TRecording> Record(const std::function<void()> &play, int ms)
    {
        QProcess parec;
        // The device name is the sink name from the server's null.pa plus ".monitor", so the two
        // must change together. The short latency gets the data into the file soon, which the wait
        // below depends on.
        parec.start(QStringLiteral("parec"),
            { "--latency-msec=20", "-d", "nullsink.monitor", "--file-format=wav", m_file });
        if (!parec.waitForStarted(5000))
            return std::nullopt;
        // The monitor delivers silence all the time: data flowing means the recording runs.
        QElapsedTimer clock;
        clock.start();
        // Waits for the 44-byte header and 8820 bytes of sound, which is 50 ms at 44,100 frames a
        // second of 4 bytes each. Starting earlier could lose the beginning of the sound. After 5
        // seconds it goes on regardless. A new QFileInfo is made each time because the class
        // caches the size.
        while (QFileInfo(m_file).size() < 44 + 8820 && clock.elapsed() < 5000)
            QTest::qWait(10);
        play();
        // qWait keeps handling events while the sound plays, which a plain sleep would not do.
        QTest::qWait(ms);
        // Asks parec to quit instead of killing it, then waits, so that the file is complete
        // before it is read.
        parec.terminate();
        parec.waitForFinished(5000);

        QString error;
        std::optional<TPcmClip> clip = ParseWav(TestFiles::Read(m_file), &error);
        if (!clip) {
            qWarning() << "recording:" << error;
            return std::nullopt;
        }
        TRecording rec;
        rec.rate = clip->sampleRate;
        rec.level.resize(size_t(clip->FrameCount()));
        for (qint64 i = 0; i < clip->FrameCount(); ++i) {
            double peak = 0;
            // Taking the loudest channel means a frame counts as quiet only when all its channels
            // are. One channel crossing zero while another is loud is no gap.
            for (int c = 0; c < clip->channels; ++c)
                peak = std::max(peak, std::abs(clip->Sample(i, c)));
            rec.level[size_t(i)] = peak;
        }
        // Kept for Pitch, which needs signed samples, while the levels hold only magnitudes. Frame
        // numbers are the same in both, so positions from Onset and Offset can be passed to Pitch.
        m_signal = *clip;
        return rec;
    }

    // Rising zero crossings of the first channel per second over [from, to): the tone's pitch.
    double Pitch(qint64 from, qint64 to) const
    {
        int crossings = 0;
        // Each step looks at the frame before, so frame 0 cannot be the first.
        for (qint64 i = std::max<qint64>(from, 1); i < to; ++i)
            if (m_signal.Sample(i - 1, 0) < 0 && m_signal.Sample(i, 0) >= 0)
                ++crossings;
        return crossings * double(m_signal.sampleRate) / double(to - from);
    }

private:
    // Must stay declared before m_file, whose initial value is a path inside this directory. The
    // recording is deleted along with the recorder.
    QTemporaryDir m_dir;
    QString m_file;
    TPcmClip m_signal;
};

} // namespace

// A sound server of this test's own, with a null sink whose monitor is recorded: nothing else
// plays into it (other tests may be playing into a shared one meanwhile), and nothing is heard.
class TPrivateSoundServer
{
public:
    // Writes a configuration, starts the server with it and waits for its socket. On failure
    // WhyNot tells the reason, and Installed tells a missing program from a server that would not
    // start.
    bool Start()
    {
        const QString pulseaudio = QStandardPaths::findExecutable("pulseaudio");
        if (pulseaudio.isEmpty() || QStandardPaths::findExecutable("parec").isEmpty()) {
            m_whyNot = "pulseaudio and parec are not installed";
            return false;
        }
        m_installed = true;
        const QString socket = m_dir.filePath("pulse.sock");
        QDir(m_dir.path()).mkpath("runtime");
        QDir(m_dir.path()).mkpath("home");
        QFile::setPermissions(
            m_dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The sink is named here for parec and made the default so that the program's sound goes
        // to it. The server gets a HOME of its own, so clients share no cookie with it, and
        // auth-anonymous lets them connect without one.
        TestFiles::Write(m_dir.filePath("null.pa"),
            "load-module module-null-sink sink_name=nullsink format=s16le rate=44100 channels=2"
            " norewinds=1\n"
            "set-default-sink nullsink\n"
            "load-module module-native-protocol-unix auth-anonymous=1 socket="
                + socket.toUtf8() + "\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.insert("HOME", m_dir.filePath("home"));
        env.insert("PULSE_RUNTIME_PATH", m_dir.filePath("runtime"));
        env.insert("PULSE_SERVER", "unix:" + socket);
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The options -n and -F replace the system's start script with null.pa. Without an idle
        // limit of -1 the server could quit between two tests, and without --daemonize=no it would
        // detach from m_server, which could then no longer stop it.
        m_server.start(pulseaudio,
            { "-n", "-F", m_dir.filePath("null.pa"), "--exit-idle-time=-1", "--daemonize=no",
                "--use-pid-file=no", "--system=false", "--log-level=error" });
        QElapsedTimer clock;
        clock.start();
        // Ends when the socket appears, when the server exits early or after 15 seconds. The check
        // that follows looks only at the socket, so the last two both count as a failed start.
        while (m_server.state() != QProcess::NotRunning && !QFile::exists(socket)
            && clock.elapsed() < 15000)
            QTest::qWait(20);
        if (!QFile::exists(socket)) {
            m_whyNot = "the private sound server did not start";
            return false;
        }
        // Everything of this process that plays or records goes there.
        qputenv("PULSE_SERVER", env.value("PULSE_SERVER").toUtf8());
        // Set only after the server is up, so a failed start leaves the environment of this
        // process as it was. Child processes inherit both values, and parec finds the server that
        // way.
        qputenv("PULSE_RUNTIME_PATH", env.value("PULSE_RUNTIME_PATH").toUtf8());
        m_running = true;
        return true;
    }

    // The server is stopped and waited for here, before the members go. Since m_dir is declared
    // first it is destroyed last, and the directory outlives the process that uses it.
    ~TPrivateSoundServer()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

    bool Installed() const { return m_installed; }
    bool Running() const { return m_running; }
    const char *WhyNot() const { return m_whyNot; }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    bool m_installed = false;
    bool m_running = false;
    // Points only at string literals, so the text stays valid however late a test prints it.
    const char *m_whyNot = "";
};

// Lets the two types be used as columns of test data, which are stored as QVariant.
Q_DECLARE_METATYPE(TPcmClip)
Q_DECLARE_METATYPE(TPcmFormat)

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before the tests, also when only a single test is named on the
    // command line, as the child process does.
    void initTestCase();
    void parse_data();
    void parse();
    void parseRefuses_data();
    void parseRefuses();
    void parseFixtures();
    void render_data();
    void render();
    void wavImage_data();
    void wavImage();
    void chime();

    // Real output, recorded from a private sound server.
    void playsOnceToTheEnd();
    void loopsWithoutGapUntilStopped();
    void newSoundReplacesTheLoop();
    void unplayableFilePlaysChime_data();
    void unplayableFilePlaysChime();
    void withoutDeviceNothingFails();

private:
    TPrivateSoundServer m_server;
};

// Set in the child process that runs without any sound device.
constexpr char kNoDeviceChild[] = "TAVEL_SOUND_NO_DEVICE_CHILD";

// A macro because QFAIL and QSKIP return from the function they stand in; inside a helper they
// would leave the helper and the test would run on. A missing program skips the test, while an
// installed server that did not start fails it.
#define REQUIRE_SOUND_SERVER()                                                                     \
    do {                                                                                           \
        if (!m_server.Running() && m_server.Installed())                                           \
            QFAIL(m_server.WhyNot());                                                              \
        if (!m_server.Running())                                                                   \
            QSKIP(m_server.WhyNot());                                                              \
    } while (false)

void TestSound::initTestCase()
{
    // Started before anything opens the sound output, so the output finds this server.
    if (!qEnvironmentVariableIsSet(kNoDeviceChild))
        m_server.Start();
}

void TestSound::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<double>("first"); // frame 0, channel 0
    QTest::addColumn<double>("last"); // last frame, last channel

    // The length is passed because the data begins with a zero byte. Samples are read as (byte -
    // 128) / 128, so 0x00 is -1 and 0x40 is (64 - 128) / 128 = -0.5.
    QTest::newRow("8-bit unsigned mono")
        << Wav(Fmt(1, 1, 8000, 8) + Chunk("data", QByteArray("\x00\x80\xFF\x40", 4))) << 8000 << 1
        << qint64(4) << -1.0 << -0.5;
    QTest::newRow("16-bit stereo")
        << Wav(Fmt(1, 2, 44100, 16) + Chunk("data", S16({ -32768, 16384, 0, -16384 }))) << 44100
        << 2 << qint64(2) << -1.0 << -0.5;
    // Three bytes a sample, lowest first: 00 00 40 is 0x400000, half of full scale, and 00 00 C0
    // has the sign bit set and is -0.5.
    QTest::newRow("24-bit mono") << Wav(
        Fmt(1, 1, 48000, 24) + Chunk("data", QByteArray("\x00\x00\x40\x00\x00\xC0", 6)))
                                 << 48000 << 1 << qint64(2) << 0.5 << -0.5;
    QTest::newRow("32-bit stereo") << Wav(Fmt(1, 2, 96000, 32)
        + Chunk("data", Le32(0x40000000) + Le32(0) + Le32(0) + Le32(0xC0000000)))
                                   << 96000 << 2 << qint64(2) << 0.5 << -0.5;
    QTest::newRow("float32 mono") << Wav(
        Fmt(3, 1, 22050, 32) + Chunk("data", F32(0.25f) + F32(-0.75f)))
                                  << 22050 << 1 << qint64(2) << 0.25 << -0.75;
    QTest::newRow("float64 stereo")
        << Wav(Fmt(3, 2, 44100, 64) + Chunk("data", F64(0.125) + F64(-1.0))) << 44100 << 2
        << qint64(1) << 0.125 << -1.0;
    QTest::newRow("float NaN is silence")
        << Wav(Fmt(3, 1, 44100, 32) + Chunk("data", F32(std::nanf("")) + F32(0.5f))) << 44100 << 1
        << qint64(2) << 0.0 << 0.5;
    QTest::newRow("extensible 16-bit")
        << Wav(FmtExtensible(Guid(1), 2, 44100, 16, 16) + Chunk("data", S16({ 16384, -16384 })))
        << 44100 << 2 << qint64(1) << 0.5 << -0.5;
    QTest::newRow("extensible float32")
        << Wav(FmtExtensible(Guid(3), 1, 48000, 32, 32) + Chunk("data", F32(-0.5f))) << 48000 << 1
        << qint64(1) << -0.5 << -0.5;
    QTest::newRow("extensible 24 bits in 32")
        << Wav(FmtExtensible(Guid(1), 1, 48000, 32, 24) + Chunk("data", Le32(0x40000000))) << 48000
        << 1 << qint64(1) << 0.5 << 0.5;
    // A block of 8 bytes for two channels means 4 bytes a sample, although the header says 24
    // bits. The value sits in the upper bytes; taking the lower three would read zero here.
    QTest::newRow("24 bits in 32-bit blocks")
        << Wav(Fmt(1, 2, 48000, 24, 8) + Chunk("data", Le32(0xC0000000) + Le32(0x40000000)))
        << 48000 << 2 << qint64(1) << -0.5 << 0.5;
    QTest::newRow("odd chunk padded")
        << Wav(Chunk("LIST", "abc") + Fmt(1, 1, 8000, 16) + Chunk("data", S16({ 8192 }))) << 8000
        << 1 << qint64(1) << 0.25 << 0.25;
    // The next chunk begins at an odd offset here, right after the three bytes, so a reader that
    // always skips a pad byte would miss "fmt " by one.
    QTest::newRow("odd chunk without its pad byte")
        << Wav(Chunk("LIST", "abc", false) + Fmt(1, 1, 8000, 16) + Chunk("data", S16({ 8192 })))
        << 8000 << 1 << qint64(1) << 0.25 << 0.25;
    // The pad byte after the three samples must not become a fourth frame, and the chunk behind it
    // must not disturb the result.
    QTest::newRow("odd 8-bit data then a chunk") << Wav(
        Fmt(1, 1, 8000, 8) + Chunk("data", QByteArray("\xC0\x80\x40", 3)) + Chunk("LIST", "ab"))
                                                 << 8000 << 1 << qint64(3) << 0.5 << -0.5;
    // The samples cannot be interpreted until the format is known, so the reader has to remember
    // where the data was.
    QTest::newRow("data before fmt") << Wav(Chunk("data", S16({ -8192, 8192 }))
        + Chunk("junk", QByteArray(10, 'x')) + Fmt(1, 1, 11025, 16))
                                     << 11025 << 1 << qint64(2) << -0.25 << 0.25;
    // The header promises 100,000 bytes but 6 follow; the three frames that are there are kept.
    QTest::newRow("data size beyond the end")
        << Wav(Fmt(1, 1, 8000, 16) + "data" + Le32(100000) + S16({ 100, 200, -16384 })) << 8000 << 1
        << qint64(3) << 100 / 32768.0 << -0.5;
    // Adding this size to an offset in 32-bit arithmetic would wrap around to a small number, so
    // this row guards the bounds check.
    QTest::newRow("data size at its maximum")
        << Wav(Fmt(1, 1, 8000, 16) + "data" + Le32(0xFFFFFFFF) + S16({ 16384 })) << 8000 << 1
        << qint64(1) << 0.5 << 0.5;
    // A stereo frame takes 4 bytes and there are 6, so the last 2 are dropped. The size check in
    // parse() makes sure that they are gone from the clip's data too.
    QTest::newRow("partial frame dropped")
        << Wav(Fmt(1, 2, 8000, 16) + Chunk("data", S16({ 16384, -16384, 123 }))) << 8000 << 2
        << qint64(1) << 0.5 << -0.5;
    QTest::newRow("RIFF size zero") << QByteArray(
        "RIFF" + Le32(0) + "WAVE" + Fmt(1, 1, 8000, 16) + Chunk("data", S16({ 16384 })))
                                    << 8000 << 1 << qint64(1) << 0.5 << 0.5;
    // mid(8) takes the body without its header, and two more bytes make it 18 long, which must not
    // be refused.
    QTest::newRow("fmt with extra bytes")
        << Wav(Chunk("fmt ", Fmt(1, 1, 8000, 16).mid(8) + Le16(0)) + Chunk("data", S16({ 16384 })))
        << 8000 << 1 << qint64(1) << 0.5 << 0.5;
    // No frames is still a valid clip. The first and last values of this row are not compared.
    QTest::newRow("zero data") << Wav(Fmt(1, 2, 44100, 16) + Chunk("data", {})) << 44100 << 2
                               << qint64(0) << 0.0 << 0.0;
}

void TestSound::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(qint64, frames);
    QFETCH(double, first);
    QFETCH(double, last);

    QString error;
    const std::optional<TPcmClip> clip = ParseWav(bytes, &error);
    QVERIFY2(clip, qPrintable(error));
    QCOMPARE(clip->sampleRate, rate);
    QCOMPARE(clip->channels, channels);
    QCOMPARE(clip->FrameCount(), frames);
    // Together with the frame count this proves that the data ends on a whole frame.
    QCOMPARE(clip->data.size(), frames * clip->BytesPerFrame());
    if (frames > 0) {
        QCOMPARE(clip->Sample(0, 0), first);
        QCOMPARE(clip->Sample(frames - 1, channels - 1), last);
    }
}

void TestSound::parseRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray data = Chunk("data", S16({ 1, 2 }));
    const QByteArray fmt = Fmt(1, 1, 8000, 16);

    QTest::newRow("zero bytes") << QByteArray();
    QTest::newRow("text") << QByteArray("This is not a sound, just some words in a file.\n");
    QTest::newRow("header only") << QByteArray("RIFF" + Le32(4) + "WAVE");
    QTest::newRow("RIFF of another kind") << QByteArray("RIFF" + Le32(4 + 26) + "AVI " + fmt);
    QTest::newRow("no fmt") << Wav(data);
    QTest::newRow("no data") << Wav(fmt + Chunk("LIST", "abcd"));
    // The junk chunk claims 5000 bytes and so covers the real data chunk. Chunks must be followed
    // by their sizes, not found by searching for the letters.
    QTest::newRow("data hidden behind a lying chunk")
        << Wav(fmt + "junk" + Le32(5000) + "xxxx" + data);
    // Fourteen of the 16 bytes leave out the last field, the bits per sample.
    QTest::newRow("fmt too short") << Wav(Chunk("fmt ", Fmt(1, 1, 8000, 16).mid(8, 14)) + data);
    // Keeps the 12-byte RIFF header, the 8-byte chunk header and 10 of the 16 bytes the chunk
    // claims.
    QTest::newRow("fmt cut by the end of the file") << Wav(fmt).left(12 + 8 + 10);
    QTest::newRow("no channels") << Wav(Fmt(1, 0, 8000, 16) + data);
    QTest::newRow("nine channels") << Wav(Fmt(1, 9, 8000, 16) + data);
    QTest::newRow("rate zero") << Wav(Fmt(1, 1, 0, 16) + data);
    QTest::newRow("rate absurd") << Wav(Fmt(1, 1, 100000000, 16) + data);
    // The block size is given as 2 because the computed one would be 0, which could be refused for
    // itself and hide whether the bits are checked.
    QTest::newRow("zero bits") << Wav(Fmt(1, 1, 8000, 0, 2) + data);
    QTest::newRow("40-bit PCM") << Wav(Fmt(1, 1, 8000, 40) + data);
    QTest::newRow("16-bit float") << Wav(Fmt(3, 1, 8000, 16) + data);
    QTest::newRow("ADPCM") << Wav(Fmt(2, 1, 8000, 4) + data);
    QTest::newRow("extensible of an unknown kind")
        << Wav(FmtExtensible(QByteArray(16, '\x42'), 1, 8000, 16, 16) + data);
    // Thirty of the 40 bytes end inside the GUID: its tag can be read but the rest cannot be
    // compared.
    QTest::newRow("extensible too short")
        << Wav(Chunk("fmt ", FmtExtensible(Guid(1), 1, 8000, 16, 16).mid(8, 30)) + data);
}

void TestSound::parseRefuses()
{
    QFETCH(QByteArray, bytes);
    QString error;
    QVERIFY(!ParseWav(bytes, &error));
    // Whoever gets a refusal shows this text, so each refusal has to give a reason.
    QVERIFY(!error.isEmpty());
}

void TestSound::parseFixtures()
{
    // Files made by another writer than ours, as the program gets them.
    std::optional<TPcmClip> tones = ParseWav(TestFiles::Read(Fixture("two_tones_s16_mono.wav")));
    QVERIFY(tones);
    QCOMPARE(tones->sampleRate, 22050);
    QCOMPARE(tones->channels, 1);
    QCOMPARE(tones->sampleType, TSampleType::Int16);
    // 0.8 seconds at 22,050 Hz are 17,640 frames. In the check that follows, a quarter period is
    // 22050 / 440 / 4 = 12.5 frames, so frame 12 lies just before the crest and reads about 0.499.
    QCOMPARE(tones->FrameCount(), qint64(22050 * 0.8));
    // A quarter period of 440 Hz in: the crest at the tone's amplitude.
    QVERIFY(std::abs(tones->Sample(12, 0) - 0.5) < 0.01);

    std::optional<TPcmClip> loop
        = ParseWav(TestFiles::Read(Fixture("loop_f32_stereo_extensible.wav")));
    QVERIFY(loop);
    QCOMPARE(loop->sampleRate, 32000);
    QCOMPARE(loop->channels, 2);
    QCOMPARE(loop->sampleType, TSampleType::Float32);
    QCOMPARE(loop->FrameCount(), qint64(6400));
    // The left channel starts at zero and the right one a radian further on, at about 0.42, so
    // swapped channels would be noticed.
    QCOMPARE(loop->Sample(0, 0), 0.0);
    QVERIFY(std::abs(loop->Sample(0, 1) - 0.5 * std::sin(1.0)) < 1e-6);
}

void TestSound::render_data()
{
    QTest::addColumn<TPcmClip>("clip");
    QTest::addColumn<TPcmFormat>("format");
    QTest::addColumn<QList<double>>("expected");

    const TPcmClip mono16 = Clip(8000, 1, TSampleType::Int16, S16({ 16384, -16384 }));
    QTest::newRow("same format") << mono16 << Format(8000, 1, TSampleType::Int16)
                                 << QList<double> { 0.5, -0.5 };
    QTest::newRow("mono spread to stereo float") << mono16 << Format(8000, 2, TSampleType::Float32)
                                                 << QList<double> { 0.5, 0.5, -0.5, -0.5 };
    // The first frame is (0.5 + 0) / 2 = 0.25, the second (-0.5 - 0.5) / 2 = -0.5.
    QTest::newRow("stereo to mono averages")
        << Clip(8000, 2, TSampleType::Int16, S16({ 16384, 0, -16384, -16384 }))
        << Format(8000, 1, TSampleType::Int16) << QList<double> { 0.25, -0.5 };
    // The first two channels stay left and right, and the other four go into both sides, divided
    // by five: (0.5 + 0.4) / 5 = 0.18 and (-0.5 + 0.4) / 5 = -0.02.
    QTest::newRow("six channels fold into two")
        << Clip(8000, 6, TSampleType::Float32,
               F32(0.5f) + F32(-0.5f) + F32(0.1f) + F32(0.1f) + F32(0.1f) + F32(0.1f))
        << Format(8000, 2, TSampleType::Float32) << QList<double> { 0.18, -0.02 };
    // The device's extra channels stay silent and do not repeat the first two.
    QTest::newRow("stereo into a four-channel device")
        << Clip(8000, 2, TSampleType::Int16, S16({ 16384, -16384 }))
        << Format(8000, 4, TSampleType::Float32) << QList<double> { 0.5, -0.5, 0, 0 };
    QTest::newRow("8-bit to 16-bit")
        << Clip(8000, 1, TSampleType::UInt8, QByteArray("\x40\xC0", 2))
        << Format(8000, 1, TSampleType::Int16) << QList<double> { -0.5, 0.5 };
    QTest::newRow("24-bit to 32-bit")
        << Clip(8000, 1, TSampleType::Int24, QByteArray("\x00\x00\x40", 3))
        << Format(8000, 1, TSampleType::Int32) << QList<double> { 0.5 };
    // Values beyond full scale stop at the limit. Wrapping around would turn a loud peak into one
    // of the opposite sign.
    QTest::newRow("float clamped")
        << Clip(8000, 1, TSampleType::Float32, F32(1.5f) + F32(-3.0f))
        << Format(8000, 1, TSampleType::Int16) << QList<double> { 1.0, -1.0 };
    // The six output frames fall at 0, 0.5, 1, 1.5, 2 and 2.5 of the input. Those between two
    // frames get their average, and the last one, with no frame after it, holds the final value.
    QTest::newRow("rate doubled, interpolated")
        << Clip(8000, 1, TSampleType::Float32, F32(0.0f) + F32(0.5f) + F32(-0.5f))
        << Format(16000, 1, TSampleType::Float32) << QList<double> { 0, 0.25, 0.5, 0, -0.5, -0.5 };
    // Output frames fall on input frames 0 and 2, which are taken as they are; averaging pairs
    // would give 0.15 and 0.35.
    QTest::newRow("rate halved") << Clip(
        16000, 1, TSampleType::Float32, F32(0.1f) + F32(0.2f) + F32(0.3f) + F32(0.4f))
                                 << Format(8000, 1, TSampleType::Float32)
                                 << QList<double> { 0.1, 0.3 };
    QTest::newRow("24-bit output is not written")
        << mono16 << Format(8000, 1, TSampleType::Int24) << QList<double> {};
    QTest::newRow("64-bit float output is not written")
        << mono16 << Format(8000, 1, TSampleType::Float64) << QList<double> {};
}

void TestSound::render()
{
    QFETCH(TPcmClip, clip);
    QFETCH(TPcmFormat, format);
    QFETCH(QList<double>, expected);

    const QList<double> actual = Decode(RenderPcm(clip, format), format.sampleType);
    // Comparing the sizes first keeps the loop below inside the expected list.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        QVERIFY2(std::abs(actual[i] - expected[i]) < 0.001,
            qPrintable(QStringLiteral("sample %1: %2, expected %3")
                           .arg(i)
                           .arg(actual[i])
                           .arg(expected[i])));
}

void TestSound::wavImage_data()
{
    QTest::addColumn<TPcmClip>("clip");
    QTest::addColumn<int>("channels"); // of the image; 0: no image

    QTest::newRow("16-bit mono as it is")
        << Clip(8000, 1, TSampleType::Int16, S16({ 16384, -16384, 7 })) << 1;
    QTest::newRow("odd rate, 8-bit stereo")
        << Clip(11025, 2, TSampleType::UInt8, QByteArray("\x40\xC0\x80\xFF", 4)) << 2;
    QTest::newRow("six float channels fold into two") << Clip(48000, 6, TSampleType::Float32,
        F32(0.5f) + F32(-0.5f) + F32(0.1f) + F32(0.1f) + F32(0.1f) + F32(0.1f))
                                                      << 2;
    QTest::newRow("24-bit") << Clip(96000, 1, TSampleType::Int24, QByteArray("\x00\x00\x40", 3))
                            << 1;
    // Gives an image that is only the 44-byte header, unlike the next row, where no image can be
    // made at all.
    QTest::newRow("no frames") << Clip(22050, 2, TSampleType::Int16, QByteArray()) << 2;
    QTest::newRow("no channels") << Clip(8000, 0, TSampleType::Int16, S16({ 1 })) << 0;
}

// The image the system player gets reads back as the clip converted to 16 bits at its own rate.
void TestSound::wavImage()
{
    QFETCH(TPcmClip, clip);
    QFETCH(int, channels);

    const QByteArray image = WavImage(clip);
    if (channels == 0) {
        QVERIFY(image.isEmpty());
        return;
    }
    // 44 header bytes and 2 bytes a sample: three mono frames give 50 bytes, and the RIFF size at
    // offset 4 is then 42.
    QCOMPARE(image.size(), 44 + clip.FrameCount() * channels * 2);
    QCOMPARE(qFromLittleEndian<quint32>(image.constData() + 4), quint32(image.size() - 8));
    QString error;
    const std::optional<TPcmClip> back = ParseWav(image, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->sampleRate, clip.sampleRate);
    QCOMPARE(back->channels, channels);
    QCOMPARE(back->sampleType, TSampleType::Int16);
    QCOMPARE(back->data, RenderPcm(clip, Format(clip.sampleRate, channels, TSampleType::Int16)));
}

void TestSound::chime()
{
    const TPcmClip chime = MakeChime(48000);
    QCOMPARE(chime.sampleRate, 48000);
    // unplayableFilePlaysChime uses the same limits of 200 and 400 ms to recognise the chime in a
    // recording, so a new length has to fit both.
    QVERIFY(chime.DurationUSecs() > 200'000 && chime.DurationUSecs() < 400'000);
    double peak = 0;
    for (qint64 i = 0; i < chime.FrameCount(); ++i)
        peak = std::max(peak, std::abs(chime.Sample(i, 0)));
    // Far above the 0.02 that a recording counts as loud, and well below full scale.
    QVERIFY(peak > 0.2 && peak < 0.6);
    // Starts and ends softly, so it does not click.
    QVERIFY(std::abs(chime.Sample(0, 0)) < 0.01);
    QVERIFY(std::abs(chime.Sample(chime.FrameCount() - 1, 0)) < 0.01);
}

void TestSound::playsOnceToTheEnd()
{
    REQUIRE_SOUND_SERVER();
    TRecorder recorder;
    const auto rec
        = recorder.Record([] { SystemSound().PlayOnce(Fixture("two_tones_s16_mono.wav")); }, 1800);
    QVERIFY(rec);
    const qint64 on = rec->Onset(), off = rec->Offset();
    QVERIFY2(on >= 0, "nothing was heard");
    const double heard = rec->Ms(off - on);
    qInfo("one-shot of 800 ms heard for %.1f ms, longest quiet inside %.2f ms", heard,
        rec->Ms(rec->LongestQuiet(on, off)));
    // The limits are close around 800 ms: a cut-off end or a repeated buffer would fall outside,
    // while a few frames below the threshold at either end do not matter.
    QVERIFY2(heard > 797 && heard < 805, qPrintable(QString::number(heard)));
    // Covers the change from one tone to the other as well, where no pause may be heard.
    QVERIFY(rec->Ms(rec->LongestQuiet(on, off)) < 2);
    // The last tone is heard to its end: its 300 ms of 1000 Hz are all there.
    const double pitch = recorder.Pitch(off - rec->Frames(295), off);
    QVERIFY2(std::abs(pitch - 1000) < 20, qPrintable(QString::number(pitch)));
}

void TestSound::loopsWithoutGapUntilStopped()
{
    REQUIRE_SOUND_SERVER();
    TRecorder recorder;
    const auto rec = recorder.Record(
        [] {
            SystemSound().PlayLooped(Fixture("loop_f32_stereo_extensible.wav"));
            QTest::qWait(500);
            // A user-interface thread held up (a big photo loading) must not starve the music.
            QThread::msleep(500);
            QTest::qWait(500);
            // Stop is called inside `play`, so 700 ms are recorded after it. The last check wants
            // more than 400 ms of quiet, which leaves up to 300 ms for sound already on its way to
            // the device.
            SystemSound().Stop();
        },
        700);
    QVERIFY(rec);
    const qint64 on = rec->Onset(), off = rec->Offset();
    QVERIFY2(on >= 0, "nothing was heard");
    const double quiet = rec->Ms(rec->LongestQuiet(on, off));
    qInfo(
        "loop of 200 ms heard for %.1f ms, longest quiet inside %.2f ms", rec->Ms(off - on), quiet);
    // More than 1000 ms of a 200 ms file means that it came round at least five times, so the
    // checks of quiet and pitch cover several seams.
    QVERIFY2(rec->Ms(off - on) > 1000, "the loop did not go round");
    QVERIFY2(quiet < 1, qPrintable(QString::number(quiet)));
    const double pitch = recorder.Pitch(on, off);
    QVERIFY2(std::abs(pitch - 400) < 10, qPrintable(QString::number(pitch)));
    // Stopped: the end of the recording is quiet.
    QVERIFY(rec->LongestQuiet(off, qint64(rec->level.size())) > rec->Frames(400));
}

void TestSound::newSoundReplacesTheLoop()
{
    REQUIRE_SOUND_SERVER();
    TRecorder recorder;
    const auto rec = recorder.Record(
        [] {
            SystemSound().PlayLooped(Fixture("loop_f32_stereo_extensible.wav"));
            QTest::qWait(700);
            SystemSound().PlayOnce(Fixture("two_tones_s16_mono.wav"));
        },
        1800);
    QVERIFY(rec);
    const qint64 on = rec->Onset(), off = rec->Offset();
    QVERIFY2(on >= 0, "nothing was heard");
    // The loop first, then the one-shot in full, then nothing: the loop did not come back.
    QVERIFY(std::abs(recorder.Pitch(on, on + rec->Frames(300)) - 400) < 15);
    // The windows count back from the end. The 1000 Hz tone fills the last 300 ms and the 440 Hz
    // tone the 500 ms before it; staying 5 ms clear of each change keeps one tone's crossings out
    // of the other's count. Had the loop come back, the end would lie elsewhere and these pitches
    // would not match.
    QVERIFY(std::abs(recorder.Pitch(off - rec->Frames(295), off) - 1000) < 20);
    QVERIFY(std::abs(recorder.Pitch(off - rec->Frames(795), off - rec->Frames(305)) - 440) < 15);
    QVERIFY(rec->LongestQuiet(off, qint64(rec->level.size())) > rec->Frames(400));
}

void TestSound::unplayableFilePlaysChime_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a sound") << QByteArray("just text\n");
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("ADPCM") << Wav(Fmt(2, 1, 8000, 4) + Chunk("data", QByteArray(100, 'x')));
}

void TestSound::unplayableFilePlaysChime()
{
    REQUIRE_SOUND_SERVER();
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString file = dir.filePath("result.wav");
    // Tests for null and not for empty, because the empty-file row has content of length zero and
    // still needs a file on disk.
    if (!content.isNull())
        TestFiles::Write(file, content);

    TRecorder recorder;
    const auto rec = recorder.Record([&] { SystemSound().PlayOnce(file); }, 1200);
    QVERIFY(rec);
    const qint64 on = rec->Onset(), off = rec->Offset();
    QVERIFY2(on >= 0, "nothing was heard");
    const double heard = rec->Ms(off - on);
    // The length tells the chime from silence and from a short click of misread data.
    QVERIFY2(heard > 200 && heard < 400, qPrintable(QString::number(heard)));
}

void TestSound::withoutDeviceNothingFails()
{
    // This branch comes before REQUIRE_SOUND_SERVER because the child starts no server and would
    // be skipped by it. The calls pass if they return without a crash, with a loop, a missing file
    // and a good file each tried.
    if (qEnvironmentVariableIsSet(kNoDeviceChild)) {
        // The child: a sound server that is not there leaves no output device.
        QVERIFY(QMediaDevices::audioOutputs().isEmpty());
        SystemSound().PlayLooped(Fixture("loop_f32_stereo_extensible.wav"));
        QTest::qWait(100);
        SystemSound().PlayOnce(QStringLiteral("/no/such/file.wav"));
        SystemSound().PlayOnce(Fixture("two_tones_s16_mono.wav"));
        QTest::qWait(100);
        SystemSound().Stop();
        return;
    }
    REQUIRE_SOUND_SERVER();
    // The sound output connects once per process, so this runs in a child of its own.
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable makes the child take the branch above and keeps its initTestCase from starting
    // a server. The address names a socket that nobody creates, in a fresh directory.
    env.insert(kNoDeviceChild, "1");
    env.insert("PULSE_SERVER", "unix:" + dir.filePath("absent.sock"));
    env.insert("PULSE_RUNTIME_PATH", dir.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same program with only this test named.
    child.start(QCoreApplication::applicationFilePath(), { "withoutDeviceNothingFails" });
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(
        child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    // A skipped test also exits with code 0, so the exit code alone does not show that the child
    // ran the checks. The text has to match Qt Test's plain output exactly, including the blanks
    // after PASS.
    QVERIFY2(
        output.contains("PASS   : TestSound::withoutDeviceNothingFails()"), output.constData());
}

// The application object made here provides the event loop that qWait runs during the recordings.
QTEST_MAIN(TestSound)
#include "tst_sound.moc"
