"""First start of a freshly unpacked installation, close, and a second start."""

import os

import tavel


def default_options(install):
    folder = install.dir + os.sep
    return [
        "[General]",
        "bolSlowResultPhoto=False",
        "strPhotosPath=" + folder + "photos" + os.sep,
        "strBackgroundPath=" + folder + os.path.join("Background", "bg.bmp"),
        "strPhotoShowTimer=50",
        "bolPhotoCenter=True",
        "bolEndMusic=True",
        "bolBkMusic=True",
        "bolPhotoDefaultSize=True",
        "bolAutoSaveFeature=True",
    ]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class StartUp(tavel.TestCase):
    def test_first_start_writes_defaults_and_close_saves_the_frame(self):
        install = self.install()
        app = self.start(install)  # its current directory is an empty folder elsewhere

        self.assertEqual(app.title(), tavel.TITLE)
        window = app.geometry()
        # Larger than the restored client size of 1028 x 750: the window starts maximized.
        self.assertGreater(window.width, 1028)
        self.assertGreater(window.height, 750)

        self.assertEqual(install.read_lines("Setting", "OPTIONS.INI"), default_options(install))
        self.assertFalse(os.path.exists(install.feature_ini), "start-up must not write FEATURE.INI")
        self.assertEqual(os.listdir(app.cwd), [], "nothing belongs in the current directory")

        self.assertEqual(app.close(), 0)
        # No draw ran and nothing moved the frame: it keeps the placement of an absent feature file.
        self.assertEqual(
            install.read_lines("Setting", "FEATURE.INI"),
            ["[Photo]", "Top=0", "Left=0", "Width=800", "Height=600"],
        )
        self.assertEqual(install.read_lines("Setting", "OPTIONS.INI"), default_options(install))

    def test_second_start_keeps_the_operators_settings(self):
        install = self.install()
        self.assertEqual(self.start(install).close(), 0)

        edited = []
        for line in install.read_lines("Setting", "OPTIONS.INI"):
            if line.startswith("strPhotoShowTimer="):
                line = "strPhotoShowTimer=200"
            elif line.startswith("bolEndMusic="):
                line = "bolEndMusic=False"
            edited.append(line)
        install.write_text(os.path.join("Setting", "OPTIONS.INI"), "\n".join(edited) + "\n")
        install.write_text(
            os.path.join("Setting", "FEATURE.INI"), "[Photo]\nTop=120\nLeft=-40\nWidth=640\nHeight=480\n"
        )
        options = read_bytes(install.options_ini)

        # Settings files in the current directory belong to someone else and must not be touched.
        elsewhere = os.path.join(install.root, "elsewhere")
        decoy_options = "[General]\nbolAutoSaveFeature=False\nstrPhotoShowTimer=999\n"
        decoy_feature = "[Photo]\nTop=7\nLeft=7\nWidth=77\nHeight=77\n"
        os.makedirs(os.path.join(elsewhere, "Setting"))
        for name, text in (("OPTIONS.INI", decoy_options), ("FEATURE.INI", decoy_feature)):
            with open(os.path.join(elsewhere, "Setting", name), "w") as f:
                f.write(text)

        app = self.start(install, cwd=elsewhere)
        self.assertEqual(app.close(), 0)

        self.assertEqual(read_bytes(install.options_ini), options)
        # The restored placement, saved back unchanged, in the writer's key order.
        self.assertEqual(
            install.read_lines("Setting", "FEATURE.INI"),
            ["[Photo]", "Top=120", "Left=-40", "Width=640", "Height=480"],
        )
        with open(os.path.join(elsewhere, "Setting", "OPTIONS.INI")) as f:
            self.assertEqual(f.read(), decoy_options)
        with open(os.path.join(elsewhere, "Setting", "FEATURE.INI")) as f:
            self.assertEqual(f.read(), decoy_feature)


if __name__ == "__main__":
    tavel.main()
