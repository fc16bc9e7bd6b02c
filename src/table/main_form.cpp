/*
 * Builds the main table window in code. The constructor creates every control with its design name
 * and geometry, then loads pictures and wires the window's inputs and timers. BuildDesign makes
 * the socket, the stopped timers, the hidden painting pictures, the window chrome and the table
 * surface Pic1 with its child controls, then hands over to the play area builder and its picture
 * loader. Controls of one kind live in fixed arrays whose elements are named "Name(index)", and
 * several arrays show only element 0 until the layout shows the rest. AddSysMsg and ClearSysMsg
 * ignore a message line index outside the array.
 */
#include "table/main_form.h"

#include "platform/window_listener.h"
#include "state/data.h"
#include "table/controls/digit_fit.h"
#include "table/sound/sound.h"
#include "table/window/window_procedure.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QLatin1String>
#include <QRect>
#include <QShowEvent>

#include <cstddef>

namespace {

// Forms the design name of an array element; for example, ("Tou", 2) gives "Tou(2)".
QString Element(const char *name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// A default QRect is invalid, so when no geometry is given the picture keeps the size ImageControl
// gives it.
ImageControl *NewImage(QWidget *parent, const QString &name, QRect geometry = {},
                       bool stretch = false)
{
    auto *image = new ImageControl(parent, name);
    image->SetStretch(stretch);
    if (geometry.isValid())
        image->setGeometry(geometry);
    return image;
}

// A point size of 0 or less leaves the label with the font it inherits.
QLabel *NewLabel(QWidget *parent, const QString &name, QRect geometry, double pointSize = 0,
                 const QString &caption = {})
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
    label->setGeometry(geometry);
    // A mouse move over a label is the label's: it never reaches the surface beneath.
    label->setMouseTracking(true);
    label->setAttribute(Qt::WA_NoMousePropagation);
    if (pointSize > 0) {
        QFont font = label->font();
        font.setPointSizeF(pointSize);
        label->setFont(font);
    }
    return label;
}

// Element 0 as the design has it, and the further elements as hidden copies of it.
template<std::size_t N, typename Make>
void BuildArray(std::array<ImageControl *, N> &array, Make make)
{
    for (std::size_t i = 0; i < N; ++i)
        array[i] = make(int(i));
}

ucAniGIF *NewAnimation(QWidget *parent, const QString &name)
{
    auto *animation = new ucAniGIF(parent);
    animation->setObjectName(name);
    animation->hide();
    return animation;
}

// The timer is made stopped; the interval is in milliseconds, so TimerKeepAlive, once started,
// fires every 5000 ms.
QTimer *NewTimer(QObject *parent, const QString &name, int intervalMs, bool singleShot = false)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(name);
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    return timer;
}

} // namespace

// Frameless: the window draws its own title bar and buttons (ImgIcon, ImgClose, ImgMin, LbMove),
// which BuildDesign makes.
MainForm::MainForm(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("kelto"));
    BuildDesign();
    LoadDesignPictures();
    WireChrome();
    WireHoverPictures();
    WireWindowTimers();
    WireTableInput();
}

MainForm::~MainForm()
{
    // The previous window procedure is forgotten only when this form is the registered main form,
    // so destroying another MainForm leaves it in place.
    if (g_MainForm == this)
        g_lpPrevWndProc = nullptr;
}

