/*
 * Keeps the pointer to the call table in use and supplies a fallback of do-nothing functions, so
 * the configuration can call out before a table is set.
 */
#include "base/config_calls.h"

namespace gd {
namespace {

bool LoadNoScript(const std::string&)
{
    return false;
}

template <class Value> bool FindNoOption(const std::string&, Value&)
{
    return false;
}

template <class Value> void StoreNoOption(const std::string&, Value) {}

void SaveNoOptions(const std::string&) {}

void LoadNoBindings(CConfigSystem*) {}

// The settings a new input starts with.
float StartingSensitivity()
{
    return 1.0f;
}

bool StartingInvert()
{
    return false;
}

void KeepNoMouseProperties(float, bool) {}

// Not owned: the table passed to SetConfigCalls must outlive its use here.
const SConfigCalls* g_pCalls = nullptr;

}  // namespace

const SConfigCalls& DefaultConfigCalls()
{
    // The entries are matched to the fields of SConfigCalls by position, so both lists must change
    // together and keep one order.
    static const SConfigCalls calls = {
        &LoadNoScript,
        &FindNoOption<int>,
        &FindNoOption<float>,
        &FindNoOption<bool>,
        &FindNoOption<std::string>,
        &StoreNoOption<const std::string&>,
        &StoreNoOption<int>,
        &StoreNoOption<float>,
        &StoreNoOption<bool>,
        &SaveNoOptions,
        &LoadNoBindings,
        &StartingSensitivity,
        &StartingInvert,
        &KeepNoMouseProperties,
    };
    return calls;
}

const SConfigCalls& ConfigCalls()
{
    return g_pCalls ? *g_pCalls : DefaultConfigCalls();
}

void SetConfigCalls(const SConfigCalls* calls)
{
    g_pCalls = calls;
}

}  // namespace gd
