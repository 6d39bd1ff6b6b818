// The running program after a right or middle press on the canvas with
// modifier keys held, whatever the press found: once the button and the keys
// are let go, a click on the tool box reaches the tool box, and a drag paints
// with the brush chosen before. Ctrl (alone or with Shift or Alt) opens the
// menu of the layers under the point, which takes the mouse and the keys
// while it is open. Built for both pixel formats: the grey build runs it as
// the grey edition.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/paint_app.h"
#include "app/windows/tool_box.h"
#include "base/ids/cmd_ids.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "canvas/canvas_view.h"
#include "commands/execute_command.h"
#include "entry/program.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/loop.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/window.h"
#include "sgui/widgets/slider.h"
#include "tools/tool_data.h"
#include "tools/tool_ids.h"

namespace {

using namespace paint;
using kvtest::pump;

class ModifierPressProgramTest : public kvtest::program_test {};

// A user's input as the window system delivers it: an open menu has the
// pointer and the keyboard, so while one is up every event goes to it;
// otherwise mouse events go to the window under the pointer and keys to the
// canvas. One event per timer tick, with the program's loop (and idle) in
// between: a menu's own loop then gets the events that come while it is open.
class user_input {
public:
  void key(QEvent::Type type, int qt_key, Qt::KeyboardModifiers mods) {
    steps_.push_back([=] {
      QWidget* to = QApplication::activePopupWidget();
      if (!to) to = kvtest::widget_of(kvtest::active_canvas_handle());
      QKeyEvent e(type, qt_key, mods);
      QCoreApplication::sendEvent(to, &e);
    });
  }
  // (x, y) in client pixels of window h.
  void mouse(HWND h, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    steps_.push_back([=] {
      const QPoint global = kvtest::screen_point(h, x, y);
      QWidget* to = QApplication::activePopupWidget();
      QPoint local(x, y);
      if (to)
        local = to->mapFromGlobal(global);
      else
        to = kvtest::widget_of(h);
      QMouseEvent e(type, QPointF(local), QPointF(global), button, held, mods);
      QCoreApplication::sendEvent(to, &e);
    });
  }
  void canvas(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
    mouse(kvtest::active_canvas_handle(), type, x, y, button, held, mods);
  }
  void click(HWND h, int x, int y) {
    mouse(h, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    mouse(h, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
  }
  // A step of the test's own between two events: a look at the program.
  void then(std::function<void()> look) { steps_.push_back(std::move(look)); }
  // Delivers every event, in order, and lets the program handle the last. A
  // menu left open at the end would hold the loop for ever: it is closed, and
  // that is a failure.
  void play() {
    playing() = this;
    const UINT_PTR timer = SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) {
      user_input* u = playing();
      if (!u) return;
      if (u->next_ < u->steps_.size()) {
        u->steps_[u->next_++]();
      } else if (QWidget* menu = QApplication::activePopupWidget()) {
        ADD_FAILURE() << "a menu stayed open";
        menu->close();
      }
    });
    paint::run_message_loop([this] { return next_ < steps_.size(); });
    KillTimer(nullptr, timer);
    playing() = nullptr;
    steps_.clear();
    next_ = 0;
    pump();
  }

private:
  static user_input*& playing() {
    static user_input* p = nullptr;
    return p;
  }
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};

struct press_case {
  const char* name;
  std::vector<std::pair<int, Qt::KeyboardModifier>> keys;  // held, in order
  Qt::MouseButton button;
  bool on_paint;  // the press lands on painted pixels (else blank paper)
  bool menu;      // the layer menu opens (Escape closes it); every other press
                  // ends with its own release
};

TEST_F(ModifierPressProgramTest, NothingStaysFromAPressWithModifiersOnceItsButtonAndKeysAreUp) {
  const press_case cases[] = {
      {"Ctrl, blank paper", {{Qt::Key_Control, Qt::ControlModifier}}, Qt::RightButton, false, false},
      {"Ctrl, paint", {{Qt::Key_Control, Qt::ControlModifier}}, Qt::RightButton, true, true},
      {"Ctrl+Shift, blank paper",
       {{Qt::Key_Control, Qt::ControlModifier}, {Qt::Key_Shift, Qt::ShiftModifier}},
       Qt::RightButton,
       false,
       false},
      {"Ctrl+Shift, paint",
       {{Qt::Key_Control, Qt::ControlModifier}, {Qt::Key_Shift, Qt::ShiftModifier}},
       Qt::RightButton,
       true,
       true},
      {"Ctrl+Alt, blank paper",
       {{Qt::Key_Control, Qt::ControlModifier}, {Qt::Key_Alt, Qt::AltModifier}},
       Qt::RightButton,
       false,
       false},
      {"Alt, blank paper", {{Qt::Key_Alt, Qt::AltModifier}}, Qt::RightButton, false, false},
      {"Shift, blank paper", {{Qt::Key_Shift, Qt::ShiftModifier}}, Qt::RightButton, false, false},
      {"Shift, paint", {{Qt::Key_Shift, Qt::ShiftModifier}}, Qt::RightButton, true, false},
      {"Ctrl, middle button", {{Qt::Key_Control, Qt::ControlModifier}}, Qt::MiddleButton, false, false},
      {"middle button", {}, Qt::MiddleButton, true, false},
  };
  for (const press_case& c : cases) {
    SCOPED_TRACE(c.name);
    run([&c] {
      execute_command(cmd::file_new_with_last_size);
      execute_command(cmd::tool_brush);
      Pic* pic = get_active_pic();
      TToolBoxForm* box = get_app()->tool_box_form;
      ASSERT_TRUE(pic && box);
      Layer* layer = pic->get_current_layer();
      CanvasView* cv = kvtest::active_canvas_view();
      auto alpha_under = [&](int x, int y) {
        const c_dpoint p = cv->view_to_canvas(x, y);
        unsigned char px[4] = {0, 0, 0, 0};
        layer->get_pixel(px, int(p.x), int(p.y));
        return int(px[3]);
      };
      const c_brush* brush = get_current_brush();
      ASSERT_NE(brush, nullptr);

      user_input user;
      if (c.on_paint) {
        user.canvas(QEvent::MouseButtonPress, 40, 60, Qt::LeftButton, Qt::LeftButton);
        for (int x = 60; x <= 200; x += 20) user.canvas(QEvent::MouseMove, x, 60, Qt::NoButton, Qt::LeftButton);
        user.canvas(QEvent::MouseButtonRelease, 200, 60, Qt::LeftButton, Qt::NoButton);
      }
      const int px = 120, py = c.on_paint ? 60 : 150;
      Qt::KeyboardModifiers held;
      for (auto [k, m] : c.keys) {
        held |= m;
        user.key(QEvent::KeyPress, k, held);
      }
      user.canvas(QEvent::MouseButtonPress, px, py, c.button, c.button, held);
      user.then([&c] { EXPECT_EQ(QApplication::activePopupWidget() != nullptr, c.menu) << "the layer menu"; });
      user.canvas(QEvent::MouseMove, px + 6, py + 4, Qt::NoButton, c.button, held);
      user.canvas(QEvent::MouseButtonRelease, px + 6, py + 4, c.button, Qt::NoButton, held);
      for (auto it = c.keys.rbegin(); it != c.keys.rend(); ++it) {
        held &= ~it->second;
        user.key(QEvent::KeyRelease, it->first, held);
      }
      if (c.menu) {
        user.key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        user.key(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
      }
      user.then([&] {
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(get_current_tool_id(), tool_brush);
        EXPECT_EQ(get_current_brush(), brush) << "the brush chosen before, not the eraser's";
      });

      // The tool box gets its click, and the brush paints again.
      auto click_button = [&](TSpeedButton* b) { user.click(box->Panel1->Handle(), b->Left() + 4, b->Top() + 4); };
      click_button(box->erase_btn);
      user.then([] { EXPECT_EQ(get_current_tool_id(), tool_eraser) << "the tool box had the click"; });
      click_button(box->brush_btn);
      user.canvas(QEvent::MouseButtonPress, 40, 220, Qt::LeftButton, Qt::LeftButton);
      for (int x = 60; x <= 200; x += 20) user.canvas(QEvent::MouseMove, x, 220, Qt::NoButton, Qt::LeftButton);
      user.canvas(QEvent::MouseButtonRelease, 200, 220, Qt::LeftButton, Qt::NoButton);
      user.play();
      EXPECT_EQ(get_current_tool_id(), tool_brush);
      EXPECT_GT(alpha_under(120, 220), 100) << "the drag painted";
    });
  }
}

// The brush panel's size slider: the first slider captioned "サイズ" in a
// window.
sgui::TKVSlider* brush_size_slider(TWinControl* parent) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (auto* s = dynamic_cast<sgui::TKVSlider*>(c); s && s->Caption() == "サイズ") return s;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (sgui::TKVSlider* s = brush_size_slider(w)) return s;
  }
  return nullptr;
}

