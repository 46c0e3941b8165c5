#!/usr/bin/env python3
"""Plots of the draw benchmark's results, written as PNG with the standard library only.

    plot_bench.py ticks RESULTS/ticks.tsv OUT.png    UI-thread time per tick, by photo class
    plot_bench.py memory RESULTS/memory.tsv OUT.png  resident memory over the long draw
    plot_bench.py steal RESULTS/ticks.tsv OUT.png    ours per tick, split by the hypervisor's steal
"""
import csv
import math
import random
import struct
import sys
import zlib

# A 5x7 pixel font: seven rows of five bits per character. Lower case prints as upper case.
GLYPHS = {
    "0": (0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E), "1": (0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E),
    "2": (0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F), "3": (0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E),
    "4": (0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02), "5": (0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E),
    "6": (0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E), "7": (0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08),
    "8": (0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E), "9": (0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C),
    "A": (0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11), "B": (0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E),
    "C": (0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E), "D": (0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C),
    "E": (0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F), "F": (0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10),
    "G": (0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F), "H": (0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11),
    "I": (0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E), "J": (0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C),
    "K": (0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11), "L": (0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F),
    "M": (0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11), "N": (0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11),
    "O": (0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E), "P": (0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10),
    "Q": (0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D), "R": (0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11),
    "S": (0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E), "T": (0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04),
    "U": (0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E), "V": (0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04),
    "W": (0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A), "X": (0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11),
    "Y": (0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04), "Z": (0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F),
    " ": (0, 0, 0, 0, 0, 0, 0), ".": (0, 0, 0, 0, 0, 0x0C, 0x0C), ",": (0, 0, 0, 0, 0x0C, 0x04, 0x08),
    "-": (0, 0, 0, 0x1F, 0, 0, 0), ":": (0, 0x0C, 0x0C, 0, 0x0C, 0x0C, 0),
    "/": (0, 0x01, 0x02, 0x04, 0x08, 0x10, 0), "(": (0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02),
    ")": (0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08), "%": (0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03),
    "=": (0, 0, 0x1F, 0, 0x1F, 0, 0), "<": (0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02),
    ">": (0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08), "+": (0, 0x04, 0x04, 0x1F, 0x04, 0x04, 0),
}

