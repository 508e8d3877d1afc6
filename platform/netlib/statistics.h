#pragma once

#include "platform/netlib/send_parameters.h"

#include <cstdint>

namespace netlib {

// The counts of one connection, in the order the statistics overlay prints them: the layer's own
// (messages and bits it handed to ENet or received) and ENet's figures for what happens below it
// (see Endpoint::FillStatistics). Counts that ENet does not keep stay 0.
struct Statistics {
    unsigned messageSendBuffer[NUMBER_OF_PRIORITIES];  // held by ENet, not yet sent
    unsigned messagesSent[NUMBER_OF_PRIORITIES];
    unsigned messageDataBitsSent[NUMBER_OF_PRIORITIES];
    unsigned messageTotalBitsSent[NUMBER_OF_PRIORITIES];
    unsigned packetsContainingOnlyAcknowledgements;
    unsigned acknowledgementsSent;
    unsigned acknowledgementsPending;  // ENet's acknowledgements not yet sent
    unsigned acknowledgementBitsSent;
    unsigned packetsContainingOnlyAcknowledgementsAndResends;
    unsigned messageResends;           // ENet's lost packets: reliable ones sent again
    unsigned messageDataBitsResent;    // as messagesTotalBitsResent: all bits sent are message data
    unsigned messagesTotalBitsResent;  // the bits sent in ENet's share of lost packets
    unsigned messagesOnResendQueue;    // sent reliably, waiting for their acknowledgement
    unsigned numberOfUnsplitMessages;
    unsigned numberOfSplitMessages;
    unsigned totalSplits;
    unsigned packetsSent;  // ENet's packets, resends and its own pings included
    unsigned encryptionBitsSent;
    unsigned totalBitsSent;
    unsigned sequencedMessagesOutOfOrder;
    unsigned sequencedMessagesInOrder;
    unsigned orderedMessagesOutOfOrder;
    unsigned orderedMessagesInOrder;
    unsigned packetsReceived;
    unsigned packetsWithBadCRCReceived;
    unsigned bitsReceived;
    unsigned bitsWithBadCRCReceived;
    unsigned acknowledgementsReceived;
    unsigned duplicateAcknowledgementsReceived;
    unsigned messagesReceived;
    unsigned invalidMessagesReceived;
    unsigned duplicateMessagesReceived;
    unsigned messagesWaitingForReassembly;
    unsigned internalOutputQueueSize;
    unsigned windowSize;
    unsigned lossySize;
    uint32_t connectionStartTime;  // the layer's clock, milliseconds
    // Game messages dropped because the peer already had its most waiting for the game.
    unsigned messagesDroppedOverWaitingLimit;
};

}  // namespace netlib
