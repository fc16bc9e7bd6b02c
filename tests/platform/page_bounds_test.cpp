// What a web pane lays out of a page: hostile nesting, counts, sizes and budgets are bounded,
// and an ordinary page comes through with its text, tables and pictures.
#include "platform/page_bounds.h"

#include <QChar>
#include <QLatin1Char>
#include <QLatin1String>
#include <QRegularExpression>
#include <QString>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using platform::BoundPage;

// The pattern is a regular expression. Callers pass plain tag starts such as "<table", and that
// pattern does not match "</table>".
int Count(const QString &html, const QString &pattern)
{
    return int(html.count(QRegularExpression(pattern)));
}

// How many tables are open at most at once, from the document Qt builds of the page.
int TableDepth(QTextFrame *frame)
{
    // A frame's depth is the deepest depth among its children, plus one if the frame is itself a
    // table. The root frame adds nothing, so a table inside a table cell gives 2.
    int deepest = 0;
    for (QTextFrame *child : frame->childFrames())
        deepest = std::max(deepest, TableDepth(child));
    return deepest + (qobject_cast<QTextTable *>(frame) ? 1 : 0);
}

int TableCount(QTextFrame *frame)
{
    // Counts every table frame in the tree, whatever its nesting.
    int n = qobject_cast<QTextTable *>(frame) ? 1 : 0;
    for (QTextFrame *child : frame->childFrames())
        n += TableCount(child);
    return n;
}

TEST(PageBounds, NestedTablesAreFlattenedBelowTheDepthLimit)
{
    const platform::PageLimits limits;
    // These counts lie below, near and far above maxTableDepth, whatever its value in PageLimits.
    for (const int n : {3, 10, 20, 24, 100, 3000}) {
        SCOPED_TRACE(n);
        // Only opening tags are given. The result must still close each table it keeps, which the
        // "</table>" count checks.
        const QString page = QStringLiteral("<table><tr><td>").repeated(n) + QLatin1Char('x');
        const platform::BoundedPage bounded = BoundPage(page);
        // The expected count is n capped at the limit: n = 3000 keeps exactly maxTableDepth
        // tables, while n = 3 keeps all 3.
        const int tables = std::min(n, limits.maxTableDepth);
        EXPECT_EQ(Count(bounded.html, QStringLiteral("<table")), tables);
        EXPECT_EQ(Count(bounded.html, QStringLiteral("</table>")), tables);
        // cut must be set only when tables were actually dropped.
        EXPECT_EQ(bounded.cut, n > limits.maxTableDepth);
        QTextDocument doc;
        doc.setHtml(bounded.html);
        EXPECT_EQ(TableDepth(doc.rootFrame()), tables);
        // Flattening drops table structure but never the text inside it.
        EXPECT_EQ(doc.toPlainText().trimmed(), QStringLiteral("x"));
    }
}

