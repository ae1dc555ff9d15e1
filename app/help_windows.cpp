// Help on Windows, which opens .chm files with its own viewer.
#include "app/help_internal.h"

namespace tha::app::internal {

bool DesktopShowsHtmlHelp() { return true; }

}  // namespace tha::app::internal
