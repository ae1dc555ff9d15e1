// Test programs only (library tha_storage_faults): the storage layer's file operations (create,
// write, truncate, flush, rename, remove) count themselves and can be made to fail, to show what a
// full disk, a failing disk or a power cut in the middle of a run leaves behind. A process armed
// through the environment variable THA_FAULT ("disk-full@N", "io-error@N", "kill@N",
// "no-directory-locks", or "count" to print the number of operations to standard error at exit)
// behaves as if Arm had been called at its start. The shipped programs do not link this library
// and ignore THA_FAULT.
#pragma once

namespace tha::files::faults {

enum class Kind {
  kNone,
  kDiskFull,  // from the N-th operation on, whatever needs space fails (no space left)
  kIoError,   // the N-th operation fails with an input/output error
  kKill,      // the process dies at the N-th operation, halfway through a write
  kNoDirectoryLocks,  // nothing fails, but a directory cannot be locked as a whole (as on NFS, or
                      // a network drive on Windows)
};

void Arm(Kind kind, unsigned operation);
void Disarm();
// Operations counted since the last Arm or Disarm.
unsigned Operations();

// Armed for a scope, and disarmed however the scope ends, a failed assertion included: a switch
// left on would fail every test that runs after it in the same program.
class ArmedScope {
 public:
  ArmedScope(Kind kind, unsigned operation) { Arm(kind, operation); }
  ~ArmedScope() { Disarm(); }
  ArmedScope(const ArmedScope&) = delete;
  ArmedScope& operator=(const ArmedScope&) = delete;
};

}  // namespace tha::files::faults
