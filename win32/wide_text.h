// UTF-8 inside, UTF-16 at the Windows API.
#pragma once

#include <string>
#include <string_view>

namespace tha::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace tha::win32
