#pragma once
// Asks a top-level window to close the way a window manager's close button does: the X11
// WM_DELETE_WINDOW message, sent to the window, which Qt turns into its close request.
class QWidget;

namespace test_support {

// False when the application does not run on an X display (Qt's xcb platform).
bool request_window_close(QWidget& window);

}  // namespace test_support
