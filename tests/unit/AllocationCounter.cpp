#include "AllocationCounter.h"

#include <cstddef>

// The test binary puts its own malloc family in front of the C library's and forwards every call
// to it, counting on the way. Plain thread-locals of the executable need no allocation of their
// own, so reading them here cannot recurse.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
}

namespace
{
    thread_local int countingDepth = 0;
    thread_local int allocations = 0;
    thread_local int frees = 0;

    void noteAllocation() noexcept
    {
        if (countingDepth > 0)
            ++allocations;
    }

    // Freeing nothing is no work on the heap.
    void noteFree (const void* pointer) noexcept
    {
        if (countingDepth > 0 && pointer != nullptr)
            ++frees;
    }
}

extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer)
    {
        noteFree (pointer);
        __libc_free (pointer);
    }
}

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : countBefore (allocations),
      freesBefore (frees)
{
    ++countingDepth;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    --countingDepth;
}

int ScopedAllocationCounter::getCount() const noexcept
{
    return allocations - countBefore;
}

int ScopedAllocationCounter::getFreeCount() const noexcept
{
    return frees - freesBefore;
}
