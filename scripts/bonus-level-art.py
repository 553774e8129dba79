#!/usr/bin/env python3
"""Draws the bonus-level offer's pictures: one scene card and one full-screen background per bonus
level (content/ui/bonus/LevelN.png, BackgroundN.png). Plain Python, no image library: a few flat
shapes on a sky gradient, in the game's bright low-poly style. Run from the repository root."""
import math
import os
import struct
import zlib


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h * 4)

    def put(self, x, y, c, a=1.0):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 4
            for k in range(3):
                self.px[i + k] = int(self.px[i + k] * (1 - a) + c[k] * a)
            self.px[i + 3] = 255

    def gradient(self, top, bottom, y0=0, y1=None):
        y1 = self.h if y1 is None else y1
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            c = [int(top[k] + (bottom[k] - top[k]) * t) for k in range(3)]
            for x in range(self.w):
                self.put(x, y, c)

    def rect(self, x0, y0, x1, y1, c, a=1.0):
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                self.put(x, y, c, a)

    def ellipse(self, cx, cy, rx, ry, c, a=1.0):
        for y in range(max(0, int(cy - ry)), min(self.h, int(cy + ry) + 1)):
            for x in range(max(0, int(cx - rx)), min(self.w, int(cx + rx) + 1)):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1:
                    self.put(x, y, c, a)

    def triangle(self, p, c, a=1.0):
        (ax, ay), (bx, by), (qx, qy) = p
        for y in range(max(0, int(min(ay, by, qy))), min(self.h, int(max(ay, by, qy)) + 1)):
            for x in range(max(0, int(min(ax, bx, qx))), min(self.w, int(max(ax, bx, qx)) + 1)):
                d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
                d2 = (x - qx) * (by - qy) - (bx - qx) * (y - qy)
                d3 = (x - ax) * (qy - ay) - (qx - ax) * (y - ay)
                if not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0)):
                    self.put(x, y, c, a)

    def save(self, path):
        raw = b"".join(b"\0" + bytes(self.px[y * self.w * 4:(y + 1) * self.w * 4]) for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def flame(cv, x, y, s):
    cv.triangle([(x - s, y), (x + s, y), (x, y - 3 * s)], (255, 120, 20))
    cv.triangle([(x - s * 0.55, y), (x + s * 0.55, y), (x, y - 2 * s)], (255, 210, 60))


def figure(cv, x, y, s, c):
    cv.rect(x - s, y - 4 * s, x + s, y - s, c)          # body
    cv.rect(x - 0.7 * s, y - 5.6 * s, x + 0.7 * s, y - 4.2 * s, c)  # head
    cv.rect(x - s, y - s, x - 0.2 * s, y, c)             # legs
    cv.rect(x + 0.2 * s, y - s, x + s, y, c)


def road(cv, horizon, c):
    w, h = cv.w, cv.h
    cv.triangle([(w * 0.47, horizon), (w * 0.53, horizon), (w * 0.85, h)], c)
    cv.triangle([(w * 0.47, horizon), (w * 0.15, h), (w * 0.85, h)], c)


def ember_gate(cv):
    w, h = cv.w, cv.h
    hz = int(h * 0.62)
    cv.gradient((60, 10, 30), (235, 95, 40), 0, hz)
    cv.gradient((70, 30, 28), (30, 12, 14), hz, h)
    road(cv, hz, (95, 50, 40))
    # the burning gate
    cv.rect(w * 0.33, h * 0.25, w * 0.40, hz + 4, (40, 14, 22))
    cv.rect(w * 0.60, h * 0.25, w * 0.67, hz + 4, (40, 14, 22))
    cv.rect(w * 0.29, h * 0.20, w * 0.71, h * 0.27, (50, 18, 26))
    for i in range(6):
        flame(cv, w * (0.32 + i * 0.075), h * 0.20, h * 0.035)
    for x in (0.16, 0.84):
        flame(cv, w * x, hz + 6, h * 0.05)
    # the purple gang on the road
    for x, s in ((0.44, 0.018), (0.52, 0.02), (0.58, 0.016)):
        figure(cv, w * x, hz + h * 0.18, h * s, (150, 70, 210))
    # the daemon's eyes under the gate
    cv.ellipse(w * 0.47, h * 0.42, h * 0.015, h * 0.01, (255, 230, 80))
    cv.ellipse(w * 0.53, h * 0.42, h * 0.015, h * 0.01, (255, 230, 80))


def ash_arena(cv):
    w, h = cv.w, cv.h
    hz = int(h * 0.55)
    cv.gradient((120, 70, 60), (250, 170, 90), 0, hz)
    cv.gradient((150, 120, 100), (90, 70, 60), hz, h)
    # the ring wall and its floor
    cv.ellipse(w * 0.5, h * 0.72, w * 0.46, h * 0.22, (110, 85, 70))
    cv.ellipse(w * 0.5, h * 0.74, w * 0.40, h * 0.17, (200, 160, 110))
    for i in range(9):
        x = w * (0.12 + i * 0.095)
        cv.rect(x - w * 0.018, hz - h * 0.12, x + w * 0.018, hz + h * 0.04, (130, 100, 85))
    # fire pits around the ring
    for x in (0.2, 0.8, 0.5):
        cv.ellipse(w * x, h * 0.8 if x == 0.5 else h * 0.7, w * 0.05, h * 0.02, (60, 40, 30))
        flame(cv, w * x, h * 0.8 if x == 0.5 else h * 0.7, h * 0.035)
    # the gladiator and his guards
    figure(cv, w * 0.5, h * 0.72, h * 0.04, (90, 60, 40))
    cv.rect(w * 0.5 - h * 0.05, h * 0.72 - h * 0.235, w * 0.5 + h * 0.05, h * 0.72 - h * 0.215, (240, 200, 60))
    for x in (0.36, 0.64):
        figure(cv, w * x, h * 0.74, h * 0.025, (225, 170, 90))
    cv.ellipse(w * 0.78, h * 0.18, h * 0.07, h * 0.07, (255, 235, 170), 0.9)


def daemon_throne(cv):
    w, h = cv.w, cv.h
    hz = int(h * 0.6)
    cv.gradient((20, 8, 45), (120, 40, 110), 0, hz)
    cv.gradient((45, 20, 50), (15, 8, 20), hz, h)
    road(cv, hz, (70, 40, 80))
    # the throne with its horns
    cv.rect(w * 0.40, h * 0.22, w * 0.60, hz + 2, (30, 10, 30))
    cv.triangle([(w * 0.40, h * 0.24), (w * 0.44, h * 0.24), (w * 0.34, h * 0.08)], (30, 10, 30))
    cv.triangle([(w * 0.56, h * 0.24), (w * 0.60, h * 0.24), (w * 0.66, h * 0.08)], (30, 10, 30))
    cv.ellipse(w * 0.47, h * 0.36, h * 0.016, h * 0.011, (255, 80, 60))
    cv.ellipse(w * 0.53, h * 0.36, h * 0.016, h * 0.011, (255, 80, 60))
    # lanterns along the road
    for i in range(5):
        t = i / 4
        for side in (-1, 1):
            x = w * (0.5 + side * (0.08 + 0.32 * t))
            y = hz + (h - hz) * (0.1 + 0.8 * t)
            s = h * (0.012 + 0.02 * t)
            cv.rect(x - s * 0.2, y - s * 3, x + s * 0.2, y, (40, 20, 40))
            cv.ellipse(x, y - s * 3.4, s * 0.8, s, (255, 200, 80))
    # samurai on guard
    for x, s in ((0.45, 0.017), (0.55, 0.017)):
        figure(cv, w * x, hz + h * 0.13, h * s, (200, 40, 60))


SCENES = [ember_gate, ash_arena, daemon_throne]


def main():
    out = os.path.join("content", "ui", "bonus")
    os.makedirs(out, exist_ok=True)
    for n, draw in enumerate(SCENES, start=1):
        card = Canvas(480, 300)
        draw(card)
        card.save(os.path.join(out, f"Level{n}.png"))
        back = Canvas(180, 320)
        draw(back)
        back.save(os.path.join(out, f"Background{n}.png"))


if __name__ == "__main__":
    main()
