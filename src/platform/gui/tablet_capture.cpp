#include "platform/gui/tablet_capture.h"

#include <QApplication>
#include <QInputDevice>
#include <QPointer>
#include <QTabletEvent>

#include "platform/core/wintab.h"
#include "platform/gui/screen.h"
#include "platform/gui/window.h"

namespace paint {
namespace {

bool is_pen_device(const QInputDevice* d) {
  using T = QInputDevice::DeviceType;
  return d && (d->type() == T::Stylus || d->type() == T::Airbrush || d->type() == T::Puck);
}

// The module maps positions onto a context's output space through the virtual
// screen, the same metrics the tablet driver builds its context from.
void refresh_virtual_screen() {
  wintab_set_virtual_screen(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

class tablet_filter : public QObject {
protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
        // An event reaches its window first and is then handed to the widget
        // (and on to its parents while ignored): take it once, at the window.
        if (o->isWindowType()) {
          refresh_virtual_screen();
          wintab_pen_sample(pen_sample_of(*static_cast<QTabletEvent*>(e)));
        }
        break;
      case QEvent::TabletEnterProximity:
      case QEvent::TabletLeaveProximity:
        if (o == qApp) {
          const bool in = e->type() == QEvent::TabletEnterProximity;
          wintab_proximity(in, in);
        }
        break;
      default:
        break;
    }
    return false;  // left to the window system, unaccepted
  }
};

}  // namespace

pen_sample pen_sample_of(const QTabletEvent& e) {
  pen_sample s;
  const QPointF g = e.globalPosition();
  s.x = g.x();
  s.y = g.y();
  s.pressure = e.pressure();
  s.x_tilt = e.xTilt();
  s.y_tilt = e.yTilt();
  s.eraser = e.pointerType() == QPointingDevice::PointerType::Eraser;
  // The tip is the left button, the barrel buttons right and middle.
  const Qt::MouseButtons b = e.buttons();
  s.buttons = (b & Qt::LeftButton ? 1u : 0u) | (b & Qt::RightButton ? 2u : 0u) |
              (b & Qt::MiddleButton ? 4u : 0u);
  return s;
}

void install_tablet_capture() {
  static QPointer<tablet_filter> filter;  // goes with the application object
  if (filter || !qApp) return;
  filter = new tablet_filter;
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
  wintab_set_message_poster([](HWND w, UINT msg, std::uintptr_t wp, std::intptr_t lp) {
    PostMessageA(w, msg, wp, lp);
  });
  refresh_virtual_screen();
  for (const QInputDevice* d : QInputDevice::devices())
    if (is_pen_device(d)) wintab_note_tablet();
}

}  // namespace paint
