// The screen size, read in a process of its own on Qt's offscreen platform configured with a
// screen of a size that is not the platform's default.
#include "probe_runner.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(Screen, PrimaryScreenSizeIsTheConfiguredOne)
{
    const probe::Result r = probe::Run(
        QStringLiteral("screen"),
        {{QStringLiteral("QT_QPA_PLATFORM"),
          QStringLiteral("offscreen:configfile=") + QStringLiteral(MORVASK_SCREEN_CONFIG)}});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output.trimmed(), QByteArray("1280 720"));
}

} // namespace
