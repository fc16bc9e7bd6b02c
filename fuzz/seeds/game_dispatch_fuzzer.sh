#!/usr/bin/env bash
# Writes seeds of the dispatcher fuzzer into folder $1: whole hands as a server plays them (the
# local player as the Vexar and not, plays, passes, hints, countdowns, bombs, a departure, a
# notice), in the input format of fuzz/game/dispatch_fuzzer.cpp.
set -euo pipefail
out=${1:?seed folder}
python3 - "$out" <<'PY'
import sys

INSTR = [1, 2, 3, 6, 9, 16, 18, 19, 20, 21, 22, 23, 29, 5, 30]
SEATS = [1, 2, 4, 8, 16, 0, 3, 0x12]
LOCAL, LEFT, TOP, RIGHT = 2, 4, 8, 1  # seat bits of screen positions 0..3


def card(rank, suit=1, wild=False, cid=0):
    return [suit, rank, 1 if wild else 0, cid]


class Seed:
    def __init__(self):
        self.b = bytearray()

    def block(self, instr, seat, fields):
        """fields: {offset: [bytes]}"""
        self.b += bytes([0, INSTR.index(instr), SEATS.index(seat), len(fields)])
        for at, data in sorted(fields.items()):
            assert 1 <= len(data) <= 32
            self.b += bytes([at & 255, at >> 8, len(data) - 1]) + bytes(data)
        return self

    def ticks(self, n):
        while n > 0:
            k = min(n, 64)
            self.b += bytes([2, k - 1])
            n -= k
        return self

    def click(self, i):
        self.b += bytes([3, i])
        return self

    def claim(self, i):
        self.b += bytes([4, i])
        return self

    def raise_(self, slot):
        self.b += bytes([5, slot])
        return self

    def chooser(self, i):
        self.b += bytes([6, i])
        return self

    def events(self):
        self.b += bytes([7])
        return self


def cards_field(cards):
    out = []
    for c in cards:
        out += c
    return out


def deal(s, ranks):
    cards = [card(r, [1, 2, 4, 8][i % 4], cid=i) for i, r in enumerate(ranks)]
    f = {8: [12]}
    flat = cards_field(cards)
    f[16] = flat[:32]
    f[48] = flat[32:]
    s.block(1, LOCAL, f)


def report(s, actor, nxt, action, state, cards=(), ptype=0):
    f = {11: [nxt, action, state]}
    if cards:
        f[17] = [len(cards), ptype]
        flat = cards_field(cards)
        for k in range(0, len(flat), 32):
            f[20 + k] = flat[k:k + 32]
    s.block(6, actor, f)


def login(s):
    s.block(18, LOCAL, {11: [20], 15: [1]})


def results(s):
    for seat in (LOCAL, LEFT, TOP, RIGHT):
        s.block(9, seat, {8: [0, 0, 0, 100], 12: [1, 0, 0, 0]})


seeds = {}

# The local player claims, gets the bottom cards and leads; the others follow and pass.
s = Seed()
login(s)
deal(s, [3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14])
s.block(2, LOCAL, {}).ticks(25).claim(0)
s.block(3, LOCAL, {14: [1], 15: [7], 16: cards_field(
    [card(15, 1, cid=40), card(14, 2, cid=41), card(7, 4, True, 42), card(3, 8, cid=43),
     card(16, 1, cid=44)])})
report(s, LOCAL, LOCAL, 0, 1)
s.raise_(0).click(0).ticks(3)
report(s, LOCAL, LEFT, 2, 0, [card(3, 1, cid=0)], 1)
report(s, LEFT, TOP, 2, 0, [card(9, 2, cid=60)], 1)
report(s, TOP, RIGHT, 1, 0)
report(s, RIGHT, LOCAL, 1, 0)
s.click(1).click(1).click(0).ticks(5)
report(s, LOCAL, LEFT, 1, 0)
report(s, LEFT, TOP, 1, 0)
report(s, TOP, LOCAL, 1, 1)
s.ticks(230)  # the countdown leads for the player
report(s, LOCAL, LEFT, 2, 10, [card(4, 2, cid=1)], 1)
results(s)
s.events()
seeds["vexar-local"] = s

# Another seat is the Vexar; the countdown declines for the player; the player follows with a
# hint, a pass and the reading chooser.
s = Seed()
login(s)
deal(s, [3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13])
s.block(2, LOCAL, {}).ticks(20 * 17)
s.block(2, LEFT, {}).ticks(10)
s.block(3, LEFT, {14: [2], 15: [9]})
report(s, LEFT, LEFT, 0, 1)
report(s, LEFT, TOP, 2, 0, [card(4, 1, cid=70), card(4, 2, cid=71)], 2)
report(s, TOP, RIGHT, 1, 0)
report(s, RIGHT, LOCAL, 1, 0)
s.click(1).click(1).click(1).click(0).chooser(0).ticks(2)
report(s, LOCAL, LEFT, 2, 0, [card(5, 1, cid=2), card(5, 2, cid=3)], 2)
report(s, LEFT, TOP, 2, 0, [card(6, 1, cid=72), card(6, 4, cid=73), card(6, 8, cid=74),
                            card(6, 2, cid=75)], 9)
report(s, TOP, RIGHT, 1, 0)
report(s, RIGHT, LOCAL, 1, 0)
s.click(2).ticks(3)
report(s, LOCAL, LEFT, 1, 1)
s.block(21, LEFT, {16: list(b"left")}).ticks(5)
results(s)
seeds["vexar-other"] = s

# Bombs big and small, then a departure, a table state report and a notice mid-hand.
s = Seed()
login(s)
deal(s, [14, 14, 14, 14, 15, 15, 15, 8, 8, 8, 8, 10])
s.block(2, TOP, {})
s.block(3, TOP, {14: [4], 15: [10]})
report(s, TOP, RIGHT, 2, 1, [card(12, 1, cid=80), card(12, 2, cid=81), card(12, 4, cid=82),
                              card(12, 8, cid=83)], 9)
report(s, RIGHT, LOCAL, 2, 0, [card(13, 1, cid=84), card(13, 2, cid=85), card(13, 4, cid=86)],
       8)
s.raise_(0).raise_(1).raise_(2).raise_(3).click(0).ticks(2)
report(s, LOCAL, LEFT, 2, 0, [card(14, 1, cid=0), card(14, 2, cid=1), card(14, 4, cid=2),
                              card(14, 8, cid=3)], 9)
s.block(16, LOCAL, {})
s.block(22, LOCAL, {11: [20]})
s.block(23, LEFT, {}).ticks(40)
seeds["bombs-and-leaving"] = s

for name, seed in seeds.items():
    with open(f"{sys.argv[1]}/{name}", "wb") as f:
        f.write(seed.b)
PY
