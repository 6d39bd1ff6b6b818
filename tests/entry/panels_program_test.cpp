// The panels of the running program as a painter sees them: a ruler chosen
// from the ruler panel's list drawn on the canvas at once, and check boxes
// whose captions look the same however often the panels draw them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/paint_app.h"
#include "app/views/rulers.h"
#include "app/windows/tool_form.h"
#include "base/ids/cmd_ids.h"
#include "canvas/canvas_view.h"
#include "commands/execute_command.h"
#include "panels/ruler/ruler_list.h"
#include "picture/pic.h"
#include "picture/ruler_set.h"
#include "platform/gui/gdi.h"
#include "sgui/widgets/check_box.h"

namespace {

using namespace paint;

using kvtest::active_canvas_handle;
using kvtest::active_canvas_view;
using kvtest::pump;

class PanelsProgramTest : public kvtest::program_test {};

template <class T>
void find_controls(TWinControl* parent, std::vector<T*>& found) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    if (auto* w = dynamic_cast<TWinControl*>(c)) find_controls(w, found);
  }
}

template <class T>
T* find_control(TWinControl* parent) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (auto* t = dynamic_cast<T*>(c)) return t;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (T* t = find_control<T>(w)) return t;
  }
  return nullptr;
}

// The pixels of a window's client rectangle (x, y, w, h), row by row.
std::vector<COLORREF> window_pixels(HWND window, int x, int y, int w, int h) {
  std::vector<COLORREF> v;
  HDC dc = GetDC(window);
  for (int r = y; r < y + h; ++r)
    for (int c = x; c < x + w; ++c) v.push_back(GetPixel(dc, c, r));
  ReleaseDC(window, dc);
  return v;
}

// A graphic control's pixels as its parent window shows them.
std::vector<COLORREF> control_pixels(TControl* c) {
  return window_pixels(c->Parent()->Handle(), c->Left(), c->Top(), c->Width(), c->Height());
}

// Rulers stored with the picture and chosen from the ruler panel's list: the
// chosen line shows on the canvas at once, as a line drawn with Shift does,
// for the straight and the parallel kind; choosing the next takes the last
// one off the canvas.
TEST_F(PanelsProgramTest, ARulerChosenFromTheListIsDrawnOnTheCanvas) {
  run([] {
    execute_command(cmd::file_new_with_last_size);
    CanvasView* cv = active_canvas_view();
    Pic* pic = get_active_pic();
    ASSERT_TRUE(cv && pic);
    // A straight ruler under window row 100 and a parallel one under row 200,
    // each from column 60 to 260.
    auto text = [&](int kind, int row) {
      const c_dpoint a = cv->view_to_canvas(60, row), b = cv->view_to_canvas(260, row);
      auto tenths = [](double v) { return std::to_string(int(v * 10)); };
      return std::to_string(kind) + "," + tenths(a.x) + "," + tenths(a.y) + "," + tenths(b.x) + "," + tenths(b.y);
    };
    pic->rulers.add_ruler(new RulerData("line", text(1, 100)));
    pic->rulers.add_ruler(new RulerData("parallel", text(2, 200)));

    get_app()->apply_custom_panel("custom0", "ruler");
    TToolForm* form = get_app()->custom_forms[0];
    ASSERT_NE(form, nullptr);
    form->Show();
    pump();
    TRulerList* list = find_control<TRulerList>(form);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items.size(), 2);
    auto choose = [&](int row) {
      HWND h = list->Row(row)->Handle();
      kvtest::mouse(h, QEvent::MouseButtonPress, 10, 5, Qt::LeftButton, Qt::LeftButton);
      pump();
      kvtest::mouse(h, QEvent::MouseButtonRelease, 10, 5, Qt::LeftButton, Qt::NoButton);
      pump();
    };
    // The columns 70 … 249 of the band of rows about a window row whose
    // pixels differ from the blank canvas: the line's length when it shows.
    const HWND window = active_canvas_handle();
    const std::vector<COLORREF> blank = window_pixels(window, 70, 96, 180, 9);
    ASSERT_EQ(blank, window_pixels(window, 70, 196, 180, 9)) << "both bands lie on the blank canvas";
    auto columns_drawn = [&](int row) {
      const std::vector<COLORREF> band = window_pixels(window, 70, row - 4, 180, 9);
      int drawn = 0;
      for (int c = 0; c < 180; ++c) {
        bool differs = false;
        for (int r = 0; r < 9; ++r) differs = differs || band[size_t(r) * 180 + c] != blank[size_t(r) * 180 + c];
        drawn += differs;
      }
      return drawn;
    };

    choose(0);
    EXPECT_EQ(current_ruler_kind(), 1);
    EXPECT_EQ(columns_drawn(100), 180) << "the straight ruler's line";
    EXPECT_EQ(columns_drawn(200), 0);

    choose(1);
    EXPECT_EQ(current_ruler_kind(), 2);
    EXPECT_EQ(columns_drawn(200), 180) << "the parallel ruler's line";
    EXPECT_EQ(columns_drawn(100), 0) << "the straight one is gone";
  });
}

// Ctrl pressed and let go over the canvas again and again, as a painter
// does between strokes: each time the brush and layer panels draw their check
// boxes anew, and every caption looks as after the first time, not bolder.
TEST_F(PanelsProgramTest, CheckBoxCaptionsStayAsTheyAreHoweverOftenTheyAreDrawn) {
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/layout.cfg"), "brush_form.closed=0\r\nlayer_form.closed=0\r\n");
  run([] {
    execute_command(cmd::file_new_with_last_size);
    c_paint_app* app = get_app();
    ASSERT_TRUE(app && app->brush_form && app->layer_form);
    std::vector<sgui::TKVCheckBox*> boxes;
    find_controls(app->brush_form, boxes);
    find_controls(app->layer_form, boxes);
    std::erase_if(boxes, [](sgui::TKVCheckBox* b) { return !b->Showing() || b->Caption().empty(); });
    ASSERT_GE(boxes.size(), 4u) << "the brush panel's and the layer panel's";
    auto ctrl_tap = [] {
      kvtest::key(active_canvas_handle(), QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
      pump();
      kvtest::key(active_canvas_handle(), QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
      pump();
    };
    auto looks = [&] {
      std::vector<std::vector<COLORREF>> v;
      for (sgui::TKVCheckBox* b : boxes) v.push_back(control_pixels(b));
      return v;
    };
    ctrl_tap();
    const std::vector<std::vector<COLORREF>> once = looks();
    for (int i = 0; i < 8; ++i) ctrl_tap();
    const std::vector<std::vector<COLORREF>> often = looks();
    for (size_t i = 0; i < boxes.size(); ++i) {
      int changed = 0;
      for (size_t k = 0; k < once[i].size(); ++k) changed += often[i][k] != once[i][k];
      EXPECT_EQ(changed, 0) << "pixels of " << boxes[i]->Caption();
    }
  });
}

}  // namespace
