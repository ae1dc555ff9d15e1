/*
 * Measures this process through getrusage and starts another by joining separately quoted words
 * into one command line for sh. Both measurements give 0 when the query fails.
 */
#include <cstdlib>

#include <sys/resource.h>

#include "bench/process.h"
#include "storage/file_system.h"

namespace tha::bench {

namespace {

// Inside single quotes sh takes every character literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& argument) {
  std::string quoted = "'";
  for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::uint64_t PeakMemoryBytes() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
#ifdef __APPLE__
  return static_cast<std::uint64_t>(usage.ru_maxrss);  // bytes there
#else
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes
#endif
}

double ProcessorSeconds() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::string command = Quote(files::PathText(program));
  for (const std::string& argument : arguments) command += " " + Quote(argument);
  return std::system(command.c_str());
}

}  // namespace tha::bench
