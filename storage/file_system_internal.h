// What file_system.cpp and the two systems' halves (file_system_posix.cpp,
// file_system_windows.cpp) share. Nothing outside storage/ includes it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

#include "storage/fault_hook.h"
#include "storage/file_system.h"

namespace tha::files::internal {

using fault_hook::Fault;
using fault_hook::Operation;

// Reads go through a buffer of this size into a string reserved to the file's size: the string's
// memory is then written once, instead of being cleared first and filled after.
inline constexpr std::size_t kReadChunk = std::size_t{1} << 16;

// Asks the fault hook about an operation. A process to be killed dies here, except at a write,
// whose caller writes half of the bytes first and then calls Die.
Fault Checkpoint(Operation operation);

// Throws the FileError of a fault: "<action> '<file>': " and the text of a full or a failing disk.
[[noreturn]] void FailFault(const std::filesystem::path& file, const std::string& action,
                            const Fault& fault);

// Whether `name` is the name of a temporary file an AtomicFileWriter makes for the target named
// `target`: the target's name, ".", digits, "-", digits, ".tmp".
bool IsTemporaryOf(const std::string& name, const std::string& target);

// ---- Each system's half defines these ----

// The text of an error that std::filesystem reports, in the program's language where it is a
// common one; `file` is the file it concerns.
std::string SystemText(const std::error_code& error, const std::filesystem::path& file);

// Ends the process at once, as a power cut would: no destructor, no exit handler runs.
[[noreturn]] void Die();

unsigned long ProcessId();

// Removes a temporary file of an AtomicFileWriter whose writer is gone; false, and the file stays,
// while a writer still holds it. Throws FileError when it is abandoned but cannot be removed.
bool RemoveIfAbandoned(const std::filesystem::path& temporary);

}  // namespace tha::files::internal
