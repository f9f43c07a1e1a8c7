#pragma once

// Counts the heap allocations a thread makes while an AllocationWindow of its
// own is open. It replaces the global operator new and delete: include it from
// exactly one file of a test program.

#include <atomic>
#include <cstdlib>
#include <new>

namespace nordavel::test
{
inline thread_local bool countingAllocations = false;
inline std::atomic<long> allocationCount { 0 };

inline void* countedAllocation (std::size_t size)
{
    if (countingAllocations)
        allocationCount.fetch_add (1, std::memory_order_relaxed);

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

struct AllocationWindow
{
    AllocationWindow() noexcept
    {
        allocationCount = 0;
        countingAllocations = true;
    }

    ~AllocationWindow() { countingAllocations = false; }

    long count() const noexcept { return allocationCount.load(); }

    AllocationWindow (const AllocationWindow&) = delete;
    AllocationWindow& operator= (const AllocationWindow&) = delete;
};
} // namespace nordavel::test

void* operator new (std::size_t size) { return nordavel::test::countedAllocation (size); }
void* operator new[] (std::size_t size) { return nordavel::test::countedAllocation (size); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return nordavel::test::countedAllocation (size); }
    catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return nordavel::test::countedAllocation (size); }
    catch (...) { return nullptr; }
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
