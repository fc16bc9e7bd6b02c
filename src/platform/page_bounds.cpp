/*
 * Rewrites HTML into a subset that Qt's rich text lays out within a cost budget. Bounder scans the
 * input once from left to right: text goes to Text, and markup goes to Tag. Tag skips comments,
 * declarations and raw-text elements, and passes start and end tags to StartTag and EndTag. These
 * keep a stack of open elements, repair lists, paragraphs and tables, and write only known tags
 * with bounded attributes. Each element and run of text is charged against limits.maxCost. When
 * the budget, depth, table depth or image count runs out, the page is marked cut; Run then closes
 * whatever is open and wraps the output in one html and body.
 */
#include "platform/page_bounds.h"

#include <QChar>
#include <QHash>
#include <QLatin1Char>
#include <QLatin1String>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <map>
#include <vector>

namespace platform {
namespace {

// Each kind decides how the bounder writes, nests, closes and charges a tag of that name.
enum class Kind {
    Unknown,   // the tag is dropped, its content kept
    RawText,   // the element and its content are dropped (scripts, styles, frames, forms ...)
    Body,      // html, body: the page's frame, written once by the bounder
    Void,      // br, hr, img
    Inline,    // span, b, font, a ...
    Paragraph, // p
    Block,     // div, center, lists, headings ...
    ListItem,  // li
    DefItem,   // dt, dd
    Table,
    Row,
    Cell,
};

Kind KindOf(const QString &name)
{
    // Built once, on the first call. Tag lowers names before the lookup, so only lower-case keys
    // are needed.
    static const QHash<QString, Kind> kinds = [] {
        QHash<QString, Kind> k;
        for (const char *n : {"script", "style", "textarea", "title", "xmp", "noscript", "iframe",
                              "noembed", "noframes", "template", "select", "object", "applet",
                              "svg", "math", "button", "plaintext", "frameset"})
            k.insert(QString::fromLatin1(n), Kind::RawText);
        for (const char *n : {"html", "body"})
            k.insert(QString::fromLatin1(n), Kind::Body);
        for (const char *n : {"br", "hr", "img"})
            k.insert(QString::fromLatin1(n), Kind::Void);
        for (const char *n :
             {"span", "b",    "strong", "i",     "em",  "u",    "s",   "strike", "del",
              "ins",  "sub",  "sup",    "small", "big", "font", "a",   "code",   "tt",
              "kbd",  "samp", "cite",   "nobr",  "q",   "dfn",  "var", "abbr",   "acronym"})
            k.insert(QString::fromLatin1(n), Kind::Inline);
        k.insert(QStringLiteral("p"), Kind::Paragraph);
        for (const char *n : {"div", "center", "blockquote", "pre", "address", "ul", "ol", "dl",
                              "h1", "h2", "h3", "h4", "h5", "h6"})
            k.insert(QString::fromLatin1(n), Kind::Block);
        k.insert(QStringLiteral("li"), Kind::ListItem);
        k.insert(QStringLiteral("dt"), Kind::DefItem);
        k.insert(QStringLiteral("dd"), Kind::DefItem);
        k.insert(QStringLiteral("table"), Kind::Table);
        k.insert(QStringLiteral("tr"), Kind::Row);
        k.insert(QStringLiteral("td"), Kind::Cell);
        k.insert(QStringLiteral("th"), Kind::Cell);
        return k;
    }();
    // Any name not in the table is Unknown: its tag is dropped and its text kept.
    return kinds.value(name, Kind::Unknown);
}

bool IsTableFamily(Kind k)
{
    // Used to let only table, row and cell tags pass through a flattened table's counting and to
    // stop list and paragraph closing at a table boundary.
    return k == Kind::Table || k == Kind::Row || k == Kind::Cell;
}

bool IsSpace(QChar c)
{
    // HTML whitespace only; a non-breaking space does not separate attributes.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

bool IsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool IsNameChar(QChar c)
{
    // ASCII letters and digits only, so a tag name ends at the first other character: "<h1-x>" is
    // read as h1 with an attribute "-x".
    return IsAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

struct Attribute
{
    QString name;
    QString value;
};

// A whole number of at most 9 digits, clamped; -1 when the text is not one.
long long Number(const QString &text, long long low, long long high, bool *percent = nullptr)
{
    const QString t = text.trimmed();
    qsizetype digits = 0;
    // Only ASCII digits count, since QChar::isDigit also accepts digits of other scripts.
    while (digits < t.size() && t.at(digits).isDigit() && t.at(digits).unicode() < 128)
        ++digits;
    // Ten digits or more are refused, which keeps the value well inside long long before the
    // clamp.
    if (digits == 0 || digits > 9)
        return -1;
    QStringView rest = QStringView(t).mid(digits);
    // A fraction is skipped, not rounded: "12.7px" gives 12.
    if (rest.startsWith(QLatin1Char('.'))) {
        qsizetype i = 1;
        while (i < rest.size() && rest.at(i).isDigit() && rest.at(i).unicode() < 128)
            ++i;
        rest = rest.mid(i);
    }
    const bool isPercent = rest == QLatin1String("%");
    // After the number only nothing, "%" or "px" in any letter case may follow; "12em" gives -1.
    if (!rest.isEmpty() && !isPercent && rest.compare(QLatin1String("px"), Qt::CaseInsensitive))
        return -1;
    // A percentage is accepted only when the caller asks for it. Its clamp then tops out at 100,
    // so "150%" with high 4096 gives 100.
    if (percent)
        *percent = isPercent;
    else if (isPercent)
        return -1;
    return std::clamp(t.left(digits).toLongLong(), low, isPercent ? std::min(high, 100LL) : high);
}

bool PlainValue(const QString &v, qsizetype maxChars, bool allowSpaces)
{
    // Accepts only short values of letters, digits, non-ASCII characters and a few signs. No
    // quote, colon, semicolon or parenthesis gets through, so a colour such as rgb(1,2,3) is
    // dropped. Spaces and apostrophes are allowed only with allowSpaces, as in a list of font
    // families.
    if (v.isEmpty() || v.size() > maxChars)
        return false;
    for (const QChar c : v) {
        const bool ok = c.unicode() >= 128 || IsNameChar(c) || c == QLatin1Char('#') ||
                        c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.') ||
                        c == QLatin1Char('%') || c == QLatin1Char(',') ||
                        (allowSpaces && (c == QLatin1Char(' ') || c == QLatin1Char('\'')));
        if (!ok)
            return false;
    }
    return true;
}

// The declarations of a style attribute that only colour, weigh and align text.
QString BoundStyle(const QString &style)
{
    QStringList kept;
    // Each declaration is judged on its own. One without a colon, or with an unlisted property, is
    // dropped; the rest are written as "property: value" and joined with "; ".
    for (const QString &declaration : style.split(QLatin1Char(';'))) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString property = declaration.left(colon).trimmed().toLower();
        const QString value = declaration.mid(colon + 1).trimmed();
        bool ok = false;
        QString keptValue = value;
        if (property == QLatin1String("font-size")) {
            static const QStringList keywords{QStringLiteral("xx-small"), QStringLiteral("x-small"),
                                              QStringLiteral("small"),    QStringLiteral("medium"),
                                              QStringLiteral("large"),    QStringLiteral("x-large"),
                                              QStringLiteral("xx-large")};
            const QString v = value.toLower();
            // A size is kept as a keyword or as 1 to 72 in pt or px, written again from the parsed
            // number. "100px" becomes "72px" and "12.5pt" becomes "12pt"; a bare number or a
            // percentage is dropped.
            const bool points = v.endsWith(QLatin1String("pt"));
            const long long n = Number(points ? v.chopped(2) : v, 1, 72);
            ok = keywords.contains(v) || (n > 0 && (points || v.endsWith(QLatin1String("px"))));
            if (ok && !keywords.contains(v))
                keptValue =
                    QString::number(n) + (points ? QStringLiteral("pt") : QStringLiteral("px"));
        } else if (property == QLatin1String("color") ||
                   property == QLatin1String("background-color") ||
                   property == QLatin1String("font-weight") ||
                   property == QLatin1String("font-style") ||
                   property == QLatin1String("text-decoration") ||
                   property == QLatin1String("text-align") ||
                   property == QLatin1String("vertical-align")) {
            ok = PlainValue(value, 32, false);
        } else if (property == QLatin1String("font-family")) {
            ok = PlainValue(value, 128, true);
        }
        if (ok)
            kept << property + QStringLiteral(": ") + keptValue;
    }
    return kept.join(QStringLiteral("; "));
}

// The value written for an attribute of the tag, or a null string when it is left out.
QString BoundAttribute(const QString &tag, const QString &name, const QString &value)
{
    // A size is 0 to 4096 pixels or 0 to 100 percent: width="5000" is written as 4096, and
    // width="80%" as 80%.
    if (name == QLatin1String("width") || name == QLatin1String("height")) {
        bool percent = false;
        const long long n = Number(value, 0, 4096, &percent);
        return n < 0 ? QString() : QString::number(n) + (percent ? QStringLiteral("%") : QString());
    }
    if (name == QLatin1String("border")) {
        // A bare border with no value, which Attributes reads as empty, counts as 1.
        const long long n = Number(value.isEmpty() ? QStringLiteral("1") : value, 0, 16);
        return n < 0 ? QString() : QString::number(n);
    }
    if (name == QLatin1String("cellspacing") || name == QLatin1String("cellpadding")) {
        const long long n = Number(value, 0, 32);
        return n < 0 ? QString() : QString::number(n);
    }
    if (name == QLatin1String("colspan") || name == QLatin1String("rowspan")) {
        const long long n = Number(value, 1, 64);
        return n < 0 ? QString() : QString::number(n);
    }
    if (name == QLatin1String("size")) {
        if (tag == QLatin1String("font")) {
            const QString v = value.trimmed();
            const bool sign = v.startsWith(QLatin1Char('+')) || v.startsWith(QLatin1Char('-'));
            // A font size keeps its sign and is clamped to 7, so size="+9" is written as +7.
            const long long n = Number(sign ? v.mid(1) : v, 0, 7);
            return n < 0 ? QString() : (sign ? v.left(1) : QString()) + QString::number(n);
        }
        // The size of any tag other than font is a plain number from 1 to 32.
        const long long n = Number(value, 1, 32);
        return n < 0 ? QString() : QString::number(n);
    }
    if (name == QLatin1String("start")) {
        const long long n = Number(value, 0, 999999);
        return n < 0 ? QString() : QString::number(n);
    }
    // The value of nowrap is ignored; the keyword alone is written.
    if (name == QLatin1String("nowrap"))
        return QStringLiteral("nowrap");
    if (name == QLatin1String("align") || name == QLatin1String("valign") ||
        name == QLatin1String("bgcolor") || name == QLatin1String("color") ||
        name == QLatin1String("text") || name == QLatin1String("link") ||
        name == QLatin1String("dir") || name == QLatin1String("clear") ||
        name == QLatin1String("type"))
        return PlainValue(value, 32, false) ? value : QString();
    if (name == QLatin1String("face"))
        return PlainValue(value, 128, true) ? value : QString();
    if (name == QLatin1String("style")) {
        const QString style = BoundStyle(value);
        return style.isEmpty() ? QString() : style;
    }
    // Kept for the look and the text; the pane never follows a link or loads a picture.
    if ((name == QLatin1String("href") && tag == QLatin1String("a")) ||
        (name == QLatin1String("src") && tag == QLatin1String("img")) ||
        name == QLatin1String("alt") || name == QLatin1String("title"))
        return value.size() <= 1024 ? value : QString();
    // Every other attribute is dropped, event handlers included, as is href on anything but a and
    // src on anything but img.
    return {};
}

// The number of characters of a paragraph charged at the cheap rate before the rest is charged at
// the dear one.
constexpr long long kShortParagraph = 4096;

// The whole state of one bounding pass, used once through Run.
class Bounder
{
public:
    Bounder(const QString &in, const PageLimits &limits) : in_(in), limits_(limits) {}

    BoundedPage Run()
    {
        const qsizetype n = in_.size();
        qsizetype pos = 0;
        // Each turn writes the text before the next '<' and then reads the markup there. stopped_
        // ends the scan as soon as the budget is spent.
        while (pos < n && !stopped_) {
            qsizetype lt = in_.indexOf(QLatin1Char('<'), pos);
            if (lt < 0)
                lt = n;
            if (lt > pos)
                Text(QStringView(in_).mid(pos, lt - pos));
            if (lt >= n || stopped_)
                break;
            pos = Tag(lt);
        }
        // Closes every element still open, so the output is balanced even when the input was cut.
        CloseFrom(0);
        BoundedPage page;
        // body_ holds the attributes of the first body tag only; html and body tags from the input
        // are never written where they stood.
        page.html = QStringLiteral("<html><body") + body_ + QStringLiteral(">") + out_ +
                    QStringLiteral("</body></html>");
        page.cut = cut_;
        page.cost = cost_;
        return page;
    }

private:
    struct Open
    {
        QString name;
        Kind kind;
    };

    // Reads the markup at lt; returns where the text after it starts.
    qsizetype Tag(qsizetype lt)
    {
        const qsizetype n = in_.size();
        // A comment without its end swallows the rest of the input.
        if (QStringView(in_).mid(lt).startsWith(QLatin1String("<!--"))) {
            const qsizetype end = in_.indexOf(QLatin1String("-->"), lt + 4);
            return end < 0 ? n : end + 3;
        }
        const QChar next = lt + 1 < n ? in_.at(lt + 1) : QChar();
        // Doctypes, CDATA sections and processing instructions are skipped up to the first '>'.
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
            const qsizetype end = in_.indexOf(QLatin1Char('>'), lt);
            return end < 0 ? n : end + 1;
        }
        const bool isEnd = next == QLatin1Char('/');
        qsizetype p = lt + (isEnd ? 2 : 1);
        // A '<' not followed by a letter, or a "</" not followed by one, is text and is written
        // escaped: "a < b" becomes "a &lt; b".
        if (p >= n || !IsAsciiLetter(in_.at(p))) {
            Text(u"&lt;");
            return lt + 1;
        }
        const qsizetype nameStart = p;
        while (p < n && IsNameChar(in_.at(p)))
            ++p;
        const QString name = in_.mid(nameStart, p - nameStart).toLower();
        std::vector<Attribute> attributes;
        // End tags are read to their '>', but their attributes are discarded.
        p = Attributes(p, isEnd ? nullptr : &attributes);
        if (isEnd) {
            EndTag(name);
            return p;
        }
        // A raw-text element is skipped together with its content, up to its end tag in any letter
        // case: "<script>x</SCRIPT>" leaves nothing. Without an end tag, the rest of the input is
        // dropped.
        if (KindOf(name) == Kind::RawText) {
            const qsizetype close =
                in_.indexOf(QStringLiteral("</") + name, p, Qt::CaseInsensitive);
            if (close < 0)
                return n;
            const qsizetype end = in_.indexOf(QLatin1Char('>'), close);
            return end < 0 ? n : end + 1;
        }
        StartTag(name, attributes);
        return p;
    }

    // Reads the attributes up to the tag's end; returns the position after it.
    qsizetype Attributes(qsizetype p, std::vector<Attribute> *attributes)
    {
        const qsizetype n = in_.size();
        while (p < n) {
            while (p < n && IsSpace(in_.at(p)))
                ++p;
            if (p >= n)
                break;
            const QChar c = in_.at(p);
            if (c == QLatin1Char('>'))
                return p + 1;
            // Stray slashes and equals signs between attributes are skipped, so "<br/>" ends as
            // usual.
            if (c == QLatin1Char('/') || c == QLatin1Char('=')) {
                ++p;
                continue;
            }
            const qsizetype nameStart = p;
            while (p < n && !IsSpace(in_.at(p)) && in_.at(p) != QLatin1Char('>') &&
                   in_.at(p) != QLatin1Char('/') && in_.at(p) != QLatin1Char('='))
                ++p;
            const qsizetype nameEnd = p;
            while (p < n && IsSpace(in_.at(p)))
                ++p;
            qsizetype valueStart = p;
            qsizetype valueEnd = p;
            if (p < n && in_.at(p) == QLatin1Char('=')) {
                ++p;
                while (p < n && IsSpace(in_.at(p)))
                    ++p;
                if (p < n && (in_.at(p) == QLatin1Char('"') || in_.at(p) == QLatin1Char('\''))) {
                    const QChar quote = in_.at(p);
                    valueStart = p + 1;
                    const qsizetype close = in_.indexOf(quote, valueStart);
                    // An unclosed quote runs to the end of the input, which also ends the tag.
                    valueEnd = close < 0 ? n : close;
                    p = close < 0 ? n : close + 1;
                } else {
                    valueStart = p;
                    while (p < n && !IsSpace(in_.at(p)) && in_.at(p) != QLatin1Char('>'))
                        ++p;
                    valueEnd = p;
                }
            }
            // Beyond 32 attributes a tag's further attributes are left out, as is any value over
            // 4096 characters. The tag is still read to its end.
            if (attributes && attributes->size() < 32 && valueEnd - valueStart <= 4096)
                attributes->push_back({in_.mid(nameStart, nameEnd - nameStart).toLower(),
                                       in_.mid(valueStart, valueEnd - valueStart)});
        }
        return n;
    }

    QString Written(const QString &name, const std::vector<Attribute> &attributes)
    {
        QString text;
        std::vector<QString> seen;
        for (const Attribute &a : attributes) {
            // Only the first written occurrence of a name counts. An earlier occurrence that
            // BoundAttribute dropped does not block a later valid one.
            if (std::find(seen.begin(), seen.end(), a.name) != seen.end())
                continue;
            QString value = BoundAttribute(name, a.name, a.value);
            if (value.isNull())
                continue;
            seen.push_back(a.name);
            // '"' and '<' are escaped, since every value is written between double quotes.
            value.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
            value.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
            text += QLatin1Char(' ') + a.name + QStringLiteral("=\"") + value + QLatin1Char('"');
        }
        return text;
    }

    // The layout cost of one element or 16 characters of text at the current table depth: the
    // work on what a table holds about doubles with each table around it.
    int Weight(int deeper = 0) const { return 4 + (1 << std::min(tableDepth_ + deeper, 20)); }

    bool Charge(long long units)
    {
        // Over budget, nothing is charged, and the scan stops for good.
        if (cost_ + units > limits_.maxCost) {
            stopped_ = true;
            cut_ = true;
            return false;
        }
        cost_ += units;
        return true;
    }

    // The cost of the text: Qt lays out a paragraph's first few thousand characters at about a
    // unit each 16 and the rest of a long one at about a unit each 4; inside tables more often.
    long long TextUnits(qsizetype chars) const
    {
        // Worked example at table depth 0, where Weight(1) is 6. In a fresh paragraph, 100
        // characters cost (100+15)/16 = 7 units. With paragraph_ at 4090, the same 100 cost 1 +
        // (94+3)/4 = 25. Inside one table, Weight(1) is 8, so the 7 becomes 7*8/6 = 9.
        const long long shortRun = std::clamp<long long>(kShortParagraph - paragraph_, 0, chars);
        const long long longRun = chars - shortRun;
        return ((shortRun + 15) / 16 + (longRun + 3) / 4) * Weight(1) / 6;
    }

    void Text(QStringView text)
    {
        if (stopped_)
            return;
        // paragraph_ grows with the text, so the later text of a long paragraph is charged at the
        // dear rate.
        if (cost_ + TextUnits(text.size()) <= limits_.maxCost) {
            cost_ += TextUnits(text.size());
            paragraph_ += text.size();
            out_ += text;
            return;
        }
        // As much of the text as the rest of the budget pays for, never cutting an entity or a
        // surrogate pair.
        qsizetype low = 0;
        qsizetype high = text.size();
        // A binary search for the longest prefix whose cost fits. TextUnits never falls as the
        // length grows, so the result is the exact maximum.
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            if (cost_ + TextUnits(mid) <= limits_.maxCost)
                low = mid;
            else
                high = mid - 1;
        }
        QStringView head = text.left(low);
        const qsizetype amp = head.lastIndexOf(QLatin1Char('&'));
        // A '&' with no ';' after it in the kept part would leave a cut entity, so the prefix ends
        // before it.
        if (amp >= 0 && head.indexOf(QLatin1Char(';'), amp) < 0)
            head = head.left(amp);
        if (!head.isEmpty() && head.back().isHighSurrogate())
            head.chop(1);
        out_ += head;
        cost_ += TextUnits(head.size());
        stopped_ = true;
        cut_ = true;
    }

