/*
 * Pins down CBitStream's bit layout, its failure behaviour and its buffer ownership. The
 * compressed tests measure a value's size in bits and read it back, or compare exact bit patterns
 * that Bits writes out as text. The raw and read tests cover byte order, alignment, short streams
 * and positions outside the buffer; the last ones cover borrowed, copied and moved buffers, growth
 * and the printed dump. Table rows start from a fresh stream, so a failure in one doesn't disturb
 * the next.
 */
#include "net/bit_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bit_stream_bytes.h"

namespace {

using gd::CBitStream;
using gd::testing::Bytes;

// The written bits in stream order as '0' and '1'.
std::string Bits(const CBitStream& stream)
{
    std::string text;
    for (int k = 0; k < stream.BitsUsed(); ++k) {
        // Bit 0 is the top bit of byte 0: k = 9 tests 0x80 >> 1 = 0x40 of byte 1.
        text += stream.Data()[k / 8] & (0x80 >> (k % 8)) ? '1' : '0';
    }
    return text;
}

// Hides the value's type behind two functions, so that one table can hold rows of different
// widths. bits is the size expected after write.
struct CompressedCase {
    const char* kind;
    std::function<void(CBitStream&)> write;
    std::function<bool(CBitStream&)> readsBack;
    int bits;
};

// Callers name T outright, because a literal such as 15 would deduce int and clash with the method
// pointers. The lambdas capture by copy, since they outlive this call.
template <typename T>
CompressedCase Case(const char* kind, T value, void (CBitStream::*write)(T), bool (CBitStream::*read)(T*), int bits)
{
    return {kind, [=](CBitStream& s) { (s.*write)(value); },
            [=](CBitStream& s) {
                T out{};
                return (s.*read)(&out) && out == value;
            },
            bits};
}

TEST(BitStreamCompressed, SizeTableHoldsAtEveryBoundary)
{
    using S = CBitStream;
    // Sizes are flags plus kept bits. A 32-bit value drops its upper bytes at one flag each while
    // they are zero, and the lowest byte can shrink to 4 bits: 15 takes 3 + 1 + 4 = 8, 256 takes 2
    // + 1 + 16 = 19, 16777216 takes 1 + 32 = 33. Signed values drop 0xFF bytes instead, so -1 is
    // short and 0 takes the full 33.
    const std::vector<CompressedCase> table = {
        Case<uint8_t>("u8 0", 0, &S::WriteCompressedUInt8, &S::ReadCompressedUInt8, 5),
        Case<uint8_t>("u8 15", 15, &S::WriteCompressedUInt8, &S::ReadCompressedUInt8, 5),
        Case<uint8_t>("u8 16", 16, &S::WriteCompressedUInt8, &S::ReadCompressedUInt8, 9),
        Case<uint8_t>("u8 255", 255, &S::WriteCompressedUInt8, &S::ReadCompressedUInt8, 9),
        Case<int8_t>("s8 -16", -16, &S::WriteCompressedInt8, &S::ReadCompressedInt8, 5),
        Case<int8_t>("s8 -1", -1, &S::WriteCompressedInt8, &S::ReadCompressedInt8, 5),
        Case<int8_t>("s8 -17", -17, &S::WriteCompressedInt8, &S::ReadCompressedInt8, 9),
        Case<int8_t>("s8 0", 0, &S::WriteCompressedInt8, &S::ReadCompressedInt8, 9),
        Case<int8_t>("s8 127", 127, &S::WriteCompressedInt8, &S::ReadCompressedInt8, 9),
        Case<uint16_t>("u16 15", 15, &S::WriteCompressedUInt16, &S::ReadCompressedUInt16, 6),
        Case<uint16_t>("u16 16", 16, &S::WriteCompressedUInt16, &S::ReadCompressedUInt16, 10),
        Case<uint16_t>("u16 255", 255, &S::WriteCompressedUInt16, &S::ReadCompressedUInt16, 10),
        Case<uint16_t>("u16 256", 256, &S::WriteCompressedUInt16, &S::ReadCompressedUInt16, 17),
        Case<uint16_t>("u16 65535", 65535, &S::WriteCompressedUInt16, &S::ReadCompressedUInt16, 17),
        Case<int16_t>("s16 -1", -1, &S::WriteCompressedInt16, &S::ReadCompressedInt16, 6),
        Case<int16_t>("s16 1", 1, &S::WriteCompressedInt16, &S::ReadCompressedInt16, 17),
        Case<uint32_t>("u32 0", 0, &S::WriteCompressedUInt32, &S::ReadCompressedUInt32, 8),
        Case<uint32_t>("u32 15", 15, &S::WriteCompressedUInt32, &S::ReadCompressedUInt32, 8),
        Case<uint32_t>("u32 16", 16, &S::WriteCompressedUInt32, &S::ReadCompressedUInt32, 12),
        Case<uint32_t>("u32 255", 255, &S::WriteCompressedUInt32, &S::ReadCompressedUInt32, 12),
        Case<uint32_t>("u32 256", 256, &S::WriteCompressedUInt32, &S::ReadCompressedUInt32, 19),
        Case<uint32_t>("u32 65535", 65535, &S::WriteCompressedUInt32, &S::ReadCompressedUInt32, 19),
        Case<uint32_t>("u32 65536", 65536, &S::WriteCompressedUInt32, &S::ReadCompressedUInt32, 26),
        Case<uint32_t>("u32 16777215", 16777215, &S::WriteCompressedUInt32, &S::ReadCompressedUInt32, 26),
        Case<uint32_t>("u32 16777216", 16777216, &S::WriteCompressedUInt32, &S::ReadCompressedUInt32, 33),
        Case<uint32_t>("u32 max", 0xFFFFFFFFu, &S::WriteCompressedUInt32, &S::ReadCompressedUInt32, 33),
        Case<int32_t>("s32 -16", -16, &S::WriteCompressedInt32, &S::ReadCompressedInt32, 8),
        Case<int32_t>("s32 -1", -1, &S::WriteCompressedInt32, &S::ReadCompressedInt32, 8),
        Case<int32_t>("s32 -17", -17, &S::WriteCompressedInt32, &S::ReadCompressedInt32, 12),
        Case<int32_t>("s32 0", 0, &S::WriteCompressedInt32, &S::ReadCompressedInt32, 33),
        Case<int32_t>("s32 5", 5, &S::WriteCompressedInt32, &S::ReadCompressedInt32, 33),
        Case<int32_t>("s32 max", 0x7FFFFFFF, &S::WriteCompressedInt32, &S::ReadCompressedInt32, 33),
        Case<int32_t>("s32 min", INT32_MIN, &S::WriteCompressedInt32, &S::ReadCompressedInt32, 33),
    };
    for (const auto& row : table) {
        CBitStream stream;
        row.write(stream);
        EXPECT_EQ(stream.BitsUsed(), row.bits) << row.kind;
        EXPECT_TRUE(row.readsBack(stream)) << row.kind;
        EXPECT_EQ(stream.UnreadBits(), 0) << row.kind;
    }
}

TEST(BitStreamCompressed, WorkedExamplesAreBitExact)
{
    struct Example {
        const char* name;
        std::function<void(CBitStream&)> write;
        const char* bits;
    };
    // A leading 1 drops a part, a 0 announces the kept bits. 5 as 32 bits is 111 for three dropped
    // bytes, 1 for the dropped upper half, then 0101; 0x1234 is 11, then 0, then 0x34 before 0x12.
    const std::vector<Example> table = {
        {"u8 5", [](CBitStream& s) { s.WriteCompressedUInt8(5); }, "10101"},
        {"u8 32", [](CBitStream& s) { s.WriteCompressedUInt8(32); }, "000100000"},
        {"u32 5", [](CBitStream& s) { s.WriteCompressedUInt32(5); }, "11110101"},
        {"u32 0x1234", [](CBitStream& s) { s.WriteCompressedUInt32(0x1234); },
         "110"
         "00110100"
         "00010010"},
        {"s32 -1", [](CBitStream& s) { s.WriteCompressedInt32(-1); }, "11111111"},
        {"s32 5", [](CBitStream& s) { s.WriteCompressedInt32(5); },
         "0"
         "00000101"
         "00000000"
         "00000000"
         "00000000"},
        {"raw u32 0x12345678", [](CBitStream& s) { s.WriteUInt32(0x12345678); },
         "01111000"
         "01010110"
         "00110100"
         "00010010"},
        {"one then raw 255",
         [](CBitStream& s) {
             s.WriteOne();
             s.WriteUInt8(255);
         },
         "111111111"},
        {"bits across a byte",
         [](CBitStream& s) {
             // After three zeros 0xA5 is split: 10100 ends the first byte and 101 starts the
             // second.
             s.WriteZero();
             s.WriteZero();
             s.WriteZero();
             s.WriteUInt8(0xA5);
         },
         "000"
         "10100101"},
    };
    for (const auto& row : table) {
        CBitStream stream;
        row.write(stream);
        EXPECT_EQ(Bits(stream), row.bits) << row.name;
    }
}

TEST(BitStreamCompressed, NegativeOneReadsBackAsAllFillBytes)
{
    CBitStream stream;
    stream.WriteCompressedInt32(-1);
    unsigned char bytes[4] = {};
    // -1 was written as eight bits, so three and a half bytes come from the fill. A zero fill
    // would give 0x0F and three zero bytes.
    ASSERT_TRUE(stream.ReadCompressed(bytes, 32, false));
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[3], 0xFF);
}

