/*
 * Resizes 32-bit images by giving each destination pixel the weighted mean of the source area
 * beneath it. The two axes are handled apart: ImageResample works out one span for each
 * destination column and row, and AveragePixel combines a column span with a row span. Positions
 * and lengths are 16.16 fixed-point numbers, while the sums are kept as doubles.
 * ImageCreateResampled wraps this for images of other depths by first copying them into a
 * temporary 32-bit image.
 */
#include "engine/core/image_resample.h"

#include <algorithm>
#include <vector>

#include "engine/core/error.h"

namespace ox {

namespace {

constexpr std::int32_t kFixedShift = 16;

// The source pixels under one destination pixel along one axis, each with the 16.16 length it covers.
struct Span {
    // Index of the source pixel that cover[0] belongs to; the following entries belong to the
    // pixels after it.
    std::int32_t first;
    std::vector<std::int64_t> cover;
};

// Shrinking 3 pixels to 2 gives a step of 98304, or 1.5 pixels. Index 0 covers pixel 0 with 65536
// and pixel 1 with 32768; index 1 starts at 98304, so first is 1, and covers pixel 1 with 32768
// and pixel 2 with 65536.
Span SpanOf(std::int32_t destinationIndex, std::int64_t step, std::int32_t sourceLength)
{
    const std::int64_t start = destinationIndex * step;
    const std::int64_t end = start + step;
    Span span{static_cast<std::int32_t>(start >> kFixedShift), {}};
    // The test against sourceLength keeps every listed pixel inside the source, which AveragePixel
    // relies on when it reads them without a check.
    for (std::int64_t pixel = span.first; pixel < sourceLength && (pixel << kFixedShift) < end; ++pixel) {
        const std::int64_t from = std::max(start, pixel << kFixedShift);
        const std::int64_t to = std::min(end, (pixel + 1) << kFixedShift);
        span.cover.push_back(to - from);
    }
    return span;
}

std::vector<Span> SpansOf(std::int32_t destinationLength, std::int32_t sourceLength)
{
    // Widened before the shift because a length of 32768 would already overflow 32 bits. The
    // division rounds down, so the spans cannot run past the source: 10 pixels to 3 give 218453,
    // and the last span ends at 655359 of 655360.
    const std::int64_t step = (static_cast<std::int64_t>(sourceLength) << kFixedShift) / destinationLength;
    std::vector<Span> spans;
    spans.reserve(static_cast<std::size_t>(destinationLength));
    for (std::int32_t i = 0; i < destinationLength; ++i) {
        // The step becomes 0 when the destination is more than 65536 times as long as the source,
        // and a zero step would make every span empty.
        spans.push_back(SpanOf(i, std::max(step, std::int64_t{1}), sourceLength));
    }
    return spans;
}

const std::uint8_t* SourceChannels(const Image* source, std::int32_t x, std::int32_t y)
{
    return ImageRow(source, y) + static_cast<std::size_t>(x) * sizeof(ColorRGBA);
}

void AveragePixel(const Image* source, const Span& columns, const Span& rows, std::uint8_t* out)
{
    double sums[4] = {};
    double total = 0.0;
    for (std::size_t r = 0; r < rows.cover.size(); ++r) {
        for (std::size_t c = 0; c < columns.cover.size(); ++c) {
            // The weight is the covered area. A whole pixel weighs 65536 * 65536 = 4294967296, too
            // much for 32 bits but exact in a double; one covered by half its width weighs half of
            // that.
            const double weight = static_cast<double>(rows.cover[r]) * static_cast<double>(columns.cover[c]);
            const std::uint8_t* channels = SourceChannels(source, columns.first + static_cast<std::int32_t>(c),
                                                          rows.first + static_cast<std::int32_t>(r));
            for (int channel = 0; channel < 4; ++channel) {
                sums[channel] += weight * (channels[channel] / 255.0);
            }
            total += weight;
        }
    }
    for (int channel = 0; channel < 4; ++channel) {
        // Empty spans leave the total at 0; the test avoids dividing by it and gives 0 instead.
        const double average = total > 0.0 ? sums[channel] / total : 0.0;
        // Rounds to nearest. With covers 65536 and 32768 over channel values 0 and 255, the
        // average is one third, and 85 + 0.5 is cut to 85.
        out[channel] = static_cast<std::uint8_t>(std::min(average * 255.0 + 0.5, 255.0));
    }
}

// Must pass for both images before any span is built: SpansOf divides by the destination length,
// and the rows are read and written through the pixel pointer.
bool Resamplable(const Image* image)
{
    if (image->depth != 32) {
        ErrorReport(kPluginIdCore, kErrorImageFormatNotSupported);
        return false;
    }
    if (image->pixels == nullptr || image->width <= 0 || image->height <= 0) {
        ErrorReport(kPluginIdCore, kErrorInvalidArgument);
        return false;
    }
    return true;
}

}  // namespace

Image* ImageResample(Image* destination, const Image* source)
{
    // The destination needs its pixels allocated beforehand. Source pixels are still being read
    // while it is written, so images of different sizes must not share a pixel block.
    if (!Resamplable(destination) || !Resamplable(source)) {
        return nullptr;
    }
    const std::vector<Span> columns = SpansOf(destination->width, source->width);
    const std::vector<Span> rows = SpansOf(destination->height, source->height);
    for (std::int32_t y = 0; y < destination->height; ++y) {
        std::uint8_t* out = ImageRow(destination, y);
        for (std::int32_t x = 0; x < destination->width; ++x) {
            AveragePixel(source, columns[static_cast<std::size_t>(x)], rows[static_cast<std::size_t>(y)],
                         out + static_cast<std::size_t>(x) * sizeof(ColorRGBA));
        }
    }
    destination->flags |= source->flags & kImageGammaCorrected;
    return destination;
}

Image* ImageCreateResampled(const Image* image, std::int32_t width, std::int32_t height)
{
    Image* trueColor = nullptr;
    // Points at the caller's image or at the temporary copy. The caller's image is only read and
    // stays the caller's to destroy.
    const Image* source = image;
    if (image->depth != 32) {
        trueColor = ImageCreate(image->width, image->height, 32);
        // The tests run in order and stop at the first failure, so the temporary may or may not
        // exist here and is destroyed only if it does.
        if (trueColor == nullptr || ImageAllocatePixels(trueColor) == nullptr ||
            ImageCopy(trueColor, image) == nullptr) {
            if (trueColor != nullptr) {
                ImageDestroy(trueColor);
            }
            return nullptr;
        }
        source = trueColor;
    }
    Image* resampled = ImageCreate(width, height, 32);
    if (resampled != nullptr &&
        (ImageAllocatePixels(resampled) == nullptr || ImageResample(resampled, source) == nullptr)) {
        ImageDestroy(resampled);
        resampled = nullptr;
    }
    // Runs whether or not the resampling worked; trueColor is non-null only when a copy was made
    // above.
    if (trueColor != nullptr) {
        ImageDestroy(trueColor);
    }
    return resampled;
}

}  // namespace ox
