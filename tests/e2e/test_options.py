"""The options panel with the real mouse and keyboard: the interval is picked from the box's list
and is in OPTIONS.INI at once, no key changes it, and the panel closes from its tab and its strip
and opens again from the toolbar; a background picture chosen in the dialog is stored and shown."""

import subprocess
import time

import tavel

STAGE = (30, 90, 200)  # the background picture's one colour

# Places in the window's client area, as the panel is laid out below the 93-high toolbar.
BOX_ARROW = (90, 168)  # the interval box's arrow
BOX_TEXT = (40, 168)  # its edit part
BOX_AREA = (10, 150, 110, 36)
TOOLBAR_OPTIONS = (204, 45)  # "选 项", the third toolbar button
TAB_CLOSE = (216, 103)  # the close button in the tab row
INTERVALS = ["10", "30", "50", "70", "90", "100", "200", "300"]


def option(install, key):
    for line in install.read_lines("Setting", "OPTIONS.INI"):
        name, _, value = line.partition("=")
        if name == key:
            return value
    return None


class OptionsPanel(tavel.TestCase):
    def start_ready(self, install):
        app = self.start(install)
        tavel.wait_until(lambda: app.geometry().width == tavel.screen_rect().width, 15, "the window to be maximized")
        tavel.wait_until(lambda: len(app.screenshot(BOX_AREA).colours()) > 4, 15, "the panel to be drawn")
        return app

    def open_list(self, app):
        app.click(*BOX_ARROW)
        lists = tavel.wait_until(lambda: [w for w in app.windows("") if w != app.wid], 10, "the interval list")
        return lists[0]

    def test_interval_picked_with_the_mouse_is_written_and_keys_change_nothing(self):
        install = self.install()
        app = self.start_ready(install)
        self.assertEqual(option(install, "strPhotoShowTimer"), "50")

        popup = self.open_list(app)
        g = app.geometry(popup)
        row = g.height / len(INTERVALS)
        time.sleep(0.6)  # as a person does: a click that follows the opening one at once is ignored
        app.click(g.width // 2, int(row * (INTERVALS.index("200") + 0.5)), wid=popup)
        tavel.wait_until(lambda: option(install, "strPhotoShowTimer") == "200", 10, "strPhotoShowTimer=200")
        tavel.wait_until(lambda: popup not in app.windows(""), 10, "the list to close")

        # Keys in the box: the text stays, and so does the file.
        app.click(*BOX_TEXT)
        time.sleep(0.3)
        before = app.screenshot(BOX_AREA)
        app.key("1", "BackSpace", "Delete", "Down", "Up", "End", "ctrl+x", "Return")
        time.sleep(0.5)
        self.assertEqual(before.differing_fraction(app.screenshot(BOX_AREA)), 0.0, "the box's text changed")
        self.assertEqual(option(install, "strPhotoShowTimer"), "200")

        # Keys in the open list step through nothing and pick nothing; Esc closes it.
        popup = self.open_list(app)
        app.key("Down", "Down", "Return", wid=popup)
        time.sleep(0.5)
        self.assertEqual(option(install, "strPhotoShowTimer"), "200")
        app.key("Escape", wid=popup)
        tavel.wait_until(lambda: popup not in app.windows(""), 10, "the list to close")
        self.assertEqual(before.differing_fraction(app.screenshot(BOX_AREA)), 0.0, "the box's text changed")

        self.assertEqual(app.close(), 0)
        self.assertEqual(option(install, "strPhotoShowTimer"), "200")

    def test_panel_closes_from_its_tab_and_strip_and_opens_from_the_toolbar(self):
        install = self.install()
        screen = tavel.screen_rect()
        tavel.write_solid_bmp(install.path("Background", "bg.bmp"), screen.width + 64, screen.height + 64, STAGE)
        app = self.start_ready(install)
        g = app.geometry()
        panel_area = (10, 300, 200, 300)  # between the option boxes and the strip

        def panel_shown():
            return tavel.colour_share(app.screenshot(panel_area), STAGE) < 0.05

        def panel_gone():
            return tavel.colour_share(app.screenshot(panel_area), STAGE) > 0.99

        self.assertTrue(panel_shown())
        app.click(*TAB_CLOSE)
        tavel.wait_until(panel_gone, 10, "the tab's close button to close the panel")
        app.click(*TOOLBAR_OPTIONS)
        tavel.wait_until(panel_shown, 10, "the toolbar button to open the panel")
        # "关 闭" in the strip at the panel's bottom.
        app.click(170, g.height - 19 - 47 + 24)
        tavel.wait_until(panel_gone, 10, "the strip's close button to close the panel")
        app.click(*TOOLBAR_OPTIONS)
        tavel.wait_until(panel_shown, 10, "the panel to open again")
        self.assertEqual(app.close(), 0)

    def test_background_chosen_in_the_dialog(self):
        install = self.install()
        app = self.start_ready(install)
        picture = install.path("pictures", "stage.bmp")
        screen = tavel.screen_rect()
        tavel.write_solid_bmp(picture, screen.width + 64, screen.height + 64, STAGE)
        stage = (600, 400, 400, 300)
        self.assertLess(tavel.colour_share(app.screenshot(stage), STAGE), 0.05)

        app.click(90, 317)  # "更 换 背 景 图 片"
        dialog = app.wait_window("^打开$")  # the toolkit's title, in Chinese
        app.activate(dialog)
        tavel.type_text(picture)
        # The first Return may only take the name completion that pops up under the field.
        # A slow machine may close the dialog only after the wait below gave up: send the next Return
        # only while the dialog is still there.
        for _ in range(3):
            if dialog not in app.windows():
                break
            try:
                app.key("Return", wid=dialog)
            except subprocess.CalledProcessError:
                if dialog in app.windows():
                    raise
                break
            try:
                tavel.wait_until(lambda: dialog not in app.windows(), 5, "the dialog to close")
                break
            except AssertionError:
                pass
        tavel.wait_until(lambda: option(install, "strBackgroundPath") == picture, 15, "strBackgroundPath")
        tavel.wait_until(lambda: tavel.colour_share(app.screenshot(stage), STAGE) > 0.99, 15, "the new background")
        self.assertEqual(app.close(), 0)
        self.assertEqual(option(install, "strBackgroundPath"), picture)


if __name__ == "__main__":
    tavel.main()
