#include "storage/memory.h"

namespace tha::memory {

// Windows gives the heap's committed pages their memory as they are first touched, and has no
// call that gives it at once: the pages come as they are written.
void Prefault(void*, std::size_t) noexcept {}

}  // namespace tha::memory
