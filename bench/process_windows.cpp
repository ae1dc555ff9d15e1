/*
 * Reads this process's peak working set and processor times from Win32, and starts another program
 * through cmd.exe with one command line. Both measurements give 0 when their query fails.
 */
#include <cstdlib>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <psapi.h>

#include "bench/process.h"
#include "storage/file_system.h"

namespace tha::bench {

namespace {

std::string Quote(const std::string& argument) { return "\"" + argument + "\""; }

}  // namespace

std::uint64_t PeakMemoryBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

double ProcessorSeconds() {
  // GetProcessTimes fills all four, though only kernel and user count here.
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  const auto seconds = [](const FILETIME& time) {
    // The high half is widened before the shift, which would otherwise overrun its 32 bits. High 1
    // and low 0 give 4294967296 ticks, about 429.5 seconds.
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<double>(ticks) / 1e7;  // 100-nanosecond ticks
  };
  return seconds(kernel) + seconds(user);
}

int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::string command = Quote(files::PathText(program));
  for (const std::string& argument : arguments) command += " " + Quote(argument);
  // cmd.exe strips one pair of quotes around the whole line.
  return std::system(("\"" + command + "\"").c_str());
}

}  // namespace tha::bench
