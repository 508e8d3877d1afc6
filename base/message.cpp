/*
 * Builds and reads message arguments, each a type tag with either a pointer to the caller's data
 * or a number held in the argument itself. The sender makes an argument with an Init function; the
 * handler reads it with the getter of that type, or writes an answer back through the pointer with
 * a setter. The tag is checked before the data is touched, so a mismatched call yields zero, null
 * or an empty string, or writes nothing.
 */
#include "base/message.h"

#include <cstring>

namespace gd {

namespace {

// Stores the address only, so the caller's variable must live as long as the argument is used.
SMessageArg Make(std::int32_t type, void* pointer)
{
    SMessageArg arg;
    arg.iType = type;
    arg.pValue = pointer;
    return arg;
}

SMessageArg MakeInPlace(std::int32_t type, std::int32_t value)
{
    SMessageArg arg;
    arg.iType = type;
    arg.iValue = value;
    return arg;
}

}  // namespace

SMessageArg SMessageArg::InitBool(bool* value)
{
    return Make(kBool, value);
}
SMessageArg SMessageArg::InitInt(std::int32_t* value)
{
    return Make(kInt, value);
}
SMessageArg SMessageArg::InitFloat(float* value)
{
    return Make(kFloat, value);
}
SMessageArg SMessageArg::InitIntInPlace(std::int32_t value)
{
    return MakeInPlace(kIntInPlace, value);
}
// GetIntInPlace does not accept this tag and gives 0 for it.
SMessageArg SMessageArg::InitIntInPlaceAlt(std::int32_t value)
{
    return MakeInPlace(kIntInPlaceAlt, value);
}
SMessageArg SMessageArg::InitText(const char* text)
{
    // The cast only lets the text share the pointer field; GetText hands it out as const again.
    return Make(kText, const_cast<char*>(text));
}
SMessageArg SMessageArg::InitObject(void* object)
{
    return Make(kObject, object);
}
SMessageArg SMessageArg::InitPair(float* pair)
{
    return Make(kPair, pair);
}
SMessageArg SMessageArg::InitPeerId(void* peerId)
{
    return Make(kPeerId, peerId);
}
SMessageArg SMessageArg::InitString(std::string* text)
{
    return Make(kString, text);
}

bool SMessageArg::GetBool() const
{
    return iType == kBool && pValue ? *static_cast<const bool*>(pValue) : false;
}

std::int32_t SMessageArg::GetInt() const
{
    return iType == kInt && pValue ? *static_cast<const std::int32_t*>(pValue) : 0;
}

float SMessageArg::GetFloat() const
{
    return iType == kFloat && pValue ? *static_cast<const float*>(pValue) : 0.0f;
}

std::int32_t SMessageArg::GetIntInPlace() const
{
    return iType == kIntInPlace ? static_cast<std::int32_t>(iValue) : 0;
}

const char* SMessageArg::GetText() const
{
    return iType == kText ? static_cast<const char*>(pValue) : nullptr;
}

void* SMessageArg::GetObject() const
{
    return iType == kObject ? pValue : nullptr;
}

void SMessageArg::GetPair(float* x, float* y) const
{
    const bool valid = iType == kPair && pValue;
    const float* pair = static_cast<const float*>(pValue);
    // Either output may be null to read just one half; a mismatch sets the requested ones to 0.
    if (x) {
        *x = valid ? pair[0] : 0.0f;
    }
    if (y) {
        *y = valid ? pair[1] : 0.0f;
    }
}

void SMessageArg::GetPeerId(void* out8Bytes) const
{
    if (!out8Bytes) {
        return;
    }
    if (iType == kPeerId && pValue) {
        // The id is copied as 8 raw bytes, so neither buffer needs a particular alignment.
        std::memcpy(out8Bytes, pValue, 8);
    } else {
        std::memset(out8Bytes, 0, 8);
    }
}

std::string SMessageArg::GetString() const
{
    return iType == kString && pValue ? *static_cast<const std::string*>(pValue) : std::string();
}

// Const because it changes the caller's variable, not the argument.
void SMessageArg::SetBool(bool value) const
{
    if (iType == kBool && pValue) {
        *static_cast<bool*>(pValue) = value;
    }
}

void SMessageArg::SetInt(std::int32_t value) const
{
    if (iType == kInt && pValue) {
        *static_cast<std::int32_t*>(pValue) = value;
    }
}

void SMessageArg::SetFloat(float value) const
{
    if (iType == kFloat && pValue) {
        *static_cast<float*>(pValue) = value;
    }
}

void SMessageArg::SetPair(float x, float y) const
{
    if (iType != kPair || !pValue) {
        return;
    }
    float* pair = static_cast<float*>(pValue);
    pair[0] = x;
    pair[1] = y;
}

void SMessageArg::SetString(const char* text) const
{
    // A null text stores an empty string, since std::string cannot be assigned from a null
    // pointer.
    if (iType == kString && pValue) {
        *static_cast<std::string*>(pValue) = text ? text : "";
    }
}

}  // namespace gd
