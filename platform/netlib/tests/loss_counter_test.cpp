#include "platform/netlib/loss_counter.h"

#include <gtest/gtest.h>

namespace {

using netlib::LossCounter;

TEST(LossCounter, AddsEnetsLossIntervalsUp)
{
    ENetPeer peer{};
    LossCounter counter;
    struct Step {
        enet_uint32 interval, sent, lost;
        uint64_t totalSent, totalLost;
    };
    const Step steps[] = {
        {0, 2, 0, 2, 0},        // before ENet starts its first interval
        {5000, 3, 0, 3, 0},     // the first start clears nothing
        {5000, 40, 4, 40, 4},   // counting on
        {15000, 1, 0, 41, 4},   // a new interval: ENet starts both counts over
        {15000, 20, 3, 60, 7},  // counting on
        {25010, 0, 0, 60, 7},   // a new interval, nothing sent in it yet
        {25010, 9, 2, 69, 9},   // counting on
        {35010, 5, 1, 74, 10},  // the next, first seen with some counted
    };
    for (const Step& step : steps) {
        peer.packetLossEpoch = step.interval;
        peer.packetsSent = step.sent;
        peer.packetsLost = step.lost;
        counter.Observe(peer);
        EXPECT_EQ(counter.PacketsSent(), step.totalSent) << step.interval << " " << step.sent;
        EXPECT_EQ(counter.PacketsLost(), step.totalLost) << step.interval << " " << step.sent;
    }
}

}  // namespace
