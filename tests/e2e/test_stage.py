"""The stage for a hall with the real program: a prize of four winners per draw run with a
clicker's PageDown, and full screen on the projector beside a laptop."""

import time

import tavel


class Stage(tavel.TestCase):
    def test_four_winners_at_once_with_pagedown(self):
        install = self.install()
        install.write_text("Setting/PRIZES.INI", "[1]\nName=三等奖\nCount=8\nPerDraw=4\n")
        install.write_text("Setting/OPTIONS.INI", "[General]\nbolExcludeWinners=True\nbolBkMusic=False\n")
        app = self.start(install)
        names = {}
        with open(install.path("photos", "names.csv"), encoding="utf-8-sig") as f:
            for line in f.read().splitlines()[1:]:
                photo, name, department = line.split(",")[:3]
                names[photo] = (name, department)

        for draw in (1, 2):
            app.key("Next")
            time.sleep(0.8)
            app.key("Next")
            tavel.wait_until(lambda: len(tavel.read_record(install)) == 4 * draw, 15, "draw %d in the record" % draw)
        rows = tavel.read_record(install)
        # Eight different people: four per draw, and nobody of the first draw in the second.
        self.assertEqual(len({row["照片"] for row in rows}), 8)
        self.assertEqual(len({row["时间"] for row in rows[:4]}), 1)
        for row in rows:
            self.assertEqual(row["奖项"], "三等奖")
            self.assertEqual((row["姓名"], row["部门"]), names[row["照片"]])
        self.assertEqual([row["参与人数"] for row in rows], ["25"] * 4 + ["21"] * 4)
        self.assertEqual(app.close(), 0)

    def test_full_screen_on_the_projector(self):
        tavel.use_two_monitors(self)
        app = self.start(self.install())
        projector = tavel.SECOND_MONITOR
        # The operator takes the window to the projector, as a window of its own size there.
        tavel.wait_until(lambda: app.geometry().width > 1000, 15, "the window to be maximized")
        tavel._run("wmctrl", "-i", "-r", str(app.wid), "-b", "remove,maximized_vert,maximized_horz")
        tavel._run("wmctrl", "-i", "-r", str(app.wid), "-e", "0,2000,100,1100,800")
        tavel.wait_until(lambda: app.geometry().x >= projector.x, 15, "the window on the projector")
        placed = app.geometry()
        app.activate()
        app.key("F5")
        tavel.wait_until(lambda: app.geometry() == projector, 15, "full screen on the projector")
        app.key("Escape")
        tavel.wait_until(lambda: app.geometry() == placed, 15, "the window back in its place")
        # Maximized on the projector, it comes back maximized there.
        tavel._run("wmctrl", "-i", "-r", str(app.wid), "-b", "add,maximized_vert,maximized_horz")
        tavel.wait_until(lambda: app.geometry().width == projector.width, 15, "maximized on the projector")
        maximized = app.geometry()
        app.key("F5")
        tavel.wait_until(lambda: app.geometry() == projector, 15, "full screen on the projector")
        app.key("Escape")
        tavel.wait_until(lambda: app.geometry() == maximized, 15, "maximized again")


if __name__ == "__main__":
    tavel.main()
