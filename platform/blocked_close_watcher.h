#pragma once
// The window manager's close button on a top-level window that a modal dialog blocks does
// nothing under Qt: the request is dropped before the window sees it. This watcher sees such a
// request on an X11 display (the WM_DELETE_WINDOW message, which reaches the program's native
// event filters first) and hands it on, so that the window can close in its own orderly way.
// Where there is no X11 display (Wayland, offscreen) it does nothing.
#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;

namespace platform {

class blocked_close_watcher : public QObject, public QAbstractNativeEventFilter {
 public:
  // Watches `window`, a top-level widget, which also owns the watcher; made before any modal
  // dialog opens over it, since the blocked state is followed from then on. `on_close_request`
  // runs on the GUI thread for each request that the window missed, after the event that
  // brought it. (Qt's native event filter takes itself off the event dispatcher when it goes.)
  blocked_close_watcher(QWidget* window, std::function<void()> on_close_request);

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 protected:
  // Follows the window's blocked state: only a blocked window's request is dropped by Qt.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QWidget* window_;
  std::function<void()> on_close_request_;
  bool blocked_ = false;
  // The X atoms of the request; 0 when there is no X11 display to watch.
  uint32_t protocols_ = 0;
  uint32_t delete_window_ = 0;
};

}  // namespace platform
