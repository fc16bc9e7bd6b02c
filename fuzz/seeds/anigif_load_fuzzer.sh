#!/usr/bin/env bash
# Seeds for anigif_load_fuzzer: small GIFs made by ImageMagick, gifsicle and PIL, and hand-made
# files for the odd cases encoders never write.
# usage: fuzz/seeds/anigif_load_fuzzer.sh <folder>
set -euo pipefail
out=${1:?folder}
mkdir -p "$out"
cd "$out"

convert -dispose none -delay 10 -size 16x12 xc:red -dispose background -page 16x12+3+2 \
  -size 5x5 xc:blue -dispose previous -page +8+4 -size 4x4 xc:green -loop 3 disposals.gif
convert -dispose background -delay 5 -size 12x12 xc:none -fill red -draw "circle 6,6 6,2" \
  \( -size 12x12 xc:none -fill blue -draw "rectangle 2,2 6,10" \) -loop 0 transparent.gif
convert -delay 8 -size 16x16 gradient:white-gray \( +clone -fill red -draw "rectangle 2,2 6,6" \) \
  \( +clone -fill blue -draw "rectangle 8,8 13,12" \) -layers Optimize optimized.gif
gifsicle -O3 disposals.gif -o o3.gif
gifsicle --interlace optimized.gif -o interlaced.gif
convert -seed 3 -size 70x60 xc: +noise Random -colors 256 noise.gif

/usr/bin/python3 - <<'PY'
import struct

def lzw(pixels, min_code):
    clear = 1 << min_code
    width = min_code + 1
    group = max(1, clear - 3)
    acc = bits = 0
    out = bytearray()
    def put(c):
        nonlocal acc, bits
        acc |= c << bits
        bits += width
        while bits >= 8:
            out.append(acc & 255)
            acc >>= 8
            bits -= 8
    put(clear)
    for i, p in enumerate(pixels):
        if i and i % group == 0:
            put(clear)
        put(p & (clear - 1))
    put(clear + 1)
    if bits:
        out.append(acc & 255)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes([min_code]) + bytes(blocks) + b"\0"

def header(sig=b"GIF89a", w=8, h=8, colours=4):
    bits = max(1, (colours - 1).bit_length())
    table = bytes((i * 60) % 256 for i in range(3 << bits))
    return sig + struct.pack("<HHBBB", w, h, 0xF0 | (bits - 1), 0, 0) + table

def gce(disposal=1, delay=5, trans=None):
    packed = (disposal << 2) | (1 if trans is not None else 0)
    return b"\x21\xf9\x04" + bytes([packed]) + struct.pack("<H", delay) + bytes([trans or 0, 0])

def image(x, y, w, h, pixels, interlace=False, local=0, min_code=2):
    packed = (0x40 if interlace else 0)
    table = b""
    if local:
        packed |= 0x80 | (local - 1)
        table = bytes((i * 33) % 256 for i in range(3 << local))
    return b"\x2c" + struct.pack("<HHHHB", x, y, w, h, packed) + table + lzw(pixels, min_code)

loop = b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x02\x00\x00"
px = [i % 4 for i in range(64)]
files = {
    "lowercase.gif": header(b"gif89a") + image(0, 0, 8, 8, px) + b";",
    "zeros.gif": header() + b"\0\0" + image(0, 0, 8, 8, px) + b"\0" + image(2, 2, 2, 2, px[:4]) + b";",
    "app0.gif": header() + image(0, 0, 8, 8, px) + b"\x21\xff\x00\x00" + image(0, 0, 8, 8, px) + b";",
    "truncated.gif": (header() + loop + gce() + image(0, 0, 8, 8, px) + gce(2) + image(0, 0, 8, 8, px))[:-9],
    "previous_first.gif": header() + gce(3) + image(0, 0, 8, 8, px) + gce(3, trans=1) + image(1, 1, 4, 4, px[:16]) + b";",
    "interlaced_short.gif": header(w=8, h=3) + image(0, 0, 8, 3, px[:24], interlace=True) + gce(2) + image(0, 0, 5, 1, px[:5], interlace=True) + b";",
    "interlaced_heights.gif": header(w=6, h=17) + b"".join(gce() + image(0, 0, 6, h, [(x + 3 * y + y // 4) % 4 for y in range(h) for x in range(6)], interlace=True) for h in [*range(1, 10), 17]) + b";",
    "local_tables.gif": header() + gce(1, trans=3) + image(0, 0, 8, 8, px, local=2) + gce(3) + image(4, 4, 4, 4, px[:16], local=4, min_code=4) + b";",
    "code_size_13.gif": header() + image(0, 0, 8, 8, px) + b"\x2c\0\0\0\0\x08\0\x08\0\0\x0d\x03\xff\xff\xff\0;",
    "past_table.gif": header() + b"\x2c\0\0\0\0\x08\0\x08\0\0\x02\x04\x84\xff\xff\xff\0;",
    "huge_screen.gif": header(w=65535, h=65535) + image(0, 0, 8, 8, px) + b";",
    "huge_frame.gif": header() + b"\x2c\0\0\0\0\xff\xff\xff\xff\0" + lzw(px, 2) + b";",
    "zero_size.gif": header() + gce() + image(0, 0, 0, 8, []) + gce() + image(3, 3, 4, 0, []) + gce() + image(0, 0, 8, 8, px) + b";",
    "no_table.gif": b"GIF89a" + struct.pack("<HHBBB", 8, 8, 0, 0, 0) + image(0, 0, 8, 8, px) + b";",
    "far_apart.gif": header() + gce() + image(0, 0, 2, 2, px[:4]) + gce() + image(300, 200, 2, 2, px[:4]) + b";",
}
for name, data in files.items():
    open(name, "wb").write(data)
PY
