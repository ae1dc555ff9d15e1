// The console on Linux and other POSIX systems: a terminal takes and gives UTF-8 as it is.
#include <cstdio>
#include <iostream>

#include <unistd.h>

#include "cli/console.h"

namespace tha::cli {

struct ConsoleStreams::Buffers {};

// The streams write to the terminal as they are: nothing goes between.
ConsoleStreams::ConsoleStreams() = default;
ConsoleStreams::~ConsoleStreams() = default;

bool IsInteractiveTerminal() { return isatty(fileno(stdin)) != 0; }

bool ReadAnswer(std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); }

}  // namespace tha::cli
