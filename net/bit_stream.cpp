/*
 * Packs values into a growing bit buffer and reads them back in the same order. Writes append at
 * m_bitsUsed and pass through Grow, which takes a private copy of borrowed bytes and makes room.
 * Checked reads advance m_readPosition and first ask CanRead, which tests both the written length
 * and the real buffer size. The typed functions turn values into little-endian bytes and leave the
 * bit work to WriteBits and ReadBits. Nothing in the stream marks types or lengths, so a reader
 * must repeat the writer's sequence of calls exactly.
 */
#include "net/bit_stream.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gd {

namespace {

constexpr int kDefaultBytes = 32;

// The buffer starts zeroed, so the bits AlignWrite skips in a fresh buffer are not random memory.
// Zero or fewer bytes give null, which Grow can later reallocate from.
unsigned char* Allocate(int bytes)
{
    return bytes > 0 ? static_cast<unsigned char*>(std::calloc(static_cast<size_t>(bytes), 1)) : nullptr;
}

// Shifts instead of copying memory, so the result is the same on any host: 0x1234 becomes 34 12. A
// negative value is sign-extended by the cast and its low bytes are kept.
template <typename T> void ToLittleEndian(T value, unsigned char* bytes)
{
    for (size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<unsigned char>(static_cast<uint64_t>(value) >> (8 * i));
    }
}

template <typename T> T FromLittleEndian(const unsigned char* bytes)
{
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return static_cast<T>(value);
}

}  // namespace

CBitStream::CBitStream() : CBitStream(kDefaultBytes) {}

CBitStream::CBitStream(int bytes) : CBitStream(Allocate(bytes), std::max(bytes, 0), true)
{
    // The private constructor counts the whole buffer as written, which suits received data. A
    // stream to be written starts empty but keeps its capacity: 32 bytes give 256 bits allocated
    // and 0 used.
    m_bitsUsed = 0;
}

// With null data the real size is 0 whatever bytes says, so reads fail even though m_bitsUsed
// claims content.
CBitStream::CBitStream(unsigned char* data, int bytes, bool owns)
    : m_bitsUsed(bytes * 8), m_bitsAllocated(bytes * 8), m_data(data), m_ownsData(owns), m_bufferBytes(data ? bytes : 0)
{
}

CBitStream::~CBitStream()
{
    Release();
}

CBitStream::CBitStream(CBitStream&& other) noexcept
    : m_bitsUsed(other.m_bitsUsed),
      m_bitsAllocated(other.m_bitsAllocated),
      m_readPosition(other.m_readPosition),
      m_data(other.m_data),
      m_ownsData(other.m_ownsData),
      m_bufferBytes(other.m_bufferBytes)
{
    // Leaves the source empty and without ownership, so its destructor frees nothing. It can be
    // written again: Grow then allocates from null.
    other.m_data = nullptr;
    other.m_ownsData = false;
    other.m_bufferBytes = other.m_bitsUsed = other.m_bitsAllocated = other.m_readPosition = 0;
}

CBitStream& CBitStream::operator=(CBitStream&& other) noexcept
{
    // Moving a stream onto itself would otherwise free the very buffer it is about to take.
    if (this != &other) {
        Release();
        m_bitsUsed = other.m_bitsUsed;
        m_bitsAllocated = other.m_bitsAllocated;
        m_readPosition = other.m_readPosition;
        m_data = other.m_data;
        m_ownsData = other.m_ownsData;
        m_bufferBytes = other.m_bufferBytes;
        other.m_data = nullptr;
        other.m_ownsData = false;
        other.m_bufferBytes = other.m_bitsUsed = other.m_bitsAllocated = other.m_readPosition = 0;
    }
    return *this;
}

void CBitStream::Release()
{
    // Frees owned bytes only and leaves the size fields alone, so callers must set them again or
    // be finished with the object.
    if (m_ownsData) {
        std::free(m_data);
    }
    m_data = nullptr;
}

CBitStream CBitStream::CBitStreamFromData(const unsigned char* bytes, int length, bool copy)
{
    length = std::max(length, 0);
    if (!copy) {
        // Dropping const is acceptable here because Grow copies borrowed bytes before the first
        // write.
        return CBitStream(const_cast<unsigned char*>(bytes), length, false);
    }
    unsigned char* own = Allocate(length);
    if (own) {
        std::memcpy(own, bytes, static_cast<size_t>(length));
    }
    return CBitStream(own, length, true);
}

