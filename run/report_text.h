// Small pieces of the texts a run reports to a person.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tha {

// "1 fila", "3 filas", "0 avisos": a count with its noun.
std::string CountText(std::size_t count, std::string_view singular, std::string_view plural);

}  // namespace tha
