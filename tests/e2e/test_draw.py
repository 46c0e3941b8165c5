"""The draw as an operator runs it: Space starts it, the photos flash with music (a prize's own, when
it has one), Space stops it, the result sound plays to its end and the winner stays on show."""

import array
import math
import os
import struct
import sys
import time
import wave

import tavel

# A tone no note of the bundled music lies near (between F#6 and G6).
PRIZE_TONE_HZ = 1510


def write_tone(path, hz, seconds, rate=44100):
    """A 16-bit mono WAV file of a sine tone at half of full scale."""
    frames = b"".join(
        struct.pack("<h", int(16384 * math.sin(2 * math.pi * hz * i / rate)))
        for i in range(int(seconds * rate))
    )
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def tone_share(path, hz, block_ms=100):
    """The share of a 16-bit recording's energy that lies at hz: the tone's energy in each block
    (the DFT at hz, by Goertzel's recurrence), over the energy of all blocks. About 1 for a pure
    tone at hz, whatever silence surrounds it; near 0 for music with little of it."""
    with wave.open(path, "rb") as w:
        channels, rate = w.getnchannels(), w.getframerate()
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    mono = [sum(samples[i : i + channels]) / channels for i in range(0, len(samples), channels)]
    n = rate * block_ms // 1000
    coefficient = 2 * math.cos(2 * math.pi * hz / rate)
    tone = total = 0.0
    for start in range(0, len(mono) - n + 1, n):
        s1 = s2 = 0.0
        for x in mono[start : start + n]:
            s1, s2 = x + coefficient * s1 - s2, s1
        tone += 2 * (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / n
        total += sum(x * x for x in mono[start : start + n])
    return tone / total if total else 0.0


def stage_point(app):
    """A point on the stage, right of the options panel and below the tool bar."""
    g = app.geometry()
    return g.width - 40, g.height - 60


class Draw(tavel.TestCase):
    def test_space_starts_and_stops_with_music_and_result_sound(self):
        self.require_sound()
        install = self.install()
        app = self.start(install)
        app.activate()
        time.sleep(0.5)
        g = app.geometry()
        # The photo area: the stage to the right of the options panel, between the bars.
        stage = (240, 100, g.width - 250, g.height - 130)
        before = app.screenshot(stage)

        with tavel.Recorder(os.path.join(install.root, "draw.wav")) as recorder:
            app.key("space")
            # A shot every quarter second until the photos have changed three times (the first
            # photos of a cold folder may take a moment to decode on a busy machine or a
            # sanitized build).
            shots = []
            deadline = time.monotonic() + 20
            changes = 0
            while changes < 3 and time.monotonic() < deadline:
                time.sleep(0.25)
                shots.append(app.screenshot(stage))
                if len(shots) > 1 and shots[-2].differing_fraction(shots[-1]) > 0.001:
                    changes += 1
            self.assertGreaterEqual(changes, 3, "the photos should change from shot to shot")
            # Any one shot may show the photo that was on show before the draw (the first pick
            # of a draw may be it), but not all of them.
            self.assertGreater(max(shot.differing_fraction(before) for shot in shots), 0.001)

            app.key("space")
            stopped_at = time.monotonic()
            time.sleep(4.0)  # the result fanfare lasts about two seconds
            sound = recorder.stop()

        # Music while the draw ran (about 1.5 s), then the fanfare, heard to its end.
        spans = sound.spans(0.005)
        self.assertTrue(spans, "nothing was heard")
        self.assertGreater(sound.audible_ms(0.005), 2500)
        music_and_result = spans[-1][1] - spans[0][0]
        self.assertGreater(music_and_result, 3000)
        # The last stretch ends well before the recording does: the result sound finished.
        self.assertLess(spans[-1][1], sound.duration_ms - 300)

        # The winner stays on show.
        first = app.screenshot(stage)
        time.sleep(0.6)
        second = app.screenshot(stage)
        self.assertLess(first.differing_fraction(second), 0.0005)
        self.assertLess(time.monotonic() - stopped_at, 30)

    def test_a_prize_plays_its_own_music(self):
        """A prize with Music= loops its own file while it is drawn; the next prize, which has none,
        the bundled music."""
        self.require_sound()
        install = self.install()
        write_tone(install.path("Sounds", "prize.wav"), PRIZE_TONE_HZ, 1.5)
        install.write_text(
            "Setting/PRIZES.INI",
            "[1]\nName=一等奖\nCount=1\nMusic=Sounds/prize.wav\n[2]\nName=二等奖\nCount=1\n",
        )
        app = self.start(install)
        app.activate()
        time.sleep(0.5)

        def heard_while_drawing(name):
            path = os.path.join(install.root, name)
            with tavel.Recorder(path) as recorder:
                app.key("space")
                time.sleep(2.5)
                sound = recorder.stop()
            app.key("space")
            time.sleep(4.0)  # the draw comes to rest and its fanfare ends
            self.assertGreater(sound.audible_ms(0.005), 1000, "no music was heard in " + name)
            return tone_share(path, PRIZE_TONE_HZ)

        own = heard_while_drawing("first-prize.wav")
        bundled = heard_while_drawing("second-prize.wav")
        self.assertGreater(own, 0.8, "the first prize's own tone should be what plays")
        self.assertLess(bundled, 0.1, "the second prize has the bundled music")
        self.assertEqual(len(tavel.read_record(install)), 2)

    def test_right_click_starts_and_stops(self):
        install = self.install()
        app = self.start(install)
        app.activate()
        x, y = stage_point(app)
        app.click(x, y, button=3)
        time.sleep(0.6)
        # The stage changes while the draw runs (the first photos of a cold folder may take a
        # moment to decode on a busy machine).
        shots = [app.screenshot()]

        def changed():
            shots.append(app.screenshot())
            return shots[-2].differing_fraction(shots[-1]) > 0.0005

        tavel.wait_until(changed, 10, "the draw to run", interval=0.3)
        app.click(x, y, button=3)
        # The stop counts at the next tick, which may still wait for a cold photo: the stage comes
        # to rest within seconds, and stays so.
        rest = [app.screenshot()]

        def rested():
            time.sleep(0.5)
            rest.append(app.screenshot())
            return rest[-2].differing_fraction(rest[-1]) < 0.0005

        tavel.wait_until(rested, 15, "the draw to come to rest", interval=0)
        time.sleep(1)
        self.assertLess(rest[-1].differing_fraction(app.screenshot()), 0.0005, "the draw should stay at rest")


if __name__ == "__main__":
    tavel.main()
