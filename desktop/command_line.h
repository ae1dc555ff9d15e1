// What the desktop program reads from its command line: with exactly two parameters, the run to
// start and the host window to live in. Shared by the Qt and the Windows programs.
#pragma once

#include <cstdint>
#include <string_view>

namespace tha::desktop {

// Parameter 1 compared after lowering A to Z and nothing else: "importar", "exportar" or neither.
enum class CommandWord { kNone, kImportar, kExportar };
CommandWord ParseCommandWord(std::string_view parameter);

// Parameter 2 (UTF-8) as the number that "$" followed by it denotes: hexadecimal digits of either
// case, no sign or blank, a value that fits in 32 bits. Throws std::invalid_argument with the
// text "'$...' no es un valor entero válido" otherwise.
std::uint32_t ParseHostHandle(std::string_view parameter);

}  // namespace tha::desktop
