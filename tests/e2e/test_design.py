"""Design mode with the real mouse: the operator ticks "设计模式", uncovers the photo frame,
drags it and one of its handles, closes the program, and finds the frame there at the next
start."""

import os
import time

import tavel

# The draw leaves the frame where the feature file puts it: no centring, no natural size.
OPTIONS = (
    "[General]\n"
    "bolPhotoCenter=False\n"
    "bolPhotoDefaultSize=False\n"
    "bolBkMusic=False\n"
    "bolEndMusic=False\n"
    "bolAutoSaveFeature=True\n"
)
START = tavel.Rect(300, 100, 640, 480)  # in stage coordinates
MOVE = (120, 70)  # dragged by the frame
GROW = (80, 50)  # dragged by the bottom-right handle

# Where the stage begins in the window: right of the options panel (230 wide, open at start) and
# below the tool bar (93 high). The design box lies at 18, 240 on the options page, whose top is 22
# below the tool bar (the tab row); its tick mark is at 8, 10 in the box.
STAGE_ORIGIN = (230, 93)
DESIGN_BOX = (18 + 8, 93 + 22 + 240 + 10)


def feature_text(rect):
    return "[Photo]\nLeft=%d\nTop=%d\nWidth=%d\nHeight=%d\n" % rect


def on_screen(rect):
    """A stage rectangle in window coordinates."""
    return tavel.Rect(rect.x + STAGE_ORIGIN[0], rect.y + STAGE_ORIGIN[1], rect.width, rect.height)


def near(a, b, tolerance=4):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def uniform_rect(shot, inside):
    """The rectangle of one colour around the point inside, measured along its row and column."""
    x0, y0 = inside
    colour = shot.pixel(x0, y0)
    left, right, top, bottom = x0, x0, y0, y0
    while left > 0 and near(shot.pixel(left - 1, y0), colour):
        left -= 1
    while right + 1 < shot.width and near(shot.pixel(right + 1, y0), colour):
        right += 1
    while top > 0 and near(shot.pixel(x0, top - 1), colour):
        top -= 1
    while bottom + 1 < shot.height and near(shot.pixel(x0, bottom + 1), colour):
        bottom += 1
    return tavel.Rect(left, top, right - left + 1, bottom - top + 1)


def corner_handles(rect):
    """Centres of the four corner handles (6 x 6, just outside the frame) of a window rectangle."""
    right, bottom = rect.x + rect.width, rect.y + rect.height
    return [
        (rect.x - 3, rect.y - 3),
        (right + 2, rect.y - 3),
        (rect.x - 3, bottom + 2),
        (right + 2, bottom + 2),
    ]


def is_black(pixel):
    return max(pixel) < 40


class DesignMode(tavel.TestCase):
    def prepare(self):
        install = self.install()
        install.write_text(os.path.join("Setting", "OPTIONS.INI"), OPTIONS)
        install.write_text(os.path.join("Setting", "FEATURE.INI"), feature_text(START))
        return install

    def short_draw(self, app):
        """Space, a moment, Space: the draw shows the frame and comes to rest."""
        app.key("space")
        time.sleep(1.0)
        app.key("space")

        def resting():
            a = app.screenshot()
            time.sleep(0.3)
            return a.differing_fraction(app.screenshot()) < 0.0005

        tavel.wait_until(resting, 20, "the draw to come to rest")

    def uncover(self, app, install, rect):
        """Ticks the design box and moves over the photo, then over the frame (the hand-over);
        returns the screenshot that shows the uncovered frame with its handles."""
        app.click(*DESIGN_BOX)
        tavel.wait_until(
            lambda: "bolDesignMode=True" in install.read_lines("Setting", "OPTIONS.INI"),
            10,
            "the design box to write its state",
        )
        inside = (rect.x + 40, rect.y + 30)
        app.move(*inside)
        time.sleep(0.2)
        app.move(inside[0] + 3, inside[1] + 2)

        def handed_over():
            shot = app.screenshot()
            handles = all(is_black(shot.pixel(x, y)) for x, y in corner_handles(rect))
            return shot if handles else None

        shot = tavel.wait_until(handed_over, 10, "the handles around the frame")
        # The photo is hidden: the frame shows its own plain background from edge to edge.
        self.assertEqual(uniform_rect(shot, (rect.x + 10, rect.y + 10)), rect)
        frame_colour = shot.pixel(rect.x + 10, rect.y + 10)
        grey = min(frame_colour) > 200 and max(frame_colour) - min(frame_colour) < 8
        self.assertTrue(grey, frame_colour)
        return shot

    def test_place_and_size_the_frame_then_find_it_at_the_next_start(self):
        install = self.prepare()
        app = self.start(install)
        app.activate()
        time.sleep(0.5)
        self.short_draw(app)

        frame = on_screen(START)
        self.uncover(app, install, frame)

        # Drag the frame by its inside, then its bottom-right handle.
        grab = (frame.x + 200, frame.y + 150)
        app.drag(grab[0], grab[1], grab[0] + MOVE[0], grab[1] + MOVE[1])
        moved = tavel.Rect(frame.x + MOVE[0], frame.y + MOVE[1], frame.width, frame.height)
        handle = (moved.x + moved.width + 3, moved.y + moved.height + 3)
        app.move(*handle)
        time.sleep(0.2)
        app.drag(handle[0], handle[1], handle[0] + GROW[0], handle[1] + GROW[1])
        placed = tavel.Rect(moved.x, moved.y, moved.width + GROW[0], moved.height + GROW[1])

        def handles_follow():
            shot = app.screenshot()
            return all(is_black(shot.pixel(x, y)) for x, y in corner_handles(placed))

        tavel.wait_until(handles_follow, 10, "the handles around the moved and grown frame")

        self.assertEqual(app.close(), 0)
        expected = tavel.Rect(
            START.x + MOVE[0], START.y + MOVE[1], START.width + GROW[0], START.height + GROW[1]
        )
        self.assertEqual(
            install.read_lines("Setting", "FEATURE.INI"),
            feature_text(expected).splitlines(),
        )
        options = install.read_lines("Setting", "OPTIONS.INI")
        self.assertIn("bolDesignMode=True", options)

        # The next start finds the frame where it was left.
        again = self.start(install)
        again.activate()
        time.sleep(0.5)
        self.short_draw(again)
        # The box starts clear whatever the file says: moving over the photo leaves it on show.
        inside = (placed.x + 40, placed.y + 30)
        again.move(*inside)
        time.sleep(0.3)
        again.move(inside[0] + 3, inside[1] + 2)
        time.sleep(0.3)
        shot = again.screenshot()
        self.assertFalse(any(is_black(shot.pixel(x, y)) for x, y in corner_handles(placed)))
        self.assertNotEqual(uniform_rect(shot, (placed.x + 10, placed.y + 10)), placed)

        self.uncover(again, install, placed)
        self.assertEqual(again.close(), 0)
        self.assertEqual(
            install.read_lines("Setting", "FEATURE.INI"),
            feature_text(expected).splitlines(),
        )


if __name__ == "__main__":
    tavel.main()
