/*
 * Reduces the colours of images to a palette by means of a sixteen-way tree in which each level
 * takes one bit from each of the four channels. Init builds the bit table and the root, AddImage
 * gathers weighted colours in the leaves, and MakePalette sums them up the tree, splits the colour
 * space into boxes if there are too many leaves, and numbers the leaves. MatchImage then follows
 * the same paths to read those numbers. The tree depth and bit table are shared by all quantizers,
 * so the depth has to be set before Init and left alone until matching is done.
 */
#include "engine/core/palette_quantizer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/error.h"
#include "engine/core/free_list.h"

namespace ox {

namespace {

constexpr MemoryHint kHintNodes = 0x30411;
constexpr std::uint32_t kNodesPerBlock = 1024;
// A channel has eight bits and each level uses one of them; eight levels of four bits also just
// fill a 32-bit path.
constexpr std::int32_t kMaxDepth = 8;
constexpr std::int32_t kInterleaveEntries = 256;

// Red and blue weighted against green as in the luma weights 0.299, 0.587 and 0.114; alpha 1.
constexpr float kChannelWeights[kPaletteQuantizerChannels] = {0.5093697f, 1.0f, 0.19420783f, 1.0f};
// The reciprocals of the weights above, so the two tables must change together.
constexpr float kInverseChannelWeights[kPaletteQuantizerChannels] = {1.9632107f, 1.0f, 5.1491227f, 1.0f};
// Slightly above 255 so that rounding errors do not make the truncating cast lose a step: a mean
// of 100 comes out near 100.39 and is stored as 100.
constexpr float kMeanScale = 255.99f;

std::int32_t treeDepth = 6;
std::uint32_t interleave[kInterleaveEntries];

using Coordinates = std::int32_t[kPaletteQuantizerChannels];

std::uint8_t Channel(const ColorRGBA& color, std::int32_t channel)
{
    const std::uint8_t channels[kPaletteQuantizerChannels] = {color.red, color.green, color.blue, color.alpha};
    return channels[channel];
}

// Byte 0 of the colour is bit 3 of each level's child index, byte 3 bit 0.
std::uint32_t PathOf(const ColorRGBA& color)
{
    // Only the top treeDepth bits of a channel choose the path. At depth 6, opaque pure red gives
    // 0x888888 from red and 0x111111 from alpha, so the path is 0x999999 and child 9 is taken at
    // every level.
    const std::int32_t shift = kMaxDepth - treeDepth;
    std::uint32_t path = 0;
    for (std::int32_t channel = 0; channel < kPaletteQuantizerChannels; ++channel) {
        path |= interleave[Channel(color, channel) >> shift] << (kPaletteQuantizerChannels - 1 - channel);
    }
    return path;
}

// Level 0 sits in the lowest four bits and holds the most significant bit of each channel, as the
// table built in PaletteQuantizerInit arranges it.
std::int32_t ChildIndex(std::uint32_t path, std::int32_t level)
{
    return static_cast<std::int32_t>((path >> (4 * level)) & 0xF);
}

// The coordinates of a child, one more bit per channel.
void ChildCoordinates(const Coordinates parent, std::int32_t child, Coordinates out)
{
    for (std::int32_t channel = 0; channel < kPaletteQuantizerChannels; ++channel) {
        out[channel] = (parent[channel] << 1) | ((child >> (kPaletteQuantizerChannels - 1 - channel)) & 1);
    }
}

// Both weights must be positive; Merge and Remainder deal with empty statistics before they call
// this.
float SquaredDistanceOfMeans(const ColorStatistics& a, const ColorStatistics& b)
{
    float distance = 0.0f;
    for (std::int32_t channel = 0; channel < kPaletteQuantizerChannels; ++channel) {
        const float difference = a.sums[channel] / a.weight - b.sums[channel] / b.weight;
        distance += difference * difference;
    }
    return distance;
}

// The variance field is a weighted sum of squared deviations, not divided by the weight. Joining
// two groups adds the spread between their means: two colours of weight 1 at 0 and 1 on one
// channel add 1 / (1 + 1) = 0.5, the sum of their squared distances from 0.5.
ColorStatistics Merge(const ColorStatistics& a, const ColorStatistics& b)
{
    // An empty side has no mean, and its weight would be a divisor below.
    if (!(a.weight > 0.0f)) {
        return b;
    }
    if (!(b.weight > 0.0f)) {
        return a;
    }
    ColorStatistics merged{a.weight + b.weight, {}, 0.0f};
    for (std::int32_t channel = 0; channel < kPaletteQuantizerChannels; ++channel) {
        merged.sums[channel] = a.sums[channel] + b.sums[channel];
    }
    merged.variance = a.variance + b.variance + SquaredDistanceOfMeans(a, b) / (1.0f / a.weight + 1.0f / b.weight);
    return merged;
}

// The statistics of the whole less a part of it.
ColorStatistics Remainder(const ColorStatistics& whole, const ColorStatistics& part)
{
    if (!(part.weight > 0.0f)) {
        return whole;
    }
    ColorStatistics rest{whole.weight - part.weight, {}, 0.0f};
    if (!(rest.weight > 0.0f)) {
        return ColorStatistics{};
    }
    for (std::int32_t channel = 0; channel < kPaletteQuantizerChannels; ++channel) {
        rest.sums[channel] = whole.sums[channel] - part.sums[channel];
    }
    // Solves the sum in Merge for the missing part. Subtracting nearly equal floats can end just
    // below zero, hence the clamp.
    const float between = SquaredDistanceOfMeans(part, rest) / (1.0f / part.weight + 1.0f / rest.weight);
    rest.variance = std::max(0.0f, whole.variance - part.variance - between);
    return rest;
}

ColorRGBA MeanColor(const ColorStatistics& statistics)
{
    std::uint8_t channels[kPaletteQuantizerChannels] = {};
    // Empty statistics skip the loop and give a colour of four zeros.
    for (std::int32_t channel = 0; channel < kPaletteQuantizerChannels && statistics.weight > 0.0f; ++channel) {
        const float value = statistics.sums[channel] / statistics.weight * kInverseChannelWeights[channel] * kMeanScale;
        channels[channel] = value >= 255.0f ? 255 : value > 0.0f ? static_cast<std::uint8_t>(value) : 0;
    }
    return ColorRGBA{channels[0], channels[1], channels[2], channels[3]};
}

bool Palettised(const Image* image)
{
    return image->depth == 4 || image->depth == 8;
}

// Pixels of a depth the quantizer reads, with the palette they need.
bool HasColors(const Image* image)
{
    return image->pixels != nullptr && (Palettised(image) ? image->palette != nullptr : image->depth == 32);
}

ColorRGBA PixelColor(const Image* image, const std::uint8_t* row, std::int32_t x)
{
    if (Palettised(image)) {
        // Indices are read one per byte, at depth 4 as well as at depth 8.
        return ImagePaletteColor(image, row[x]);
    }
    ColorRGBA color;
    std::memcpy(&color, row + static_cast<std::size_t>(x) * sizeof color, sizeof color);
    return color;
}

PaletteQuantizerNode* NewNode(PaletteQuantizer* quantizer)
{
    // The entry is reset before use because the tree relies on null children and zero sums in a
    // new node.
    auto* node = static_cast<PaletteQuantizerNode*>(FreeListAlloc(quantizer->nodes, kHintNodes));
    if (node != nullptr) {
        *node = PaletteQuantizerNode{};
    }
    return node;
}

bool AddColor(PaletteQuantizer* quantizer, const ColorRGBA& color, float weight)
{
    const std::uint32_t path = PathOf(color);
    PaletteQuantizerNode* node = quantizer->root;
    for (std::int32_t level = 0; level < treeDepth; ++level) {
        // A reference to the parent's slot, so that assigning a new node also links it into the
        // tree. Nodes made before a failed allocation stay linked and are released with the free
        // list.
        PaletteQuantizerNode*& child = node->children[ChildIndex(path, level)];
        if (child == nullptr && (child = NewNode(quantizer)) == nullptr) {
            return false;
        }
        node = child;
    }
    // Leaves sum only the bits that the path leaves out, which keeps the sums small and precise.
    // At depth 6 the mask is 3: a value of 201 adds 1 here, and its coordinate 50 gives back the
    // other 200 in Finalise. At this stage the variance is a plain sum of squares.
    const std::int32_t lowBits = (1 << (kMaxDepth - treeDepth)) - 1;
    ColorStatistics& statistics = node->statistics;
    statistics.weight += weight;
    for (std::int32_t channel = 0; channel < kPaletteQuantizerChannels; ++channel) {
        const float value = static_cast<float>(Channel(color, channel) & lowBits) / 255.0f * kChannelWeights[channel];
        statistics.sums[channel] += weight * value;
        statistics.variance += weight * value * value;
    }
    return true;
}

// Leaves get their deviations and full colours; inner nodes the merge of their children.
void Finalise(PaletteQuantizerNode* node, std::int32_t level, const Coordinates coordinates)
{
    ColorStatistics& statistics = node->statistics;
    if (level == treeDepth) {
        if (!(statistics.weight > 0.0f)) {
            return;
        }
        float squaredSums = 0.0f;
        for (const float sum : statistics.sums) {
            squaredSums += sum * sum;
        }
        // Turns the sum of squares into squared deviations from the mean. This is done before the
        // coordinate offset is added, since a shift common to the whole leaf does not change its
        // spread.
        statistics.variance = std::max(0.0f, statistics.variance - squaredSums / statistics.weight);
        const std::int32_t shift = kMaxDepth - treeDepth;
        for (std::int32_t channel = 0; channel < kPaletteQuantizerChannels; ++channel) {
            // Adds the offset in place, so finalising the same leaf twice would count it twice.
            statistics.sums[channel] += statistics.weight * static_cast<float>(coordinates[channel] << shift) / 255.0f *
                                        kChannelWeights[channel];
        }
        return;
    }
    // Inner nodes are rebuilt from nothing, and each child is finalised before it is merged.
    statistics = ColorStatistics{};
    for (std::int32_t child = 0; child < kPaletteQuantizerChildren; ++child) {
        if (node->children[child] != nullptr) {
            Coordinates childCoordinates;
            ChildCoordinates(coordinates, child, childCoordinates);
            Finalise(node->children[child], level + 1, childCoordinates);
            statistics = Merge(statistics, node->children[child]->statistics);
        }
    }
}

enum class Overlap {
    kNone,
    kPartial,
    kInside
};

// How the coordinates of a node whose sides are 2^span long lie against the box.
Overlap OverlapOf(const Coordinates coordinates, std::int32_t span, const PaletteQuantizerBox& box)
{
    Overlap overlap = Overlap::kInside;
    for (std::int32_t channel = 0; channel < kPaletteQuantizerChannels; ++channel) {
        // Sides and box limits are half open. With a span of 4, coordinate 3 covers 48 up to but
        // not including 64, so a box starting at 50 overlaps it in part and one starting at 64 not
        // at all. A leaf has span 0 and side 1, so it is either inside or outside and never
        // partial.
        const std::int32_t start = coordinates[channel] << span;
        const std::int32_t end = (coordinates[channel] + 1) << span;
        if (end <= box.minimum[channel] || start >= box.maximum[channel]) {
            return Overlap::kNone;
        }
        if (start < box.minimum[channel] || end > box.maximum[channel]) {
            overlap = Overlap::kPartial;
        }
    }
    return overlap;
}

// Visits the leaves in child order, or only those inside the box when one is given.
template <typename Visit>
void ForLeaves(PaletteQuantizerNode* node, std::int32_t level, const Coordinates coordinates,
               const PaletteQuantizerBox* box, Visit& visit)
{
    // The visitor is passed by reference through the recursion, so a counter it holds runs on
    // across the whole tree.
    if (level == treeDepth) {
        visit(node);
        return;
    }
    for (std::int32_t child = 0; child < kPaletteQuantizerChildren; ++child) {
        Coordinates childCoordinates;
        ChildCoordinates(coordinates, child, childCoordinates);
        if (node->children[child] != nullptr &&
            (box == nullptr || OverlapOf(childCoordinates, treeDepth - level - 1, *box) != Overlap::kNone)) {
            ForLeaves(node->children[child], level + 1, childCoordinates, box, visit);
        }
    }
}

// A node wholly inside the box adds its finalised statistics at once.
ColorStatistics GatherNode(const PaletteQuantizerNode* node, std::int32_t level, const Coordinates coordinates,
                           const PaletteQuantizerBox& box)
{
    const Overlap overlap = OverlapOf(coordinates, treeDepth - level, box);
    if (overlap == Overlap::kInside) {
        return node->statistics;
    }
    ColorStatistics statistics{};
    // A node outside the box skips the loop and returns empty statistics; only a partial overlap
    // descends.
    for (std::int32_t child = 0; overlap == Overlap::kPartial && child < kPaletteQuantizerChildren; ++child) {
        if (node->children[child] != nullptr) {
            Coordinates childCoordinates;
            ChildCoordinates(coordinates, child, childCoordinates);
            statistics = Merge(statistics, GatherNode(node->children[child], level + 1, childCoordinates, box));
        }
    }
    return statistics;
}

// Needs a finalised tree, since whole subtrees are taken from the sums in their inner nodes.
ColorStatistics GatherBox(PaletteQuantizer* quantizer, const PaletteQuantizerBox& box)
{
    const Coordinates origin = {};
    return GatherNode(quantizer->root, 0, origin, box);
}

// The position is the first coordinate of the upper part. A position of -1 with infinite variance
// means that no cut was found.
struct Cut {
    std::int32_t channel;
    std::int32_t position;
    float variance;  // of both parts together
};

// Bisects the channel's range, moving towards the part with the larger variance.
Cut BestCutOfChannel(PaletteQuantizer* quantizer, std::int32_t boxIndex, std::int32_t channel)
{
    const PaletteQuantizerBox& box = quantizer->boxes[boxIndex];
    // A search by halving, not a trial of every position: a range of 64 needs only six probes. The
    // best probe is kept, which need not be the last one. A range of length 1 cannot be cut and
    // returns this starting value.
    Cut best{channel, -1, std::numeric_limits<float>::infinity()};
    std::int32_t low = box.minimum[channel];
    std::int32_t high = box.maximum[channel];
    while (high - low > 1) {
        const std::int32_t middle = (low + high) / 2;
        PaletteQuantizerBox lowerBox = box;
        lowerBox.maximum[channel] = middle;
        const ColorStatistics lower = GatherBox(quantizer, lowerBox);
        // Derived by subtraction, which saves a second walk through the tree for each probe.
        const ColorStatistics upper = Remainder(quantizer->boxStatistics[boxIndex], lower);
        if (lower.variance + upper.variance < best.variance) {
            best = Cut{channel, middle, lower.variance + upper.variance};
        }
        if (lower.variance > upper.variance) {
            high = middle;
        } else {
            low = middle;
        }
    }
    return best;
}

void MeasureBox(PaletteQuantizer* quantizer, std::int32_t index)
{
    quantizer->boxStatistics[index] = GatherBox(quantizer, quantizer->boxes[index]);
    // A separate copy, because SplitBoxes zeroes it to retire a box while the statistics must
    // still supply the palette colour.
    quantizer->boxVariances[index] = quantizer->boxStatistics[index].variance;
}

// Gives -1 when no box has any variance left; among equals the lowest index wins.
std::int32_t MostVariedBox(const PaletteQuantizer* quantizer, std::int32_t boxCount)
{
    std::int32_t chosen = -1;
    for (std::int32_t i = 0; i < boxCount; ++i) {
        if (quantizer->boxVariances[i] > 0.0f &&
            (chosen < 0 || quantizer->boxVariances[i] > quantizer->boxVariances[chosen])) {
            chosen = i;
        }
    }
    return chosen;
}

std::int32_t SplitBoxes(PaletteQuantizer* quantizer, std::int32_t colorCount)
{
    // The first box spans the full coordinate range of every channel, so it holds all leaves.
    PaletteQuantizerBox& whole = quantizer->boxes[0];
    for (std::int32_t channel = 0; channel < kPaletteQuantizerChannels; ++channel) {
        whole.minimum[channel] = 0;
        whole.maximum[channel] = 1 << treeDepth;
    }
    MeasureBox(quantizer, 0);
    std::int32_t boxCount = 1;
    while (boxCount < colorCount) {
        const std::int32_t chosen = MostVariedBox(quantizer, boxCount);
        if (chosen < 0) {
            break;
        }
        Cut best{0, -1, std::numeric_limits<float>::infinity()};
        for (std::int32_t channel = 0; channel < kPaletteQuantizerChannels; ++channel) {
            const Cut cut = BestCutOfChannel(quantizer, chosen, channel);
            if (cut.variance < best.variance) {
                best = cut;
            }
        }
        // A cut that does not lower the total variance is refused. Zeroing the box's entry keeps
        // it from being chosen again, so the loop moves on to other boxes or ends.
        if (!(best.variance < quantizer->boxVariances[chosen])) {
            quantizer->boxVariances[chosen] = 0.0f;
            continue;
        }
        // The box is copied before either limit moves. Cutting a red range of 0 to 64 at 20 leaves
        // 0 to 20 in the old box and 20 to 64 in the new one, so no leaf is lost or shared.
        quantizer->boxes[boxCount] = quantizer->boxes[chosen];
        quantizer->boxes[boxCount].minimum[best.channel] = best.position;
        quantizer->boxes[chosen].maximum[best.channel] = best.position;
        MeasureBox(quantizer, chosen);
        MeasureBox(quantizer, boxCount);
        ++boxCount;
    }
    return boxCount;
}

}  // namespace

void PaletteQuantizerSetDepth(std::int32_t depth)
{
    // The bit table is not rebuilt here; that happens in PaletteQuantizerInit.
    treeDepth = std::clamp(depth, 0, kMaxDepth);
}

std::int32_t PaletteQuantizerGetDepth()
{
    return treeDepth;
}

int PaletteQuantizerInit(PaletteQuantizer* quantizer)
{
    for (std::int32_t i = 0; i < kInterleaveEntries; ++i) {
        interleave[i] = 0;
        for (std::int32_t bit = 0; bit < treeDepth; ++bit) {
            // Spreads the bits four places apart in reverse order, leaving room for the other
            // channels. At depth 6, bit 5 of the value lands at position 0 and bit 0 at position
            // 20.
            interleave[i] |= static_cast<std::uint32_t>((i >> bit) & 1) << (4 * (treeDepth - 1 - bit));
        }
    }
    quantizer->nodes =
        FreeListCreate(sizeof(PaletteQuantizerNode), kNodesPerBlock, alignof(PaletteQuantizerNode), kHintNodes);
    quantizer->root = quantizer->nodes != nullptr ? NewNode(quantizer) : nullptr;
    if (quantizer->root == nullptr) {
        // Also copes with a list that was never created, so both failures share this path.
        PaletteQuantizerDeInit(quantizer);
        ErrorReport(kPluginIdCore, kErrorOutOfMemory);
        return 0;
    }
    return 1;
}

PaletteQuantizer* PaletteQuantizerAddImage(PaletteQuantizer* quantizer, const Image* image, float weight)
{
    // An image without usable pixels is skipped and reported as success; null is returned only
    // when a node cannot be allocated, and the pixels added until then stay counted.
    if (!HasColors(image)) {
        return quantizer;
    }
    for (std::int32_t y = 0; y < image->height; ++y) {
        const std::uint8_t* row = ImageRow(image, y);
        for (std::int32_t x = 0; x < image->width; ++x) {
            if (!AddColor(quantizer, PixelColor(image, row, x), weight)) {
                ErrorReport(kPluginIdCore, kErrorOutOfMemory);
                return nullptr;
            }
        }
    }
    return quantizer;
}

std::int32_t PaletteQuantizerMakePalette(ColorRGBA* palette, std::int32_t colorCount, PaletteQuantizer* quantizer)
{
    colorCount = std::clamp(colorCount, 0, kPaletteQuantizerMaxColors);
    // Clears the whole requested range, so entries past the returned count are zero.
    std::fill(palette, palette + colorCount, ColorRGBA{});
    const Coordinates origin = {};
    Finalise(quantizer->root, 0, origin);

    std::int32_t leafCount = 0;
    auto count = [&leafCount](PaletteQuantizerNode*) { ++leafCount; };
    ForLeaves(quantizer->root, 0, origin, nullptr, count);
    // With enough entries for all leaves there is no need to split: each leaf gets its own entry,
    // in visiting order.
    if (leafCount <= colorCount) {
        std::int32_t index = 0;
        auto assign = [&index, palette](PaletteQuantizerNode* leaf) {
            leaf->paletteIndex = index;
            palette[index++] = MeanColor(leaf->statistics);
        };
        ForLeaves(quantizer->root, 0, origin, nullptr, assign);
        return leafCount;
    }

    const std::int32_t boxCount = SplitBoxes(quantizer, colorCount);
    for (std::int32_t box = 0; box < boxCount; ++box) {
        auto assign = [box](PaletteQuantizerNode* leaf) { leaf->paletteIndex = box; };
        // The boxes divide the coordinate space without overlap, so each leaf is numbered by
        // exactly one of them.
        ForLeaves(quantizer->root, 0, origin, &quantizer->boxes[box], assign);
        palette[box] = MeanColor(quantizer->boxStatistics[box]);
    }
    return boxCount;
}

void PaletteQuantizerMatchImage(std::uint8_t* pixels, std::int32_t stride, std::int32_t depth, int pack,
                                const PaletteQuantizer* quantizer, const Image* image)
{
    if (!HasColors(image)) {
        return;
    }
    // Two indices share a byte only when both conditions hold; otherwise each pixel takes a full
    // byte, even at depth 4.
    const bool packed = depth == 4 && pack == 1;
    for (std::int32_t y = 0; y < image->height; ++y) {
        const std::uint8_t* row = ImageRow(image, y);
        std::uint8_t* out = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        for (std::int32_t x = 0; x < image->width; ++x) {
            const std::uint32_t path = PathOf(PixelColor(image, row, x));
            const PaletteQuantizerNode* node = quantizer->root;
            // Stops early at a missing child, which leaves node null for the test below.
            for (std::int32_t level = 0; level < treeDepth && node != nullptr; ++level) {
                node = node->children[ChildIndex(path, level)];
            }
            // A colour never added has no leaf; it takes the first entry rather than failing.
            const auto index = static_cast<std::uint8_t>(node != nullptr ? node->paletteIndex : 0);
            if (!packed) {
                out[x] = index;
            } else if (x % 2 == 0) {
                // The left pixel sets the high half and clears the low one, so it has to be
                // written before its neighbour is merged in. Indices 3 and 10 give 0x30 and then
                // 0x3A; an odd width leaves the last low half zero.
                out[x / 2] = static_cast<std::uint8_t>(index << 4);
            } else {
                out[x / 2] |= index & 0xF;
            }
        }
    }
}

void PaletteQuantizerDeInit(PaletteQuantizer* quantizer)
{
    if (quantizer->nodes != nullptr) {
        // Nodes are not freed one by one; they go with their list. Clearing both pointers makes a
        // second call do nothing.
        FreeListDestroy(quantizer->nodes);
    }
    quantizer->nodes = nullptr;
    quantizer->root = nullptr;
}

std::int32_t HighestBitIndex(std::uint32_t value)
{
    // Counts the shifts until the value is used up: 0 gives -1, 1 gives 0 and 256 gives 8.
    std::int32_t index = -1;
    for (; value != 0; value >>= 1) {
        ++index;
    }
    return index;
}

}  // namespace ox
