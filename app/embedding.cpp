// What the embedded mode does the same way on every system; the host window of each is in
// embedding_x11.cpp and embedding_windows.cpp.
#include "app/embedding.h"

#include <QWidget>
#include <QWindow>

#include "app/embedding_internal.h"
#include "desktop/main_form.h"

namespace tha::app {

HostWindow::~HostWindow() = default;

namespace internal {

QString NoSuchWindow(std::uint32_t id) {
  return QString::fromStdString(desktop::NoHostWindowText(id));
}

void SetTransientParent(QWidget* dialog, QWindow* host) {
  dialog->winId();
  if (QWindow* handle = dialog->windowHandle()) handle->setTransientParent(host);
}

}  // namespace internal

}  // namespace tha::app
