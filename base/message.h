#pragma once

#include <cstdint>
#include <string>

namespace gd {

// Entity message ids. Some ids mean different things to different classes (3, 5, 7).
enum EMessageId : std::int32_t {
    kMsgInitialise = 0,
    kMsgStartLevelAI = 1,
    kMsgReleaseCamera = 2,
    kMsgShutdown = 3,
    kMsgLevelOfDetail = 4,
    kMsgDraw = 5,
    kMsgDebugStatus = 7,
    kMsgLaserBeam = 8,
    kMsgDrive = 9,
    kMsgUpdate = 10,
    kMsgPhysicsStep = 11,
    kMsgWeaponUpdate = 12,
    kMsgDeathCheck = 13,
    kMsgSoundPositions = 14,
    kMsgShadows = 16,
    kMsgModelPass = 17,
    kMsgFullStateToPeer = 19,
    kMsgNetworkEffects = 20,
    kMsgSetName = 21,
    kMsgGetName = 22,
    kMsgAINoOp = 25,
    kMsgMouseButtonPressed = 29,
    kMsgMouseButtonDoubleClick = 30,
    kMsgMouseButtonReleased = 31,
    kMsgMouseMoved = 32,
    kMsgStartLevelAISecond = 33,
    kMsgKeyPressed = 34,
    kMsgKeyReleased = 35,
};

// One typed message argument. It never owns what it points to: the sender keeps the value alive
// for the duration of the call. Getters of the wrong kind answer the kind's empty value.
struct SMessageArg {
    enum EType : std::int32_t {
        kNone = 0,
        kBool = 1,
        kInt = 2,
        kFloat = 3,
        kIntInPlace = 4,
        kText = 5,
        kObject = 6,
        kPair = 7,
        kIntInPlaceAlt = 8,
        kPeerId = 9,
        kString = 10,  // a std::string the receiver may read or assign (message 22)
    };

    std::int32_t iType = kNone;
    union {
        void* pValue;
        std::intptr_t iValue;
    };

    SMessageArg() : pValue(nullptr) {}

    static SMessageArg InitBool(bool* value);
    static SMessageArg InitInt(std::int32_t* value);
    static SMessageArg InitFloat(float* value);
    static SMessageArg InitIntInPlace(std::int32_t value);
    static SMessageArg InitIntInPlaceAlt(std::int32_t value);
    static SMessageArg InitText(const char* text);
    static SMessageArg InitObject(void* object);
    static SMessageArg InitPair(float* pair);     // two floats
    static SMessageArg InitPeerId(void* peerId);  // an 8-byte network peer id
    static SMessageArg InitString(std::string* text);

    bool GetBool() const;
    std::int32_t GetInt() const;
    float GetFloat() const;
    std::int32_t GetIntInPlace() const;
    const char* GetText() const;
    void* GetObject() const;
    void GetPair(float* x, float* y) const;
    void GetPeerId(void* out8Bytes) const;
    std::string GetString() const;

    // Setters write through the value pointer; they do nothing for an argument of another kind.
    void SetBool(bool value) const;
    void SetInt(std::int32_t value) const;
    void SetFloat(float value) const;
    void SetPair(float x, float y) const;
    void SetString(const char* text) const;
};

// A message, built by the sender and valid only during the call.
struct SMessage {
    std::int32_t iId = 0;
    const SMessageArg* pArg1 = nullptr;
    const SMessageArg* pArg2 = nullptr;

    // The first argument read as a float (the frame time of the update messages) or an object (the
    // view point of messages 4 and 16); the kind's empty value when there is no first argument.
    float FloatArgument() const { return pArg1 ? pArg1->GetFloat() : 0.0f; }
    void* ObjectArgument() const { return pArg1 ? pArg1->GetObject() : nullptr; }
};

}  // namespace gd
