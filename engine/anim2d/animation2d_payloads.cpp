/*
 * Holds one table, with a size, a read and a write function for each message type, through which
 * the extra bytes of stored messages pass. The setters replace a single function of an entry, and
 * the three payload calls find the entry by the message's type and hand the work on. The table is
 * shared by the whole program, so a function set here serves each animation read or written until
 * it is replaced or the table is reset.
 */
#include "engine/anim2d/animation2d_payloads.h"

#include <array>

#include "engine/anim2d/animation2d.h"
#include "engine/core/error.h"
#include "engine/toolkit2d/toolkit2d_ids.h"

namespace ox {

namespace {

std::uint32_t NoSize(const Animation2D*, const Animation2DMessage*)
{
    return 0;
}

bool NoRead(Animation2D*, Animation2DMessage*, const std::uint8_t*, std::uint32_t)
{
    return true;
}

bool NoWrite(const Animation2D*, const Animation2DMessage*, std::uint8_t*, std::uint32_t)
{
    return true;
}

struct Payload {
    Animation2DMessageSizeCallback size;
    Animation2DMessageReadCallback read;
    Animation2DMessageWriteCallback write;
};

constexpr Payload kNoPayload{&NoSize, &NoRead, &NoWrite};

// Filled at once with the defaults, so that no entry holds a null function and the payload calls
// need not test for one.
std::array<Payload, kMessage2DTypeCount> payloads = [] {
    std::array<Payload, kMessage2DTypeCount> table{};
    table.fill(kNoPayload);
    return table;
}();

// The entry of a type in 0 to 16; null for any other.
Payload* EntryOf(std::int32_t type)
{
    return type >= 0 && type < kMessage2DTypeCount ? &payloads[static_cast<std::size_t>(type)] : nullptr;
}

// One function of a type's entry replaced, null restoring the default one.
template <typename Callback> std::int32_t SetEntry(std::int32_t type, Callback Payload::*field, Callback callback)
{
    Payload* payload = EntryOf(type);
    if (payload == nullptr) {
        ErrorReport(kPluginIdToolkit2D, kErrorInvalidArgument);
        return 0;
    }
    // The member pointer picks which of the three functions changes, so one template serves all
    // the setters. The other two stay as they are, and the caller has to keep size, read and write
    // in agreement.
    payload->*field = callback != nullptr ? callback : kNoPayload.*field;
    return 1;
}

}  // namespace

std::int32_t Animation2DSetMessageSizeCallback(std::int32_t type, Animation2DMessageSizeCallback callback)
{
    return SetEntry(type, &Payload::size, callback);
}

std::int32_t Animation2DSetMessageReadCallback(std::int32_t type, Animation2DMessageReadCallback callback)
{
    return SetEntry(type, &Payload::read, callback);
}

std::int32_t Animation2DSetMessageWriteCallback(std::int32_t type, Animation2DMessageWriteCallback callback)
{
    return SetEntry(type, &Payload::write, callback);
}

void Animation2DResetMessagePayloads()
{
    payloads.fill(kNoPayload);
}

std::uint32_t Animation2DMessagePayloadSize(const Animation2D* animation, const Animation2DMessage* message)
{
    const Payload* payload = EntryOf(message->type);
    return payload != nullptr ? payload->size(animation, message) : 0;
}

bool Animation2DMessagePayloadRead(Animation2D* animation, Animation2DMessage* message, const std::uint8_t* bytes,
                                   std::uint32_t size)
{
    const Payload* payload = EntryOf(message->type);
    return payload != nullptr && payload->read(animation, message, bytes, size);
}

bool Animation2DMessagePayloadWrite(const Animation2D* animation, const Animation2DMessage* message,
                                    std::uint8_t* bytes, std::uint32_t size)
{
    const Payload* payload = EntryOf(message->type);
    return payload == nullptr || payload->write(animation, message, bytes, size);
}

}  // namespace ox