    void StartTag(const QString &name, const std::vector<Attribute> &attributes)
    {
        const Kind kind = KindOf(name);
        // Inside a flattened table, table, row and cell tags are not written. Only nested tables
        // are counted, so that their end tags pair up with them.
        if (flattened_ > 0 && IsTableFamily(kind)) {
            // The rows and cells of a flattened table run on in the cell around it.
            flattened_ += kind == Kind::Table;
            return;
        }
        switch (kind) {
        case Kind::Unknown:
        case Kind::RawText:
            return;
        case Kind::Body:
            // Later body tags and every html tag are dropped.
            if (name == QLatin1String("body") && !bodySeen_) {
                bodySeen_ = true;
                body_ = Written(name, attributes);
            }
            return;
        case Kind::Void:
            // A rule ends an open paragraph before it is written.
            if (name == QLatin1String("hr"))
                CloseParagraph();
            if (name == QLatin1String("img")) {
                // An image beyond maxImages is dropped and costs nothing; it only marks the page
                // cut.
                if (images_ >= limits_.maxImages) {
                    cut_ = true;
                    return;
                }
                ++images_;
            }
            if (Charge(Weight())) {
                out_ += QLatin1Char('<') + name + Written(name, attributes) + QLatin1Char('>');
                // A br or hr starts a new layout line, so paragraph_ restarts. An image counts as
                // 16 characters on its line.
                paragraph_ = name == QLatin1String("img") ? paragraph_ + 16 : 0;
            }
            return;
        case Kind::Inline:
            Push(name, kind, attributes);
            return;
        case Kind::Paragraph:
        case Kind::Block:
            CloseParagraph();
            Push(name, kind, attributes);
            return;
        case Kind::ListItem:
            // A new li closes the previous li unless a list, table or cell lies between them:
            // "<ul><li>a<li>b" gives two sibling items.
            CloseOpen({QStringLiteral("li")}, {QStringLiteral("ul"), QStringLiteral("ol")});
            Push(name, kind, attributes);
            return;
        case Kind::DefItem:
            CloseOpen({QStringLiteral("dt"), QStringLiteral("dd")}, {QStringLiteral("dl")});
            Push(name, kind, attributes);
            return;
        case Kind::Table:
            CloseParagraph();
            // A table placed directly in a table or row is first put into a new cell, and a new
            // row when needed.
            if (InTableOutsideCells())
                OpenCell();
            // When the table is too deep or the stack is full, the table's own tags are dropped
            // and its content runs on in the enclosing cell; flattened_ counts it.
            if (tableDepth_ >= limits_.maxTableDepth || Full()) {
                ++flattened_;
                cut_ = true;
                return;
            }
            Push(name, kind, attributes);
            return;
        case Kind::Row:
            // A row outside any table is dropped. Inside one, whatever is open inside the
            // innermost table is closed first.
            if (!CloseToTable())
                return;
            Push(name, kind, attributes);
            return;
        case Kind::Cell:
            // A cell outside any table is dropped, and a cell placed directly in a table gets a
            // row opened for it.
            if (!CloseToRow())
                return;
            Push(name, kind, attributes);
            return;
        }
    }

