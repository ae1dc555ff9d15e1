// The embedded mode: the main window shown inside a window of another program, which the command
// line names by its handle.
#pragma once

#include <memory>

#include <windows.h>

namespace tha::win32 {

// Whether the program runs under Wine, which draws no child of another process's window.
bool RunningUnderWine();

// How the main window lives in the host: as its child (Windows), or as a borderless popup that
// the host owns, laid over the host's client area and following it (Wine).
enum class EmbedKind { kChild, kOverlay };

// The kind for this system. The environment variable TRANSHORADEXAULEXA_EMBEDDING ("child" or
// "overlay") chooses one instead, to try the other on the same machine.
EmbedKind EmbedKindForThisSystem();

class HostWindow {
 public:
  // Makes `window` (not yet shown) live in `host`, at the host's client origin with the host's
  // client size, without border or caption. `host` must name a window.
  HostWindow(HWND window, HWND host, EmbedKind kind);

  HWND Handle() const { return host_; }
  EmbedKind Kind() const { return kind_; }

  // Brings the window to the host's client area again when the host moved or changed size.
  // Returns false once the host is gone.
  bool Follow();

 private:
  HWND window_;
  HWND host_;
  EmbedKind kind_;
  RECT placed_{};
};

}  // namespace tha::win32
