#pragma once

// Counts the heap allocations (malloc, calloc, realloc and everything built on them, operator
// new included) and the frees (operator delete included) that the calling thread makes while the
// counter is alive. Other threads, such as the message thread's timers, are not counted.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    int getCount() const noexcept;
    int getFreeCount() const noexcept;

private:
    int countBefore;
    int freesBefore;
};
