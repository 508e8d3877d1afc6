#pragma once

// The tables hold a cell per pair of waypoints, tens of megabytes for a few thousand. Their storage
// is taken without writing it, so that the first write of every page, which costs more than the
// value written, happens on the threads that fill the rows rather than all on one.

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace waypoint_tables {

// std::allocator, except that a cell made without a value is left unwritten.
template <typename T> class CUnwrittenCellAllocator : public std::allocator<T> {
public:
    template <typename U> struct rebind {
        using other = CUnwrittenCellAllocator<U>;
    };

    CUnwrittenCellAllocator() = default;
    template <typename U> CUnwrittenCellAllocator(const CUnwrittenCellAllocator<U>&) noexcept {}

    template <typename U> void construct(U* cell) noexcept { ::new (static_cast<void*>(cell)) U; }
    template <typename U, typename... Args> void construct(U* cell, Args&&... args)
    {
        ::new (static_cast<void*>(cell)) U(std::forward<Args>(args)...);
    }
};

template <typename T> using TTableCells = std::vector<T, CUnwrittenCellAllocator<T>>;

}  // namespace waypoint_tables