    void EndTag(const QString &name)
    {
        const Kind kind = KindOf(name);
        if (flattened_ > 0 && IsTableFamily(kind)) {
            flattened_ -= kind == Kind::Table;
            return;
        }
        const auto dropped = dropped_.find(name);
        // dropped_ counts the start tags that Push refused. As many matching end tags are
        // swallowed, so that they do not close an outer element of the same name.
        if (dropped != dropped_.end() && dropped->second > 0) {
            --dropped->second;
            return;
        }
        // Closes the nearest open element of that name and everything above it; an end tag with no
        // open match is ignored.
        for (qsizetype i = qsizetype(open_.size()) - 1; i >= 0; --i) {
            const Open &o = open_[std::size_t(i)];
            if (o.name == name) {
                CloseFrom(std::size_t(i));
                return;
            }
            // An end tag never reaches out of the table part it is in.
            if (o.kind == Kind::Table || (o.kind == Kind::Row && kind != Kind::Table) ||
                (o.kind == Kind::Cell && kind != Kind::Table && kind != Kind::Row))
                return;
        }
    }

    // maxDepth bounds the stack of open elements; tables nested past maxTableDepth are flattened
    // separately.
    bool Full() const { return int(open_.size()) >= limits_.maxDepth; }

    void Push(const QString &name, Kind kind, const std::vector<Attribute> &attributes)
    {
        // A refused start tag is counted by name, so that EndTag can swallow its end tag.
        if (Full()) {
            ++dropped_[name];
            cut_ = true;
            return;
        }
        // An inline element only changes the format of its text.
        if (!Charge(kind == Kind::Inline ? Weight() / 2 : Weight()))
            return;
        out_ += QLatin1Char('<') + name + Written(name, attributes) + QLatin1Char('>');
        // A block element starts a new layout line, while an inline one does not.
        if (kind != Kind::Inline)
            paragraph_ = 0;
        open_.push_back({name, kind});
        // Kept equal to the number of tables on open_, so Weight follows the current nesting.
        tableDepth_ += kind == Kind::Table;
    }

