/*
 * Supplies the process id on Windows through the C runtime's _getpid.
 */
#include <process.h>

#include "fuzz/fuzz_support.h"

namespace tha::fuzz {

unsigned long ProcessId() { return static_cast<unsigned long>(_getpid()); }

}  // namespace tha::fuzz
