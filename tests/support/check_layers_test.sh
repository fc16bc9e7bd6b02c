#!/usr/bin/env bash
# scripts/check-layers on the real tree and on copies of it with a planted bad include: it passes
# the real one and fails each planted one, naming the file and the include.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
check="$repo/scripts/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$check" "$repo" || fail "the tree itself breaks the layers"

# plant <case> <file under src/> <line> <text the report must hold>
plant() {
    local name=$1 file=$2 line=$3 expect=$4
    rm -rf "$work/tree" && mkdir -p "$work/tree" && cp -r "$repo/src" "$work/tree/src"
    mkdir -p "$(dirname "$work/tree/src/$file")"
    printf '%s\n' "$line" >> "$work/tree/src/$file"
    local out rc=0
    out=$(bash "$check" "$work/tree" 2>&1) || rc=$?
    [[ $rc == 1 ]] || fail "$name: exit $rc, not 1"
    grep -qF "$expect" <<<"$out" || fail "$name: report lacks '$expect': $out"
}

plant "protocol includes game" protocol/receive.cpp '#include "game/connection/scheduler.h"' \
    'src/protocol/receive.cpp:'
plant "protocol includes game (the include)" protocol/receive.cpp '#include "game/connection/scheduler.h"' \
    '"game/connection/scheduler.h"'
plant "table includes game" table/dialogs/exit_form.cpp '#include "game/connection/leave_table.h"' \
    'src/table/dialogs/exit_form.cpp:'
plant "table includes protocol (beside)" table/main_form.cpp '#include "protocol/receive.h"' \
    '"protocol/receive.h"'
plant "state includes table" state/data.h '  #  include "table/table_state.h"' \
    'src/state/data.h:'
plant "rules includes state" rules/cards.h '#include "state/seats.h"' '"state/seats.h"'
plant "rules includes Qt" rules/cards.h '#include <QString>' 'src/rules/cards.h:'
plant "platform includes anigif" platform/clock.h '#include "anigif/picture.h"' \
    'src/platform/clock.h:'
plant "anigif includes table" anigif/picture.h '#include "table/sound/sound.h"' '"table/sound/sound.h"'
plant "a new folder" extra/x.cpp '#include "platform/clock.h"' 'src/extra/x.cpp'

# Inside a layer: what the player sends does not reach into the connection, the root of the
# game into no subfolder, and a subfolder needs its rule.
plant "play includes connection (beside)" game/play/claim_answer.cpp \
    '#include "game/connection/scheduler.h"' \
    'src/game/play/claim_answer.cpp:'
plant "play includes connection (the include)" game/play/claim_answer.cpp \
    '#include "game/connection/scheduler.h"' '"game/connection/scheduler.h"'
plant "the controls include a dialog" table/controls/scale.h '#include "table/dialogs/exit_form.h"' \
    'src/table/controls/scale.h:'
plant "the game root includes a subfolder" game/lobby_link.cpp \
    '#include "game/handlers/deal_hand.h"' 'src/game/lobby_link.cpp:'
plant "a new subfolder" game/extra/x.cpp '#include "game/lobby_link.h"' 'src/game/extra/x.cpp'

# Rules that go round are refused whatever the includes: the seats may not use the score,
# which uses the seats.
cp "$check" "$work/check-round"
sed -i 's/^    \[game\/seats\]=""/    [game\/seats]="score"/' "$work/check-round"
grep -q 'game/seats\]="score"' "$work/check-round" || fail "the rule to plant a round was not found"
rc=0
out=$(bash "$work/check-round" "$repo" 2>&1) || rc=$?
[[ $rc == 1 ]] || fail "rules that go round: exit $rc, not 1"
grep -qF "go round" <<<"$out" || fail "rules that go round: report lacks it: $out"

# What may be included passes: a layer below, anigif on platform, a subfolder on the root and
# on one it may use, tests on anything.
rm -rf "$work/tree" && mkdir -p "$work/tree" && cp -r "$repo/src" "$work/tree/src"
printf '#include "platform/clock.h"\n' >> "$work/tree/src/anigif/picture.h"
printf '#include "rules/cards.h"\n#include "state/data.h"\n' >> "$work/tree/src/table/sound/sound.h"
printf '#include "game/lobby_link.h"\n#include "game/seats/player_info.h"\n' \
    >> "$work/tree/src/game/score/result_lines.cpp"
printf '#include "table/controls/scale.h"\n' >> "$work/tree/src/table/dialogs/exit_form.cpp"
mkdir -p "$work/tree/tests/protocol"
printf '#include "game/connection/scheduler.h"\n' > "$work/tree/tests/protocol/x.cpp"
bash "$check" "$work/tree" || fail "allowed includes were refused"
echo "check-layers: all cases hold"