WHITE, BLACK, GREY, LIGHT = (255, 255, 255), (30, 30, 30), (120, 120, 120), (225, 225, 225)
OURS, NAIVE = (30, 90, 200), (210, 60, 40)
GREEN, ORANGE = (40, 150, 60), (230, 140, 20)


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(WHITE * (width * height))

    def blend(self, x, y, colour, alpha=1.0):
        x, y = int(x), int(y)
        if not (0 <= x < self.width and 0 <= y < self.height):
            return
        i = (y * self.width + x) * 3
        for k in range(3):
            self.pixels[i + k] = int(self.pixels[i + k] * (1 - alpha) + colour[k] * alpha)

    def rect(self, x0, y0, x1, y1, colour, alpha=1.0):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                self.blend(x, y, colour, alpha)

    def hline(self, x0, x1, y, colour, dash=0, width=1):
        for x in range(int(x0), int(x1)):
            if dash and (x // dash) % 2:
                continue
            for w in range(width):
                self.blend(x, y + w, colour)

    def vline(self, x, y0, y1, colour):
        for y in range(int(y0), int(y1)):
            self.blend(x, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for s in range(steps + 1):
            t = s / steps
            self.blend(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, colour)

    def dot(self, x, y, colour, alpha):
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                self.blend(x + dx, y + dy, colour, alpha if dx == 0 or dy == 0 else alpha / 2)

    def text(self, x, y, string, colour=BLACK, scale=2):
        for ch in string.upper():
            rows = GLYPHS.get(ch, GLYPHS[" "])
            for r, bits in enumerate(rows):
                for c in range(5):
                    if bits & (0x10 >> c):
                        self.rect(x + c * scale, y + r * scale, x + (c + 1) * scale,
                                  y + (r + 1) * scale, colour)
            x += 6 * scale

    @staticmethod
    def text_width(string, scale=2):
        return len(string) * 6 * scale

    def png(self, path):
        raw = b"".join(b"\0" + bytes(self.pixels[y * self.width * 3:(y + 1) * self.width * 3])
                       for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


def number(ms):
    return "%.0f" % ms if ms >= 100 else "%.3g" % ms


def percentile(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, max(0, math.ceil(q * len(values)) - 1))]


TICK_PLOTS = {
    # kind: (title, (first column's legend, second's), the column a tick goes to, or None)
    "ticks": ("UI thread time per tick, by photo class (ms, log scale)",
              ("ours", "naive: decoded in full and scaled in the tick"),
              lambda row: 0 if row["draw"] == "ours" else 1),
    "steal": ("ours: UI thread time per tick, split by hypervisor steal (ms, log scale)",
              ("no steal during the tick", "cores stolen by the hypervisor during the tick"),
              lambda row: None if row["draw"] != "ours"
              else (1 if float(row.get("stolen_ms") or 0) > 0 else 0)),
}


def plot_ticks(tsv, out, kind="ticks"):
    title, legends, column_of = TICK_PLOTS[kind]
    groups = {}  # class -> [first column's values, second's]
    with open(tsv, newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            column = column_of(row)
            if column is not None:
                groups.setdefault(row["class"], ([], []))[column].append(float(row["busy_ms"]))
    width, height = 1180, 620
    left, right, top, bottom = 90, 130, 70, 110
    canvas = Canvas(width, height)
    canvas.text(left, 16, title, scale=2)
    canvas.rect(left, 44, left + 14, 56, OURS)
    canvas.text(left + 20, 45, legends[0], scale=2)
    second_x = left + 40 + Canvas.text_width(legends[0])
    canvas.rect(second_x, 44, second_x + 14, 56, NAIVE)
    canvas.text(second_x + 20, 45, legends[1], scale=2)

    everything = [v for g in groups.values() for vs in g for v in vs] or [1.0]
    lo = 10 ** math.floor(math.log10(max(0.01, min(everything))))
    # The axis reaches the 16 ms target line, so the line is drawn where it belongs.
    hi = 10 ** math.ceil(math.log10(max(everything + [16.0])))
    plot_h = height - top - bottom

    def y_of(ms):
        ms = min(max(ms, lo), hi)
        return top + plot_h * (1 - (math.log10(ms) - math.log10(lo)) / (math.log10(hi) - math.log10(lo)))

    decade = lo
    while decade <= hi * 1.001:
        for m in (1, 2, 5):
            v = decade * m
            if v > hi * 1.001:
                break
            canvas.hline(left, width - right, int(y_of(v)), LIGHT if m > 1 else (200, 200, 200))
        label = ("%g" % decade)
        canvas.text(left - 10 - Canvas.text_width(label), int(y_of(decade)) - 7, label, GREY)
        decade *= 10
    for ms, colour, label in ((5, GREEN, "p99 target"), (16, ORANGE, "max target")):
        y = int(y_of(ms))
        canvas.hline(left, width - right, y, colour, dash=8, width=2)
        canvas.text(width - right + 8, y - 10, "%g ms" % ms, colour)
        canvas.text(width - right + 8, y + 8, label, colour, scale=1)
    canvas.vline(left, top, top + plot_h, BLACK)
    canvas.hline(left, width - right, top + plot_h, BLACK)

    names = list(groups)
    group_w = (width - left - right) / max(1, len(names))
    jitter = random.Random(1)
    for gi, name in enumerate(names):
        x0 = left + gi * group_w
        for ci, colour in enumerate((OURS, NAIVE)):
            values = groups[name][ci]
            if not values:
                continue
            centre = x0 + group_w * (0.3 + 0.4 * ci)
            half = group_w * 0.15
            alpha = max(0.08, min(0.8, 40 / len(values)))
            for v in values:
                canvas.dot(centre + jitter.uniform(-half, half), y_of(v), colour, alpha)
            canvas.hline(centre - half - 4, centre + half + 4, int(y_of(percentile(values, 0.5))) - 1,
                         BLACK, width=3)
            canvas.hline(centre - half, centre + half, int(y_of(percentile(values, 0.99))), BLACK)
            for li, text in enumerate(("p50 " + number(percentile(values, 0.5)),
                                       "p99 " + number(percentile(values, 0.99)),
                                       "max " + number(max(values)))):
                canvas.text(centre - Canvas.text_width(text, 1) / 2, top + plot_h + 30 + li * 10,
                            text, colour, scale=1)
        # "12 MP 4032x3024" -> "12 MP": the full names of six classes do not fit side by side.
        label = " ".join(name.split()[:2]) + (" progr." if "progr" in name else "")
        canvas.text(x0 + group_w / 2 - Canvas.text_width(label) / 2, top + plot_h + 8, label)
    canvas.text(left, height - 22, "thick bar: median, thin bar: 99th percentile; one dot per tick",
                GREY, scale=1)
    canvas.png(out)


def plot_memory(tsv, out):
    points = []
    with open(tsv, newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            points.append((float(row["seconds"]), float(row["rss_mb"])))
    width, height = 900, 400
    left, right, top, bottom = 80, 20, 50, 50
    canvas = Canvas(width, height)
    canvas.text(left, 16, "resident memory over the long draw (MB)", scale=2)
    if not points:
        canvas.png(out)
        return
    t0 = points[0][0]
    t_max = max(p[0] - t0 for p in points) or 1
    m_max = max(p[1] for p in points)
    step = 10 ** math.floor(math.log10(m_max)) if m_max > 0 else 1
    m_top = math.ceil(m_max / step) * step or 1
    plot_w, plot_h = width - left - right, height - top - bottom

    def xy(t, m):
        return left + plot_w * (t - t0) / t_max, top + plot_h * (1 - m / m_top)

    v = 0
    while v <= m_top:
        y = int(xy(t0, v)[1])
        canvas.hline(left, width - right, y, LIGHT)
        canvas.text(left - 10 - Canvas.text_width("%g" % v), y - 7, "%g" % v, GREY)
        v += step
    canvas.vline(left, top, top + plot_h, BLACK)
    canvas.hline(left, width - right, top + plot_h, BLACK)
    for (ta, ma), (tb, mb) in zip(points, points[1:]):
        canvas.line(*xy(ta, ma), *xy(tb, mb), OURS)
    label = "seconds: %.0f" % t_max
    canvas.text(width - right - Canvas.text_width(label), top + plot_h + 12, label, GREY)
    canvas.png(out)


def main(argv):
    if len(argv) != 4 or argv[1] not in ("ticks", "memory", "steal"):
        sys.stderr.write(__doc__)
        return 2
    if argv[1] == "memory":
        plot_memory(argv[2], argv[3])
    else:
        plot_ticks(argv[2], argv[3], argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