// A tool without a brush (the gradation) with Ctrl held takes the eraser and
// its brush; once Ctrl is up, the brush of before is the current one again:
// the brush panel shows it and its size slider edits it, not the eraser's
// brush. So with Ctrl pressed and let go alone, and during a gradation press.
TEST_F(ModifierPressProgramTest, TheBrushPanelShowsTheBrushOfTheToolInEffectOnceCtrlIsUp) {
  for (const bool pressed : {false, true}) {
    SCOPED_TRACE(pressed ? "during a press" : "Ctrl alone");
    run([pressed] {
      execute_command(cmd::file_new_with_last_size);
      execute_command(cmd::tool_brush);
      c_brush* before = get_current_brush();
      c_brush_mgr* brushes = get_brush_mgr();
      ASSERT_TRUE(before && brushes);
      c_brush* eraser = brushes->brush_for_tool(tool_eraser);
      ASSERT_NE(eraser, before);
      before->set_size(7, true);
      eraser->set_size(20, true);
      execute_command(cmd::tool_gradation);
      ASSERT_EQ(get_current_tool_id(), tool_gradation);
      ASSERT_EQ(get_current_brush(), before);
      sgui::TKVSlider* slider = nullptr;
      for (int i = 0; i < Screen->FormCount() && !slider; ++i) slider = brush_size_slider(Screen->Forms(i));
      ASSERT_NE(slider, nullptr);
      ASSERT_EQ(slider->value, 7);

      const HWND canvas = kvtest::active_canvas_handle();
      auto key = [canvas](QEvent::Type type, Qt::KeyboardModifiers mods) {
        kvtest::key(canvas, type, Qt::Key_Control, mods);
        pump();
      };
      if (pressed) kvtest::mouse(canvas, QEvent::MouseButtonPress, 100, 100, Qt::LeftButton, Qt::LeftButton);
      key(QEvent::KeyPress, Qt::ControlModifier);
      EXPECT_EQ(get_current_tool_id(), tool_eraser);
      EXPECT_EQ(get_current_brush(), eraser);
      EXPECT_EQ(slider->value, 20);
      key(QEvent::KeyRelease, Qt::NoModifier);
      if (pressed) kvtest::mouse(canvas, QEvent::MouseButtonRelease, 140, 100, Qt::LeftButton, Qt::NoButton);
      bool done = true;
      Application->Idle(done);
      pump();

      EXPECT_EQ(get_current_tool_id(), tool_gradation);
      EXPECT_EQ(get_current_brush(), before) << "the brush of before, not the eraser's";
      EXPECT_EQ(slider->value, 7);
      slider->SetValue(12);
      slider->ValueChanged();
      EXPECT_EQ(before->size, 12);
      EXPECT_EQ(eraser->size, 20) << "the slider edits the brush it shows";
    });
  }
}

}  // namespace
