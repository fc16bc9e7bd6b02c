#pragma once
// The fixture of the black-box whole-hand tests: the real client against the scripted server
// playing the script of whole_hand_script.h.
#include "client_run.h"
#include "whole_hand_script.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace app_test::whole_hand {

using namespace ::whole_hand;

class WholeHandTest : public AppTest
{
protected:
    // Logs alice in and seats the four players.
    void SeatFour();
    // Deals alice's twelve cards and waits until the deal is done.
    void DealAlice();
    bool SendAll(const std::vector<QByteArray> &blocks);

    static QString Picture(const QString &control, int id);
    // The trace lines that match a pattern.
    QStringList Matching(const QString &pattern) const;
    // Every block the client sent but the login and its keep-alives.
    std::vector<QByteArray> GameBlocks() const;
    bool ClosedWithoutLeaveOrReconnection();
};

} // namespace app_test::whole_hand
