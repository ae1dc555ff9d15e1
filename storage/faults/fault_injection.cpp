/*
 * Every Before call raises one process-wide counter, and the armed kind and position decide
 * whether that operation gets a fault. The state is built from THA_FAULT at its first use,
 * whichever function needs it first. Arm and Disarm replace the state whole, so counting starts
 * again from zero.
 */
#include "storage/faults/fault_injection.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "storage/fault_hook.h"

namespace tha::files {

namespace {

struct FaultState {
  faults::Kind kind = faults::Kind::kNone;
  unsigned at = 0;
  unsigned count = 0;
};

void PrintOperationCount();

// "io-error@3" splits at the '@' into the kind "io-error" and the position 3. Without an '@' the
// whole text is the kind and the position stays 0. An unknown kind leaves kNone, so nothing fails.
FaultState FromEnvironment() {
  FaultState state;
  const char* setting = std::getenv("THA_FAULT");
  if (setting == nullptr) return state;
  const std::string text = setting;
  if (text == "count") {
    // FaultState has no destructor to run, so the handler can still read the count at exit.
    std::atexit(PrintOperationCount);
    return state;
  }
  const std::size_t at = text.find('@');
  const std::string kind = text.substr(0, at);
  if (at != std::string::npos) {
    state.at = static_cast<unsigned>(std::strtoul(text.c_str() + at + 1, nullptr, 10));
  }
  if (kind == "disk-full") state.kind = faults::Kind::kDiskFull;
  if (kind == "io-error") state.kind = faults::Kind::kIoError;
  if (kind == "kill") state.kind = faults::Kind::kKill;
  if (kind == "no-directory-locks") state.kind = faults::Kind::kNoDirectoryLocks;
  return state;
}

FaultState& State() {
  static FaultState state = FromEnvironment();
  return state;
}

void PrintOperationCount() { std::fprintf(stderr, "operaciones de archivo: %u\n", State().count); }

}  // namespace

namespace fault_hook {

Fault Before(Operation operation) {
  FaultState& state = State();
  // The first operation is number 1. It counts with no fault armed too, which is how "count" finds
  // the range for N.
  const unsigned number = ++state.count;
  Fault fault;
  switch (state.kind) {
    case faults::Kind::kNone: break;
    case faults::Kind::kDiskFull:
      // Only what adds data needs space.
      fault.fail = number >= state.at &&
                   (operation == Operation::kCreate || operation == Operation::kWrite ||
                    operation == Operation::kTruncate || operation == Operation::kFlush);
      // Set even when this operation passes: Fault's bool looks only at fail and kill.
      fault.disk_full = true;
      break;
    case faults::Kind::kIoError: fault.fail = number == state.at; break;
    case faults::Kind::kKill: fault.kill = number == state.at; break;
    case faults::Kind::kNoDirectoryLocks: break;
  }
  return fault;
}

bool DirectoryLocksUnsupported() { return State().kind == faults::Kind::kNoDirectoryLocks; }

}  // namespace fault_hook

namespace faults {

void Arm(Kind kind, unsigned operation) { State() = FaultState{kind, operation, 0}; }
void Disarm() { State() = FaultState{}; }
unsigned Operations() { return State().count; }

}  // namespace faults

}  // namespace tha::files
