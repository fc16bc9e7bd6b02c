// The start-up under screens of several sizes: the window probe runs the real load handler on
// Qt's offscreen platform configured with each screen and reports the window it made.
#include "client_process.h"

#include <QByteArray>
#include <QLatin1Char>
#include <QLatin1String>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ScreenCase
{
    int width;
    int height;
    QString window;
    QString pic1;
    QString dinglan;
    QString dilan;
    QString scale;
    bool smallFonts;
};

void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.width << "x" << c.height;
}

// The probe's report under the screens of the configuration file config (in the screens
// folder): first word of each line, then the rest.
QMap<QString, QString> RunProbeOn(const QString &config, const QString &tableText)
{
    table_test::ClientProcess probe(QStringLiteral(MORVASK_WINDOW_PROBE));
    // Connection mode 3 makes no connection; the own caption with no lobby caption touches no
    // lobby window.
    const bool ended =
        probe.Run(QStringLiteral("acc$cred$127.0.0.1$$%1$3$$$$$1$$Probe$").arg(tableText),
                  {{QStringLiteral("QT_QPA_PLATFORM"),
                    QStringLiteral("offscreen:configfile=" MORVASK_SCREENS_DIR "/") + config}});
    QMap<QString, QString> report;
    EXPECT_TRUE(ended);
    for (const QByteArray &line : probe.Output().split('\n')) {
        const QString text = QString::fromUtf8(line);
        report.insert(text.section(QLatin1Char(' '), 0, 0), text.section(QLatin1Char(' '), 1));
    }
    EXPECT_TRUE(probe.Trace().contains(QStringLiteral("end\tprobe"))) << probe.Output().data();
    return report;
}

QMap<QString, QString> RunProbe(int width, int height, const QString &tableText)
{
    return RunProbeOn(QStringLiteral("screen_%1x%2.json").arg(width).arg(height), tableText);
}

class ScreenStartTest : public testing::TestWithParam<ScreenCase>
{};

TEST_P(ScreenStartTest, WindowSurfaceBarsAndScale)
{
    const ScreenCase &c = GetParam();
    const QMap<QString, QString> report = RunProbe(c.width, c.height, QStringLiteral("一号桌"));
    EXPECT_EQ(report.value(QStringLiteral("window")), c.window);
    EXPECT_EQ(report.value(QStringLiteral("pic1")), c.pic1);
    EXPECT_EQ(report.value(QStringLiteral("dinglan")), c.dinglan);
    EXPECT_EQ(report.value(QStringLiteral("dilan")), c.dilan);
    EXPECT_EQ(report.value(QStringLiteral("scale")), c.scale);
    // The message lines: 8 points on a small screen, or as much smaller as keeps the font's
    // height inside the row; the design's lines likewise, from 9.
    const QStringList sizes = report.value(QStringLiteral("sysmsg")).split(u' ');
    ASSERT_EQ(sizes.size(), 2);
    for (const QString &size : sizes) {
        EXPECT_LE(size.toDouble(), c.smallFonts ? 8 : 9) << size.toStdString();
        EXPECT_GT(size.toDouble(), c.smallFonts ? 6 : 8) << size.toStdString();
    }
    const QStringList rows = report.value(QStringLiteral("sysmsgrows")).split(u' ');
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 4; i += 2) {
        EXPECT_EQ(rows[i].toInt(), c.smallFonts ? 12 : 13);
        EXPECT_LE(rows[i + 1].toInt(), rows[i].toInt()) << "the font's height fits the row";
    }
    EXPECT_EQ(report.value(QStringLiteral("caption")), QStringLiteral("Probe"));
    EXPECT_EQ(report.value(QStringLiteral("visible")), QStringLiteral("1"));
    // A short table text keeps the design's 12 points, or 10 on a small screen.
    EXPECT_EQ(report.value(QStringLiteral("location")),
              (c.smallFonts ? QStringLiteral("10 ") : QStringLiteral("12 ")) +
                  QStringLiteral("一号桌"));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenStartTest,
    testing::Values(ScreenCase{1024, 768, "0 0 1024 768", "0 0 1024 768", "0 0 1024 96",
                               "0 651 1024 117", "1 1", false},
                    ScreenCase{1280, 1024, "0 0 1040 796", "8 20 1024 768", "0 0 1024 96",
                               "0 651 1024 117", "1 1", false},
                    ScreenCase{800, 600, "0 0 800 600", "0 0 800 600", "0 0 800 75", "0 509 800 91",
                               "0.78125 0.78125", true},
                    ScreenCase{1280, 720, "0 0 1040 720", "8 0 1024 720", "0 0 800 75",
                               "0 629 800 91", "0.78125 0.78125", true}));

