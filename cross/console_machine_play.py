#!/usr/bin/env python3
"""Plays the walks of scripts/console-machine on the emulated console.

  console_machine_play.py QMP_SOCKET PAD_SOCKET DESKTOP_SHOTS OUT WALK...

The buttons of each walk's lines go to the guest's pad (cross/console_pad.c)
on the second serial port, a tap as a press and its release back to back;
every "shot" is taken with QEMU's screendump and compared, both quantised to
RGB565, with the desktop's picture of the same name in DESKTOP_SHOTS. A
screen is taken again until it is the desktop's or its time is up (the
first of a walk waits for the program to start); then the console's and the
desktop's pictures are saved in OUT/differences/ and the play fails. After
"end" the lines are the console's only (the hand-over). Prints one line a
screen, then how many were the desktop's; exits 1 on any failure.
"""
import json
import os
import socket
import struct
import sys
import time
import zlib

# The console's button numbers, in the order of the replay tool's words.
BUTTONS = ["up", "up-left", "left", "down-left", "down", "down-right", "right", "up-right", "start", "select",
           "l", "r", "a", "b", "y", "x", "vol+", "vol-", "click"]
W, H = 320, 240
FIRST_SCREEN_S = 40.0  # the machine boots and the program starts
SCREEN_S = 8.0  # a screen after taps
PACE_S = 0.06  # between two commands of the pad: a few frames


def fail(text):
    print("console-machine: " + text, file=sys.stderr)
    sys.exit(1)


