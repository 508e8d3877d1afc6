#pragma once

namespace netlib {

// Queued packets leave high before medium before low; the system level is the layer's own.
enum PacketPriority {
    SYSTEM_PRIORITY = 0,
    HIGH_PRIORITY = 1,
    MEDIUM_PRIORITY = 2,
    LOW_PRIORITY = 3,
    NUMBER_OF_PRIORITIES = 4,
};

enum PacketReliability {
    UNRELIABLE_SEQUENCED = 1,  // may be lost; an older one never arrives after a newer one
    RELIABLE = 2,
    RELIABLE_ORDERED = 3,
    RELIABLE_SEQUENCED = 4,
};

// Ordering channels a message may name: 0 to 31.
constexpr int NUMBER_OF_ORDERED_STREAMS = 32;

}  // namespace netlib
