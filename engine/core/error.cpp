/*
 * Keeps one pending error in the error module's area of the engine instance. ErrorReport feeds
 * ErrorSet, which fills the slot while it is empty, and ErrorGet hands the record over and empties
 * it. Before the module opens and after ErrorModuleForgetSlot there is no slot, so reports are
 * dropped.
 */
#include "engine/core/error.h"

#include "engine/core/engine_instance.h"

namespace ox {

namespace {

constexpr std::int32_t kNoSlot = -1;

std::int32_t slotOffset = kNoSlot;

EngineError* Slot()
{
    return slotOffset == kNoSlot ? nullptr : static_cast<EngineError*>(EnginePluginData(slotOffset));
}

}  // namespace

const EngineError* ErrorSet(const EngineError* error)
{
    EngineError* slot = Slot();
    if (slot != nullptr && slot->code == kErrorNone) {
        slot->code = error->code;
        // Code 24 from plug-in 1 is kept as {1, 24}, but 0x80000016 as {0, 0x80000016}.
        slot->pluginId = (error->code & kErrorCommonFlag) != 0 ? 0 : error->pluginId;
    }
    return error;
}

EngineError* ErrorGet(EngineError* error)
{
    EngineError* slot = Slot();
    if (slot == nullptr) {
        *error = EngineError{0, kErrorNone};
        return error;
    }
    *error = *slot;
    *slot = EngineError{0, kErrorNone};
    return error;
}

void ErrorReport(std::int32_t pluginId, std::uint32_t code)
{
    const EngineError error{pluginId, code};
    ErrorSet(&error);
}

void* ErrorModuleOpen(void* instance, std::int32_t offset, std::int32_t)
{
    slotOffset = offset;
    *reinterpret_cast<EngineError*>(static_cast<char*>(instance) + offset) = EngineError{0, kErrorNone};
    return instance;
}

void* ErrorModuleClose(void* instance, std::int32_t, std::int32_t)
{
    // The offset stays set, so errors reported later in the shutdown still find the slot.
    return instance;
}

void ErrorModuleForgetSlot()
{
    slotOffset = kNoSlot;
}

}  // namespace ox
