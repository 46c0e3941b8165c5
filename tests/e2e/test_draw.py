"""The draw as an operator runs it: Space starts it, the photos flash with music, Space stops it,
the result sound plays to its end and the winner stays on show."""

import os
import time

import tavel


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
