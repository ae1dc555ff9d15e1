// Memory that is about to be filled whole, given its pages at once. A program's fresh memory gets
// its pages one at a time as it is first written, each through a fault of the system; on a
// virtual machine each fault costs several microseconds, and a buffer of megabytes thousands of
// them. Asking for the pages in one call is much cheaper.
#pragma once

#include <cstddef>

namespace tha::memory {

// Gives the whole pages of [data, data + size) their memory now. A hint: a system or a version of
// it that cannot leaves the pages to come as they are written.
void Prefault(void* data, std::size_t size) noexcept;

// Room for `count` elements in a vector or string that is about to be filled with them, its pages
// taken at once.
template <typename Container>
void ReserveAtOnce(Container& container, std::size_t count) {
  container.reserve(count);
  Prefault(container.data(), count * sizeof(*container.data()));
}

}  // namespace tha::memory