void CBitStream::TakeOwnership()
{
    if (m_ownsData) {
        return;
    }
    // Copies the declared capacity rounded up to bytes, so 12 bits take 2 bytes, but no more than
    // the buffer really holds, since SetCapacityBits can raise the figure freely.
    const int bytes = m_bitsAllocated < 1 ? 0 : std::min((m_bitsAllocated + 7) / 8, m_bufferBytes);
    unsigned char* own = Allocate(bytes);
    if (own) {
        std::memcpy(own, m_data, static_cast<size_t>(bytes));
    }
    m_data = own;
    m_bufferBytes = bytes;
    m_ownsData = true;
}

void CBitStream::Reset()
{
    // The old bytes stay in place. WriteBits assigns a byte when it starts one at bit 0, so they
    // don't mix into the next message.
    m_bitsUsed = 0;
    m_readPosition = 0;
}

void CBitStream::ResetReadPosition()
{
    m_readPosition = 0;
}

// Reserves twice what is needed whenever the next bit would fall beyond the buffer, so that a
// message built field by field reallocates only a few times.
void CBitStream::Grow(int count)
{
    if (count <= 0) {
        return;
    }
    // A write never touches borrowed bytes: the stream copies them first.
    TakeOwnership();
    // The sum is taken in 64 bits because two large int counts could overflow.
    int64_t needed = static_cast<int64_t>(m_bitsUsed) + count;
    // Compares the index of the last bit needed with the buffer. With 250 bits used in 32 bytes,
    // 16 more need 266; bit 265 lies in byte 33, so 532 bits are reserved, which is 67 bytes.
    if (needed > 0 && (needed - 1) / 8 >= m_bufferBytes) {
        needed *= 2;
        const int bytes = static_cast<int>((needed + 7) / 8);
        auto* grown = static_cast<unsigned char*>(std::realloc(m_data, static_cast<size_t>(bytes)));
        // Writes return nothing, so a failed allocation can't be reported and the program stops.
        if (!grown) {
            std::abort();
        }
        // realloc leaves the added bytes undefined; clearing them keeps the zeroed state that
        // Allocate established.
        std::memset(grown + m_bufferBytes, 0, static_cast<size_t>(bytes - m_bufferBytes));
        m_data = grown;
        m_bufferBytes = bytes;
    }
    if (needed > m_bitsAllocated) {
        m_bitsAllocated = static_cast<int>(needed);
    }
}

void CBitStream::WriteBits(const unsigned char* source, int count, bool rightAligned)
{
    if (count <= 0) {
        return;
    }
    Grow(count);
    // Stays valid for the whole loop, since every pass but the last advances by exactly 8 bits.
    const int offset = m_bitsUsed % 8;
    while (count > 0) {
        unsigned char b = *source++;
        if (count < 8 && rightAligned) {
            // A right-aligned partial byte has its bits at the low end, while the stream fills
            // from the high end: 4 bits of 0x05 become 0x50.
            b = static_cast<unsigned char>(b << (8 - count));
        }
        unsigned char* target = m_data + m_bitsUsed / 8;
        if (offset == 0) {
            *target = b;
        } else {
            *target |= static_cast<unsigned char>(b >> offset);
            // Spills only when the bits don't fit. At offset 6, four bits 0x50 put 01 into this
            // byte and 0x40 into the next; at offset 3, five bits just fit, and touching target[1]
            // could pass the end of the buffer. Assigning the next byte also clears what it held.
            if (8 - offset < count) {
                target[1] = static_cast<unsigned char>(b << (8 - offset));
            }
        }
        m_bitsUsed += count < 8 ? count : 8;
        count -= 8;
    }
}

void CBitStream::WriteZero()
{
    const unsigned char zero = 0;
    WriteBits(&zero, 1, true);
}

void CBitStream::WriteOne()
{
    const unsigned char one = 1;
    WriteBits(&one, 1, true);
}

void CBitStream::WriteBool(bool value)
{
    if (value) {
        WriteOne();
    } else {
        WriteZero();
    }
}

void CBitStream::WriteBytes(const void* source, int count)
{
    WriteBits(static_cast<const unsigned char*>(source), count * 8, true);
}

