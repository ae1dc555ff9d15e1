// The embedded mode under X11 (and XWayland): the host is an X11 window, watched through the
// application's connection to the X server.
#include <cstdlib>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include "app/embedding.h"
#include "app/embedding_internal.h"

namespace tha::app {

namespace {

class X11HostWindow : public HostWindow, public QAbstractNativeEventFilter {
 public:
  X11HostWindow(QWidget* embedded, QWindow* foreign, xcb_connection_t* connection,
                xcb_window_t host, QSize size)
      : embedded_(embedded),
        foreign_(foreign),
        connection_(connection),
        host_(host),
        size_(size) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  // The foreign window stays: it is the parent of the embedded window's own QWindow, which
  // would go with it.
  ~X11HostWindow() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  QSize Size() const override { return size_; }

  void AdoptDialog(QWidget* dialog) override { internal::SetTransientParent(dialog, foreign_); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
    Q_UNUSED(result);
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
      case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configure->window == host_ && QSize(configure->width, configure->height) != size_) {
          size_ = QSize(configure->width, configure->height);
          emit Resized(size_);
        }
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (destroy->window == host_) emit Destroyed();
        break;
      }
      // The keyboard stays with the host's top-level window unless the embedded window takes
      // it, when it appears and whenever it is clicked.
      case XCB_MAP_NOTIFY: {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        if (map->window == EmbeddedId()) TakeFocus();
        break;
      }
      case XCB_BUTTON_PRESS: {
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        if (press->event == EmbeddedId()) TakeFocus();
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  xcb_window_t EmbeddedId() const { return static_cast<xcb_window_t>(embedded_->winId()); }

  void TakeFocus() {
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, EmbeddedId(), XCB_CURRENT_TIME);
    xcb_flush(connection_);
  }

  QWidget* embedded_;
  QWindow* foreign_;
  xcb_connection_t* connection_;
  xcb_window_t host_;
  QSize size_;
};

}  // namespace

std::unique_ptr<HostWindow> EmbedInNativeWindow(QWidget* window, std::uint32_t id,
                                                QString* error) {
  // The offscreen platform answers for X11 too, without a connection.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (QGuiApplication::platformName() != QStringLiteral("xcb") || connection == nullptr) {
    *error = QStringLiteral(
        "El programa solo puede mostrarse dentro de otra ventana en un escritorio X11.");
    return nullptr;
  }
  const xcb_window_t host = id;

  // A wrong id would otherwise fail silently and leave a top-level window.
  xcb_generic_error_t* failure = nullptr;
  xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, host), &failure);
  std::free(failure);
  xcb_get_geometry_reply_t* geometry =
      attributes == nullptr
          ? nullptr
          : xcb_get_geometry_reply(connection, xcb_get_geometry(connection, host), nullptr);
  if (attributes == nullptr || geometry == nullptr) {
    std::free(attributes);
    std::free(geometry);
    *error = internal::NoSuchWindow(id);
    return nullptr;
  }
  const QSize size(geometry->width, geometry->height);
  const std::uint32_t event_mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  std::free(attributes);
  std::free(geometry);

  QWindow* foreign = QWindow::fromWinId(host);
  if (foreign == nullptr) {
    *error = internal::NoSuchWindow(id);
    return nullptr;
  }
  // This order, native window first and parent before the first show, is the one that holds
  // under a window manager.
  window->winId();
  window->windowHandle()->setParent(foreign);
  window->move(0, 0);
  xcb_change_window_attributes(connection, host, XCB_CW_EVENT_MASK, &event_mask);
  xcb_flush(connection);
  return std::make_unique<X11HostWindow>(window, foreign, connection, host, size);
}

QByteArray PlatformForEmbedding() {
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) return QByteArrayLiteral("xcb");
  return {};
}

}  // namespace tha::app
