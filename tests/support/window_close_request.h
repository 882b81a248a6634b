#pragma once
// Asks a top-level window to close the way a window manager's close button does: the X11
// WM_DELETE_WINDOW message, sent to the window, which Qt turns into its close request.
class QWidget;

namespace test_support {

// False when the application does not run on an X display (Qt's xcb platform).
bool request_window_close(QWidget& window);

// Sends the window a message of the tests' own behind whatever was sent to it before, waits
// until the program has taken that message from the display (at most `ms`), and then runs what
// was posted meanwhile: by then every message sent to the window before it has been handled, so
// a test can tell that one changed nothing without sleeping. False when it never came.
bool handle_window_messages(QWidget& window, int ms = 10000);

}  // namespace test_support