template <typename T> void CBitStream::WriteRawValue(T value)
{
    unsigned char bytes[sizeof(T)];
    ToLittleEndian(value, bytes);
    WriteBits(bytes, 8 * sizeof(T), true);
}

void CBitStream::WriteUInt8(uint8_t value)
{
    WriteRawValue(value);
}
void CBitStream::WriteInt8(int8_t value)
{
    WriteRawValue(value);
}
void CBitStream::WriteUInt16(uint16_t value)
{
    WriteRawValue(value);
}
void CBitStream::WriteInt16(int16_t value)
{
    WriteRawValue(value);
}
void CBitStream::WriteUInt32(uint32_t value)
{
    WriteRawValue(value);
}
void CBitStream::WriteInt32(int32_t value)
{
    WriteRawValue(value);
}
void CBitStream::WriteUInt64(uint64_t value)
{
    WriteRawValue(value);
}

void CBitStream::WriteFloat(float value)
{
    uint32_t bits;
    // Copies the bit pattern, so a float travels in the same byte order as an integer and comes
    // back bit for bit.
    std::memcpy(&bits, &value, sizeof bits);
    WriteUInt32(bits);
}

void CBitStream::WriteDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteUInt64(bits);
}

// Leading bytes equal to the fill (0x00 unsigned, 0xFF signed) cost one bit each; a last byte whose
// high nibble is the fill's costs 1 + 4 bits.
void CBitStream::WriteCompressed(const unsigned char* source, int sizeBits, bool unsignedData)
{
    const unsigned char fill = unsignedData ? 0x00 : 0xFF;
    // Runs from the most significant byte down. An unsigned 32-bit 5 costs three ones, another one
    // and 0101: 8 bits instead of 32. A signed -3 is FD FF FF FF and also takes 8, but a signed 5
    // has no FF on top and takes 33.
    for (int i = sizeBits / 8 - 1; i > 0; --i) {
        if (source[i] == fill) {
            WriteOne();
            continue;
        }
        WriteZero();
        // After the zero flag all remaining bytes follow whole, lowest first. Unsigned 32-bit 300
        // is 2C 01 00 00: two ones, a zero and 16 bits, 19 in all.
        WriteBits(source, (i + 1) * 8, true);
        return;
    }
    if ((source[0] & 0xF0) == (fill & 0xF0)) {
        WriteOne();
        const unsigned char low = source[0] & 0x0F;
        WriteBits(&low, 4, true);
    } else {
        WriteZero();
        WriteBits(source, 8, true);
    }
}

template <typename T> void CBitStream::WriteCompressedValue(T value, bool unsignedData)
{
    unsigned char bytes[sizeof(T)];
    ToLittleEndian(value, bytes);
    WriteCompressed(bytes, 8 * sizeof(T), unsignedData);
}

void CBitStream::WriteCompressedUInt8(uint8_t value)
{
    WriteCompressedValue(value, true);
}
void CBitStream::WriteCompressedInt8(int8_t value)
{
    WriteCompressedValue(value, false);
}
void CBitStream::WriteCompressedUInt16(uint16_t value)
{
    WriteCompressedValue(value, true);
}
void CBitStream::WriteCompressedInt16(int16_t value)
{
    WriteCompressedValue(value, false);
}
void CBitStream::WriteCompressedUInt32(uint32_t value)
{
    WriteCompressedValue(value, true);
}
void CBitStream::WriteCompressedInt32(int32_t value)
{
    WriteCompressedValue(value, false);
}

void CBitStream::AlignWrite()
{
    if (m_bitsUsed % 8 != 0) {
        const int padding = 8 - m_bitsUsed % 8;
        // Padding needs room as well, or m_bitsUsed could move past the buffer.
        Grow(padding);
        m_bitsUsed += padding;
    }
}

void CBitStream::WriteAligned(const void* source, int count)
{
    // Padding is written even when count is zero, so such a call can still lengthen the message.
    AlignWrite();
    if (count <= 0) {
        return;
    }
    Grow(count * 8);
    std::memcpy(m_data + m_bitsUsed / 8, source, static_cast<size_t>(count));
    m_bitsUsed += count * 8;
}

void CBitStream::ReplaceData(const unsigned char* source, int countBits)
{
    if (countBits < 1) {
        return;
    }
    Grow(countBits);
    // Overwrites from the start of the buffer in whole bytes, so source must hold the rounded-up
    // size: 12 bits read 2 bytes. The read position is not moved.
    std::memcpy(m_data, source, static_cast<size_t>((countBits + 7) / 8));
    m_bitsUsed = countBits;
}