void MainForm::BuildDesign()
{
    // The design size; every design geometry below is in this 1024 by 768 space.
    resize(1024, 768);

    Winsock1 = new platform::Socket(this);
    Winsock1->setObjectName(QStringLiteral("Winsock1"));
    // The game hands the arrivals to the receive ring (ConnectTableWindow).
    // The peer's close only closes our end; the scheduler's link watch notices the lost link.
    Winsock1->OnClose([this] { Winsock1->Close(); });

    TimerBong = NewTimer(this, QStringLiteral("TimerBong"), 50);
    TimerKeepAlive = NewTimer(this, QStringLiteral("TimerKeepAlive"), 5000);
    TimerShuffle = NewTimer(this, QStringLiteral("TimerShuffle"), 300);
    trmForUc = NewTimer(this, QStringLiteral("trmForUc"), 1);
    trmMovePai = NewTimer(this, QStringLiteral("trmMovePai"), 20);
    Timerformer = NewTimer(this, QStringLiteral("Timerformer"), 2000);
    TimerChat = NewTimer(this, QStringLiteral("TimerChat"), 800);

    // Pictures kept for painting; never shown.
    Pic2 = NewImage(this, QStringLiteral("Pic2"), QRect(0, 0, 800, 600));
    pic3 = NewImage(this, QStringLiteral("pic3"), QRect(0, 0, 1024, 768));
    pic4 = NewImage(this, QStringLiteral("pic4"), QRect(0, 0, 1024, 768));
    Skin = NewImage(this, QStringLiteral("Skin"), QRect(0, 0, 46, 220));
    for (ImageControl *holder : {Pic2, pic3, pic4, Skin})
        holder->hide();

    // Window chrome; DrawSkin places it on a screen larger than the design.
    ImgIcon = NewImage(this, QStringLiteral("ImgIcon"), QRect(3, 3, 16, 16), true);
    // Each chrome button has four pictures at the same place, and only element 0 is shown at
    // first.
    for (int i = 0; i < 4; ++i) {
        ImgClose[i] = NewImage(this, Element("ImgClose", i), QRect(1000, 2, 16, 16), true);
        ImgMin[i] = NewImage(this, Element("ImgMin", i), QRect(980, 2, 16, 16), true);
        ImgClose[i]->setVisible(i == 0);
        ImgMin[i]->setVisible(i == 0);
    }
    LbMove = NewLabel(this, QStringLiteral("LbMove"), QRect(19, 0, 960, 20));
    lcaption = NewLabel(this, QStringLiteral("lcaption"), QRect(20, 2, 200, 16), 0,
                        QStringLiteral("Morvask"));

    // Pic1 is the table surface: it covers the whole design, takes keyboard focus, and is the
    // parent of the table's controls below.
    Pic1 = NewImage(this, QStringLiteral("Pic1"), QRect(0, 0, 1024, 768));
    Pic1->setFocusPolicy(Qt::StrongFocus);
    QWidget *surface = Pic1;

    imgDinglan = NewImage(surface, QStringLiteral("imgDinglan"), QRect(0, 0, 1024, 96), true);
    imgDilan = NewImage(surface, QStringLiteral("imgDilan"), QRect(0, 651, 1024, 117), true);

    BuildArray(Tou, [&](int i) {
        ImageControl *c = NewImage(surface, Element("Tou", i), QRect(10, 668, 85, 90), true);
        c->setVisible(i == 0);
        return c;
    });
    // Each screen position's name, coin and level labels start at the local player's place. Only
    // position 0 is shown until the layout moves the others and shows them.
    for (int p = 0; p < 4; ++p) {
        Nid[p] = NewLabel(surface, Element("Nid", p), QRect(181, 700, 161, 25));
        Cash[p] = NewLabel(surface, Element("Cash", p), QRect(181, 724, 161, 17));
        Level[p] = NewLabel(surface, Element("Level", p), QRect(181, 744, 161, 17), 10.5);
        for (QLabel *label : {Nid[p], Cash[p], Level[p]})
            label->setVisible(p == 0);
    }
    BuildArray(OK, [&](int i) {
        ImageControl *c = NewImage(surface, Element("OK", i), QRect(460, 630, 70, 29));
        c->hide();
        return c;
    });
    BuildArray(first, [&](int i) {
        ImageControl *c = NewImage(surface, Element("first", i), QRect(460, 630, 70, 29));
        c->hide();
        return c;
    });
    BuildArray(Speak, [&](int i) {
        ImageControl *c = NewImage(surface, Element("Speak", i));
        c->hide();
        return c;
    });
    // Only AnNiu(0) starts visible; LayoutPlayerPanels shows elements 1 and up and sizes them all.
    BuildArray(AnNiu, [&](int i) {
        ImageControl *c = NewImage(surface, Element("AnNiu", i), QRect(573, 730, 50, 30), true);
        c->setVisible(i == 0);
        return c;
    });
    Location = NewLabel(surface, QStringLiteral("Location"), QRect(760, 668, 161, 25), 12);
    imgword1 = NewImage(surface, QStringLiteral("imgword1"), QRect(640, 659, 57, 13), true);
    imgword2 = NewImage(surface, QStringLiteral("imgword2"), QRect(640, 675, 57, 13), true);
    imgLocation = NewImage(surface, QStringLiteral("imgLocation"), QRect(632, 654, 394, 39), true);

    // The empty rectangle leaves these buttons at ImageControl's own size until something sizes
    // them.
    BuildArray(Operation, [&](int i) {
        ImageControl *c = NewImage(surface, Element("Operation", i), QRect(), true);
        c->hide();
        return c;
    });
    BuildArray(btnJiaofen, [&](int i) {
        ImageControl *c = NewImage(surface, Element("btnJiaofen", i), QRect(), true);
        c->hide();
        return c;
    });
    // Two one-row message lines that take no focus, so a click on them does not take focus from
    // the table surface.
    for (int i = 0; i < 2; ++i) {
        Sysmsg[i] = new QListWidget(surface);
        Sysmsg[i]->setObjectName(Element("Sysmsg", i));
        Sysmsg[i]->setFocusPolicy(Qt::NoFocus);
        Sysmsg[i]->resize(330, 20);
    }
    Chat = new QLineEdit(surface);
    Chat->setObjectName(QStringLiteral("Chat"));
    Chat->resize(200, 22);
    // Opaque: the caret's blink repaints the box alone, not the table and the bar beneath it.
    Chat->setAutoFillBackground(true);
    Lbchat = NewLabel(surface, QStringLiteral("Lbchat"), QRect(0, 0, 60, 18));

    Number =
        NewLabel(surface, QStringLiteral("Number"), QRect(0, 0, 24, 24), 0, QStringLiteral("9"));
    // Two digits ("15", "10") must show whole in the 24-pixel label.
    Number->setFont(CountdownFont(Number->font()));
    Number->hide();
    imgDizhu = NewImage(surface, QStringLiteral("imgDizhu"), QRect(0, 0, 50, 59), true);
    imgDizhu->hide();
    Imgwealth = NewImage(surface, QStringLiteral("Imgwealth"));
    Imgwealth->hide();
    lbwealth =
        NewLabel(surface, QStringLiteral("lbwealth"), QRect(0, 0, 40, 18), 0, QStringLiteral("10"));
    lbwealth->hide();
    ImgShuffle = NewImage(surface, QStringLiteral("ImgShuffle"), QRect(0, 0, 185, 35), true);
    ImgShuffle->hide();
    LblShuffle = NewLabel(surface, QStringLiteral("LblShuffle"), QRect(0, 0, 185, 25), 14.25,
                          QStringLiteral("正在进入游戏......."));
    LblShuffle->hide();
    Time_Img = NewImage(surface, QStringLiteral("Time_Img"), QRect(16, 240, 81, 38), true);
    words = NewImage(surface, QStringLiteral("words"), QRect(264, 520, 49, 73), true);

    ucTimeFrame = NewAnimation(surface, QStringLiteral("ucTimeFrame"));
    ucAlarm = NewAnimation(surface, QStringLiteral("ucAlarm"));
    bombPlayer = NewAnimation(surface, QStringLiteral("bombPlayer"));

    Bird = NewImage(surface, QStringLiteral("Bird"));
    WebBrowser1 = new platform::WebPane(surface);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->hide();
    WebBrowser2 = new platform::WebPane(surface);
    WebBrowser2->setObjectName(QStringLiteral("WebBrowser2"));
    WebBrowser2->hide();

    // The play area comes after the surface and the controls above, because BuildPlayAreaDesign
    // uses Pic1 and resizes or restyles Imgwealth, lbwealth, Speak, the three animations and
    // Sysmsg. Its stackUnder call also needs both imgLocation and Location to exist.
    BuildPlayAreaDesign();
    // Sets the design pictures on controls made above and by BuildPlayAreaDesign, including the
    // surface, the bars, the badges and the first-player markers, and sets the text colours of the
    // panel labels.
    LoadPlayAreaPictures();
    ConnectDecisionButtons();
    WireChatBox();

    listener_ = new platform::WindowListener(this);
}

void MainForm::AddSysMsg(int index, const QString &text)
{
    // An index outside the array is ignored, so a bad index neither adds a line nor traces one.
    if (index < 0 || index >= int(Sysmsg.size()))
        return;
    Sysmsg[std::size_t(index)]->addItem(text);
    // The line is one row high: the newest line is the one in view.
    Sysmsg[std::size_t(index)]->scrollToBottom();
    // Each added line is also handed to the platform trace, after it is shown.
    platform::TraceSysMsg(index, text);
}

void MainForm::ClearSysMsg(int index)
{
    // As in AddSysMsg, an out-of-range index does nothing.
    if (index >= 0 && index < int(Sysmsg.size()))
        Sysmsg[std::size_t(index)]->clear();
}
