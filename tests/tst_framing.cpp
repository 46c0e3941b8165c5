// Where a photo lands: the frame at a tick and the part of the photo it shows, for stages from a
// small window to a projector and photos from ID cards to phone cameras.

#include <QtTest>

#include "core/framing.h"

class TestFraming : public QObject
{
    Q_OBJECT
private slots:
    void naturalSizeFitsTheStage_data();
    void naturalSizeFitsTheStage();
    void centredForItsOwnSize_data();
    void centredForItsOwnSize();
    void pictureCentredInItsFrame_data();
    void pictureCentredInItsFrame();
    void requestCoversWhatIsOnTheStage_data();
    void requestCoversWhatIsOnTheStage();
};

void TestFraming::naturalSizeFitsTheStage_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("fits: as it is") << QSize(600, 800) << QSize(1690, 1013) << QSize(600, 800);
    QTest::newRow("exactly the stage")
        << QSize(1690, 1013) << QSize(1690, 1013) << QSize(1690, 1013);
    QTest::newRow("12 MP landscape") << QSize(4032, 3024) << QSize(1690, 1013) << QSize(1350, 1013);
    QTest::newRow("12 MP portrait") << QSize(3024, 4032) << QSize(1690, 1013) << QSize(759, 1013);
    QTest::newRow("wide camera photo")
        << QSize(5640, 3172) << QSize(1920, 1080) << QSize(1920, 1080);
    QTest::newRow("too wide only") << QSize(2000, 500) << QSize(1000, 800) << QSize(1000, 250);
    QTest::newRow("too high only") << QSize(500, 2000) << QSize(1000, 800) << QSize(200, 800);
    QTest::newRow("no stage yet: no limit")
        << QSize(4032, 3024) << QSize(0, 0) << QSize(4032, 3024);
}

void TestFraming::naturalSizeFitsTheStage()
{
    QFETCH(QSize, natural);
    QFETCH(QSize, stage);
    QFETCH(QSize, expected);
    QCOMPARE(Framing::NaturalFrameSize(natural, stage), expected);
    // The tick places the frame by the same rule, wherever it stood.
    const QRect frame = Framing::NextFrameRect(QRect(-300, 40, 5640, 3172), stage, false, natural);
    QCOMPARE(frame.size(), expected);
    QCOMPARE(frame.topLeft(), QPoint(-300, 40));
}

void TestFraming::centredForItsOwnSize_data()
{
    QTest::addColumn<QRect>("frame"); // where the frame stood before the tick
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("small after large") << QRect(0, 0, 800, 600) << QSize(300, 400)
                                       << QSize(1690, 1013) << QRect(695, 306, 300, 400);
    QTest::newRow("large after small") << QRect(695, 306, 300, 400) << QSize(800, 600)
                                       << QSize(1690, 1013) << QRect(445, 206, 800, 600);
    QTest::newRow("camera photo fitted") << QRect(10, 10, 50, 50) << QSize(4032, 3024)
                                         << QSize(1690, 1013) << QRect(170, 0, 1350, 1013);
    QTest::newRow("same size") << QRect(0, 0, 300, 400) << QSize(300, 400) << QSize(1000, 1000)
                               << QRect(350, 300, 300, 400);
    QTest::newRow("odd sizes") << QRect(0, 0, 1, 1) << QSize(301, 401) << QSize(1000, 1001)
                               << QRect(349, 300, 301, 401);
}

void TestFraming::centredForItsOwnSize()
{
    QFETCH(QRect, frame);
    QFETCH(QSize, natural);
    QFETCH(QSize, stage);
    QFETCH(QRect, expected);
    QCOMPARE(Framing::NextFrameRect(frame, stage, true, natural), expected);
    // Without natural size the frame keeps its size and is centred for it.
    const QRect kept = Framing::NextFrameRect(frame, stage, true, std::nullopt);
    QCOMPARE(kept.size(), frame.size());
    QCOMPARE(kept.topLeft(),
        QPoint((stage.width() - frame.width()) / 2, (stage.height() - frame.height()) / 2));
}

void TestFraming::pictureCentredInItsFrame_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QRect>("picture"); // where the whole picture is drawn in the frame
    QTest::newRow("portrait in landscape")
        << QSize(800, 600) << QSize(300, 400) << QRect(175, 0, 450, 600);
    QTest::newRow("landscape in portrait")
        << QSize(600, 800) << QSize(400, 300) << QRect(0, 175, 600, 450);
    QTest::newRow("same shape") << QSize(800, 600) << QSize(1600, 1200) << QRect(0, 0, 800, 600);
    QTest::newRow("odd margin") << QSize(801, 600) << QSize(300, 400) << QRect(175, 0, 450, 600);
}

void TestFraming::pictureCentredInItsFrame()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, natural);
    QFETCH(QRect, picture);
    const QSize drawn = natural.scaled(frame, Qt::KeepAspectRatio);
    QCOMPARE(QRect(Framing::PictureOffset(frame, drawn), drawn), picture);
    // A frame on a large stage asks for the whole picture at that size.
    const TDecodeRequest request = Framing::RequestFor(
        QStringLiteral("p.jpg"), natural, QRect(QPoint(100, 100), frame), QSize(4000, 4000));
    QCOMPARE(request.drawSize, picture.size());
    QCOMPARE(request.visible, QRect(QPoint(0, 0), picture.size()));
}

void TestFraming::requestCoversWhatIsOnTheStage_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<QRect>("visible"); // in the drawn picture's coordinates
    // A portrait picture centred in a landscape frame whose left half is off the stage: the
    // picture's own left margin is off-stage first.
    QTest::newRow("half off to the left") << QRect(-400, 0, 800, 600) << QSize(300, 400)
                                          << QSize(1000, 1000) << QRect(225, 0, 225, 600);
    QTest::newRow("frame below the stage")
        << QRect(0, 900, 800, 600) << QSize(800, 600) << QSize(1000, 1000) << QRect(0, 0, 800, 100);
    QTest::newRow("margin off, picture on") << QRect(-100, 0, 800, 600) << QSize(300, 400)
                                            << QSize(1000, 1000) << QRect(0, 0, 450, 600);
    QTest::newRow("entirely off") << QRect(2000, 0, 800, 600) << QSize(800, 600)
                                  << QSize(1000, 1000) << QRect();
}

void TestFraming::requestCoversWhatIsOnTheStage()
{
    QFETCH(QRect, frame);
    QFETCH(QSize, natural);
    QFETCH(QSize, stage);
    QFETCH(QRect, visible);
    const TDecodeRequest request
        = Framing::RequestFor(QStringLiteral("p.jpg"), natural, frame, stage);
    if (visible.isNull())
        QVERIFY(request.visible.isEmpty());
    else
        QCOMPARE(request.visible, visible);
}

QTEST_GUILESS_MAIN(TestFraming)
#include "tst_framing.moc"
