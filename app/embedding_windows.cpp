// The embedded mode on Windows: the host is a window of another program, named by its HWND.
#include <QWidget>
#include <QWindow>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "app/embedding.h"
#include "app/embedding_internal.h"

namespace tha::app {

namespace {

class WindowsHostWindow : public HostWindow {
 public:
  WindowsHostWindow(QWindow* foreign, QSize size) : foreign_(foreign), size_(size) {}
  QSize Size() const override { return size_; }
  void AdoptDialog(QWidget* dialog) override { internal::SetTransientParent(dialog, foreign_); }

 private:
  QWindow* foreign_;
  QSize size_;
};

}  // namespace

std::unique_ptr<HostWindow> EmbedInNativeWindow(QWidget* window, std::uint32_t id,
                                                QString* error) {
  const HWND host = reinterpret_cast<HWND>(static_cast<quintptr>(id));
  RECT client{};
  QWindow* foreign = IsWindow(host) ? QWindow::fromWinId(WId(host)) : nullptr;
  if (foreign == nullptr || !GetClientRect(host, &client)) {
    *error = internal::NoSuchWindow(id);
    return nullptr;
  }
  window->winId();
  window->windowHandle()->setParent(foreign);
  window->move(0, 0);
  return std::make_unique<WindowsHostWindow>(
      foreign, QSize(client.right - client.left, client.bottom - client.top));
}

// Qt's own choice of platform serves.
QByteArray PlatformForEmbedding() { return {}; }

}  // namespace tha::app
