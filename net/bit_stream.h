#pragma once

#include <cstdint>
#include <memory>

namespace gd {

// The buffer every game message is built in and parsed from. Its bit order and compressed integer
// form are the wire format of the game's messages: bit k lies in byte k / 8 under the mask
// 0x80 >> (k % 8), and multi-byte raw values are written least significant byte first.
// Lengths are in bits unless a name says bytes.
class CBitStream {
public:
    // Empty, owning a 32-byte buffer.
    CBitStream();
    // Empty, owning a buffer of the given number of bytes.
    explicit CBitStream(int bytes);
    ~CBitStream();

    CBitStream(CBitStream&& other) noexcept;
    CBitStream& operator=(CBitStream&& other) noexcept;
    CBitStream(const CBitStream&) = delete;
    CBitStream& operator=(const CBitStream&) = delete;

    // A stream over length received bytes. With copy set it owns a copy; without it, it borrows the
    // bytes, which must outlive it.
    static CBitStream CBitStreamFromData(const unsigned char* bytes, int length, bool copy);

    // A borrowing stream copies its bytes into a buffer of its own.
    void TakeOwnership();
    void Reset();
    void ResetReadPosition();

    void WriteBits(const unsigned char* source, int count, bool rightAligned);
    void WriteZero();
    void WriteOne();
    void WriteBool(bool value);
    void WriteBytes(const void* source, int count);

    void WriteUInt8(uint8_t value);
    void WriteInt8(int8_t value);
    void WriteUInt16(uint16_t value);
    void WriteInt16(int16_t value);
    void WriteUInt32(uint32_t value);
    void WriteInt32(int32_t value);
    void WriteFloat(float value);
    void WriteUInt64(uint64_t value);
    void WriteDouble(double value);

    // source holds sizeBits / 8 bytes, least significant first.
    void WriteCompressed(const unsigned char* source, int sizeBits, bool unsignedData);
    void WriteCompressedUInt8(uint8_t value);
    void WriteCompressedInt8(int8_t value);
    void WriteCompressedUInt16(uint16_t value);
    void WriteCompressedInt16(int16_t value);
    void WriteCompressedUInt32(uint32_t value);
    void WriteCompressedInt32(int32_t value);

    void AlignWrite();
    void WriteAligned(const void* source, int count);
    void ReplaceData(const unsigned char* source, int countBits);
    void SetWriteBits(int count);
    void SetCapacityBits(int count);

    // Every read returns false when it would run past the bits written; it then leaves the read
    // position and the destination as they were.
    bool ReadBits(unsigned char* destination, int count, bool rightAligned);
    bool ReadBool(bool* out);
    // The bit at the read position, then one bit on, without looking at the bits written. A position
    // outside the real buffer (after SkipBits or SetWriteBits) gives false and touches no memory.
    bool ReadBitUnchecked();
    bool ReadBytes(void* destination, int count);

    bool ReadUInt8(uint8_t* out);
    bool ReadInt8(int8_t* out);
    bool ReadUInt16(uint16_t* out);
    bool ReadInt16(int16_t* out);
    bool ReadUInt32(uint32_t* out);
    bool ReadInt32(int32_t* out);
    bool ReadFloat(float* out);
    bool ReadUInt64(uint64_t* out);
    bool ReadDouble(double* out);

    // Fills destination (sizeBits / 8 bytes, least significant first) as it goes: on failure the
    // higher bytes and the bits already consumed stay as they are. The typed readers below change
    // their output only on success.
    bool ReadCompressed(unsigned char* destination, int sizeBits, bool unsignedData);
    bool ReadCompressedUInt8(uint8_t* out);
    bool ReadCompressedInt8(int8_t* out);
    bool ReadCompressedUInt16(uint16_t* out);
    bool ReadCompressedInt16(int16_t* out);
    bool ReadCompressedUInt32(uint32_t* out);
    bool ReadCompressedInt32(int32_t* out);

    void AlignRead();
    // Aligns the read position even when the copy then fails.
    bool ReadAligned(void* destination, int count);
    void SkipBits(int count);

    int BitsUsed() const { return m_bitsUsed; }
    int BytesUsed() const { return (m_bitsUsed + 7) / 8; }
    int CapacityBits() const { return m_bitsAllocated; }
    int ReadPosition() const { return m_readPosition; }
    int UnreadBits() const { return m_bitsUsed - m_readPosition; }
    const unsigned char* Data() const { return m_data; }
    bool OwnsData() const { return m_ownsData; }
    // A copy of the used bytes; returns the bits used.
    int CopyOut(std::unique_ptr<unsigned char[]>* out) const;

    // Prints the bits to standard output, byte by byte.
    void DumpBits() const;

private:
    CBitStream(unsigned char* data, int bytes, bool owns);

    void Grow(int count);
    void Release();
    bool CanRead(int count) const;
    template <typename T> void WriteRawValue(T value);
    template <typename T> void WriteCompressedValue(T value, bool unsignedData);
    template <typename T> bool ReadRawValue(T* out);
    template <typename T> bool ReadCompressedValue(T* out, bool unsignedData);

    int m_bitsUsed = 0;
    int m_bitsAllocated = 0;
    int m_readPosition = 0;
    unsigned char* m_data = nullptr;
    bool m_ownsData = false;
    // The real size of data_, which SetCapacityBits cannot change: every access stays inside it.
    int m_bufferBytes = 0;
};

}  // namespace gd
