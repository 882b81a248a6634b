#include "tests/support/window_close_request.h"

#include <QGuiApplication>
#include <QWidget>

// Xlib's headers define macros such as Bool, Status and None: they come last.
#include <X11/Xlib.h>

namespace test_support {

bool request_window_close(QWidget& window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return false;
  XEvent request = {};
  request.xclient.type = ClientMessage;
  request.xclient.window = static_cast<Window>(window.winId());
  request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  request.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, request.xclient.window, False, NoEventMask, &request)) return false;
  XFlush(display);
  return true;
}

}  // namespace test_support
