"""The party's record with the real program: winners named from a names list saved in GB18030,
nobody drawn twice, the record intact after a kill -9, and a start once everyone has won."""

import os
import time

import tavel

PEOPLE = {
    "participant_01.jpg": ("张伟", "市场部"),
    "participant_02.jpg": ("李娜", "研发部"),
    "participant_04.jpg": ("王芳", "财务部"),
}


class Record(tavel.TestCase):
    def test_names_exclusion_kill_and_restart(self):
        install = self.install(photos=[tavel.dist_path("photos", name) for name in PEOPLE])
        names = "照片,姓名,部门\r\n" + "".join("%s,%s,%s\r\n" % (f, *p) for f, p in PEOPLE.items())
        with open(install.path("photos", "names.csv"), "wb") as f:
            f.write(names.encode("gb18030"))
        install.write_text("Setting/OPTIONS.INI", "[General]\nbolExcludeWinners=True\nbolBkMusic=False\n")

        app = self.start(install)
        tavel.draw_to_rest(app, install, 1)
        tavel.draw_to_rest(app, install, 2)
        # Killed without a chance to save anything: both winners are on disk.
        app.kill()
        rows = tavel.read_record(install)
        self.assertEqual(len(rows), 2)
        for row in rows:
            self.assertEqual((row["姓名"], row["部门"]), PEOPLE[row["照片"]])
            self.assertEqual(row["状态"], "中奖")
            self.assertEqual(row["照片目录"], install.photos_dir)
        self.assertNotEqual(rows[0]["照片"], rows[1]["照片"])
        self.assertEqual([r["参与人数"] for r in rows], ["3", "2"])

        # After the restart the two stay out: the third draw can only be the third person.
        app = self.start(install)
        tavel.draw_to_rest(app, install, 3)
        rows = tavel.read_record(install)
        self.assertEqual(sorted(r["照片"] for r in rows), sorted(PEOPLE))
        self.assertEqual(rows[2]["参与人数"], "1")

        # Everyone has won: a start says so in a box and draws nothing.
        app.key("space")
        app.wait_box()
        tavel.wait_until(lambda: tavel.focused_window() != app.wid, 15, "the box to take the focus")
        tavel.press("Return")  # the box has the focus
        tavel.wait_until(lambda: not app.boxes(), 15, "the box to close")
        time.sleep(0.5)
        self.assertEqual(len(tavel.read_record(install)), 3)
        self.assertTrue(app.running())
        self.assertEqual(app.close(), 0)

    def dismiss_box(self, app):
        """Waits for a box of the program and closes it with Return."""
        box = app.wait_box()
        tavel.wait_until(lambda: tavel.focused_window() == box, 15, "the box to take the focus")
        tavel.press("Return")
        tavel.wait_until(lambda: not app.boxes(), 15, "the box to close")

    def test_second_window_and_folder_pulled_out(self):
        install = self.install(photos=[tavel.dist_path("photos", name) for name in PEOPLE])
        install.write_text("Setting/OPTIONS.INI", "[General]\nbolExcludeWinners=True\nbolBkMusic=False\n")
        first = self.start(install)
        first.activate()
        tavel.draw_to_rest(first, install, 1)

        # A second start on the same installation says the record is in use, and ends.
        second = self.start(install, wait=False)
        self.dismiss_box(second)
        self.assertEqual(second.wait_exit(), 3)
        self.assertTrue(first.running())

        # The photo folder goes away (a drive pulled out): a start says so and records nobody.
        pulled = install.photos_dir + "-pulled"
        os.rename(install.photos_dir, pulled)
        first.activate()
        first.key("space")
        self.dismiss_box(first)
        time.sleep(0.5)
        self.assertEqual(len(tavel.read_record(install)), 1)

        # Killed, the first window lets go of the record: the next start draws again.
        first.kill()
        os.rename(pulled, install.photos_dir)
        third = self.start(install)
        third.activate()
        tavel.draw_to_rest(third, install, 2)
        rows = tavel.read_record(install)
        self.assertNotEqual(rows[0]["照片"], rows[1]["照片"])
        self.assertEqual(third.close(), 0)


if __name__ == "__main__":
    tavel.main()