    void CloseFrom(std::size_t index)
    {
        // Writes the end tags innermost first, so the output stays properly nested, and undoes
        // tableDepth_ for each table it closes.
        while (open_.size() > index) {
            out_ += QStringLiteral("</") + open_.back().name + QLatin1Char('>');
            if (open_.back().kind != Kind::Inline)
                paragraph_ = 0;
            tableDepth_ -= open_.back().kind == Kind::Table;
            open_.pop_back();
        }
    }

    // Closes the innermost open element named in names, unless one named in scope, a table or a
    // cell comes first.
    void CloseOpen(const QStringList &names, const QStringList &scope)
    {
        // Searches down from the innermost element, stopping at the first name in names, or giving
        // up at a scope name or any table-family element.
        for (qsizetype i = qsizetype(open_.size()) - 1; i >= 0; --i) {
            const Open &o = open_[std::size_t(i)];
            if (names.contains(o.name)) {
                CloseFrom(std::size_t(i));
                return;
            }
            if (scope.contains(o.name) || IsTableFamily(o.kind))
                return;
        }
    }

    void CloseParagraph() { CloseOpen({QStringLiteral("p")}, {}); }

    qsizetype Innermost(Kind kind) const
    {
        for (qsizetype i = qsizetype(open_.size()) - 1; i >= 0; --i)
            if (open_[std::size_t(i)].kind == kind)
                return i;
        return -1;
    }

