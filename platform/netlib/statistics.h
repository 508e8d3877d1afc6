#pragma once

#include "platform/netlib/send_parameters.h"

#include <cstdint>

namespace netlib {

// The counts of one connection, in the order the statistics overlay prints them. Counts that the
// transport underneath does not report stay 0.
struct Statistics {
    unsigned messageSendBuffer[NUMBER_OF_PRIORITIES];  // waiting in the priority queues
    unsigned messagesSent[NUMBER_OF_PRIORITIES];
    unsigned messageDataBitsSent[NUMBER_OF_PRIORITIES];
    unsigned messageTotalBitsSent[NUMBER_OF_PRIORITIES];
    unsigned packetsContainingOnlyAcknowledgements;
    unsigned acknowledgementsSent;
    unsigned acknowledgementsPending;
    unsigned acknowledgementBitsSent;
    unsigned packetsContainingOnlyAcknowledgementsAndResends;
    unsigned messageResends;
    unsigned messageDataBitsResent;
    unsigned messagesTotalBitsResent;
    unsigned messagesOnResendQueue;  // sent reliably, waiting for their acknowledgement
    unsigned numberOfUnsplitMessages;
    unsigned numberOfSplitMessages;
    unsigned totalSplits;
    unsigned packetsSent;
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
};

}  // namespace netlib
