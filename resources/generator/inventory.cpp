/*
 * Lists every picture the generator makes. Each entry pairs a numeric id and a readable role with
 * a lambda that draws the picture when called. Four adders append cards, buttons, table pieces and
 * window design pieces, computing ids from loop counters. Inventory then sorts the whole list by
 * id, so the adders may append in any order. Every drawing lambda captures its values by copy, so
 * it stays callable after the loops and this function have returned.
 */
#include "inventory.h"

#include "animations.h"
#include "avatars.h"
#include "badges.h"
#include "bubbles.h"
#include "buttons.h"
#include "cards.h"
#include "piles.h"
#include "style.h"
#include "suits.h"
#include "window_art.h"

#include <QColor>
#include <QImage>
#include <QLatin1String>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace art {
namespace {

// Wraps one image as a picture of a single frame with delay 0, with the given edge mode and matte
// colour.
Picture Still(QImage image, Edge edge = Edge::Opaque, QColor matte = colour::kFelt)
{
    Picture p;
    p.frames.push_back({std::move(image), 0});
    p.edge = edge;
    p.matte = matte;
    return p;
}

// Large faces use id 16 * suit + rank. Diamonds take 3 to 15, clubs 19 to 31, hearts 35 to 47 and
// spades 51 to 63. Ids 16 to 18 are left for the special faces below.
void AddCards(std::vector<PictureSpec> &list)
{
    // These names must follow the order of Suit's values 0 to 3, because Suit(s) is cast from the
    // same index.
    static const char *const kSuitNames[] = {"diamonds", "clubs", "hearts", "spades"};
    for (int s = 0; s < 4; ++s) {
        const Suit suit = Suit(s);
        for (int r = 3; r <= 15; ++r) {
            const QString what =
                QStringLiteral("%1 rank %2").arg(QLatin1String(kSuitNames[s])).arg(r);
            list.push_back({16 * s + r, QStringLiteral("large card: ") + what, [suit, r] {
                                return Still(CardFace(CardSize::Large, suit, r), Edge::Hard);
                            }});
            // The small set runs A, 2, 3 ... K in each suit.
            const int small = r <= 13 ? 300 + 13 * s + r : 287 + 13 * s + r;
            // Kings and below get 300 + 13 * suit + rank, while the ace (14) and the 2 (15) drop
            // by 13. For diamonds the ace is 301, the 2 is 302, the 3 is 303 and the king is 313.
            // For spades the range is 340 to 352.
            list.push_back({small, QStringLiteral("small card: ") + what, [suit, r] {
                                return Still(CardFace(CardSize::Small, suit, r), Edge::Hard);
                            }});
        }
    }
    // Large special faces fill ids 16 to 18. The small ones, 353 to 355, follow straight after the
    // small spades.
    const struct
    {
        int large, small;
        Special face;
        const char *name;
    } specials[] = {{16, 353, Special::Joker, "black joker"},
                    {17, 354, Special::ColouredJoker, "coloured joker"},
                    {18, 355, Special::Wild, "wild-card face"}};
    for (const auto &s : specials) {
        const Special face = s.face;
        list.push_back({s.large, QStringLiteral("large card: %1").arg(QLatin1String(s.name)),
                        [face] { return Still(SpecialFace(CardSize::Large, face), Edge::Hard); }});
        list.push_back({s.small, QStringLiteral("small card: %1").arg(QLatin1String(s.name)),
                        [face] { return Still(SpecialFace(CardSize::Small, face), Edge::Hard); }});
    }
    // The back is listed only once, drawn at 72 by 98 pixels.
    list.push_back({400, QStringLiteral("large card back"),
                    [] { return Still(CardBack(72, 98), Edge::Hard); }});
}

// A normal/hover pair (and a third, disabled look) of one button, at consecutive ids.
void AddButton(std::vector<PictureSpec> &list, int id, const QString &role,
               const ButtonStyle &style, std::initializer_list<Look> looks, Edge edge, QColor matte)
{
    // Indexed by the Look's integer value, so these names follow the order of Look's values.
    static const char *const kLookNames[] = {"normal", "hover", "disabled"};
    // Each look takes the next id. Since id is a copy, callers must space their base ids by the
    // number of looks, for example 178, 181 and 184 for the three-look play buttons.
    for (const Look look : looks) {
        list.push_back(
            {id++,
             QStringLiteral("%1 (%2), %3")
                 .arg(role, style.caption, QLatin1String(kLookNames[int(look)])),
             [style, look, edge, matte] { return Still(Button(style, look), edge, matte); }});
    }
}

// Bottom-bar buttons take pairs from 150. The first caption is 48 by 30 at 150 and 151, and the
// other nine are 55 by 31 at 152 to 169. Small versions exist only for captions 1 to 9, at 283 to
// 300. The dialog buttons take 170 to 173, the single-look settings buttons 174 to 177, the play
// buttons 178 to 186, the operation buttons 187 to 192 and the claim buttons 212 to 215.
void AddButtons(std::vector<PictureSpec> &list)
{
    const QColor bar = BarColour();
    const QStringList bottom = {QStringLiteral("发送"), QStringLiteral("聊天"),
                                QStringLiteral("开始"), QStringLiteral("继续"),
                                QStringLiteral("设置"), QStringLiteral("隐藏"),
                                QStringLiteral("战绩"), QStringLiteral("历史"),
                                QStringLiteral("规则"), QStringLiteral("退出")};
    for (int k = 0; k < 10; ++k) {
        const QSize large = k == 0 ? QSize(48, 30) : QSize(55, 31);
        AddButton(list, 150 + 2 * k, QStringLiteral("bottom-bar button"), {large, bottom[k], 15},
                  {Look::Normal, Look::Hover}, Edge::Matte, bar);
        if (k > 0)
            AddButton(list, 281 + 2 * k, QStringLiteral("small bottom-bar button"),
                      {QSize(43, 24), bottom[k], 12.5}, {Look::Normal, Look::Hover}, Edge::Matte,
                      bar);
    }
    AddButton(list, 170, QStringLiteral("dialog button"),
              {QSize(70, 29), QStringLiteral("确定"), 15}, {Look::Normal, Look::Hover}, Edge::Hard,
              {});
    AddButton(list, 172, QStringLiteral("dialog button"),
              {QSize(70, 29), QStringLiteral("取消"), 15}, {Look::Normal, Look::Hover}, Edge::Hard,
              {});
    const struct
    {
        int id;
        const char *caption;
        Mark mark;
    } switches[] = {{174, "关闭", Mark::Off},
                    {175, "开启", Mark::On},
                    {176, "蓝底", Mark::Blue},
                    {177, "绿底", Mark::Green}};
    for (const auto &s : switches)
        AddButton(list, s.id, QStringLiteral("settings button"),
                  {QSize(64, 26), QString::fromUtf8(s.caption), 14, s.mark}, {Look::Normal},
                  Edge::Hard, {});
    const QStringList play = {QStringLiteral("出牌"), QStringLiteral("提示"), QStringLiteral("过")};
    for (int k = 0; k < 3; ++k)
        AddButton(list, 178 + 3 * k, QStringLiteral("play button"),
                  {QSize(66, 38), play[k], k == 2 ? 22.0 : 19.0},
                  {Look::Normal, Look::Hover, Look::Disabled}, Edge::Matte, colour::kFelt);
    // The second picture of these pairs is shown while the mouse is over the button.
    const QStringList small = {QStringLiteral("排序"), QStringLiteral("上一轮"),
                               QStringLiteral("恢复")};
    for (int k = 0; k < 3; ++k)
        AddButton(list, 187 + 2 * k, QStringLiteral("operation button"),
                  {QSize(62, 25), small[k], 14}, {Look::Normal, Look::Hover}, Edge::Matte,
                  colour::kFelt);
    AddButton(list, 212, QStringLiteral("claim button"),
              {QSize(66, 38), QStringLiteral("叫Vexar"), 16}, {Look::Normal, Look::Hover},
              Edge::Matte, colour::kFelt);
    AddButton(list, 214, QStringLiteral("claim button"),
              {QSize(66, 38), QStringLiteral("放弃"), 19}, {Look::Normal, Look::Hover}, Edge::Matte,
              colour::kFelt);
    // Dark strip colour used as the matte behind the phrase tabs.
    const QColor strip(0x36, 0x22, 0x12);
    for (int t = 0; t < 2; ++t) {
        const QString caption = QStringLiteral("短语%1").arg(t + 1);
        // The tab ids are not interleaved as in AddButton. The two normal tabs are 516 and 517,
        // and the two hovers are 518 and 519, so they are pushed directly.
        list.push_back(
            {516 + t, QStringLiteral("phrase tab (%1), normal").arg(caption), [caption, strip] {
                 return Still(Tab(QSize(57, 13), caption, Look::Normal), Edge::Matte, strip);
             }});
        list.push_back(
            {518 + t, QStringLiteral("phrase tab (%1), hover").arg(caption), [caption, strip] {
                 return Still(Tab(QSize(57, 13), caption, Look::Hover), Edge::Matte, strip);
             }});
    }
}

// Only seats 1 to 3 (left, top, right) get bubbles and piles here, never the bottom seat. Bombs
// are 220, 224 and 228, alarms are 221, 225 and 229, claims are 230, 233 and 236, and passes are
// 232, 235 and 238. Piles of 1, 2, 12 and 17 cards take 260 to 262, 263 to 265, 269 to 271 and 272
// to 274.
void AddTablePieces(std::vector<PictureSpec> &list)
{
    static const char *const kSide[] = {"bottom", "left", "top", "right"};
    for (int p = 1; p <= 3; ++p) {
        const Side side = Side(p);
        const QString where = QLatin1String(kSide[p]);
        // Captures list by reference, which holds because it is called only inside this loop. The
        // drawing lambda it pushes copies kind and side.
        const auto bubble = [&list, side, where](int id, BubbleKind kind, const char *name) {
            list.push_back({id,
                            QStringLiteral("%1 bubble, %2 seat").arg(QLatin1String(name), where),
                            [kind, side] { return Still(PlayBubble(kind, side), Edge::Matte); }});
        };
        bubble(216 + 4 * p, BubbleKind::Bomb, "bomb");
        bubble(217 + 4 * p, BubbleKind::Alarm, "alarm");
        bubble(227 + 3 * p, BubbleKind::Claim, "claim");
        bubble(229 + 3 * p, BubbleKind::Pass, "pass");
        const struct
        {
            int base, count;
        } piles[] = {{259, 1}, {262, 2}, {268, 12}, {271, 17}};
        for (const auto &pile : piles) {
            const int count = pile.count;
            list.push_back(
                {pile.base + p, QStringLiteral("%1 face-down cards, %2 seat").arg(count).arg(where),
                 [side, count] { return Still(FaceDownPile(side, count), Edge::Matte); }});
        }
    }
    list.push_back({275, QStringLiteral("deck"), [] { return Still(Deck(), Edge::Matte); }});
    // Avatars take 240 to 259. The first ten are named m1 to m10, and the rest w1 to w10.
    for (int k = 0; k < 20; ++k)
        list.push_back({240 + k,
                        QStringLiteral("avatar %1%2").arg(k < 10 ? "m" : "w").arg(k % 10 + 1),
                        [k] { return Still(Avatar(k), Edge::Opaque); }});
    for (int t = 0; t < 3; ++t)
        list.push_back({280 + t, QStringLiteral("ready badge, wealth tier %1").arg(t),
                        [t] { return Still(ReadyBadge(t), Edge::Matte); }});
    list.push_back({401, QStringLiteral("Vexar marker, woman"),
                    [] { return Still(VexarMarker(true), Edge::Matte); }});
    list.push_back({402, QStringLiteral("Vexar marker, man"),
                    [] { return Still(VexarMarker(false), Edge::Matte); }});
    // The animations return their own multi-frame Picture instead of going through Still.
    list.push_back({276, QStringLiteral("turn clock animation"), [] { return TurnClock(); }});
    list.push_back({277, QStringLiteral("alarm light animation"), [] { return AlarmLight(); }});
    list.push_back({520, QStringLiteral("bomb animation"), [] { return Bomb(); }});
    list.push_back({521, QStringLiteral("big bomb animation"), [] { return BigBomb(); }});
}

// Pictures of the window's design: the table surface, its bars, badges and strips, the
// window frame and the bubble windows of the stock phrases.
void AddWindowDesign(std::vector<PictureSpec> &list)
{
    const QColor bar = BarColour();
    const QColor band = TitleBandColour();
    // Table surfaces are drawn at full window size with the default opaque edge and felt matte.
    list.push_back({403, QStringLiteral("green table"),
                    [] { return Still(TableSurface(Felt::Green, QSize(1024, 768))); }});
    list.push_back({404, QStringLiteral("blue table"),
                    [] { return Still(TableSurface(Felt::Blue, QSize(1024, 768))); }});
    list.push_back({405, QStringLiteral("green table, small screen"),
                    [] { return Still(TableSurface(Felt::Green, QSize(800, 600))); }});
    list.push_back({406, QStringLiteral("top bar"), [] { return Still(TopBar()); }});
    list.push_back({407, QStringLiteral("bottom bar"), [] { return Still(BottomBar()); }});
    list.push_back({408, QStringLiteral("location strip"),
                    [bar] { return Still(LocationStrip(), Edge::Matte, bar); }});
    list.push_back({409, QStringLiteral("multiplier badge"),
                    [] { return Still(MultiplierBadge(), Edge::Matte); }});
    list.push_back({410, QStringLiteral("wealth multiplier badge"),
                    [] { return Still(WealthBadge(), Edge::Matte); }});
    list.push_back({411, QStringLiteral("first-player marker"),
                    [] { return Still(FirstPlayerMarker(), Edge::Matte); }});
    list.push_back({412, QStringLiteral("indicator card frame"),
                    [] { return Still(IndicatorFrame(), Edge::Matte); }});
    list.push_back({413, QStringLiteral("web pane frame"),
                    [bar] { return Still(WebPaneFrame(), Edge::Matte, bar); }});
    list.push_back({414, QStringLiteral("seat-change strip"),
                    [] { return Still(SeatChangeStrip(), Edge::Matte); }});
    const struct
    {
        const char *text;
        SettingIcon icon;
    } labels[] = {{"背景音乐", SettingIcon::Music},
                  {"系统声音", SettingIcon::Speaker},
                  {"功能声音", SettingIcon::Bell},
                  {"牌桌颜色", SettingIcon::Table}};
    // The four settings row labels take ids 415 to 418.
    for (int i = 0; i < 4; ++i) {
        const QString text = QString::fromUtf8(labels[i].text);
        const SettingIcon icon = labels[i].icon;
        list.push_back({415 + i, QStringLiteral("settings row label (%1)").arg(text),
                        [text, icon] { return Still(SettingLabel(text, icon), Edge::Hard); }});
    }
    list.push_back({419, QStringLiteral("window frame skin"), [] { return Still(Skin()); }});
    list.push_back(
        {420, QStringLiteral("program icon"), [] { return Still(ProgramIcon(), Edge::Hard); }});
    static const char *const kLooks[] = {"normal", "hover", "pressed"};
    // The third picture, named pressed, is drawn with Look::Disabled. Close buttons are 421 to 423
    // and minimise buttons 424 to 426.
    const Look looks[] = {Look::Normal, Look::Hover, Look::Disabled};
    for (int i = 0; i < 3; ++i) {
        const Look look = looks[i];
        list.push_back({421 + i, QStringLiteral("close button, %1").arg(QLatin1String(kLooks[i])),
                        [look, band] { return Still(CloseButton(look), Edge::Matte, band); }});
        list.push_back({424 + i,
                        QStringLiteral("minimise button, %1").arg(QLatin1String(kLooks[i])),
                        [look, band] { return Still(MinimiseButton(look), Edge::Matte, band); }});
    }
    static const char *const kSide[] = {"bottom", "left", "top", "right"};
    // Unlike the table pieces, all four seats get a phrase bubble window, at 427 to 430.
    for (int p = 0; p < 4; ++p) {
        const Side side = Side(p);
        list.push_back(
            {427 + p,
             QStringLiteral("stock-phrase bubble window, %1 seat").arg(QLatin1String(kSide[p])),
             [side] {
                 Picture pic = Still(PhraseBubbleWindow(side), Edge::Matte);
                 // Gives this picture kBubbleKey as its transparent colour, on top of the matte
                 // edge.
                 pic.transparentColour = QColor::fromRgb(kBubbleKey);
                 return pic;
             }});
    }
}

} // namespace

std::vector<PictureSpec> Inventory()
{
    std::vector<PictureSpec> list;
    AddCards(list);
    AddButtons(list);
    AddTablePieces(list);
    AddWindowDesign(list);
    // Ids are expected to be distinct. main rejects any id that is not above the one before it, so
    // a duplicate stops the run.
    std::sort(list.begin(), list.end(),
              [](const PictureSpec &a, const PictureSpec &b) { return a.id < b.id; });
    return list;
}

} // namespace art
