// The most memory the running process has held at once, as the operating system counts it.
#pragma once

#include <cstdint>

namespace tha::bench {

// Peak resident set (peak working set on Windows) of this process, in bytes.
std::uint64_t PeakMemoryBytes();

}  // namespace tha::bench
