#include "AllocationCounter.h"

#include <cstddef>

// Under AddressSanitizer and ThreadSanitizer the runtime owns the malloc family, so the counter
// listens to the runtime's allocation hook instead of putting its own malloc in front. The hook
// sees every allocation, operator new included, on the thread that makes it.
namespace
{
    thread_local int countingDepth = 0;
    thread_local int allocations = 0;
}

extern "C" void __sanitizer_malloc_hook (const volatile void*, std::size_t)
{
    if (countingDepth > 0)
        ++allocations;
}

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : countBefore (allocations)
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
