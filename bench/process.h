// What the running process has used, as the operating system counts it.
#pragma once

#include <cstdint>

namespace tha::bench {

// Peak resident set (peak working set on Windows) of this process, in bytes.
std::uint64_t PeakMemoryBytes();

// Processor time this process has used so far, user and system, in seconds.
double ProcessorSeconds();

}  // namespace tha::bench
