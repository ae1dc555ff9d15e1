// A finished run's message whose report can be read: the message, the summary beneath it, and
// "Mostrar detalles", which opens the report in a scrolling area and lets the box be resized.
#pragma once

#include <string>

#include <windows.h>

namespace tha::win32 {

// Modal over `owner`; all texts UTF-8.
void ShowReportBox(HWND owner, const std::string& text, const std::string& summary,
                   const std::string& details);

}  // namespace tha::win32
