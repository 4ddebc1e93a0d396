#pragma once

// Counts the heap allocations (malloc, calloc, realloc and everything built on them, operator
// new included) that the calling thread makes while the counter is alive. Other threads, such
// as the message thread's timers, are not counted.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    int getCount() const noexcept;

private:
    int countBefore;
};