def read_png(path):
    """The RGB (or RGBA) pixels of an 8-bit PNG, as rows of bytes, and the bytes a pixel."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is no PNG")
    pos, idat, width, height, colour = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                fail(path + ": not an 8-bit RGB picture")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    step = 3 if colour == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), width * step, [], bytearray(width * step)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prev[i]
            c = prev[i - step] if i >= step else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, step, rows


def rgb565_of_png(path):
    width, height, step, rows = read_png(path)
    if (width, height) != (W, H):
        fail("%s is %dx%d, not %dx%d" % (path, width, height, W, H))
    out = []
    for row in rows:
        for x in range(W):
            r, g, b = row[x * step], row[x * step + 1], row[x * step + 2]
            out.append((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
    return out


def rgb565_of_ppm(path):
    """None while the file is not (yet) a whole 320x240 P6 picture."""
    try:
        data = open(path, "rb").read()
    except OSError:
        return None
    parts = data.split(maxsplit=4)
    if len(parts) < 5 or parts[0] != b"P6" or parts[1:4] != [b"320", b"240", b"255"]:
        return None
    pixels = parts[4]
    if len(pixels) != W * H * 3:
        return None
    return [(pixels[i] >> 3) << 11 | (pixels[i + 1] >> 2) << 5 | pixels[i + 2] >> 3 for i in range(0, W * H * 3, 3)]


def write_png(path, pixels565):
    rows = b""
    for y in range(H):
        rows += b"\0"
        for p in pixels565[y * W:(y + 1) * W]:
            rows += bytes(((p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def connect(path, deadline):
    while True:
        try:
            s = socket.socket(socket.AF_UNIX)
            s.connect(path)
            return s
        except OSError:
            if time.time() > deadline:
                fail("cannot connect to " + path)
            time.sleep(0.1)


class Qmp:
    def __init__(self, path):
        self.sock = connect(path, time.time() + 30)
        self.file = self.sock.makefile("rb")
        self.answer()  # the greeting
        self.call("qmp_capabilities")

    def answer(self):
        while True:
            line = self.file.readline()
            if not line:
                fail("QEMU has ended (the guest halted)")
            reply = json.loads(line)
            if "event" not in reply:
                return reply

    def call(self, command, **arguments):
        try:
            self.sock.sendall(json.dumps({"execute": command, "arguments": arguments}).encode() + b"\n")
        except OSError:
            fail("QEMU has ended (the guest halted) before its %s" % command)
        reply = self.answer()
        if "error" in reply:
            fail("QEMU's %s: %s" % (command, reply["error"]))
        return reply


class Pad:
    def __init__(self, path):
        self.sock = connect(path, time.time() + 30)
        self.pending = b""
        # It says so when it starts, and again when asked: what the guest
        # sends before this end is connected is lost. Until the pad has set
        # its serial port up, the port echoes what it is sent.
        deadline = time.time() + FIRST_SCREEN_S
        while True:
            line = self.line(1.0, deadline)
            if line == "pad: ready":
                break
            if line is None:
                self.sock.sendall(b"\nready?\n")
        # A piece of a line that reached the port before the pad ends here.
        self.sock.sendall(b"\n")
        self.sock.settimeout(60)

    def line(self, wait=None, deadline=None):
        """The next line; with wait, None when none came in that time."""
        if wait is not None:
            self.sock.settimeout(wait)
        while b"\n" not in self.pending:
            try:
                more = self.sock.recv(4096)
            except socket.timeout:
                if wait is not None and time.time() < deadline:
                    return None
                fail("the guest's pad did not answer")
            if not more:
                fail("the guest's pad closed the serial port")
            self.pending += more
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode(errors="replace").strip()

    def send(self, command):
        self.sock.sendall(command.encode() + b"\n")
        # What the port echoed, and the answers to "ready?", come before.
        while True:
            answer = self.line()
            if answer == "pad: done " + command:
                break
            if answer == "pad: refused " + command:
                fail("the guest's pad refused %r" % command)
        time.sleep(PACE_S)


def main():
    if len(sys.argv) < 6:
        fail("usage: console_machine_play.py QMP_SOCKET PAD_SOCKET DESKTOP_SHOTS OUT WALK...")
    qmp_path, pad_path, desktop, out = sys.argv[1:5]
    walks = sys.argv[5:]
    os.makedirs(os.path.join(out, "console"), exist_ok=True)
    qmp = Qmp(qmp_path)
    pad = Pad(pad_path)
    passed = failed = 0
    for walk in walks:
        desktop_part = True
        first = True
        for number, text in enumerate(open(walk), 1):
            words = text.split("#", 1)[0].split()
            if not words:
                continue
            command, where = words[0], "%s:%d" % (os.path.basename(walk), number)
            if command in ("press", "release", "tap"):
                if len(words) != 2 or words[1] not in BUTTONS:
                    fail("%s: unknown button in %r" % (where, text.strip()))
                pad.send("%s %d" % (command, BUTTONS.index(words[1])))
            elif command == "wait":
                time.sleep(int(words[1]) / 37.0)
            elif command == "advance":
                # the desktop moves the notices' clock; here it runs
                time.sleep(int(words[1]) / 1000.0 + 0.3)
            elif command == "end":
                desktop_part = False
            elif command == "shot" and desktop_part:
                name = os.path.splitext(os.path.basename(words[1]))[0]
                expected = rgb565_of_png(os.path.join(desktop, words[1]))
                taken = os.path.join(out, "console", name + ".ppm")
                deadline = time.time() + (FIRST_SCREEN_S if first else SCREEN_S)
                first = False
                tries = 0
                while True:
                    if os.path.exists(taken):
                        os.unlink(taken)
                    qmp.call("screendump", filename=taken)
                    shown = None
                    # the command can return before the file is whole
                    for _ in range(50):
                        shown = rgb565_of_ppm(taken)
                        if shown is not None:
                            break
                        time.sleep(0.02)
                    tries += 1
                    if shown == expected or time.time() > deadline:
                        break
                    time.sleep(0.25)
                if shown == expected:
                    passed += 1
                    print("console-machine: %s: the desktop's screen (%d screendumps)" % (name, tries))
                    continue
                failed += 1
                saved = os.path.join(out, "differences")
                os.makedirs(saved, exist_ok=True)
                write_png(os.path.join(saved, name + "-desktop.png"), expected)
                if shown is None:
                    print("console-machine: %s: no whole 320x240 screendump" % name, file=sys.stderr)
                else:
                    write_png(os.path.join(saved, name + "-console.png"), shown)
                    count = sum(1 for a, b in zip(shown, expected) if a != b)
                    print("console-machine: %s: %d pixels differ from the desktop's; both pictures are in %s" %
                          (name, count, saved), file=sys.stderr)
                sys.exit(1)
            elif command != "shot":
                fail("%s: unknown command %r" % (where, command))
    if passed == 0:
        fail("no screen was compared")
    print("console-machine: %s: %d screens, each the desktop's at RGB565" %
          (" ".join(os.path.basename(w) for w in walks), passed))


main()
