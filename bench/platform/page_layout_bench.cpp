// How long a web pane holds the event loop for a page: bounding it and laying it out at the
// pane's size, for an ordinary portal page and for pages made to be slow or to overflow the
// stack (each at most the 2 MB a pane downloads). The bounds of platform/page_bounds.h are
// chosen from these figures: the hostile pages must stay well under a second, the ordinary one
// must come through whole ("cut" 0).
#include "platform/page_bounds.h"
#include "platform/web_pane.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLatin1Char>
#include <QString>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// The cap counts QString units, not bytes: every page built by Repeat stays within 2,097,152 of
// them, and for the ASCII units used here that is one byte each.
constexpr int kPageChars = 2 * 1024 * 1024;

// Appends whole copies of `unit` while head, copies and tail still fit under the cap, so no unit
// is cut in half. For example, with head "<table>" (7 units) and the 29-unit row of Hostile/rows,
// 72,315 copies fit, for 2,097,142 units. If head and tail alone exceed the cap, they are returned
// as they are.
QString Repeat(const QString &head, const QString &unit, const QString &tail = {})
{
    QString page = head;
    while (page.size() + unit.size() + tail.size() <= kPageChars)
        page += unit;
    return page + tail;
}

QString NestedTables(int n)
{
    // Opens `n` tables without closing any of them. Each level is 15 units, so even n = 100000
    // gives 1,500,001 units, under the cap.
    return QStringLiteral("<table><tr><td>").repeated(n) + QLatin1Char('x');
}

// Three columns of boxes of a dozen links with pictures, in tables three deep, with a line of
// text and a banner between the rows; about 340 KB, 12,000 elements, 1,500 pictures.
QString Portal()
{
    QString body;
    int k = 0;
    // The mixed Chinese and Latin words mean that the size counted in units differs from the UTF-8
    // size of the page.
    const QString words = QStringLiteral("新闻 游戏 比赛 card play win today 更多 ");
    // The size is checked only after a whole row of three boxes, so the body ends a little past
    // 307,200 units.
    while (body.size() < 300 * 1024) {
        body += QStringLiteral("<table width=760 align=center><tr>");
        // `k` advances once per box, not per row of boxes, so every box's links and header picture
        // get their own number.
        for (int c = 0; c < 3; ++c, ++k) {
            QString rows;
            // `arg` fills the lowest-numbered marker first, so the three calls fill %1 with `j`,
            // %2 with `k` and %3 with the words.
            for (int j = 0; j < 12; ++j)
                rows += QStringLiteral("<tr><td width=12><img src=\"/i/dot%1.gif\" width=10 "
                                       "height=10></td><td><a href=\"/n/%2_%1.htm\"><font "
                                       "color=\"#003399\">%3</font></a></td><td align=right><font "
                                       "size=2>12-%1</font></td></tr>")
                            .arg(j)
                            .arg(k)
                            .arg(words);
            // A box is a table holding the rows' table, and it sits in a cell of the row's table,
            // which makes tables three deep.
            body += QStringLiteral("<td valign=top width=\"33%\"><table width=\"100%\" border=0 "
                                   "cellspacing=1 cellpadding=2 bgcolor=\"#cccccc\"><tr><td "
                                   "bgcolor=\"#eeeeff\"><b>%1</b> <img src=\"/i/h%2.gif\" width=80 "
                                   "height=20></td></tr><tr><td bgcolor=white><table "
                                   "width=\"100%\" cellpadding=1>%3</table></td></tr></table><br>"
                                   "</td>")
                        .arg(words.left(5))
                        .arg(k)
                        .arg(rows);
        }
        // The text line and the banner between rows of boxes; the banner is numbered with the `k`
        // reached after the row.
        body += QStringLiteral("</tr></table>\n<p>") + words.repeated(8) +
                QStringLiteral("</p><div align=center><img src=\"/ad/b%1.gif\" width=468 "
                               "height=60></div>\n")
                    .arg(k);
    }
    return QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Portal</title><style>"
                          "body{font-size:12px}</style></head><body bgcolor=\"#ffffff\"><center>"
                          "<img src=\"/logo.gif\" width=200 height=60></center>") +
           body + QStringLiteral("</body></html>");
}

