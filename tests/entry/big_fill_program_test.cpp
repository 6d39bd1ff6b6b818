// Shapes wider and taller than any of the outline fill's row bands, filled
// and selected in the running program as a painter or a script does it: the
// script's rectangles, a lasso drawn on the canvas with each of its tools,
// and the picture's path filled from the menu; each with hard and soft
// edges. An edge along a row of more than 1024 pixels once wrote past the
// fill's cell store and ended the program; each shape here has one. Built
// for both pixel formats; the grey build runs as the grey edition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/pictures.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "canvas/canvas_view.h"
#include "commands/execute_command.h"
#include "entry/program.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "raster/bitmap/bitmap_shift.h"
#include "script/script_host.h"

namespace {

using namespace paint;

constexpr int shape_opacity_param = 10601, shape_antialias_param = 10602;
constexpr int lasso_select_antialias_param = 10303, lasso_fill_density_param = 10311;
constexpr int lasso_fill_antialias_param = 10313;

class BigFillProgramTest : public kvtest::program_test {
protected:
  void SetUp() override {
    program_test::SetUp();
    test_hooks().file_dialog = [](const file_dialog_call&, std::string&, int&) { return false; };
  }
};

// A canvas pixel's alpha on the current layer, and its selection value.
int alpha(Pic* pic, int x, int y) {
  unsigned char p[4] = {0, 0, 0, 0};
  pic->get_current_layer()->get_pixel(p, x, y);
  return p[3];
}
int selected(Pic* pic, int x, int y) {
  const c_bitmap_shift<unsigned char>* mask = pic->get_selection_mask();
  return mask && mask->covers(x, y) ? mask->at(x, y) : 0;
}

// The value a pixel of a box (x0, y0)–(x1, y1) takes: full inside, 0
// outside; with soft edges a side's pixels (not its corners) keep the share
// of the pixel on the box's side of it.
struct box_edges {
  double x0, y0, x1, y1;
  bool soft;
  int at(int x, int y) const {
    const int tx0 = int(std::floor(x0)), ty0 = int(std::floor(y0));
    const int tx1 = int(std::floor(x1)), ty1 = int(std::floor(y1));
    if (x < tx0 || x > tx1 || y < ty0 || y > ty1) return 0;
    if (!soft) return 255;
    auto share = [](double f) { return int(f * 255); };
    if (y == ty0) return share(1 - (y0 - ty0));
    if (y == ty1) return share(y1 - ty1);
    if (x == tx0) return share(1 - (x0 - tx0));
    if (x == tx1) return share(x1 - tx1);
    return 255;
  }
  // Pixels on every side and just beyond it, away from the corners; along
  // the top and bottom also past the 1024th pixel of the edge.
  std::vector<std::pair<int, int>> probes() const {
    const int tx0 = int(std::floor(x0)), ty0 = int(std::floor(y0));
    const int tx1 = int(std::floor(x1)), ty1 = int(std::floor(y1));
    const int mx = (tx0 + tx1) / 2, my = (ty0 + ty1) / 2;
    std::vector<std::pair<int, int>> v;
    for (int x : {tx0 + 2, mx, tx0 + 1023, tx0 + 1024, tx0 + 1025, tx1 - 2})
      for (int y : {ty0 - 1, ty0, ty0 + 1, my, ty1 - 1, ty1, ty1 + 1}) v.push_back({x, y});
    for (int y : {ty0 + 2, my, ty1 - 2})
      for (int x : {tx0 - 1, tx0, tx0 + 1, tx1 - 1, tx1, tx1 + 1}) v.push_back({x, y});
    return v;
  }
};

// The script's rectangles, filled and selected: the strip that once ended
// the program, a box wider and taller than the bands, and one drawn from its
// bottom-right corner, whose first edge runs along its bottom row.
TEST_F(BigFillProgramTest, ScriptRectanglesFillAndSelectTheirWholeBox) {
  struct row {
    const char* call;
    box_edges box;
  };
  const std::vector<row> table = {
      {"fill_rect", {0, 0, 2000, 10, false}},
      {"fill_rect", {0, 0, 2000, 10, true}},
      {"select_rect", {0, 0, 2000, 10, false}},
      {"select_rect", {0, 0, 2000, 10, true}},
      {"fill_rect", {100.5, 70.25, 2400.75, 1500.5, false}},
      {"fill_rect", {100.5, 70.25, 2400.75, 1500.5, true}},
      {"select_rect", {100.5, 70.25, 2400.75, 1500.5, false}},
      {"select_rect", {100.5, 70.25, 2400.75, 1500.5, true}},
      {"fill_rect", {2900.5, 2990.5, 1200.5, 2000.5, true}},
  };
  run([&] {
    get_param_registry()->set_param_double(shape_opacity_param, 256);
    for (const row& r : table) {
      const box_edges& b = r.box;
      SCOPED_TRACE(std::string(r.call) + (b.soft ? ", soft " : ", hard ") + std::to_string(b.x0) + " " +
                   std::to_string(b.y0) + " " + std::to_string(b.x1) + " " + std::to_string(b.y1));
      Pic* pic = new_canvas(3000, 3000, 72, "");
      ASSERT_NE(pic, nullptr);
      get_param_registry()->set_param_bool(shape_antialias_param, b.soft);
      char call[200];
      std::snprintf(call, sizeof call, "kv_canvas c = get_active_canvas(); %s(c, %.17g, %.17g, %.17g, %.17g);",
                    r.call, b.x0, b.y0, b.x1, b.y1);
      kas::get_angel_script()->run_console(call);
      kvtest::pump();
      const bool fill = std::string(r.call) == "fill_rect";
      const box_edges in_order{std::min(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.x0, b.x1),
                               std::max(b.y0, b.y1), b.soft};
      std::string wrong;
      for (auto [x, y] : in_order.probes()) {
        const int got = fill ? alpha(pic, x, y) : selected(pic, x, y);
        if (got != in_order.at(x, y))
          wrong += " (" + std::to_string(x) + "," + std::to_string(y) + "): " + std::to_string(got) + " for " +
                   std::to_string(in_order.at(x, y));
      }
      EXPECT_EQ(wrong, "");
      // The other of layer and selection is untouched.
      EXPECT_EQ(fill ? selected(pic, 1000, 5) : alpha(pic, 1000, 5), 0);
      close_active_view();
    }
  });
}

// The edge a row of a triangle crosses at row y, from corner a to corner b.
double edge_x(c_dpoint a, c_dpoint b, double y) { return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y); }

