#pragma once
// Hint candidates and raised slots in the tests' notation: a candidate prints as
// "type [represented ranks] card ranks", raised slots as their indexes.
#include "rules/cards.h"
#include "rules/hand_selection.h"
#include "rules/hint_search.h"
#include "rules/play_recognition.h"

#include <cstddef>
#include <string>
#include <vector>

namespace rules_test {

inline std::string DescribeHint(const HintReading &row, int lastCount)
{
    std::string s = std::to_string(row[kReadingType]) + " [";
    bool first = true;
    for (int i = kReadingWilds; i < kReadingCards && row[i] != 0; ++i) {
        s += (first ? "" : " ") + std::to_string(row[i]);
        first = false;
    }
    s += "]";
    const int m = HintCardCount(row[kReadingType], lastCount);
    for (int i = 0; i < m && kReadingCards + i < kHintFields; ++i)
        s += " " + std::to_string(row[kReadingCards + i]);
    return s;
}

inline std::vector<std::string> DescribeHints(const HintList &list, int lastCount)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.count; ++i)
        out.push_back(DescribeHint(list.rows[i], lastCount));
    return out;
}

inline std::vector<int> SlotList(const RaisedSlots &raised)
{
    std::vector<int> out;
    for (int i = 0; i < kHandSlots; ++i) {
        if (raised.test(static_cast<std::size_t>(i)))
            out.push_back(i);
    }
    return out;
}

} // namespace rules_test