int ExpectedUnsigned32Bits(uint32_t v)
{
    // Each limit is where one more piece becomes non-zero. The signed check below passes the
    // complement: for -17 that is 16, hence 12 bits.
    return v < 16 ? 8 : v < 256 ? 12 : v < 65536 ? 19 : v < 16777216 ? 26 : 33;
}

TEST(BitStreamCompressed, EveryEightBitValueRoundTripsAtItsSize)
{
    for (int v = 0; v < 256; ++v) {
        CBitStream stream;
        stream.WriteCompressedUInt8(static_cast<uint8_t>(v));
        // Both forms share one stream, so the signed value starts at bit 5 or 9, off a byte
        // boundary. For v = 240 the signed value is -16 and the sum is 9 + 5 = 14.
        stream.WriteCompressedInt8(static_cast<int8_t>(v));
        const int signedValue = static_cast<int8_t>(v);
        EXPECT_EQ(stream.BitsUsed(), (v < 16 ? 5 : 9) + (signedValue >= -16 && signedValue < 0 ? 5 : 9)) << v;
        uint8_t u = 0;
        int8_t s = 0;
        ASSERT_TRUE(stream.ReadCompressedUInt8(&u));
        ASSERT_TRUE(stream.ReadCompressedInt8(&s));
        EXPECT_EQ(u, v);
        EXPECT_EQ(s, signedValue);
    }
}

