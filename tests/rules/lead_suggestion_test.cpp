#include "rules/lead_suggestion.h"

#include "card_notation.h"
#include "hint_notation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using rules_test::Cards;
using rules_test::SlotList;

struct LeadCase
{
    const char *name;
    const char *hand; // in slot order: wild cards first, then highest first
    std::vector<int> raised;
};

void PrintTo(const LeadCase &c, std::ostream *os)
{
    *os << "{" << c.hand << "}";
}

class SuggestLeadCases : public testing::TestWithParam<LeadCase>
{};

TEST_P(SuggestLeadCases, RaisesTheSuggestion)
{
    const LeadCase &c = GetParam();
    EXPECT_EQ(SlotList(SuggestLead(Cards(c.hand))), c.raised);
}

std::string LeadCaseName(const testing::TestParamInfo<LeadCase> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SuggestLeadCases,
    testing::Values(LeadCase{"LowestTriple", "9 9 4 4 4", {2, 3, 4}},
                    LeadCase{"TwoWildAndSix", "W W 6", {0, 1, 2}},
                    LeadCase{"FourWildAndTwo", "W W W W 2", {4}},
                    LeadCase{"ThreeWildAndTwo", "W W W 2", {0, 1, 2, 3}},
                    LeadCase{"FiveWildAndAce", "W W W W W A", {0, 1, 2, 3, 4, 5}},
                    LeadCase{"FiveWildAndTwo", "W W W W W 2", {5}},
                    LeadCase{"LowestSingle", "K Q 6", {2}}, LeadCase{"LowestPair", "K 6 6", {1, 2}},
                    LeadCase{"OneCard", "8", {0}}, LeadCase{"Empty", "", {}}),
    LeadCaseName);

// Hands of two to five cards of one rank: the group never reaches past the hand, and holds at
// most four cards.
INSTANTIATE_TEST_SUITE_P(WithinTheHand, SuggestLeadCases,
                         testing::Values(LeadCase{"TwoOfOneRank", "6 6", {0, 1}},
                                         LeadCase{"ThreeOfOneRank", "6 6 6", {0, 1, 2}},
                                         LeadCase{"FourOfOneRank", "6 6 6 6", {0, 1, 2, 3}},
                                         LeadCase{"FiveOfOneRank", "6 6 6 6 6", {1, 2, 3, 4}},
                                         // A wild card printed as a 6 joins the 6s: a triple of 6.
                                         LeadCase{"WildPrintedAsTheRank", "W6 6 6", {0, 1, 2}}),
                         LeadCaseName);

// Where the first choice is no legal lead, the lowest natural card alone.
INSTANTIATE_TEST_SUITE_P(LegalLead, SuggestLeadCases,
                         testing::Values(LeadCase{"WildAndJoker", "W X", {1}},
                                         LeadCase{"WildBetweenNaturals", "7 W 5", {2}},
                                         LeadCase{"UnplayableLowestCard", "5 #00000201", {0}},
                                         // Nothing here is a legal lead: the first choice stands.
                                         LeadCase{"OneWildCard", "W", {0}},
                                         LeadCase{"OnlyWildCards", "W W", {0, 1}}),
                         LeadCaseName);

TEST(SuggestLead, LeavesTheReadingTableAlone)
{
    rules_test::ScribbleReadings(-9);
    const auto before = g_PlayInfo;
    EXPECT_EQ(SlotList(SuggestLead(Cards("W W 6"))).size(), 3u);
    EXPECT_EQ(g_PlayInfo, before);
    EXPECT_EQ(g_nPlayInfoCount, -3);
}

} // namespace
