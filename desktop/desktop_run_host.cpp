/*
 * Counts nested busy calls so that surplus SetBusy(false) calls do nothing, ClearBusy unwinds
 * level by level, and errors stop showing after dismissal.
 */
#include "desktop/desktop_run_host.h"

namespace tha::desktop {

void DesktopRunHost::SetBusy(bool busy) {
  if (busy) {
    ++busy_depth_;
    HourglassOn();
  } else if (busy_depth_ > 0) {
    --busy_depth_;
    HourglassOff(busy_depth_);
  }
}

void DesktopRunHost::ClearBusy() {
  while (busy_depth_ > 0) SetBusy(false);
}

void DesktopRunHost::ShowError(const std::string& text) {
  if (!dismissed_) ShowErrorBox(text);
}

}  // namespace tha::desktop
