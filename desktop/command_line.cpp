/*
 * Turns the two parameters into typed values. An unknown word is an ordinary answer, kNone, while
 * a malformed handle throws.
 */
#include "desktop/command_line.h"

#include <stdexcept>
#include <string>

namespace tha::desktop {

CommandWord ParseCommandWord(std::string_view parameter) {
  std::string word(parameter);
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (word == "importar") return CommandWord::kImportar;
  if (word == "exportar") return CommandWord::kExportar;
  return CommandWord::kNone;
}

std::uint32_t ParseHostHandle(std::string_view parameter) {
  std::uint64_t value = 0;
  // An empty parameter never enters the loop, so it has to be refused here.
  bool valid = !parameter.empty();
  for (const char c : parameter) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) {
      valid = false;
      break;
    }
    value = value * 16 + static_cast<std::uint64_t>(digit);
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
    // Leading zeros do no harm: "00000000001F" gives 31.
    if (value > 0xFFFFFFFFu) {
      valid = false;
      break;
    }
  }
  if (!valid) {
    throw std::invalid_argument("'$" + std::string(parameter) + "' no es un valor entero válido");
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace tha::desktop
