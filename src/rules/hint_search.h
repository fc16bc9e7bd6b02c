#pragma once
// The hint search: the plays of the local hand that beat the play to beat, lowest first, as
// candidate rows in the reading layout (field 0 the type, 1..5 the ranks the wild cards stand
// for, 6.. the card ranks in play order). A candidate is kept only when the play button reads
// the cards the hint raises as that candidate beating the play to beat. The results depend on
// the hand's card values and the play to beat alone; the play recognition's reading table,
// used for the check, is left as it was.
//
// The hint action builds the list once per turn with FindBeatingPlays, raises HintSlots of the
// next candidate on each press (cycling), and passes when the list is empty; when the player
// leads it raises SuggestLead (lead_suggestion.h) instead.
#include "rules/cards.h"
#include "rules/hand_selection.h"
#include "rules/play_acceptance.h"

#include <array>
#include <optional>
#include <span>

// At most this many candidates are offered.
constexpr int kMaxHintCandidates = 21;

struct HintList
{
    std::array<HintReading, kMaxHintCandidates> rows{};
    int count = 0;

    bool Full() const { return count >= kMaxHintCandidates; }
};

// H(0) the hand's wild cards (wild flag 1), H(r) its natural cards (wild flag 0) of rank r for
// r = 3..16. Cards of another rank or flag cannot be played and are not counted.
using HandCounters = std::array<int, 19>;
HandCounters CountHand(std::span<const CardValue> hand);

// How the plays of one type are searched: cards per group, singles per group, the highest rank
// of the groups and the lowest start.
struct HintParameters
{
    int group = 0;
    int attachment = 0;
    int topRank = 0;
    int lowestStart = 0;
};

// The parameters for a play to beat of type 1..9; no parameters for any other type.
std::optional<HintParameters> HintParametersOf(int lastType);

// One kind of candidate: `units` groups of `group` cards on consecutive ranks from a start rank
// up to topRank, each with `attachment` singles, `count` cards in all.
struct CandidateKind
{
    int type = PlayNone;
    int count = 0;
    int group = 0;
    int attachment = 0;
    int units = 0;
    int startRank = 0;
    int topRank = 0;
};

// Appends the candidates of one kind, one per start rank from kind.startRank upward: natural
// cards first, wild cards only for what is missing. h is changed during the search and
// restored before it returns. Nothing is appended once the list is full.
void SearchCandidates(const CandidateKind &kind, HandCounters &h, std::span<const CardValue> hand,
                      const PlayToBeat &toBeat, HintList &list);

// Every candidate that beats the play to beat: the plays of its type and size from the lowest
// that beats upward, then (below type 8) the triples of J..2, then (below type 9) every four of
// a kind from 3 up. A play to beat of a type outside 1..9, or whose card count does not fit its
// type, gets no candidates of its type.
HintList FindBeatingPlays(int lastType, int lastCount, std::span<const CardValue> lastCards,
                          std::span<const CardValue> hand);

// The number of cards a candidate raises: the play to beat's count for types up to 7, 3 for a
// triple of J..2, 4 for a four of a kind; 0 for another type.
int HintCardCount(int candidateType, int lastCount);

// The slots of the hand to raise for a candidate: for each card field in play order, the first
// untaken natural card (wild flag 0) of that rank, else the first untaken wild card; no slot is
// raised twice. Nothing when the hand cannot supply the candidate.
std::optional<RaisedSlots> HintSlots(const HintReading &candidate, int lastCount,
                                     std::span<const CardValue> hand);