TEST(BitStreamCompressed, ThirtyTwoBitValuesRoundTripAtTheirSizes)
{
    for (int shift = 0; shift < 32; ++shift) {
        // One set bit and one cleared bit walk through all 32 positions, and the neighbours cross
        // the size limits, such as 65535 and 65536. 1u keeps the shift by 31 defined.
        for (const uint32_t v : {1u << shift, (1u << shift) - 1, (1u << shift) + 1, ~(1u << shift)}) {
            CBitStream stream;
            stream.WriteCompressedUInt32(v);
            EXPECT_EQ(stream.BitsUsed(), ExpectedUnsigned32Bits(v)) << v;
            const auto s = static_cast<int32_t>(v);
            stream.WriteCompressedInt32(s);
            // Subtracting the unsigned part leaves the signed size. A non-negative number has no
            // 0xFF on top to drop, so it costs 33 bits.
            EXPECT_EQ(stream.BitsUsed() - ExpectedUnsigned32Bits(v), s < 0 ? ExpectedUnsigned32Bits(~v) : 33) << s;
            uint32_t u = 0;
            int32_t back = 0;
            ASSERT_TRUE(stream.ReadCompressedUInt32(&u));
            ASSERT_TRUE(stream.ReadCompressedInt32(&back));
            EXPECT_EQ(u, v);
            EXPECT_EQ(back, s);
        }
    }
}

TEST(BitStreamRaw, FixedWidthValuesAreLittleEndianAndRoundTrip)
{
    CBitStream stream;
    stream.WriteOne();  // every value below then straddles bytes
    stream.WriteUInt16(0xBEEF);
    stream.WriteInt16(-2);
    stream.WriteInt32(-123456);
    stream.WriteFloat(-1.5f);
    stream.WriteUInt64(0x0102030405060708ull);
    stream.WriteDouble(3.25);
    stream.WriteInt8(-7);
    EXPECT_EQ(stream.BitsUsed(), 1 + 16 + 16 + 32 + 32 + 64 + 64 + 8);

    bool one = false;
    uint16_t u16 = 0;
    int16_t s16 = 0;
    int32_t s32 = 0;
    float f = 0;
    uint64_t u64 = 0;
    double d = 0;
    int8_t s8 = 0;
    ASSERT_TRUE(stream.ReadBool(&one) && stream.ReadUInt16(&u16) && stream.ReadInt16(&s16) && stream.ReadInt32(&s32) &&
                stream.ReadFloat(&f) && stream.ReadUInt64(&u64) && stream.ReadDouble(&d) && stream.ReadInt8(&s8));
    EXPECT_TRUE(one);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(s16, -2);
    EXPECT_EQ(s32, -123456);
    EXPECT_EQ(f, -1.5f);
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_EQ(d, 3.25);
    EXPECT_EQ(s8, -7);

    CBitStream floatStream;
    floatStream.WriteFloat(1.0f);
    // 1.0f is 0x3F800000, stored low byte first.
    EXPECT_EQ(Bytes(floatStream), (std::vector<unsigned char>{0x00, 0x00, 0x80, 0x3F}));
}

