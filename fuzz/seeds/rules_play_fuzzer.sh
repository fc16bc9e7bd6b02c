#!/usr/bin/env bash
# Writes seeds of the rules fuzzer into folder $1: sets of every play type, with wild cards,
# leading and following, in both card encodings.
set -euo pipefail
out=${1:?seed folder}

# Compact cards: one byte each, rank in bits 0-4, suit in bits 5-6, wild in bit 7.
compact() { # name n lastType lastN lastcards... -- cards...
    local name=$1 n=$2 type=$3 lastN=$4
    shift 4
    local last=() cards=()
    while [ "$1" != "--" ]; do last+=("$1"); shift; done
    shift
    cards=("$@")
    {
        printf "\\x$(printf %02x $((0x80 | (n - 1))))"
        printf "\\x$(printf %02x "$type")\\x00\\x$(printf %02x "$lastN")\\x00"
        printf "\\x$(printf %02x ${#last[@]})"
        for c in "${last[@]}" "${cards[@]}"; do printf "\\x$(printf %02x "$c")"; done
    } >"$out/$name"
}
W=$((0x87)) # a wild card printed as a 7
compact single 1 0 0 -- 9
compact pair-wild 2 2 2 8 8 -- 10 $W
compact triple 3 0 0 -- 11 11 $W
compact triple-single 4 0 0 -- 5 $((0x27)) $W $W
compact four 4 3 5 3 4 5 6 7 -- 8 8 8 8
compact straight 5 3 5 3 4 5 6 7 -- 4 5 $((0x26)) 8 $W
compact pair-run 6 0 0 -- 7 $W $W $W $W $W
compact triple-run 9 0 0 -- 3 3 3 4 4 4 5 5 $W
compact triples-singles 8 0 0 -- 6 7 8 $W $W $W $W $W
compact sixteen 16 0 0 -- 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10
compact joker 2 0 0 -- 16 $((0x30))
compact outside 5 0 0 -- 2 3 4 5 $((0x11))
compact six-wild 7 0 0 -- 7 $W $W $W $W $W $W
compact seventeen 17 0 0 -- 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 11

# Hands for the hint search, following each kind of play.
compact hint-single 17 1 1 3 -- $W $W 15 14 14 13 12 12 11 10 10 10 9 8 8 7 6
compact hint-pair-run 17 4 6 3 3 4 4 5 5 -- $W 14 14 13 13 12 12 11 10 10 9 9 8 7 7 6 6
compact hint-triples-singles 17 7 8 3 3 3 4 4 4 5 6 -- $W $W 10 10 10 9 9 9 8 8 8 7 6 6 5 4 3
compact hint-straight 12 3 6 3 4 5 6 7 8 -- $W $W $W $W $W 14 13 11 10 9 6 5
compact hint-high-triple 12 8 3 11 11 11 -- $W $W 15 14 14 13 12 5 5 5 5 4

# Full 32-bit cards: a pair of 10 (a wild card standing for 10 first) to beat with J and a wild
# card whose CardId byte is 200.
printf '\x01\x02\x00\x02\x00\x02\xA4\x07\x01\x05\x08\x0A\x00\x06\x08\x0B\x00\x07\x04\x07\x01\xC8' \
    >"$out/full-pair"
