#include "platform/blocked_close_watcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>

#include <utility>

#include <xcb/xcb.h>
// Xlib's headers define macros such as Bool, Status and None: they come last.
#include <X11/Xlib.h>

namespace platform {

blocked_close_watcher::blocked_close_watcher(QWidget* window, std::function<void()> on_close_request)
    : QObject(window), window_(window), on_close_request_(std::move(on_close_request)) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return;
  protocols_ = static_cast<uint32_t>(XInternAtom(display, "WM_PROTOCOLS", False));
  delete_window_ = static_cast<uint32_t>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  window_->installEventFilter(this);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

bool blocked_close_watcher::eventFilter(QObject* watched, QEvent* e) {
  if (watched == window_ && e->type() == QEvent::WindowBlocked) blocked_ = true;
  if (watched == window_ && e->type() == QEvent::WindowUnblocked) blocked_ = false;
  return false;
}

bool blocked_close_watcher::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (!blocked_ || type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* request = static_cast<const xcb_client_message_event_t*>(message);
  if (request->format != 32 || request->type != protocols_ || request->data.data32[0] != delete_window_ ||
      request->window != window_->internalWinId())
    return false;
  // Handed on after this event, so whatever the close does (a question, closing sessions) does
  // not run inside the display connection's event handling. Qt would only drop it: it is taken.
  QMetaObject::invokeMethod(this, [this] { on_close_request_(); }, Qt::QueuedConnection);
  return true;
}

}  // namespace platform