TEST(BitStreamRaw, PartialBitsAreAlignedByTheFlag)
{
    CBitStream stream;
    stream.WriteOne();
    stream.WriteZero();
    stream.WriteOne();
    unsigned char out = 0;
    // The bits 101 come out as 00000101 with right alignment and as 10100000 without it. Resetting
    // the position lets the same three bits be read twice.
    ASSERT_TRUE(stream.ReadBits(&out, 3, true));
    EXPECT_EQ(out, 0x05);
    stream.ResetReadPosition();
    ASSERT_TRUE(stream.ReadBits(&out, 3, false));
    EXPECT_EQ(out, 0xA0);

    // Without right alignment a partial write takes the high bits of its source byte.
    CBitStream high;
    const unsigned char source = 0xC0;
    high.WriteBits(&source, 2, false);
    EXPECT_EQ(Bits(high), "11");
}

TEST(BitStreamRaw, BitsAfterTheLastUsedOneAreZeroInAReusedBuffer)
{
    CBitStream stream;
    stream.WriteUInt32(0xFFFFFFFF);
    stream.Reset();
    stream.WriteOne();
    stream.WriteZero();
    // The buffer held ones before Reset; were the rest of the byte not cleared, it would be
    // 10111111, 0xBF.
    EXPECT_EQ(stream.Data()[0], 0x80);
}

TEST(BitStreamRead, EveryReaderFailsPastTheEndAndChangesNothing)
{
    using Reader = std::function<bool(CBitStream&)>;
    struct Row {
        const char* name;
        Reader read;
    };
    // A row returns true when something went wrong: the read succeeded or the checked variable
    // lost its starting value. The bool starts as true so that a stored false would show.
    const std::vector<Row> table = {
        {"bool",
         [](CBitStream& s) {
             bool v = true;
             return s.ReadBool(&v) || !v;
         }},
        {"u8",
         [](CBitStream& s) {
             uint8_t v = 7;
             return s.ReadUInt8(&v) || v != 7;
         }},
        {"u16",
         [](CBitStream& s) {
             uint16_t v = 7;
             return s.ReadUInt16(&v) || v != 7;
         }},
        {"u32",
         [](CBitStream& s) {
             uint32_t v = 7;
             return s.ReadUInt32(&v) || v != 7;
         }},
        {"float",
         [](CBitStream& s) {
             float v = 7;
             return s.ReadFloat(&v) || v != 7;
         }},
        {"u64",
         [](CBitStream& s) {
             uint64_t v = 7;
             return s.ReadUInt64(&v) || v != 7;
         }},
        {"c8",
         [](CBitStream& s) {
             uint8_t v = 7;
             return s.ReadCompressedUInt8(&v) || v != 7;
         }},
        {"c32",
         [](CBitStream& s) {
             uint32_t v = 7;
             return s.ReadCompressedUInt32(&v) || v != 7;
         }},
        {"i32c",
         [](CBitStream& s) {
             int32_t v = 7;
             return s.ReadCompressedInt32(&v) || v != 7;
         }},
        {"bytes",
         [](CBitStream& s) {
             unsigned char v[2] = {7, 7};
             return s.ReadBytes(v, 2) || v[0] != 7;
         }},
    };
    for (const auto& row : table) {
        CBitStream empty;
        EXPECT_FALSE(row.read(empty)) << row.name << " on an empty stream";
        EXPECT_EQ(empty.ReadPosition(), 0) << row.name;

        // Seven bits are short of every raw reader and of a compressed value whose long form is announced.
        CBitStream shortStream;
        // Right aligned, the seven bits are 0000001. The leading 0 announces a full value, which
        // needs at least 8 more bits where 6 are left.
        const unsigned char bits = 0x01;
        shortStream.WriteBits(&bits, 7, true);
        if (std::string(row.name) != "bool") {
            EXPECT_FALSE(row.read(shortStream)) << row.name << " on 7 bits";
            // Compressed readers may have taken the flag before failing, so the position is
            // checked for raw readers alone; a name starting with c or i marks a compressed one.
            if (row.name[0] != 'c' && row.name[0] != 'i') {
                EXPECT_EQ(shortStream.ReadPosition(), 0) << row.name;
            }
        }
    }
}

