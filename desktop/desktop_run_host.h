// What the Qt and the Win32 run hosts share, without a toolkit: the hourglass counted, so that a
// run inside a run, and an error on the way out, leave it off once; and a host dismissed when its
// window is gone, whose later questions are answered at once and whose errors go unseen.
#pragma once

#include <string>

#include "run/run_host.h"

namespace tha::desktop {

class DesktopRunHost : public RunHost {
 public:
  // Turned on once more, or off once for each time it was turned on.
  void SetBusy(bool busy) final;

  // Ends any hourglass a run left on.
  void ClearBusy();
  bool Busy() const { return busy_depth_ > 0; }

  // The application's general error message for an error nobody handled (UTF-8 text).
  void ShowError(const std::string& text);

  bool Dismissed() const { return dismissed_; }
  // For a dialog that watches it while it is open.
  const bool* DismissedFlag() const { return &dismissed_; }

 protected:
  // The toolkit's hourglass: on at each SetBusy(true); off at each SetBusy(false) that had one to
  // end, `left` of them still on after it.
  virtual void HourglassOn() = 0;
  virtual void HourglassOff(int left) = 0;
  virtual void ShowErrorBox(const std::string& text) = 0;

  // The host window is gone.
  void MarkDismissed() { dismissed_ = true; }

 private:
  int busy_depth_ = 0;
  bool dismissed_ = false;
};

}  // namespace tha::desktop
