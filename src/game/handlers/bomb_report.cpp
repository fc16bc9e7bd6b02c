/*
 * Counts and shows a bomb. ShowBomb first appends it to g_Bombs through ListBomb and places and
 * loads the animation. It then waits with the message loop running. Only if the table is still
 * there does it show the animation, raise g_nMultiple and play the sound.
 */
#include "game/handlers/bomb_report.h"

#include "game/connection/handler_guard.h"
#include "game/handlers/play_report.h"
#include "platform/trace.h"
#include "platform/waits.h"
#include "rules/cards.h"
#include "state/data.h"
#include "state/trick_state.h"
#include "table/controls/scale.h"
#include "table/display/multiplier_label.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

constexpr int kBombAnimation = 520;
constexpr int kBigBombAnimation = 521;
constexpr int kBigBombRank = 11; // four of J or higher
constexpr int kBombShowDelayMs = 80;
constexpr int kBombVoiceChannel = 3;

QByteArray BombGifBytes(int id)
{
    QFile resource(QStringLiteral(":/pictures/%1.gif").arg(id));
    // A resource that cannot be opened gives an empty array.
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

std::int32_t SaturatingTimes(std::int32_t value, int factor)
{
    // The product is taken in 64 bits, so it cannot overflow before the clamp: 2^30 times 4 is
    // 2^32 and gives the largest 32-bit value.
    const std::int64_t product = std::int64_t(value) * factor;
    if (product > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (product < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(product);
}

void ListBomb(int type, int rank)
{
    const int cards = type == PlayFour ? 4 : 3;
    // g_Bombs[0] holds the count and entries follow from index 1, so a full list, or a corrupt
    // negative count, is traced and not written.
    const int count = g_Bombs[0];
    if (count < 0 || count >= int(g_Bombs.size()) - 1) {
        platform::Trace("dropped", {QStringLiteral("bomb list full"), QString::number(rank)});
        return;
    }
    g_Bombs[0] = count + 1;
    // Four cards of rank 11 are stored as 4 * 256 + 11 = 1035.
    g_Bombs[std::size_t(count + 1)] = cards * 256 + rank;
}

} // namespace

bool IsBomb(int type)
{
    return type == PlayHighTriple || type == PlayFour;
}

bool ShowBomb(MainForm &form, int type, int rank)
{
    ListBomb(type, rank);

    // Only four of a kind can be big: a high triple doubles the multiplier whatever its rank.
    const bool big = type == PlayFour && rank >= kBigBombRank;
    const float sx = g_sngScaleX;
    const float sy = g_sngScaleY;
    ucAniGIF *bomb = form.bombPlayer;
    bomb->hide();
    bomb->SetStretch(big ? 4 : 1);
    bomb->resize(Scaled(225, sx), Scaled(225, sy));
    if (big)
        bomb->move(Scaled(sx < 1.0f ? 130 : 260, sx), Scaled(80, sy));
    else
        bomb->move(Scaled(400, sx), Scaled(235, sy));
    bomb->LoadAnimatedGIF_Array(BombGifBytes(big ? kBigBombAnimation : kBombAnimation));
    bomb->SetLoops(1);
    bomb->raise();

    const TableWatch watch;
    WaitMsWithMessages(kBombShowDelayMs);
    if (watch.Left())
        return false;
    // The form is taken from g_MainForm again, because the message loop ran during the wait.
    MainForm &table = *g_MainForm;
    table.bombPlayer->show();
    // Shown play buttons are put back above the animation.
    if (table.Operation[0]->isVisible()) {
        for (int k = 0; k < 3; ++k)
            table.Operation[std::size_t(k)]->raise();
    }
    g_nMultiple = SaturatingTimes(g_nMultiple, big ? 4 : 2);
    ShowMultiplier(table, QString::number(g_nMultiple));
    platform::Trace("multiple", {QString::number(g_nMultiple)});
    PlayEffect(g_sOrvelDir + QStringLiteral("zhadan.wav"), kBombVoiceChannel);
    return true;
}
