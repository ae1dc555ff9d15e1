// The command line's console: the program's UTF-8 on standard output and error, and a person's
// answers on standard input, whatever the system's console takes. Each system implements it in a
// file of its own (console_posix.cpp, console_windows.cpp).
#pragma once

#include <memory>
#include <string>

namespace tha::cli {

// For as long as it lives, standard output and error show the program's UTF-8 where they go to a
// console; where they go to a file or a pipe, their bytes pass on unchanged.
class ConsoleStreams {
 public:
  ConsoleStreams();
  ~ConsoleStreams();
  ConsoleStreams(const ConsoleStreams&) = delete;
  ConsoleStreams& operator=(const ConsoleStreams&) = delete;

 private:
  struct Buffers;  // each system's own
  std::unique_ptr<Buffers> buffers_;
};

// Whether a person can answer on standard input.
bool IsInteractiveTerminal();

// Reads one answer line as UTF-8; false at the end of the input.
bool ReadAnswer(std::string& line);

}  // namespace tha::cli
