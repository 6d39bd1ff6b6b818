// Requests to the window system that the toolkit has queued but not sent.
#include <QGuiApplication>

#include <xcb/xcb.h>

#include "platform/gui/gui_internal.h"

namespace paint::gui {

void flush_display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) xcb_flush(connection);
}

}  // namespace paint::gui
