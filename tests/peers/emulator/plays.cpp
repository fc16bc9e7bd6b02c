/*
 * Connects the emulator's plays to the rules library. AnalysePlay fills the global reading table
 * g_PlayInfo, and each row holds a type at kReadingType, ranks from kReadingCards and represented
 * wild ranks from kReadingWilds. A PlayInfoKeeper is held across each analysis and the scan of its
 * rows. Client blocks are matched row by row against the client's own card order. Computer seats
 * build candidate selections from the lead suggestion or the hint search, turn them into cards
 * through Raised, and take the first reading that beats the table through PlayOfSelection.
 */
#include "plays.h"

#include "block_bytes.h"
#include "deck.h"

#include "rules/card_fields.h"
#include "rules/hand_selection.h"
#include "rules/hint_search.h"
#include "rules/lead_suggestion.h"
#include "rules/play_acceptance.h"
#include "rules/play_beating.h"
#include "rules/play_recognition.h"

#include <QLatin1Char>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>

namespace peers {

namespace {

// Upper bound for the card count in byte 17 of a client block.
constexpr int kMaxPlayCards = 17;

// The first n ranks of a reading row, which start at kReadingCards.
std::span<const std::int32_t> ReadingRanks(const PlayReading &row, int n)
{
    return std::span(row).subspan(kReadingCards, static_cast<std::size_t>(n));
}

// The cards of a selection (natural cards first, wild cards last) in the reading's play order,
// as the client's play operation takes them: for each place the first untaken natural card of
// its rank, else the next wild card, which then carries the place's rank as the one it stands
// for.
std::optional<Play> OrderAsReading(std::span<const CardValue> selection, const PlayReading &row)
{
    const int n = static_cast<int>(selection.size());
    // Because the selection holds its natural cards first, the natural-card count is also the
    // index of the first wild card. For example, with {8, wild} and reading ranks {8, 8}, place 0
    // takes the natural 8 and place 1 takes the wild card standing for 8.
    const int firstWild = static_cast<int>(std::count_if(
        selection.begin(), selection.end(), [](CardValue v) { return !IsWildCard(v); }));
    std::vector<bool> taken(selection.size(), false);
    int nextWild = firstWild;
    Play play;
    play.type = row[kReadingType];
    for (int i = 0; i < n; ++i) {
        const int q = row[static_cast<std::size_t>(kReadingCards + i)];
        int pick = -1;
        for (int k = 0; k < firstWild; ++k)
            if (!taken[static_cast<std::size_t>(k)] && CardRank(selection[k]) == q) {
                pick = k;
                break;
            }
        if (pick >= 0) {
            play.cards.push_back(selection[pick]);
        } else {
            // The reading needs more wild cards than the selection holds, so no order fits.
            if (nextWild >= n)
                return std::nullopt;
            pick = nextWild++;
            play.cards.push_back(WithRepresented(selection[pick], q));
        }
        taken[static_cast<std::size_t>(pick)] = true;
    }
    return play;
}

bool Beats(const PlayReading &row, int n, const TableToBeat &toBeat)
{
    // A leading seat has nothing to beat, so every reading qualifies.
    if (toBeat.type == PlayNone)
        return true;
    return BeatsLastPlay(ReadingRanks(row, n), n, row[kReadingType], toBeat.cards,
                         static_cast<int>(toBeat.cards.size()), toBeat.type);
}

std::vector<CardValue> NaturalsFirst(std::vector<CardValue> cards)
{
    // The partition is stable, so the naturals and the wild cards each keep their order.
    std::stable_partition(cards.begin(), cards.end(), [](CardValue v) { return !IsWildCard(v); });
    return cards;
}

// The first reading of the selection (of `type` when given, with `ranks` when given) that
// beats the play to beat, in play order.
std::optional<Play> PlayOfSelection(std::vector<CardValue> selection, const TableToBeat &toBeat,
                                    int type = PlayNone, std::span<const std::int32_t> ranks = {})
{
    selection = NaturalsFirst(std::move(selection));
    const int n = static_cast<int>(selection.size());
    const PlayInfoKeeper keep;
    // PlayNone means the recognition found no reading at all for these cards.
    if (AnalysePlay(toBeat.type, n, selection) == PlayNone)
        return std::nullopt;
    for (int r = 0; r < g_nPlayInfoCount; ++r) {
        const PlayReading &row = g_PlayInfo[static_cast<std::size_t>(r)];
        if (type != PlayNone && row[kReadingType] != type)
            continue;
        const auto rowRanks = ReadingRanks(row, n);
        // The four-iterator equal also requires the lengths to match, so only a reading with
        // exactly these ranks passes.
        if (!ranks.empty() &&
            !std::equal(rowRanks.begin(), rowRanks.end(), ranks.begin(), ranks.end()))
            continue;
        if (Beats(row, n, toBeat))
            return OrderAsReading(selection, row);
    }
    return std::nullopt;
}

std::vector<CardValue> Raised(const std::vector<CardValue> &hand, const RaisedSlots &raise)
{
    // The hand's cards at the raised slots, as CollectSelection gathers them.
    const HandSelection sel = CollectSelection(hand, raise);
    const auto cards = sel.Cards();
    return {cards.begin(), cards.end()};
}

// A wild card is never played alone, nor two or three of them together: a hand of wild cards
// only could never lead again.
bool LeavesOnlyWilds(const std::vector<CardValue> &hand, const Play &play)
{
    std::vector<CardValue> rest = hand;
    RemoveCards(rest, play.cards);
    // Playing out the whole hand leaves nothing, which is not counted as leaving only wild cards.
    return !rest.empty() && std::all_of(rest.begin(), rest.end(), IsWildCard);
}

std::optional<Play> Keep(const std::vector<CardValue> &hand, std::optional<Play> play)
{
    // An empty play passes through unchanged.
    if (play && LeavesOnlyWilds(hand, *play))
        return std::nullopt;
    return play;
}

bool IsBomb(int type)
{
    // High triples and fours count as bombs when the computer orders its hints.
    return type == PlayHighTriple || type == PlayFour;
}

} // namespace

int Play::Wilds() const
{
    return static_cast<int>(std::count_if(cards.begin(), cards.end(), IsWildCard));
}

std::optional<Play> ReadClientPlay(const QByteArray &block, const std::vector<CardValue> &hand,
                                   const TableToBeat &toBeat, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Block layout: byte 16 is the wild-card count, 17 the card count, 18 the type, 20 onward the
    // card ids, and 37 onward the represented ranks.
    const int n = ByteAt(block, 17);
    const int type = ByteAt(block, 18);
    const int wilds = ByteAt(block, 16);
    if (n < 1 || n > kMaxPlayCards)
        return fail(QStringLiteral("card count %1").arg(n));
    std::vector<CardValue> cards;
    // The cards stay in the client's order, because the reading is checked place by place against
    // that order.
    for (int i = 0; i < n; ++i) {
        const int id = ByteAt(block, 20 + i);
        const auto held =
            std::find_if(hand.begin(), hand.end(), [id](CardValue v) { return CardId(v) == id; });
        if (held == hand.end())
            return fail(QStringLiteral("card id %1 is not in the hand").arg(id));
        if (std::any_of(cards.begin(), cards.end(), [id](CardValue v) { return CardId(v) == id; }))
            return fail(QStringLiteral("card id %1 sent twice").arg(id));
        cards.push_back(*held);
    }
    const int heldWilds = static_cast<int>(std::count_if(cards.begin(), cards.end(), IsWildCard));
    if (heldWilds != wilds)
        return fail(QStringLiteral("byte 16 says %1 wild cards, the cards hold %2")
                        .arg(wilds)
                        .arg(heldWilds));

    const std::vector<CardValue> selection = NaturalsFirst(cards);
    const PlayInfoKeeper keep;
    // The recognition runs on a naturals-first copy, but the fit below uses the client's order.
    if (AnalysePlay(toBeat.type, n, selection) == PlayNone)
        return fail(QStringLiteral("the cards are no legal play"));
    bool ofType = false;
    for (int r = 0; r < g_nPlayInfoCount; ++r) {
        const PlayReading &row = g_PlayInfo[static_cast<std::size_t>(r)];
        if (row[kReadingType] != type)
            continue;
        ofType = true;
        bool fits = true;
        for (int i = 0; i < n && fits; ++i) {
            const int q = row[static_cast<std::size_t>(kReadingCards + i)];
            // A natural card must carry the reading's rank at its place, while a wild card fits
            // any place.
            fits = IsWildCard(cards[static_cast<std::size_t>(i)]) ||
                   CardRank(cards[static_cast<std::size_t>(i)]) == q;
        }
        for (int j = 0; j < wilds && fits; ++j)
            fits = ByteAt(block, 37 + j) == row[static_cast<std::size_t>(kReadingWilds + j)];
        if (!fits || !Beats(row, n, toBeat))
            continue;
        Play play;
        play.type = type;
        for (int i = 0; i < n; ++i) {
            const CardValue v = cards[static_cast<std::size_t>(i)];
            play.cards.push_back(
                IsWildCard(v) ? WithRepresented(v, row[static_cast<std::size_t>(kReadingCards + i)])
                              : v);
        }
        return play;
    }
    return fail(
        ofType ? QStringLiteral("no reading of type %1 in this card order beats the play to beat")
                     .arg(type)
               : QStringLiteral("the cards cannot be read as type %1").arg(type));
}

std::optional<Play> ChooseComputerPlay(const std::vector<CardValue> &hand,
                                       const TableToBeat &toBeat, const Situation &situation,
                                       std::mt19937 &random)
{
    if (hand.empty())
        return std::nullopt;
    if (toBeat.type == PlayNone) {
        // No wild card joins a joker: with wild cards in hand the jokers go first, so that the
        // wild cards are never the last cards left.
        std::vector<CardValue> jokers;
        std::copy_if(hand.begin(), hand.end(), std::back_inserter(jokers),
                     [](CardValue v) { return !IsWildCard(v) && CardRank(v) == kRankJoker; });
        // Jokers lead first only while wild cards are also held.
        if (!jokers.empty() && std::any_of(hand.begin(), hand.end(), IsWildCard))
            if (auto play = PlayOfSelection(jokers, toBeat))
                return play;
        if (auto play = Keep(hand, PlayOfSelection(Raised(hand, SuggestLead(hand)), toBeat)))
            return play;
        // Next comes the whole hand as one play. It empties the hand, so Keep is not needed.
        if (auto play = PlayOfSelection(hand, toBeat))
            return play;
        // The lowest natural card with every wild card, then with fewer, then alone.
        std::vector<CardValue> wilds;
        std::copy_if(hand.begin(), hand.end(), std::back_inserter(wilds), IsWildCard);
        for (auto it = hand.rbegin(); it != hand.rend(); ++it) {
            if (IsWildCard(*it))
                continue;
            // k runs from all wild cards down to none. With a 5 and two wild cards the tries are
            // {5, w1, w2}, then {5, w1}, then {5}.
            for (int k = static_cast<int>(wilds.size()); k >= 0; --k) {
                std::vector<CardValue> sel{*it};
                sel.insert(sel.end(), wilds.begin(), wilds.begin() + k);
                if (auto play = Keep(hand, PlayOfSelection(sel, toBeat)))
                    return play;
            }
        }
        for (auto it = hand.rbegin(); it != hand.rend(); ++it)
            if (!IsWildCard(*it))
                return PlayOfSelection({*it}, toBeat);
        return std::nullopt;
    }
    if (situation.partnerPlayedLast)
        return std::nullopt;
    const HintList list =
        FindBeatingPlays(toBeat.type, static_cast<int>(toBeat.cards.size()), toBeat.cards, hand);
    const bool opponentLow = situation.fewestOpponentCards <= 5;
    // Bombs mostly wait for an opponent running low, now and then they come first.
    const bool bombFirst = opponentLow || random() % 3 == 0;
    std::vector<int> order;
    // Pass 0 collects the rows whose bomb flag equals bombFirst and pass 1 the rest, each in
    // hint-list order. A bomb answering a bomb is not counted as a bomb. For example, rows [pair,
    // four, pair] with bombFirst false give the order 0, 2, 1.
    for (int pass = 0; pass < 2; ++pass)
        for (int c = 0; c < list.count; ++c) {
            const bool bomb = IsBomb(list.rows[static_cast<std::size_t>(c)][kReadingType]) &&
                              !IsBomb(toBeat.type);
            if (bomb == (pass == 0 ? bombFirst : !bombFirst))
                order.push_back(c);
        }
    for (int c : order) {
        const HintReading &row = list.rows[static_cast<std::size_t>(c)];
        const int type = row[kReadingType];
        const auto raise = HintSlots(row, static_cast<int>(toBeat.cards.size()), hand);
        // HintSlots may find no slots in this hand for the row, and then the row is skipped.
        if (!raise)
            continue;
        const std::vector<CardValue> selection = Raised(hand, *raise);
        const int n = static_cast<int>(selection.size());
        // The hint row's ranks and type limit PlayOfSelection to that exact reading.
        const auto ranks = std::span(row).subspan(kReadingCards, static_cast<std::size_t>(n));
        if (auto play = Keep(hand, PlayOfSelection(selection, toBeat, type, ranks)))
            return play;
    }
    return std::nullopt;
}

bool ChooseComputerClaim(const std::vector<CardValue> &hand, bool lastToDecide)
{
    // Each wild card scores 3, each joker or two scores 2, each ace scores 1, and each rank from
    // kRankLowest to kRankTwo held three or more times adds 2. For example, two wild cards and a
    // joker score 8, which claims only for the last seat to decide.
    int strength = 0;
    std::array<int, 17> count{};
    for (CardValue v : hand) {
        if (IsWildCard(v)) {
            strength += 3;
            continue;
        }
        const int r = CardRank(v);
        // Ranks outside kRankLowest..kRankJoker are left out of the triple count.
        if (r >= kRankLowest && r <= kRankJoker)
            ++count[static_cast<std::size_t>(r)];
        if (r == kRankJoker || r == kRankTwo)
            strength += 2;
        else if (r == kRankAce)
            strength += 1;
    }
    for (int r = kRankLowest; r <= kRankTwo; ++r)
        if (count[static_cast<std::size_t>(r)] >= 3)
            strength += 2;
    return strength >= (lastToDecide ? 4 : 9);
}

int MultiplierFactor(int type, CardValue firstCard)
{
    if (type == PlayHighTriple)
        return 2;
    if (type == PlayFour)
        return CardRank(firstCard) >= kRankJack ? 4 : 2;
    return 1;
}

bool RemoveCards(std::vector<CardValue> &hand, const std::vector<CardValue> &played)
{
    for (CardValue p : played) {
        // Each played card removes one card with the same id.
        const auto it = std::find_if(hand.begin(), hand.end(),
                                     [p](CardValue v) { return CardId(v) == CardId(p); });
        if (it == hand.end())
            return false;
        hand.erase(it);
    }
    return true;
}

QString PlayText(const Play &play)
{
    static const char *const kTypes[] = {"none",        "single",     "pair",   "straight",
                                         "pair-run",    "triple-run", "triple", "triples+singles",
                                         "high-triple", "four"};
    QStringList parts;
    // Types 0 to 9 index the name table, and any other value prints as "?".
    parts << QString::fromLatin1(play.type >= 0 && play.type <= 9 ? kTypes[play.type] : "?");
    for (CardValue v : play.cards) {
        const int r = IsWildCard(v) ? CardRepresentedRank(v) : CardRank(v);
        static const char *const kHigh[] = {"J", "Q", "K", "A", "2", "joker"};
        // Ranks 11 to 16 print as J, Q, K, A, 2 and joker, so rank 14 gives "A". Other ranks print
        // as numbers, and a wild card shows the rank it stands for.
        QString t = r >= 11 && r <= 16 ? QString::fromLatin1(kHigh[r - 11]) : QString::number(r);
        if (IsWildCard(v))
            t += QLatin1Char('*');
        parts << t;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace peers
