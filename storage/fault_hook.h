// The storage layer asks this hook before every file operation that changes the disk. The storage
// library's own answer (fault_hook.cpp) is always "no fault", so what is shipped obeys no test
// switch. Test programs link tha_storage_faults instead (storage/faults/fault_injection.h), whose
// answer counts the operations and acts out a full disk, a failing disk or a killed process.
#pragma once

namespace tha::files::fault_hook {

enum class Operation { kCreate, kWrite, kTruncate, kFlush, kFlushDirectory, kRename, kRemove };

// What to act out instead of the operation: fail it (a write first writes half of its bytes), with
// the error of a full disk or of a failing one, or end the process there.
struct Fault {
  bool fail = false;
  bool disk_full = false;
  bool kill = false;
  explicit operator bool() const { return fail || kill; }
};

Fault Before(Operation operation);

// Whether to act out a file system that cannot lock a directory as a whole, as NFS; on Windows, a
// network drive, whose directories other computers convert too.
bool DirectoryLocksUnsupported();

}  // namespace tha::files::fault_hook
