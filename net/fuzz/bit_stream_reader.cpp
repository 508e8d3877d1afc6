// Feeds arbitrary bytes to a borrowing bit stream and reads them back the ways a message reader
// does, steered by the bytes themselves, until a read fails.
#include "net/bit_stream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto stream = gd::CBitStream::CBitStreamFromData(data, static_cast<int>(size), false);
    for (int step = 0; step < 4096; ++step) {
        uint8_t choice = 0;
        if (!stream.ReadUInt8(&choice)) {
            break;
        }
        bool ok = true;
        uint8_t u8;
        int8_t s8;
        uint16_t u16;
        uint32_t u32;
        int32_t s32;
        float f;
        bool bit;
        unsigned char bytes[16];
        switch (choice % 11) {
        case 0:
            ok = stream.ReadBool(&bit);
            break;
        case 1:
            ok = stream.ReadCompressedUInt8(&u8);
            break;
        case 2:
            ok = stream.ReadCompressedInt8(&s8);
            break;
        case 3:
            ok = stream.ReadCompressedUInt16(&u16);
            break;
        case 4:
            ok = stream.ReadCompressedUInt32(&u32);
            break;
        case 5:
            ok = stream.ReadCompressedInt32(&s32);
            break;
        case 6:
            ok = stream.ReadFloat(&f);
            break;
        case 7:
            ok = stream.ReadBits(bytes, choice % 128, choice & 1);
            break;
        case 8:
            ok = stream.ReadAligned(bytes, 1 + choice % 16);
            break;
        case 9:
            stream.ReadBitUnchecked();
            break;
        default:
            stream.SkipBits(choice % 7);
            break;
        }
        if (!ok && stream.UnreadBits() <= 0) {
            break;
        }
    }
    // A copy that is then written into must hold the bytes it was made from.
    auto owned = gd::CBitStream::CBitStreamFromData(data, static_cast<int>(size), true);
    owned.WriteCompressedInt32(-1);
    return 0;
}
