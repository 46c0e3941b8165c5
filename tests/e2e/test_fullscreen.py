"""Full-screen mode on a real X server: a double-click on the stage makes the window cover the whole
screen with nothing but the stage; Esc and a second double-click bring the window back. Once with
the window manager of the test display, once on a display without any."""

import tavel

STAGE = (30, 90, 200)  # the background picture's one colour


def stage_share(image):
    """Share of the pixels of image that show the stage's colour."""
    return tavel.colour_share(image, STAGE)


class FullScreen(tavel.TestCase):
    def start_on_stage(self):
        install = self.install()
        screen = tavel.screen_rect()
        # Larger than the screen, so that the stage shows nothing but this colour wherever it is.
        tavel.write_solid_bmp(install.path("Background", "bg.bmp"), screen.width + 64, screen.height + 64, STAGE)
        return self.start(install), screen

    def assert_covers_the_screen(self, app, screen):
        tavel.wait_until(lambda: app.geometry() == screen, 15, "the window to cover the screen")
        shot = tavel.screenshot()
        # Where the toolbar, the options panel and the status bar were, only the stage is left; a
        # strip all along each edge (the hint may show at the pointer in the middle).
        edges = {
            "top (toolbar)": (0, 0, screen.width, 120),
            "left (options panel)": (0, 0, 260, screen.height),
            "bottom (status bar)": (0, screen.height - 40, screen.width, 40),
            "right": (screen.width - 40, 0, 40, screen.height),
        }
        for name, rect in edges.items():
            self.assertGreater(stage_share(shot.crop(rect)), 0.99, "the %s edge is not the stage" % name)

    def assert_normal(self, app, expected=None):
        if expected is not None:
            tavel.wait_until(lambda: app.geometry() == expected, 15, "the window to come back to %s" % (expected,))
        tavel.wait_until(lambda: stage_share(app.screenshot((0, 0, 600, 90))) < 0.05, 15, "the toolbar to show")
        g = app.geometry()
        shot = app.screenshot()
        # The toolbar across the top, the panel at the left, the status bar at the bottom: none of
        # them shows the stage's colour; the stage right of the panel does.
        self.assertLess(stage_share(shot.crop((0, 0, g.width, 90))), 0.05, "no toolbar")
        self.assertLess(stage_share(shot.crop((0, 100, 225, g.height - 130))), 0.05, "no options panel")
        self.assertLess(stage_share(shot.crop((0, g.height - 17, g.width, 15))), 0.05, "no status bar")
        self.assertGreater(stage_share(shot.crop((240, 100, g.width - 250, g.height - 130))), 0.95)

    def check_round_trips(self, manager):
        app, screen = self.start_on_stage()
        if manager:
            # The window starts maximized: as wide as the screen, below the title bar.
            tavel.wait_until(lambda: app.geometry().width == screen.width, 15, "the window to be maximized")
        normal = app.geometry()
        self.assertLess(normal.width * normal.height, screen.width * screen.height)
        self.assert_normal(app)

        # Double-click on the stage, then Esc.
        app.double_click(normal.width // 2, normal.height // 2)
        self.assert_covers_the_screen(app, screen)
        app.key("Escape")
        # With a window manager, back to the maximized window it was; without one nothing puts
        # the window anywhere when it leaves, so it keeps the screen's size.
        self.assert_normal(app, normal if manager else None)
        back = app.geometry()

        # Two double-clicks on the stage.
        app.double_click(back.width // 2, back.height // 2)
        self.assert_covers_the_screen(app, screen)
        app.double_click(screen.width // 2 + 100, screen.height // 2 + 100)
        self.assert_normal(app, back)
        self.assertTrue(app.running())

        if manager:
            self.assertEqual(app.close(), 0)

    def test_with_window_manager(self):
        self.check_round_trips(manager=True)

    def test_without_window_manager(self):
        tavel.use_bare_display(self)
        self.check_round_trips(manager=False)


if __name__ == "__main__":
    tavel.main()
