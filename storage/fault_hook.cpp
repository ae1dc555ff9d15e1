// Alone in its file: the linker takes it from the storage library only when no test library has
// defined the hook already.
#include "storage/fault_hook.h"

namespace tha::files::fault_hook {

Fault Before(Operation) { return {}; }

bool DirectoryLocksUnsupported() { return false; }

}  // namespace tha::files::fault_hook