// The primary screen (1024x768) lies right of a smaller one: the window opens in the primary
// screen's own corner, sized for it, and a notice centred over the table lies on it too.
TEST(ScreenStart, TheWindowOpensOnThePrimaryScreen)
{
    const QMap<QString, QString> report =
        RunProbeOn(QStringLiteral("screen_two.json"), QStringLiteral("一号桌"));
    EXPECT_EQ(report.value(QStringLiteral("window")).toStdString(), "800 0 1024 768");
    EXPECT_EQ(report.value(QStringLiteral("pic1")).toStdString(), "0 0 1024 768");
    EXPECT_EQ(report.value(QStringLiteral("scale")).toStdString(), "1 1");
    EXPECT_EQ(report.value(QStringLiteral("notice")),
              QStringLiteral("%1 %2 200 90").arg(800 + (1024 - 200) / 2).arg((768 - 90) / 2))
        << report.value(QStringLiteral("notice")).toStdString();
    // The chat history and the settings, placed in the table window's measures, lie on the
    // primary screen as well.
    const QString talk = report.value(QStringLiteral("talk"));
    EXPECT_EQ(talk.section(u' ', 0, 1).toStdString(),
              QStringLiteral("%1 %2").arg(800 + int(1024 * 0.3)).arg(int(768 * 0.66)).toStdString())
        << talk.toStdString();
    const QStringList settings = report.value(QStringLiteral("settings")).split(u' ');
    ASSERT_EQ(settings.size(), 4);
    EXPECT_EQ(settings[0].toInt(), 800 + int(1024 - settings[2].toInt() * 1.1));
    EXPECT_EQ(settings[1].toInt(), int(768 - settings[3].toInt() * 1.35));
}

// A small primary screen right of a larger one and lower than its top: the local player's card,
// whose top the small table gives in the table window's measures, lies on the primary screen
// at the table's left and 0.3 of its height down.
TEST(ScreenStart, TheLocalPlayersCardOnASmallPrimaryScreenLiesOnIt)
{
    const QMap<QString, QString> report =
        RunProbeOn(QStringLiteral("screen_two_small.json"), QStringLiteral("一号桌"));
    EXPECT_EQ(report.value(QStringLiteral("window")).toStdString(), "1024 100 800 600");
    EXPECT_EQ(report.value(QStringLiteral("scale")).toStdString(), "0.78125 0.78125");
    const QStringList card = report.value(QStringLiteral("card")).split(u' ');
    ASSERT_EQ(card.size(), 4) << report.value(QStringLiteral("card")).toStdString();
    EXPECT_EQ(card[0].toInt(), 1024);
    EXPECT_EQ(card[1].toInt(), 100 + int(600 * 0.3));
    EXPECT_LE(card[1].toInt() + card[3].toInt(), 100 + 600) << "inside the primary screen";
}

TEST(ScreenStart, LongTableTextIsTwoPointsSmaller)
{
    const QString ten = QStringLiteral("第一张桌子的名字很长");
    ASSERT_EQ(ten.size(), 10);
    const QString longText = ten + QStringLiteral("!");
    EXPECT_EQ(RunProbe(800, 600, longText).value(QStringLiteral("location")),
              QStringLiteral("8 ") + longText);
    EXPECT_EQ(RunProbe(800, 600, ten).value(QStringLiteral("location")),
              QStringLiteral("10 ") + ten);
    EXPECT_EQ(RunProbe(1024, 768, longText).value(QStringLiteral("location")),
              QStringLiteral("10 ") + longText);
}

} // namespace