TEST(BitStreamRead, AlignedReadAlignsEvenWhenItFails)
{
    CBitStream stream;
    stream.WriteOne();
    stream.WriteUInt8(0x42);
    stream.WriteUInt8(0xFF);
    bool bit = false;
    ASSERT_TRUE(stream.ReadBool(&bit));
    unsigned char out[2] = {9, 9};
    // Of the 17 written bits, 9 remain after moving from bit 1 to bit 8, too few for 16. The
    // position stays at 8, so the retry for one byte starts there.
    EXPECT_FALSE(stream.ReadAligned(out, 2));
    EXPECT_EQ(stream.ReadPosition(), 8);
    EXPECT_EQ(out[0], 9);
    EXPECT_TRUE(stream.ReadAligned(out, 1));
    EXPECT_EQ(out[0], 0x7F);  // the last bit of 0x42, then seven bits of 0xFF
    EXPECT_FALSE(stream.ReadAligned(out, 0));
}

TEST(BitStreamRead, SkippingOrSettingCountsNeverReadsOutsideTheBuffer)
{
    CBitStream stream(4);
    // Claims 1000 written bits in a 4-byte buffer; the reads must still stop at 32.
    stream.SetWriteBits(1000);
    uint32_t v = 0;
    EXPECT_TRUE(stream.ReadUInt32(&v));
    EXPECT_FALSE(stream.ReadUInt8(reinterpret_cast<uint8_t*>(&v)));
    stream.ResetReadPosition();
    // From position 0 this gives -16, before the start of the buffer.
    stream.SkipBits(-16);
    EXPECT_FALSE(stream.ReadUInt8(reinterpret_cast<uint8_t*>(&v)));
}

TEST(BitStreamRead, UncheckedBitsAdvanceEvenPastTheWrittenBitsButNeverReadOutsideTheBuffer)
{
    CBitStream stream(1);
    stream.WriteOne();
    stream.WriteZero();
    stream.WriteOne();
    EXPECT_TRUE(stream.ReadBitUnchecked());
    EXPECT_FALSE(stream.ReadBitUnchecked());
    EXPECT_TRUE(stream.ReadBitUnchecked());
    // Past the written bits the zeros of the started byte are read.
    EXPECT_FALSE(stream.ReadBitUnchecked());
    EXPECT_EQ(stream.ReadPosition(), 4);

    stream.SetWriteBits(8);
    stream.WriteOne();  // the ninth bit grows the buffer
    stream.ResetReadPosition();
    stream.SkipBits(8);
    EXPECT_TRUE(stream.ReadBitUnchecked());

    CBitStream tiny(1);
    // Bit 8 is the first one past the 1-byte buffer: the read gives false yet still moves on to 9.
    // From -3 it likewise moves to -2.
    tiny.SkipBits(8);
    EXPECT_FALSE(tiny.ReadBitUnchecked());
    EXPECT_EQ(tiny.ReadPosition(), 9);
    tiny.ResetReadPosition();
    tiny.SkipBits(-3);
    EXPECT_FALSE(tiny.ReadBitUnchecked());
    EXPECT_EQ(tiny.ReadPosition(), -2);
}

TEST(BitStreamAlign, AlignWriteRoundsUpToWholeBytes)
{
    // A count already at a byte boundary stays: 0 gives 0 and 8 gives 8, while 9 goes up to 16.
    for (const auto& [before, after] : std::vector<std::pair<int, int>>{{0, 0}, {1, 8}, {7, 8}, {8, 8}, {9, 16}}) {
        CBitStream stream;
        for (int i = 0; i < before; ++i) {
            stream.WriteOne();
        }
        stream.AlignWrite();
        EXPECT_EQ(stream.BitsUsed(), after) << before;
    }
    CBitStream stream;
    stream.WriteOne();
    const unsigned char bytes[2] = {0xAB, 0xCD};
    // The lone 1 is padded with seven zeros to 0x80 before the bytes are added.
    stream.WriteAligned(bytes, 2);
    EXPECT_EQ(Bytes(stream), (std::vector<unsigned char>{0x80, 0xAB, 0xCD}));
}

