// The cache of generated vertex shaders: entries sorted by key value for a binary search, with a
// shortcut for a key asked twice in a row. When it is full the least recently used entry leaves and
// the new key goes in at its sorted place, so that the order the search needs always holds.
#include <cstring>

#include "engine/core/engine_instance.h"
#include "engine/d3d9/d3d9_shaders.h"
#include "engine/world/vertex_shader_cache.h"

namespace ox {

namespace {

struct CacheEntry {
    std::uint32_t key;
    std::uint32_t stamp;  // the engine's frame counter at the last use
    IDirect3DVertexShader9* shader;
    VertexShaderRegisterMap map;
};

struct Cache {
    CacheEntry entries[kVertexShaderCacheSize];
    std::uint32_t count;
    std::int32_t last;  // the entry of the last lookup, -1 when none
};

Cache cache{};

// The first entry whose key is not below the key.
std::uint32_t LowerBound(std::uint32_t key)
{
    std::uint32_t low = 0;
    std::uint32_t high = cache.count;
    while (low < high) {
        const std::uint32_t middle = (low + high) / 2;
        if (cache.entries[middle].key < key) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

// Takes out the least recently used entry (the first of equal stamps) and releases its shader.
void Evict()
{
    std::uint32_t oldest = 0;
    for (std::uint32_t i = 1; i < cache.count; ++i) {
        if (cache.entries[i].stamp < cache.entries[oldest].stamp) {
            oldest = i;
        }
    }
    D3D9VertexShaderRelease(cache.entries[oldest].shader);
    std::memmove(&cache.entries[oldest], &cache.entries[oldest + 1], (cache.count - oldest - 1) * sizeof(CacheEntry));
    --cache.count;
}

std::uint32_t Insert(const CacheEntry& entry)
{
    if (cache.count == kVertexShaderCacheSize) {
        Evict();
    }
    const std::uint32_t at = LowerBound(entry.key);
    std::memmove(&cache.entries[at + 1], &cache.entries[at], (cache.count - at) * sizeof(CacheEntry));
    cache.entries[at] = entry;
    ++cache.count;
    return at;
}

}  // namespace

void VertexShaderCacheInit()
{
    cache.count = 0;
    cache.last = -1;
    VertexShaderChooseProfile();
}

void VertexShaderCacheRelease()
{
    for (std::uint32_t i = 0; i < cache.count; ++i) {
        D3D9VertexShaderRelease(cache.entries[i].shader);
    }
    cache.count = 0;
    cache.last = -1;
}

IDirect3DVertexShader9* VertexShaderCacheLookup(VertexShaderKey key, VertexShaderRegisterMap* map)
{
    const std::uint32_t value = VertexShaderKeyValue(key);
    const std::uint32_t stamp = engineInstance->renderFrame;
    std::int32_t found = -1;
    if (cache.last >= 0 && cache.entries[cache.last].key == value) {
        found = cache.last;
    } else {
        const std::uint32_t at = LowerBound(value);
        if (at < cache.count && cache.entries[at].key == value) {
            found = static_cast<std::int32_t>(at);
        }
    }
    if (found < 0) {
        CacheEntry entry{value, stamp, nullptr, {}};
        entry.shader = VertexShaderGenerate(key, &entry.map);
        found = static_cast<std::int32_t>(Insert(entry));
    }
    CacheEntry& entry = cache.entries[found];
    entry.stamp = stamp;
    cache.last = found;
    *map = entry.map;
    return entry.shader;
}

std::uint32_t VertexShaderCacheCount()
{
    return cache.count;
}

}  // namespace ox
