"""The toolbar's mail, home page and update buttons, and the About box's links, hand their address to
the desktop's handler: an xdg-open of the test's own, first on the PATH, records what it is given.
The executable's version is read from its own file."""

import json
import os
import re
import stat
import subprocess

import tavel

XDG_OPEN = """#!/usr/bin/env python3
import json, os, sys
with open(os.environ["TAVEL_XDG_LOG"], "a") as log:
    log.write(json.dumps(sys.argv[1:]) + "\\n")
"""

def build_settings():
    """The maker's addresses the build was configured with (generated/buildinfo.h)."""
    header = os.path.join(os.path.dirname(tavel.dist_dir()), "generated", "buildinfo.h")
    with open(header, encoding="utf-8") as f:
        return dict(re.findall(r'^#define (TAVEL_MAKER_\w+) "(.*)"$', f.read(), re.M))


class Links(tavel.TestCase):
    def setUp(self):
        self.settings = build_settings()
        self.inst = self.install()
        self.bin = os.path.join(self.inst.root, "bin")
        os.makedirs(self.bin)
        handler = os.path.join(self.bin, "xdg-open")
        with open(handler, "w") as f:
            f.write(XDG_OPEN)
        os.chmod(handler, os.stat(handler).st_mode | stat.S_IXUSR)
        self.log = os.path.join(self.inst.root, "xdg-open.log")

    def start_app(self):
        env = {
            "PATH": self.bin + os.pathsep + os.environ.get("PATH", ""),
            "TAVEL_XDG_LOG": self.log,
            "BROWSER": "",
        }
        return self.start(self.inst, env=env)

    def handed_over(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def wait_handed_over(self, count):
        return tavel.wait_until(
            lambda: len(self.handed_over()) >= count and self.handed_over(),
            20,
            "%d hand-overs to xdg-open" % count,
        )

    def test_version_option_reads_the_executables_own_record(self):
        out = subprocess.run(
            [self.inst.exe, "--version"], capture_output=True, text=True, timeout=30, check=True
        ).stdout
        self.assertEqual(out.strip(), "tavelmira 2.00")

    def test_toolbar_buttons_hand_over_their_addresses(self):
        app = self.start_app()
        app.activate()
        x = tavel.toolbar_centres(app)
        site = self.settings["TAVEL_MAKER_SITE"]
        expected = [
            ["mailto:" + self.settings["TAVEL_MAKER_EMAIL"]],
            [site],
            [site + "/update.php?name=tavelmira&version=2.00&edition=Free"],
        ]
        for i, name in enumerate(["邮 箱", "主 页", "升 级"]):
            app.click(x[name], 45)
            self.assertEqual(self.wait_handed_over(i + 1), expected[: i + 1])
        self.assertTrue(app.running())

    def test_about_box_links_and_close(self):
        app = self.start_app()
        app.activate()
        x = tavel.toolbar_centres(app)
        app.click(x["关 于"], 45)
        about = app.wait_window("^关 于$")
        # As designed, but as much wider as the built-in copyright line needs to keep clear of the
        # picture; the close button stays in the middle.
        width, height = app.geometry(about)[2:]
        self.assertEqual(height, 226)
        self.assertGreaterEqual(width, 383)

        # The e-mail row: the panel at 8, 8, its link label at 90, 40 inside it.
        app.click(8 + 90 + 10, 8 + 40 + 6, wid=about)
        self.assertEqual(
            self.wait_handed_over(1), [["mailto:" + self.settings["TAVEL_MAKER_EMAIL"]]]
        )
        # The help row.
        app.click(8 + 90 + 10, 8 + 145 + 6, wid=about)
        self.assertEqual(self.wait_handed_over(2)[1], [self.settings["TAVEL_MAKER_HELP"]])

        # "关 闭" in the lower panel ends the box; the main window stays.
        app.click(8 + 142 + (width - 383) // 2 + 36, 177 + 7 + 13, wid=about)
        tavel.wait_until(lambda: not app.windows("^关 于$"), 20, "the About box to close")
        self.assertTrue(app.running())


if __name__ == "__main__":
    tavel.main()