    bool InTableOutsideCells() const
    {
        // True when the nearest table-family element on the stack is a table or a row, that is,
        // when content would sit outside any cell.
        for (qsizetype i = qsizetype(open_.size()) - 1; i >= 0; --i) {
            const Kind k = open_[std::size_t(i)].kind;
            if (k == Kind::Cell)
                return false;
            if (k == Kind::Table || k == Kind::Row)
                return true;
        }
        return false;
    }

    // Closes what is open inside the innermost table; false when there is no table.
    bool CloseToTable()
    {
        const qsizetype table = Innermost(Kind::Table);
        if (table < 0)
            return false;
        CloseFrom(std::size_t(table) + 1);
        return true;
    }

    // Closes what is open inside the innermost row of the innermost table, opening a row when
    // the table has none; false when there is no table.
    bool CloseToRow()
    {
        const qsizetype table = Innermost(Kind::Table);
        if (table < 0)
            return false;
        const qsizetype row = Innermost(Kind::Row);
        // A row above the innermost table belongs to it, while a row below it belongs to an outer
        // table and does not count.
        if (row > table) {
            CloseFrom(std::size_t(row) + 1);
            return true;
        }
        // The table has no open row of its own, so what is open inside it is closed and an
        // implicit tr is opened.
        CloseFrom(std::size_t(table) + 1);
        Push(QStringLiteral("tr"), Kind::Row, {});
        // Push may refuse the row, because the stack is full or the budget is spent; the caller
        // then drops its cell.
        return Innermost(Kind::Row) > table;
    }