// A triangle drawn with the lasso fill and the lasso: pressed at its
// top-left corner, dragged along its top edge (2500 canvas pixels in one
// row), down to its bottom corner and let go there. Its rows are filled
// between its sides, with values between 0 and full only at the sides and
// only with soft edges.
TEST_F(BigFillProgramTest, ALassoTriangleFillsOrSelectsBetweenItsSides) {
  struct row {
    int command;
    bool soft;
  };
  const std::vector<row> table = {
      {cmd::tool_lasso_fill, false}, {cmd::tool_lasso_fill, true}, {cmd::tool_lasso, false}, {cmd::tool_lasso, true}};
  run([&] {
    get_param_registry()->set_param_double(lasso_fill_density_param, 256);
    for (const row& r : table) {
      const bool fill = r.command == cmd::tool_lasso_fill;
      SCOPED_TRACE(std::string(fill ? "lasso fill" : "lasso selection") + (r.soft ? ", soft" : ", hard"));
      Pic* pic = new_canvas(3000, 3000, 72, "");
      ASSERT_NE(pic, nullptr);
      CanvasView* cv = kvtest::active_canvas_view();
      ASSERT_NE(cv, nullptr);
      // The whole canvas in the window, at a scale that puts the corners
      // between canvas pixels.
      cv->set_scale(0.07);
      get_param_registry()->set_param_bool(fill ? lasso_fill_antialias_param : lasso_select_antialias_param, r.soft);
      execute_command(r.command);
      // Window points nearest the corners wanted, and the corners they give.
      c_dpoint corner[3];
      POINT window[3];
      const c_dpoint wanted[3] = {{200, 300}, {2700, 300}, {1500, 2600}};
      for (int i = 0; i < 3; ++i) {
        const c_dpoint w = cv->canvas_to_view(wanted[i].x, wanted[i].y);
        window[i] = {int(std::lround(w.x)), int(std::lround(w.y))};
        corner[i] = cv->view_to_canvas(window[i].x, window[i].y);
      }
      ASSERT_GT(corner[1].x - corner[0].x, 2400);
      ASSERT_EQ(corner[0].y, corner[1].y) << "the top edge lies in one row";
      HWND h = kvtest::active_canvas_handle();
      auto mouse = [h](QEvent::Type type, POINT p, Qt::MouseButton button, Qt::MouseButtons held) {
        kvtest::mouse(h, type, p.x, p.y, button, held);
        kvtest::pump();
      };
      mouse(QEvent::MouseButtonPress, window[0], Qt::LeftButton, Qt::LeftButton);
      for (int i = 1; i <= 2; ++i) mouse(QEvent::MouseMove, window[i], Qt::NoButton, Qt::LeftButton);
      mouse(QEvent::MouseButtonRelease, window[2], Qt::LeftButton, Qt::NoButton);

      auto value = [&](int x, int y) { return fill ? alpha(pic, x, y) : selected(pic, x, y); };
      const int top = int(std::floor(corner[0].y)), bottom = int(std::floor(corner[2].y));
      EXPECT_EQ(value(int(corner[0].x + corner[1].x) / 2, top - 1), 0) << "nothing above the top edge";
      EXPECT_GT(value(int(corner[0].x + corner[1].x) / 2, top), 0) << "the top edge's row";
      EXPECT_EQ(value(1000, top + 1), 255);
      EXPECT_EQ(value(int(corner[2].x), bottom + 2), 0) << "nothing below the bottom corner";
      int between = 0;
      for (int y = top + 8; y < bottom - 8; y += 97) {
        SCOPED_TRACE(y);
        const double left = edge_x(corner[2], corner[0], y + 0.5), right = edge_x(corner[1], corner[2], y + 0.5);
        int first = -1, last = -1;
        for (int x = 0; x < 3000; ++x) {
          const int v = value(x, y);
          if (v == 0) continue;
          if (first < 0) first = x;
          last = x;
          if (v != 255) {
            ++between;
            EXPECT_TRUE(r.soft) << "hard edges are 0 or full: " << x << " is " << v;
            EXPECT_TRUE(std::abs(x + 0.5 - left) < 2 || std::abs(x + 0.5 - right) < 2) << x << " is " << v;
          }
        }
        EXPECT_NEAR(first, left, 2);
        EXPECT_NEAR(last, right, 2);
      }
      if (r.soft) {
        EXPECT_GT(between, 20) << "the slanted sides are softened";
      }
      close_active_view();
    }
  });
}

// The picture's path, a box wider and taller than the bands, filled from the
// path menu (always with soft edges, at 255 of 256).
TEST_F(BigFillProgramTest, APathFillCoversItsWholeBox) {
  run([] {
    Pic* pic = new_canvas(3000, 3000, 72, "");
    ASSERT_NE(pic, nullptr);
    const box_edges b{20.25, 40.75, 2950.5, 2900.25, true};
    Path* path = pic->add_named_path("");
    pic->set_current_path(path);
    auto* s = new SubPath;
    for (c_path_point p : {c_path_point{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}}) s->add_item(p, p, p, 1, 2);
    path->add_sub_path(s);
    ASSERT_TRUE(is_command_enabled(cmd::path_fill));
    execute_command(cmd::path_fill);
    kvtest::pump();
    std::string wrong;
    for (auto [x, y] : b.probes()) {
      const int want = (b.at(x, y) * 255) >> 8, got = alpha(pic, x, y);
      if (got != want)
        wrong += " (" + std::to_string(x) + "," + std::to_string(y) + "): " + std::to_string(got) + " for " +
                 std::to_string(want);
    }
    EXPECT_EQ(wrong, "");
    close_active_view();
  });
}

}  // namespace
