#pragma once
// The platform's own short waits are timed on the monotonic clock, which a
// change of the wall clock does not move.

#include <cstdint>

/// Milliseconds on the monotonic clock, from some fixed point in the past.
int64_t MonotonicMs();
