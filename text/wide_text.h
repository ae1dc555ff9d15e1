// UTF-8 inside, UTF-16 at the Windows API. Defined on Windows only (wide_text_windows.cpp).
#pragma once

#include <string>
#include <string_view>

namespace tha {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace tha
