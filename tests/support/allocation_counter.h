// Counts the allocations of the malloc family made by this process (operator new comes
// through malloc) while counting is on. Linking it replaces malloc and its kin with counting
// wrappers of the C library's own, or, under AddressSanitizer, which owns malloc, hooks the
// sanitizer's allocator. For tests and benchmarks only.
#pragma once

namespace zest::testing {

void startCountingAllocations();
// Stops counting; returns how many allocations there were since the start.
long stopCountingAllocations();

} // namespace zest::testing