void CBitStream::SetWriteBits(int count)
{
    // Moves only the end mark. It may land beyond the buffer; the next write makes room up to it
    // and CanRead refuses what isn't there.
    m_bitsUsed = std::max(count, 0);
}

void CBitStream::SetCapacityBits(int count)
{
    m_bitsAllocated = count;
}

// Bits beyond the real buffer are never read, whatever SetWriteBits or SkipBits made of the counts.
bool CBitStream::CanRead(int count) const
{
    const int64_t end = static_cast<int64_t>(m_readPosition) + count;
    return count >= 0 && m_readPosition >= 0 && end <= m_bitsUsed && end <= static_cast<int64_t>(m_bufferBytes) * 8;
}

bool CBitStream::ReadBits(unsigned char* destination, int count, bool rightAligned)
{
    // Tested before the destination is cleared, which is how a failed read leaves it untouched.
    if (!CanRead(count)) {
        return false;
    }
    std::memset(destination, 0, static_cast<size_t>((count + 7) / 8));
    const int offset = m_readPosition % 8;
    while (count > 0) {
        const unsigned char* from = m_data + m_readPosition / 8;
        *destination |= static_cast<unsigned char>(from[0] << offset);
        // The second byte is read only when the request crosses into it, so a read ending in the
        // buffer's last byte never looks beyond it.
        if (offset > 0 && count > 8 - offset) {
            *destination |= static_cast<unsigned char>(from[1] >> (8 - offset));
        }
        count -= 8;
        // A negative count is the number of unused bits in the last byte. Reading 4 bits leaves
        // -4: the byte 0x50 is shifted down to 0x05 and the position advances by 8 - 4 = 4.
        if (count < 0) {
            if (rightAligned) {
                *destination = static_cast<unsigned char>(*destination >> -count);
            }
            m_readPosition += 8 + count;
        } else {
            m_readPosition += 8;
        }
        ++destination;
    }
    return true;
}

bool CBitStream::ReadBool(bool* out)
{
    unsigned char bit;
    if (!ReadBits(&bit, 1, true)) {
        return false;
    }
    *out = bit != 0;
    return true;
}

bool CBitStream::ReadBitUnchecked()
{
    const int position = m_readPosition;
    // Stops at INT_MAX, where one more step would overflow.
    if (m_readPosition < INT_MAX) {
        ++m_readPosition;
    }
    if (position < 0 || position / 8 >= m_bufferBytes) {
        return false;
    }
    return (m_data[position / 8] & (0x80 >> (position % 8))) != 0;
}

bool CBitStream::ReadBytes(void* destination, int count)
{
    // Guards the multiplication by 8 below; ReadBits would otherwise be handed an overflowed
    // count.
    if (count > INT_MAX / 8) {
        return false;
    }
    return ReadBits(static_cast<unsigned char*>(destination), count * 8, true);
}

template <typename T> bool CBitStream::ReadRawValue(T* out)
{
    unsigned char bytes[sizeof(T)];
    if (!ReadBits(bytes, 8 * sizeof(T), true)) {
        return false;
    }
    *out = FromLittleEndian<T>(bytes);
    return true;
}

bool CBitStream::ReadUInt8(uint8_t* out)
{
    return ReadRawValue(out);
}
bool CBitStream::ReadInt8(int8_t* out)
{
    return ReadRawValue(out);
}
bool CBitStream::ReadUInt16(uint16_t* out)
{
    return ReadRawValue(out);
}
bool CBitStream::ReadInt16(int16_t* out)
{
    return ReadRawValue(out);
}
bool CBitStream::ReadUInt32(uint32_t* out)
{
    return ReadRawValue(out);
}
bool CBitStream::ReadInt32(int32_t* out)
{
    return ReadRawValue(out);
}
bool CBitStream::ReadUInt64(uint64_t* out)
{
    return ReadRawValue(out);
}

bool CBitStream::ReadFloat(float* out)
{
    uint32_t bits;
    if (!ReadUInt32(&bits)) {
        return false;
    }
    std::memcpy(out, &bits, sizeof bits);
    return true;
}

bool CBitStream::ReadDouble(double* out)
{
    uint64_t bits;
    if (!ReadUInt64(&bits)) {
        return false;
    }
    std::memcpy(out, &bits, sizeof bits);
    return true;
}

