#pragma once
// The lead suggestion: the cards the hint raises when the local player leads, which the play
// countdown also plays for an absent player.
#include "rules/cards.h"
#include "rules/hand_selection.h"

#include <span>

// The hand in slot order, sorted highest first with the wild cards in front. Raises the whole
// hand when it is wild cards above one lowest card (unless that card is a 2 among more than 4
// cards), otherwise the lowest card with up to three more of its rank. Should that not be a
// legal lead, the lowest natural card alone; a hand with no legal lead keeps the first choice.
// An empty hand raises nothing.
RaisedSlots SuggestLead(std::span<const CardValue> hand);
