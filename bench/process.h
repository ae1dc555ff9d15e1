// The benchmark's processes as the operating system sees them: what one has used, and how one
// starts another. Each system implements it in a file of its own (process_posix.cpp,
// process_windows.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tha::bench {

// Peak resident set (peak working set on Windows) of this process, in bytes.
std::uint64_t PeakMemoryBytes();

// Processor time this process has used so far, user and system, in seconds.
double ProcessorSeconds();

// Runs `program` with `arguments` (UTF-8) through the system's shell, sh or cmd.exe, and waits
// for it to end; std::system's result.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace tha::bench