TEST(PageBounds, NestingCountsAndTheBudgetAreBounded)
{
    const platform::PageLimits limits;
    struct Case
    {
        const char *name;
        QString page;
        QString tag; // counted in the result
        // The upper bound the kept count of tag may reach.
        int most;
    };
    // One mebibyte of letters, used to push the text past the budget.
    const QString mb = QString(1024 * 1024, QLatin1Char('w'));
    // The budget bounds the rows: at most one kept row per six units of maxCost.
    const std::vector<Case> cases{
        {"nested divs", QStringLiteral("<div>").repeated(20000) + QLatin1Char('x'),
         QStringLiteral("<div>"), limits.maxDepth},
        {"nested fonts", QStringLiteral("<font color=red>").repeated(20000) + QLatin1Char('x'),
         QStringLiteral("<font"), limits.maxDepth},
        {"unclosed list items", QStringLiteral("<ul>") + QStringLiteral("<li>a").repeated(500),
         QStringLiteral("<li>"), 500},
        {"unclosed paragraphs", QStringLiteral("<p>a").repeated(500), QStringLiteral("<p>"), 500},
        {"pictures", QStringLiteral("<img src=a.gif>").repeated(1000), QStringLiteral("<img"),
         limits.maxImages},
        {"rows", QStringLiteral("<table>") + QStringLiteral("<tr><td>x</td></tr>").repeated(30000),
         QStringLiteral("<tr>"), limits.maxCost / 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const platform::BoundedPage bounded = BoundPage(c.page);
        EXPECT_LE(Count(bounded.html, c.tag), c.most);
        // The lower bound is more than half the limit, with the limit taken as at most 200. For
        // most = 500 that means more than 100 must survive, so a bounder that drops nearly
        // everything fails.
        EXPECT_GT(Count(bounded.html, c.tag), std::min(c.most, 200) / 2);
        EXPECT_LE(bounded.cost, limits.maxCost);
    }
    // Unclosed list items and paragraphs are siblings, not a nest that would be cut.
    EXPECT_FALSE(BoundPage(cases[2].page).cut);
    EXPECT_FALSE(BoundPage(cases[3].page).cut);

    // Text is kept up to the budget, whole entities only.
    const platform::BoundedPage text = BoundPage(QStringLiteral("&amp;").repeated(300000) + mb);
    EXPECT_TRUE(text.cut);
    EXPECT_LT(text.html.size(), 1024 * 1024);
    EXPECT_GT(text.html.size(), 100 * 1024);
    EXPECT_TRUE(text.html.endsWith(QStringLiteral(";</body></html>")) ||
                text.html.endsWith(QStringLiteral("w</body></html>")));
}

TEST(PageBounds, SizesAreClampedAndOnlyPlainMarkupIsKept)
{
    // Mixes everything that must disappear (head, style, script, event handlers, background
    // pictures, frames, forms, comments) with oversized numbers that must be clamped.
    const platform::BoundedPage bounded = BoundPage(QStringLiteral(
        "<html><head><title>t</title><style>td{width:1e8px}</style><script>var x='<table>';"
        "</script></head><body bgcolor=\"#ffeecc\" background=\"/etc/x.png\" onload=\"x()\">"
        "<table border=100000000 cellspacing=100000000 cellpadding=7 width=100000000>"
        "<tr><td colspan=1000000 width=\"250%\" height=30 style=\"color: red; padding: 1e8px; "
        "background: url(/etc/x.png); font-size: 100000px\">a</td>"
        "<td style=\"font-size: 12px; font-family: 'SimSun', serif\"><font size=+9 color=blue>b"
        "</font></td></tr></table><iframe src=x>i</iframe><form><input value=1>c</form>"
        "<!-- <table> --><img src=\"/p.gif\" width=100000 height=20 "
        "onerror=\"y()\"></body></html>"));
    const QString &h = bounded.html;
    // The head is gone. bgcolor stays on body, while background and onload are dropped.
    EXPECT_TRUE(h.startsWith(QStringLiteral("<html><body bgcolor=\"#ffeecc\">"))) << qPrintable(h);
    // The expected clamps are border 16, cellspacing 32 and width 4096. cellpadding 7 is in range
    // and stays unchanged, and every value comes back quoted.
    EXPECT_TRUE(h.contains(QStringLiteral(
        "<table border=\"16\" cellspacing=\"32\" cellpadding=\"7\" width=\"4096\">")))
        << qPrintable(h);
    // colspan becomes 64 and a percentage width is capped at 100%. In the style only color and
    // font-size stay, with font-size capped at 72px; padding and the background url drop out.
    EXPECT_TRUE(h.contains(QStringLiteral(
        "<td colspan=\"64\" width=\"100%\" height=\"30\" style=\"color: red; font-size: 72px\">"
        "a</td>")))
        << qPrintable(h);
    // A font-family list survives as written, and font size +9 is brought down to +7.
    EXPECT_TRUE(h.contains(QStringLiteral(
        "<td style=\"font-size: 12px; font-family: 'SimSun', serif\"><font size=\"+7\" "
        "color=\"blue\">b</font></td>")))
        << qPrintable(h);
    EXPECT_TRUE(h.contains(QStringLiteral("<img src=\"/p.gif\" width=\"4096\" height=\"20\">")))
        << qPrintable(h);
    // "style>" matches only the style element, not the style attributes that are allowed to
    // remain.
    for (const char *gone : {"script", "style>", "title", "iframe", "input", "onload", "onerror",
                             "background=", "url(", "1e8", "<!--", "var x"})
        EXPECT_FALSE(h.contains(QLatin1String(gone))) << gone;
    QTextDocument doc;
    doc.setHtml(h);
    // The picture is an object character.
    EXPECT_EQ(doc.toPlainText().simplified(), QStringLiteral("a b c") + QChar(0xFFFC));
    // The "<table>" text inside the script and the comment must not turn into tables.
    EXPECT_EQ(Count(h, QStringLiteral("<table")), 1);
    EXPECT_FALSE(bounded.cut);
}

TEST(PageBounds, AnOrdinaryPageKeepsItsTextTablesAndPictures)
{
    // Boxes of links in tables three deep, pictures, lists and text: about 120 KB.
    QString page = QStringLiteral("<html><head><meta charset=utf-8><title>广告</title></head>"
                                  "<body bgcolor=white><center><img src=logo.gif width=200 "
                                  "height=60></center>");
    // Sixty blocks, each three tables deep with ten link rows, give 600 links and 180 tables
    // besides the page's other content.
    for (int k = 0; k < 60; ++k) {
        page += QStringLiteral("<table width=760 align=center><tr><td valign=top><table "
                               "width=\"100%\" border=1 cellpadding=2><tr><td bgcolor=\"#eeeeff\">"
                               "<b>栏目 %1</b></td></tr><tr><td><table width=\"100%\">")
                    .arg(k);
        for (int j = 0; j < 10; ++j)
            page += QStringLiteral("<tr><td><img src=dot.gif width=10 height=10></td><td><a "
                                   "href=\"/n/%1.htm\"><font color=\"#003399\">新闻标题 %1 %2"
                                   "</font></a></td><td align=right>12-%2</td></tr>")
                        .arg(k)
                        .arg(j);
        page += QStringLiteral("</table></td></tr></table></td></tr></table>\n<p>") +
                QStringLiteral("今天的比赛 results and more words. ").repeated(10) +
                QStringLiteral("<ul><li>one<li>two</ul><br><hr></p>");
    }
    page += QStringLiteral("</body></html>");
    ASSERT_GT(page.size(), 100 * 1024);

    const platform::BoundedPage bounded = BoundPage(page);
    // The page is over 100 KB yet within every limit, so nothing may be cut.
    EXPECT_FALSE(bounded.cut);
    QTextDocument original;
    original.setHtml(page);
    QTextDocument kept;
    kept.setHtml(bounded.html);
    // Both versions are parsed by Qt itself. Equal plain text shows that no visible words were
    // lost or added.
    EXPECT_EQ(kept.toPlainText(), original.toPlainText());
    EXPECT_EQ(TableCount(kept.rootFrame()), TableCount(original.rootFrame()));
    EXPECT_EQ(TableDepth(kept.rootFrame()), 3);
    EXPECT_EQ(Count(bounded.html, QStringLiteral("<img")), Count(page, QStringLiteral("<img")));
    // 60 blocks of 10 rows each make 600 links.
    EXPECT_EQ(Count(bounded.html, QStringLiteral("<a href")), 600);
}

} // namespace