bool CBitStream::ReadCompressed(unsigned char* destination, int sizeBits, bool unsignedData)
{
    const unsigned char fill = unsignedData ? 0x00 : 0xFF;
    bool bit;
    // Mirrors WriteCompressed flag by flag: a one means the byte equals the fill, a zero means
    // bytes 0 to i follow whole.
    for (int i = sizeBits / 8 - 1; i > 0; --i) {
        if (!ReadBool(&bit)) {
            return false;
        }
        if (!bit) {
            return ReadBits(destination, (i + 1) * 8, true);
        }
        destination[i] = fill;
    }
    if (!ReadBool(&bit)) {
        return false;
    }
    if (!bit) {
        return ReadBits(destination, 8, true);
    }
    if (!ReadBits(destination, 4, true)) {
        return false;
    }
    // Only the low nibble was sent, and the fill supplies the high one: a signed 0x0D becomes
    // 0xFD, the low byte of -3.
    destination[0] |= fill & 0xF0;
    return true;
}

template <typename T> bool CBitStream::ReadCompressedValue(T* out, bool unsignedData)
{
    // Decoding goes into a local array, so a failure halfway leaves the caller's value alone.
    unsigned char bytes[sizeof(T)] = {};
    if (!ReadCompressed(bytes, 8 * sizeof(T), unsignedData)) {
        return false;
    }
    *out = FromLittleEndian<T>(bytes);
    return true;
}

bool CBitStream::ReadCompressedUInt8(uint8_t* out)
{
    return ReadCompressedValue(out, true);
}
bool CBitStream::ReadCompressedInt8(int8_t* out)
{
    return ReadCompressedValue(out, false);
}
bool CBitStream::ReadCompressedUInt16(uint16_t* out)
{
    return ReadCompressedValue(out, true);
}
bool CBitStream::ReadCompressedInt16(int16_t* out)
{
    return ReadCompressedValue(out, false);
}
bool CBitStream::ReadCompressedUInt32(uint32_t* out)
{
    return ReadCompressedValue(out, true);
}
bool CBitStream::ReadCompressedInt32(int32_t* out)
{
    return ReadCompressedValue(out, false);
}

void CBitStream::AlignRead()
{
    if (m_readPosition % 8 != 0) {
        // Moves up to the next byte boundary, 13 to 16 for example, and matches the padding
        // AlignWrite leaves.
        m_readPosition += 8 - m_readPosition % 8;
    }
}

bool CBitStream::ReadAligned(void* destination, int count)
{
    // Refused before the position is aligned; the upper limit keeps count * 8 within an int.
    if (count < 1 || count > INT_MAX / 8) {
        return false;
    }
    AlignRead();
    if (!CanRead(count * 8)) {
        return false;
    }
    std::memcpy(destination, m_data + m_readPosition / 8, static_cast<size_t>(count));
    m_readPosition += count * 8;
    return true;
}

void CBitStream::SkipBits(int count)
{
    // Unchecked, and a negative count steps back; later reads test the position before they touch
    // memory.
    m_readPosition += count;
}

int CBitStream::CopyOut(std::unique_ptr<unsigned char[]>* out) const
{
    const int bytes = BytesUsed();
    // The array is zeroed because m_bitsUsed may exceed the real buffer; bytes with no source then
    // read as 0.
    out->reset(new unsigned char[static_cast<size_t>(bytes)]());
    std::memcpy(out->get(), m_data, static_cast<size_t>(std::min(bytes, m_bufferBytes)));
    return m_bitsUsed;
}

void CBitStream::DumpBits() const
{
    if (m_bitsUsed <= 0) {
        std::printf("No bits\n");
        return;
    }
    const int bytes = std::min(BytesUsed(), m_bufferBytes);
    for (int byte = 0; byte < bytes; ++byte) {
        // The last used byte prints only its written bits: 12 bits give (11 % 8) + 1 = 4, and 16
        // bits give a full 8.
        const int last = byte == BytesUsed() - 1 ? (m_bitsUsed - 1) % 8 + 1 : 8;
        for (int bit = 0; bit < last; ++bit) {
            std::putchar(m_data[byte] & (0x80 >> bit) ? '1' : '0');
        }
        std::putchar(' ');
    }
    std::putchar('\n');
}

}  // namespace gd
