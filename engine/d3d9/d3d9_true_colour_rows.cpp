#include "engine/d3d9/d3d9_true_colour_rows.h"

#include <immintrin.h>

#include <cstddef>
#include <cstring>

// Every x86-64 processor has SSE2, which moves four pixels a step; a processor with AVX2 moves eight
// with one byte shuffle. The processor is asked once; the words are the same either way.

namespace ox {

namespace {

std::uint32_t Word8888(const std::uint8_t* pixel, std::uint32_t alphaBits)
{
    return (std::uint32_t{pixel[3]} << 24 | std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2]) |
           alphaBits;
}

// Four pixels a step, then one by one.
void WriteRowSse2(std::uint8_t* out, const std::uint8_t* in, std::int32_t width, std::uint32_t alphaBits)
{
    const __m128i greenAlpha = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(alphaBits));
    std::int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x) * 4;
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
        const __m128i both = _mm_and_si128(pixels, redBlue);
        const __m128i swapped = _mm_or_si128(_mm_slli_epi32(both, 16), _mm_srli_epi32(both, 16));
        const __m128i words = _mm_or_si128(_mm_or_si128(_mm_and_si128(pixels, greenAlpha), swapped), alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), words);
    }
    for (; x < width; ++x) {
        const std::uint32_t word = Word8888(in + static_cast<std::ptrdiff_t>(x) * 4, alphaBits);
        std::memcpy(out + static_cast<std::ptrdiff_t>(x) * 4, &word, sizeof word);
    }
}

// Eight pixels a step; what is left of the row goes the SSE2 way.
__attribute__((target("avx2"))) void WriteRowAvx2(std::uint8_t* out, const std::uint8_t* in, std::int32_t width,
                                                  std::uint32_t alphaBits)
{
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                           10, 9, 8, 11, 14, 13, 12, 15);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(alphaBits));
    std::int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x) * 4;
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + at));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at),
                            _mm256_or_si256(_mm256_shuffle_epi8(pixels, order), alpha));
    }
    const std::ptrdiff_t done = static_cast<std::ptrdiff_t>(x) * 4;
    WriteRowSse2(out + done, in + done, width - x, alphaBits);
}

using RowWriter = void (*)(std::uint8_t*, const std::uint8_t*, std::int32_t, std::uint32_t);

RowWriter ChooseRowWriter()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &WriteRowAvx2 : &WriteRowSse2;
}

}  // namespace

void D3D9WriteRowAsWords8888(std::uint8_t* out, const std::uint8_t* in, std::int32_t width, std::uint32_t alphaBits)
{
    static const RowWriter writer = ChooseRowWriter();
    writer(out, in, width, alphaBits);
}

}  // namespace ox