// The page is made once, outside the timed loop. The pane is sized and shown so that layout
// happens at a pane's real width. Each iteration bounds the page, sets it and lays it out, then
// paints it, so the time covers all three steps. When no limits are passed, PageLimits' own
// defaults apply.
void Layout(benchmark::State &state, const std::function<QString()> &make,
            const platform::PageLimits &limits = {})
{
    const QString page = make();
    platform::WebPane pane;
    pane.resize(600, 400);
    pane.show();
    bool cut = false;
    long long cost = 0;
    for (auto _ : state) {
        const platform::BoundedPage bounded = platform::BoundPage(page, limits);
        cut = bounded.cut;
        cost = bounded.cost;
        pane.setHtml(bounded.html);
        // Asking for the size forces the whole layout to run now rather than lazily at paint time.
        benchmark::DoNotOptimize(pane.document()->documentLayout()->documentSize());
        // Grabbing paints the laid-out page, which brings the cost of drawing into the time; the
        // pixmap is discarded.
        pane.grab();
    }
    // These counters come from the last iteration; with a single iteration, that is the one timed
    // run.
    state.counters["cut"] = cut;
    state.counters["cost"] = double(cost);
    // The size is in thousands of 1,024 UTF-16 units of the page before bounding.
    state.counters["KB"] = double(page.size()) / 1024;
}

void Register()
{
    // Each case keeps its own copy of `make` and runs one iteration, so its time is one bound,
    // layout and paint of that page.
    const auto add = [](const char *name, std::function<QString()> make) {
        benchmark::RegisterBenchmark(name, [make](benchmark::State &s) { Layout(s, make); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    };
    add("Ordinary/portal", Portal);
    // The whole portal: what it would cost.
    benchmark::RegisterBenchmark("Ordinary/portal_whole",
                                 [](benchmark::State &s) {
                                     // Only the cost and picture limits are lifted, to
                                     // 1,073,741,824 each; every other limit keeps its default.
                                     platform::PageLimits whole;
                                     whole.maxCost = 1 << 30;
                                     whole.maxImages = 1 << 30;
                                     Layout(s, Portal, whole);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    // The depths from 10 to 100,000 show how the time grows with nesting depth.
    for (const int n : {10, 20, 24, 100, 3000, 100000})
        add(qPrintable(QStringLiteral("Hostile/nested_tables/%1").arg(n)),
            [n] { return NestedTables(n); });
    add("Hostile/rows_in_8_tables", [] {
        // Seven nested cells, then an eighth table filled with one-cell rows up to the cap.
        return Repeat(QStringLiteral("<table><tr><td>").repeated(7) + QStringLiteral("<table>"),
                      QStringLiteral("<tr><td>x</td></tr>"));
    });
    add("Hostile/cells_in_8_tables", [] {
        // Like the case before, but all the cells are in a single row of the eighth table.
        return Repeat(QStringLiteral("<table><tr><td>").repeated(7) + QStringLiteral("<table><tr>"),
                      QStringLiteral("<td>x</td>"));
    });
    add("Hostile/rows", [] {
        return Repeat(QStringLiteral("<table>"), QStringLiteral("<tr><td>a</td><td>b</td></tr>"));
    });
    add("Hostile/flat_tables",
        [] { return Repeat({}, QStringLiteral("<table><tr><td>x</td></tr></table>")); });
    add("Hostile/divs", [] { return Repeat({}, QStringLiteral("<div>x</div>")); });
    // These three open the same element again and again without ever closing it, so the depth
    // grows with the page.
    add("Hostile/nested_divs", [] { return Repeat({}, QStringLiteral("<div>")); });
    add("Hostile/nested_blockquotes", [] { return Repeat({}, QStringLiteral("<blockquote>")); });
    add("Hostile/nested_fonts", [] { return Repeat({}, QStringLiteral("<font>")); });
    add("Hostile/spans", [] { return Repeat({}, QStringLiteral("<span>x</span>")); });
    add("Hostile/pictures_on_a_line",
        [] { return Repeat({}, QStringLiteral("<img src=a.gif width=50 height=50>")); });
    add("Hostile/text", [] { return Repeat({}, QStringLiteral("word ")); });
    add("Hostile/text_in_8_tables", [] {
        return Repeat(QStringLiteral("<table><tr><td>").repeated(8), QStringLiteral("word "));
    });
    // The whole page is one preformatted line that has no break point.
    add("Hostile/long_line", [] { return Repeat(QStringLiteral("<pre>"), QStringLiteral("x")); });
    // A short page whose sizes, spans and spacings are all extreme.
    add("Hostile/huge_sizes", [] {
        return QStringLiteral("<table border=100000000 cellspacing=100000000 width=100000000 "
                              "cellpadding=100000000><tr><td colspan=1000000 width=99999999 "
                              "style=\"padding:100000000px; letter-spacing:100000px; "
                              "font-size:100000px\">x</td></tr></table>");
    });
}

} // namespace

int main(int argc, char **argv)
{
    // The application must exist before any benchmark makes a WebPane.
    QApplication app(argc, argv);
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