TEST(BitStreamOwnership, BorrowedBytesAreReadInPlaceAndNeverWrittenOrFreed)
{
    unsigned char received[6] = {1, 2, 3, 4, 5, 6};
    {
        // The inner block ends the stream's life before received is checked again, so its
        // destructor is covered as well. received is an array on the stack, which must not be
        // freed.
        auto stream = CBitStream::CBitStreamFromData(received, 6, false);
        EXPECT_EQ(stream.BitsUsed(), 48);
        EXPECT_EQ(stream.CapacityBits(), 48);
        EXPECT_EQ(stream.Data(), received);
        EXPECT_FALSE(stream.OwnsData());
        // A write into a borrowing stream copies the bytes first.
        stream.WriteUInt8(7);
        EXPECT_TRUE(stream.OwnsData());
        EXPECT_NE(stream.Data(), received);
        EXPECT_EQ(Bytes(stream), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7}));
    }
    EXPECT_EQ(received[5], 6);
}

TEST(BitStreamOwnership, CopiedAndTakenBuffersAreTheStreamsOwn)
{
    unsigned char received[3] = {0xA, 0xB, 0xC};
    auto copied = CBitStream::CBitStreamFromData(received, 3, true);
    EXPECT_TRUE(copied.OwnsData());
    EXPECT_NE(copied.Data(), received);

    auto borrowed = CBitStream::CBitStreamFromData(received, 3, false);
    borrowed.TakeOwnership();
    EXPECT_TRUE(borrowed.OwnsData());
    EXPECT_NE(borrowed.Data(), received);
    // Changing the source after TakeOwnership shows that the stream reads its own copy.
    received[0] = 0;
    uint8_t first = 0;
    ASSERT_TRUE(borrowed.ReadUInt8(&first));
    EXPECT_EQ(first, 0xA);

    auto nothing = CBitStream::CBitStreamFromData(received, 0, true);
    EXPECT_EQ(nothing.Data(), nullptr);
    // The read must fail before it touches its null target.
    EXPECT_FALSE(nothing.ReadBool(nullptr));

    CBitStream moved = std::move(copied);
    std::unique_ptr<unsigned char[]> out;
    // The return value counts bits, 3 * 8 = 24, and the bytes have followed the move from copied.
    EXPECT_EQ(moved.CopyOut(&out), 24);
    EXPECT_EQ(out[2], 0xC);
}

TEST(BitStreamGrowth, TheThirtyThirdByteDoublesTheNeededCapacity)
{
    CBitStream stream;
    EXPECT_EQ(stream.CapacityBits(), 256);
    for (int i = 0; i < 32; ++i) {
        stream.WriteUInt8(static_cast<uint8_t>(i));
    }
    EXPECT_EQ(stream.CapacityBits(), 256);
    stream.WriteUInt8(32);
    // The 33rd byte needs 264 bits, and that need is doubled, not the old 256: 528 rather than
    // 512.
    EXPECT_EQ(stream.CapacityBits(), 2 * 264);
    for (int i = 0; i < 33; ++i) {
        EXPECT_EQ(stream.Data()[i], i);
    }
}

TEST(BitStreamData, ReplaceDataAndCopyOut)
{
    CBitStream stream;
    stream.WriteUInt32(0xFFFFFFFF);
    const unsigned char source[2] = {0x12, 0x80};
    // Nine bits take all of 0x12, 00010010, and the top bit of 0x80.
    stream.ReplaceData(source, 9);
    EXPECT_EQ(stream.BitsUsed(), 9);
    EXPECT_EQ(Bits(stream), "000100101");
    // A length of zero is ignored, leaving the nine bits in place.
    stream.ReplaceData(source, 0);
    EXPECT_EQ(stream.BitsUsed(), 9);
}

TEST(BitStreamDiagnostics, DumpBitsPrintsUsedBitsPerByte)
{
    CBitStream stream;
    ::testing::internal::CaptureStdout();
    stream.DumpBits();
    stream.WriteUInt8(0x81);
    stream.WriteOne();
    stream.WriteZero();
    stream.DumpBits();
    // The empty stream prints a line of its own; afterwards each byte's used bits are followed by
    // a space, the partial last one included.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "No bits\n10000001 10 \n");
}

}  // namespace
