#pragma once
// What a web pane lays out of a page. Qt's rich text layout takes time that grows with the page
// far faster than its size: each level of nested tables about doubles the work of everything
// inside it (20 levels in 300 bytes stall the event loop for seconds, 3000 overflow the stack),
// deep nesting of any element and many pictures on one line are quadratic, and attributes such
// as border="100000000" never finish. A page is the server's to choose, so before a pane shows it
// the page is rewritten into well-formed HTML that stays within these limits:
//
// - a layout cost budget: every element and every run of text is charged by the depth of tables
//   around it; what follows the point where the budget runs out is left out;
// - nesting: tables deeper than maxTableDepth are flattened into the cell around them, and no
//   more than maxDepth elements are open at once (deeper tags are dropped, their text kept);
// - at most maxImages pictures;
// - only the tags and attributes of ordinary pages are kept (text, tables, lists, fonts, links,
//   pictures), sizes in attributes and styles are clamped, and scripts, styles, frames, forms
//   and comments are left out.
//
// The budget is what an ordinary page of a few hundred KB takes (a 300 KB portal of tables
// three deep, 12,000 elements and 1,500 pictures comes through whole, in about half a second):
// no page, however made, holds the event loop much longer (bench/platform/page_layout_bench
// measures both).
#include <QString>

namespace platform {

struct PageLimits
{
    int maxCost = 120000; // units of about 5 us of layout
    int maxDepth = 32;
    int maxTableDepth = 6;
    int maxImages = 1500;
};

struct BoundedPage
{
    QString html;
    bool cut = false;   // something of the page was left out or flattened
    long long cost = 0; // of what is kept
};

BoundedPage BoundPage(const QString &html, const PageLimits &limits = {});

} // namespace platform
