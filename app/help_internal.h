// What help.cpp asks of each system's half (help_posix.cpp, help_windows.cpp). Nothing outside
// app/ includes it.
#pragma once

namespace tha::app::internal {

// Whether the desktop has a viewer for HTML help files (.chm).
bool DesktopShowsHtmlHelp();

}  // namespace tha::app::internal
