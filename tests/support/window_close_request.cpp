/*
 * Sends X11 client messages to a Qt widget's window when Qt runs on the xcb platform.
 * request_window_close asks the window to close through WM_PROTOCOLS/WM_DELETE_WINDOW.
 * handle_window_messages sends a private marker message, waits with a native event filter
 * installed until the marker arrives, then runs posted events. Both return false off X11 or when
 * sending or waiting fails.
 */
#include "tests/support/window_close_request.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtCore/qtestsupport_core.h>
#include <QWidget>

#include <xcb/xcb.h>
// Xlib's headers define macros such as Bool, Status and None: they come last.
#include <X11/Xlib.h>

namespace test_support {

namespace {

Display* x11_display() {
  // Any platform other than xcb yields null, so both public functions return false there.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

// Sends `window` a client message of type `type` with `data` as its first value.
bool send_client_message(Display* display, QWidget& window, Atom type, long data) {
  XEvent message = {};
  message.xclient.type = ClientMessage;
  message.xclient.window = static_cast<Window>(window.winId());
  message.xclient.message_type = type;
  message.xclient.format = 32;
  message.xclient.data.l[0] = data;
  message.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, message.xclient.window, False, NoEventMask, &message)) return false;
  XFlush(display);
  return true;
}

// Sees the tests' own message go by on its way to the program's windows.
class mark_watch : public QAbstractNativeEventFilter {
 public:
  explicit mark_watch(uint32_t type) : type_(type) { QCoreApplication::instance()->installNativeEventFilter(this); }
  ~mark_watch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& kind, void* message, qintptr*) override {
    if (kind != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking 0x7f clears the bit X sets on events sent with XSendEvent, so the tests' own marker
    // still matches.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    if (static_cast<const xcb_client_message_event_t*>(message)->type != type_) return false;
    seen = true;
    // Returning true keeps the marker from reaching the window itself.
    return true;
  }

  bool seen = false;

 private:
  uint32_t type_;
};

}  // namespace

bool request_window_close(QWidget& window) {
  Display* display = x11_display();
  return display && send_client_message(display, window, XInternAtom(display, "WM_PROTOCOLS", False),
                                        static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False)));
}

bool handle_window_messages(QWidget& window, int ms) {
  Display* display = x11_display();
  if (!display) return false;
  const Atom type = XInternAtom(display, "TESSARY_TEST_MARK", False);
  mark_watch watch(static_cast<uint32_t>(type));
  // The server delivers a window's events in order, so seeing the marker means earlier messages,
  // such as a close request, have reached Qt within ms.
  if (!send_client_message(display, window, type, 0) || !QTest::qWaitFor([&] { return watch.seen; }, ms)) return false;
  // Events Qt posted while handling those messages run here before the function returns.
  QCoreApplication::sendPostedEvents();
  return true;
}

}  // namespace test_support
