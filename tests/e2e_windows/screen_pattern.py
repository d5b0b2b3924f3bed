#!/usr/bin/env python3
"""A screen-sized pattern of random bits for the X root window, and a pixel check against it.

  screen_pattern.py make W H OUT.xbm        write the pattern (fixed seed) as an X bitmap
  screen_pattern.py check SHOT.ppm PATTERN.xbm X Y W H
                                            compare a rectangle of a screenshot (binary PPM,
                                            8 bits a sample) with the pattern; exit 1 on any
                                            difference

Random bits make any shift, scaling or flip of the picture show up as thousands of wrong
pixels. xsetroot draws set bits in FG and clear bits in BG.
"""
import random
import sys

FG = (0xFF, 0x80, 0x00)
BG = (0x00, 0x40, 0xC0)
SEED = 20240601


def make(width, height, out):
    rnd = random.Random(SEED)
    stride = (width + 7) // 8
    data = bytes(rnd.getrandbits(8) for _ in range(stride * height))
    with open(out, "w", encoding="ascii") as f:
        f.write(f"#define pattern_width {width}\n#define pattern_height {height}\n")
        f.write("static unsigned char pattern_bits[] = {\n")
        f.write(",".join(f"0x{b:02x}" for b in data))
        f.write("};\n")


def read_xbm(path):
    text = open(path, encoding="ascii").read()
    width = int(text.split("_width", 1)[1].split()[0])
    body = text.split("{", 1)[1].split("}", 1)[0]
    return width, bytes(int(v, 16) for v in body.split(",") if v.strip())


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:  # magic, width, height, maxval; '#' comments allowed between
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not an 8-bit binary PPM")
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def check(shot, pattern, x0, y0, w, h):
    sw, sh, pixels = read_ppm(shot)
    pw, bits = read_xbm(pattern)
    stride = (pw + 7) // 8
    if x0 < 0 or y0 < 0 or x0 + w > sw or y0 + h > sh:
        sys.exit(f"rectangle {x0},{y0} {w}x{h} lies outside the {sw}x{sh} screenshot")
    fg, bg = bytes(FG), bytes(BG)
    wrong = 0
    first = None
    for y in range(y0, y0 + h):
        row = bits[y * stride:(y + 1) * stride]
        line = pixels[(y * sw + x0) * 3:(y * sw + x0 + w) * 3]
        expected = b"".join(fg if row[x >> 3] >> (x & 7) & 1 else bg for x in range(x0, x0 + w))
        if line != expected:
            for i in range(w):
                if line[3 * i:3 * i + 3] != expected[3 * i:3 * i + 3]:
                    wrong += 1
                    if first is None:
                        first = (x0 + i, y, line[3 * i:3 * i + 3].hex(), expected[3 * i:3 * i + 3].hex())
    if wrong:
        x, y, got, want = first
        print(f"{wrong} of {w * h} pixels differ; first at {x},{y}: {got} instead of {want}")
        return 1
    print(f"all {w * h} pixels match")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "make":
        make(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
    elif len(sys.argv) == 8 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3], *map(int, sys.argv[4:8])))
    else:
        sys.exit(__doc__)