    void OpenCell()
    {
        // Used only for nested tables. The new td is left open, so the table that follows lands
        // inside it.
        if (CloseToRow())
            Push(QStringLiteral("td"), Kind::Cell, {});
    }

    // A reference: the input must outlive the Bounder, as it does in BoundPage.
    const QString &in_;
    const PageLimits limits_;
    QString out_;
    QString body_;
    bool bodySeen_ = false;
    std::vector<Open> open_;
    // Per name, the start tags refused for depth whose end tags are still to be swallowed.
    std::map<QString, int> dropped_;
    int tableDepth_ = 0; // tables among open_
    int flattened_ = 0;  // tables open inside a flattened one, itself included
    int images_ = 0;
    long long cost_ = 0;
    // Reset by block elements, br and hr, both when they open and when they close; TextUnits reads
    // it to choose the rate.
    long long paragraph_ = 0; // characters since the last line break of the layout
    // Set once the budget is spent; from then on all text and tags are ignored.
    bool stopped_ = false;
    // Set by any loss: the budget, the depth, the table depth or the image count.
    bool cut_ = false;
};

} // namespace

// The temporary Bounder lives until Run returns, so its reference to html stays valid throughout.
BoundedPage BoundPage(const QString &html, const PageLimits &limits)
{
    return Bounder(html, limits).Run();
}

} // namespace platform
