#pragma once

// Counts the heap allocations a thread makes while an AllocationWindow of its
// own is open: every allocating call of the C and C++ runtimes (malloc,
// calloc, realloc, reallocarray, aligned_alloc, posix_memalign, memalign,
// valloc, pvalloc, and through them strdup, operator new and whatever a
// library allocates with). Include it from exactly one file of a test program.
//
// A plain build replaces the C allocator's entry points with ones that count
// and forward to glibc's own (__libc_malloc and its siblings), which glibc
// supports, and which its own functions such as strdup call too; operator
// new takes its memory from them. Under a sanitizer the runtime owns all of
// these, so the count comes from the allocation hook its allocator calls for
// every user allocation, and its own operator new keeps its checks.

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_THREAD__)
    #define NORDAVEL_ALLOCATIONS_UNDER_TSAN 1
#elif defined(__has_feature)
    #if __has_feature(thread_sanitizer)
        #define NORDAVEL_ALLOCATIONS_UNDER_TSAN 1
    #endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_MEMORY__) || defined(NORDAVEL_ALLOCATIONS_UNDER_TSAN)
    #define NORDAVEL_ALLOCATIONS_FROM_SANITIZER_HOOK 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
        #define NORDAVEL_ALLOCATIONS_FROM_SANITIZER_HOOK 1
    #endif
#endif

#ifndef NORDAVEL_ALLOCATIONS_FROM_SANITIZER_HOOK
    #define NORDAVEL_ALLOCATIONS_FROM_SANITIZER_HOOK 0
#endif

namespace nordavel::test
{
// Plain bool in static TLS: reading it allocates nothing, even inside malloc.
inline thread_local bool countingAllocations = false;
inline std::atomic<long> allocationCount { 0 };

inline void noteAllocation() noexcept
{
    if (countingAllocations)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

// operator new's storage in a plain build: std::malloc, which does the counting.
inline void* countedAllocation (std::size_t size)
{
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

#if NORDAVEL_ALLOCATIONS_FROM_SANITIZER_HOOK

// The sanitizer runtimes' allocator hooks (sanitizer/allocator_interface.h,
// which not every compiler ships).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onMalloc) (const volatile void*, std::size_t),
                                                         void (*onFree) (const volatile void*));

namespace nordavel::test
{
inline void onSanitizerMalloc (const volatile void*, std::size_t) { noteAllocation(); }
inline void onSanitizerFree (const volatile void*) {}

inline const bool sanitizerHookInstalled =
    __sanitizer_install_malloc_and_free_hooks (&onSanitizerMalloc, &onSanitizerFree) != 0;
} // namespace nordavel::test

    #ifdef NORDAVEL_ALLOCATIONS_UNDER_TSAN

// ThreadSanitizer calls the hook from its malloc, calloc, realloc and new
// only, not from the aligned allocations: these count here and go on to its
// interceptors, whose plain names are weak aliases that these replace.
extern "C"
{
void* __interceptor_memalign (std::size_t, std::size_t);
void* __interceptor_aligned_alloc (std::size_t, std::size_t);
int __interceptor_posix_memalign (void**, std::size_t, std::size_t);
void* __interceptor_valloc (std::size_t);
void* __interceptor_pvalloc (std::size_t);

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    nordavel::test::noteAllocation();
    return __interceptor_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    nordavel::test::noteAllocation();
    return __interceptor_aligned_alloc (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    nordavel::test::noteAllocation();
    return __interceptor_posix_memalign (result, alignment, size);
}

void* valloc (std::size_t size) noexcept
{
    nordavel::test::noteAllocation();
    return __interceptor_valloc (size);
}

void* pvalloc (std::size_t size) noexcept
{
    nordavel::test::noteAllocation();
    return __interceptor_pvalloc (size);
}
}
    #endif

#else

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_reallocarray (void*, std::size_t, std::size_t);
void __libc_free (void*);
void* __libc_memalign (std::size_t, std::size_t);
void* __libc_valloc (std::size_t);
void* __libc_pvalloc (std::size_t);

void* malloc (std::size_t size) noexcept
{
    nordavel::test::noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    nordavel::test::noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size) noexcept
{
    nordavel::test::noteAllocation();
    return __libc_realloc (p, size);
}

void* reallocarray (void* p, std::size_t count, std::size_t size) noexcept
{
    nordavel::test::noteAllocation();
    return __libc_reallocarray (p, count, size);
}

void free (void* p) noexcept { __libc_free (p); }

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    nordavel::test::noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    nordavel::test::noteAllocation();

    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
    {
        errno = EINVAL;
        return nullptr;
    }

    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    nordavel::test::noteAllocation();

    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
        return EINVAL;

    void* p = __libc_memalign (alignment, size);

    if (p == nullptr)
        return ENOMEM;

    *result = p;
    return 0;
}

void* valloc (std::size_t size) noexcept
{
    nordavel::test::noteAllocation();
    return __libc_valloc (size);
}

void* pvalloc (std::size_t size) noexcept
{
    nordavel::test::noteAllocation();
    return __libc_pvalloc (size);
}
}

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

#endif

