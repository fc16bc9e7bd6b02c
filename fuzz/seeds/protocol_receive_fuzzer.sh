#!/usr/bin/env bash
# Seeds for protocol_receive_fuzzer: block streams (chat, results with departures between them,
# a cut-off block), each followed by the five control bytes.
set -euo pipefail
out=${1:?seed folder}
/usr/bin/python3 - "$out" <<'PY'
import os, random, struct, sys

out = sys.argv[1]
rnd = random.Random(7)

def block(instr, seat=1, body=b""):
    b = bytearray(272)
    b[3] = instr
    b[6] = seat
    b[16:16 + len(body)] = body
    b[260:262] = bytes([0x12, 0x34])
    b[268:272] = struct.pack("<i", 511)
    return bytes(b)

def tail():
    # The choice seed (4 bytes) and the start position (1 byte) come last.
    return bytes(rnd.randrange(256) for _ in range(5))

chat = "你好 hi!".encode("gbk")
seeds = {
    "chat": block(19, 2, chat) + block(19, 4, b"a\xc4\x00b") + tail(),
    "result_hold": b"".join([block(9), block(21, 4), block(9), block(21, 8), block(9), block(9),
                             block(20)]) + tail(),
    "partial": block(6) * 3 + block(1)[:100] + tail(),
    "numbers": block(20, 1, bytes(range(256))[:240]) + tail(),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
PY
