// What embedding.cpp and the systems' halves (embedding_x11.cpp, embedding_windows.cpp) share.
// Nothing outside app/ includes it.
#pragma once

#include <cstdint>

#include <QString>

class QWidget;
class QWindow;

namespace tha::app::internal {

// The message for an id that names no window.
QString NoSuchWindow(std::uint32_t id);

// A dialog parented to the embedded window would name that child window as its transient
// parent, which window managers ignore: the host itself is named instead.
void SetTransientParent(QWidget* dialog, QWindow* host);

}  // namespace tha::app::internal
