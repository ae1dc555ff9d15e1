// The embedded mode: the main window shown inside a window of another program, which the command
// line names by its native id (an X11 window id, or a Windows HWND).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>
#include <QSize>
#include <QString>

class QWidget;
class QWindow;

namespace tha::app {

// The host window, watched for as long as the embedded window lives in it.
class HostWindow : public QObject {
  Q_OBJECT

 public:
  ~HostWindow() override;

  // The host's size when the window was embedded.
  virtual QSize Size() const = 0;

  // Keeps a dialog of the embedded window above the host; call before the dialog is shown.
  virtual void AdoptDialog(QWidget* dialog) = 0;

 signals:
  void Resized(QSize size);
  void Destroyed();
};

// Makes `window` a child of the native window `id`, at the host's top-left. Must run before the
// window is first shown, after its window flags are final. Returns nothing, with a message for a
// person in `error`, when `id` names no window or the platform cannot embed.
std::unique_ptr<HostWindow> EmbedInNativeWindow(QWidget* window, std::uint32_t id, QString* error);

using EmbedFunction =
    std::function<std::unique_ptr<HostWindow>(QWidget* window, std::uint32_t id, QString* error)>;

// The platform to ask Qt for before the application object exists: under X11 and Wayland
// sessions alike the host's id is an X11 id, so the embedded mode needs the xcb platform.
// Empty when Qt's own choice serves.
QByteArray PlatformForEmbedding();

}  // namespace tha::app
