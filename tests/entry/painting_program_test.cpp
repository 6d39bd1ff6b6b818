// The running program used as a painter uses it: Shift held over the canvas
// with the shape tool, Save As by the type chosen in the dialog, a PSD whose
// writer stored its blend keys reversed, the ruler text of a vanishing point
// kept in the settings, the rubber band of a dragged rectangle, the ruler
// list's entry of no ruler, which frees strokes from the last ruler, and the
// free transform committing what its window showed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "../sgui/modal_driver.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "entry/program.h"
#include "app/paint_app.h"
#include "app/views/rulers.h"
#include "app/windows/tool_form.h"
#include "base/dib/dib.h"
#include "base/ids/cmd_ids.h"
#include "brush/record/brush.h"
#include "brush/record/brush_param.h"
#include "commands/execute_command.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/pic.h"
#include "picture/ruler_set.h"
#include "panels/ruler/ruler_list.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/gdi.h"
#include "platform/gui/vcl/dialogs.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"
#include "sgui/ui_mgr.h"
#include "support/source_tree.h"
#include "canvas/tools/ctools.h"
#include "tools/tool_data.h"
#include "tools/tool_ids.h"
#include "canvas/canvas_view.h"
#include "canvas/canvas_window.h"
#include "canvas/view_handle.h"
#include "canvas/transform/modal_form.h"

namespace {

using namespace paint;

using kvtest::active_canvas_handle;
using kvtest::active_canvas_view;
using kvtest::pump;

class PaintingProgramTest : public kvtest::program_test {
protected:
  void SetUp() override {
    program_test::SetUp();
    test_hooks().file_dialog = [](const file_dialog_call&, std::string&, int&) { return false; };
  }
};

void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  kvtest::mouse(active_canvas_handle(), type, x, y, button, held, mods);
  pump();
}

void shift_key(bool down) {
  kvtest::key(active_canvas_handle(), down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift,
              down ? Qt::ShiftModifier : Qt::NoModifier);
  pump();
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

// Every byte of the layer's tiles, empty tiles as nothing.
std::vector<uint8_t> layer_bytes(Pic* pic, Layer* layer) {
  std::vector<uint8_t> out;
  for (int i = 0; i < pic->tile_cols * pic->tile_rows; ++i) {
    t_tile_r<64, pixel_bytes> v(&layer->image->tiles->tiles[i]);
    if (v.data) out.insert(out.end(), v.data, v.data + v.size);
  }
  return out;
}

// Shift pressed over the canvas and held through a drag with the shape
// tool: a square selection, and the layer's pixels as they were.
TEST_F(PaintingProgramTest, ShiftWithTheShapeToolSelectsASquareAndErasesNothing) {
  run([] {
    execute_command(cmd::file_new_with_last_size);
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    Layer* layer = pic->get_current_layer();
    for (int r = 0; r < pic->tile_rows; ++r)
      for (int c = 0; c < pic->tile_cols; ++c) {
        get_tile_mgr()->alloc_tile(layer->get_tile(c, r));
        fill_tile(layer->get_tile(c, r), 200, 0, 0, 255);
      }
    const std::vector<uint8_t> before = layer_bytes(pic, layer);
    execute_command(cmd::tool_rect_select);  // the shape tool
    shift_key(true);
    EXPECT_EQ(get_current_tool_id(), tool_shape);
    mouse(QEvent::MouseButtonPress, 60, 60, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    for (int x : {90, 120, 150, 180}) mouse(QEvent::MouseMove, x, 140, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, 180, 140, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    shift_key(false);
    EXPECT_EQ(layer_bytes(pic, layer), before) << "the drag erased nothing";
    // The selection's box is square.
    const c_bitmap_shift<unsigned char>* mask = pic->get_selection_mask();
    ASSERT_NE(mask, nullptr);
    int x0 = pic->width, y0 = pic->height, x1 = -1, y1 = -1;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x)
        if (mask->at(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ASSERT_GE(x1, x0) << "a selection was made";
    // 80 window pixels square; the view's scale may round a side by one.
    EXPECT_GT(x1 - x0, 10);
    EXPECT_LE(std::abs((x1 - x0) - (y1 - y0)), 1) << x1 - x0 << " by " << y1 - y0;
  });
}

// The brush in freehand mode keeps the line eraser on Shift (its option is
// on by default): a Shift-drag across a painted line takes it off there and
// leaves it alone elsewhere; let go, the brush paints again.
TEST_F(PaintingProgramTest, ShiftWithTheFreehandBrushErasesTheLineItCrosses) {
  run([] {
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::tool_brush);
    ASSERT_EQ(int(get_tool_data()->brush_shape_mode), 1) << "freehand";
    Pic* pic = get_active_pic();
    CanvasView* cv = active_canvas_view();
    ASSERT_TRUE(pic && cv);
    Layer* layer = pic->get_current_layer();
    auto alpha_under = [&](int x, int y) {
      const c_dpoint c = cv->view_to_canvas(x, y);
      unsigned char p[4] = {0, 0, 0, 0};
      layer->get_pixel(p, int(c.x), int(c.y));
      return int(p[3]);
    };
    mouse(QEvent::MouseButtonPress, 30, 100, Qt::LeftButton, Qt::LeftButton);
    for (int x = 50; x <= 210; x += 20) mouse(QEvent::MouseMove, x, 100, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 210, 100, Qt::LeftButton, Qt::NoButton);
    const int crossed = alpha_under(120, 100), elsewhere = alpha_under(60, 100);
    ASSERT_GT(crossed, 100) << "the line was painted";

    shift_key(true);
    EXPECT_EQ(get_current_tool_id(), tool_eraser);
    mouse(QEvent::MouseButtonPress, 120, 60, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    for (int y = 70; y <= 140; y += 10)
      mouse(QEvent::MouseMove, 120, y, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, 120, 140, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    shift_key(false);
    EXPECT_EQ(get_current_tool_id(), tool_brush);
    EXPECT_LT(alpha_under(120, 100), crossed / 4) << "erased where the drag crossed it";
    EXPECT_EQ(alpha_under(60, 100), elsewhere) << "and only there";
  });
}

// Save As with "Files of type" set and a bare name: the file is of that type.
TEST_F(PaintingProgramTest, SaveAsWritesTheChosenType) {
  const std::string bare = dir.file("drawing");
  test_hooks().file_dialog = [bare](const file_dialog_call& call, std::string& name, int& index) {
    if (!call.save) return false;
    name = bare;
    index = 2;  // kvi
    return true;
  };
  run([] {
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::file_save_as);
  });
  EXPECT_EQ(kvtest::read_file(bare + ".kvi").substr(0, 4), "KVI0");
  EXPECT_FALSE(std::filesystem::exists(bare + ".psd"));
}

// A PSD whose writer stored "mron" for "norm" opens with its pixels on the
// canvas, not as a blank picture.
TEST_F(PaintingProgramTest, APsdWithReversedBlendKeysOpensWithItsPixels) {
  const std::string path = dir.file("peer.psd");
  std::filesystem::copy_file(kvtest::test_data_dir() + "/psd/imagemagick6_reversed_keys.psd", path);
  test_hooks().file_dialog = [path](const file_dialog_call& call, std::string& name, int&) {
    if (call.save) return false;
    name = path;
    return true;
  };
  run([] {
    execute_command(cmd::file_open);
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(pic->get_layer_count(), 2);
    // The flattened image shows each opaque layer's own pixels.
    for (auto [i, x, y] : {std::tuple{0, 10, 10}, {1, 35, 25}}) {
      unsigned char own[4];
      pic->get_layer(i)->get_pixel(own, x, y);
      const unsigned char* p = pic->flat_image->get_ptr(x + 1, y + 1);
      EXPECT_EQ((std::vector<int>{p[2], p[1], p[0]}), (std::vector<int>{own[0], own[1], own[2]})) << "layer " << i;
    }
  });
}

// A vanishing point read from the settings with coordinates past what a
// tenth can hold: the ruler text holds them at the 32-bit ends.
TEST_F(PaintingProgramTest, TheRulerTextOfAHugeStoredVanishingPointSaturates) {
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/kv.cfg"),
                     "n30501=9\r\nvp1_p1.x=1e300\r\nvp1_p1.y=214748365\r\nvp1_p2.x=0\r\nvp1_p2.y=0\r\n");
  run([] {
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::view_load_vanishing_point_1);
    EXPECT_EQ(ruler_to_text(active_canvas_view()), "9,2147483647,2147483647");
  });
}

// A brush rectangle dragged over several moves: the window holds only the
// last band; taking it off leaves the window as before the press.
TEST_F(PaintingProgramTest, ADraggedRectangleLeavesOnlyItsLastBand) {
  run([] {
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::tool_brush);
    ASSERT_NE(get_tool_data(), nullptr);
    get_tool_data()->set_brush_shape_mode(6);
    CanvasView* cv = active_canvas_view();
    ASSERT_NE(cv, nullptr);
    // With its outline on, the view presents around the pointer on every
    // move; the outline waits where the drag ends.
    c_brush* brush = get_current_brush();
    ASSERT_NE(brush, nullptr);
    brush->params[bp::outline].value_i32 = 1;
    mouse(QEvent::MouseMove, 90, 200, Qt::NoButton, Qt::NoButton);
    cv->present_all();
    pump();
    const int w = std::min(cv->client_width, 300), h = std::min(cv->client_height, 240);
    auto surface = [&] {
      std::vector<COLORREF> v;
      HDC dc = GetDC(active_canvas_handle());
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v.push_back(GetPixel(dc, x, y));
      ReleaseDC(active_canvas_handle(), dc);
      return v;
    };
    const std::vector<COLORREF> before = surface();
    mouse(QEvent::MouseButtonPress, 20, 20, Qt::LeftButton, Qt::LeftButton);
    for (auto [x, y] : {std::pair{80, 60}, {160, 90}, {120, 170}, {200, 140}, {90, 200}})
      mouse(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(cv->tools->band_drawn);
    EXPECT_NE(surface(), before);
    cv->tools->erase_band();
    const std::vector<COLORREF> after = surface();
    int left = 0;
    for (size_t i = 0; i < after.size(); ++i) left += after[i] != before[i];
    EXPECT_EQ(left, 0);
    mouse(QEvent::MouseButtonRelease, 90, 200, Qt::LeftButton, Qt::NoButton);
  });
}

// Rulers kept in a document's side file, chosen from the ruler panel's
// list: a straight line pulls a stroke onto itself; the entry of kind 0 (no
// ruler) lets the next stroke land where it is drawn, not on that line.
TEST_F(PaintingProgramTest, ARulerEntryOfKindNoneStopsStrokesSnappingToTheLastRuler) {
  const std::string path = dir.file("ruled.psd");
  test_hooks().file_dialog = [path](const file_dialog_call&, std::string& name, int& index) {
    name = path;
    index = 1;  // psd
    return true;
  };
  run([&] {
    execute_command(cmd::file_new_with_last_size);
    CanvasView* cv = active_canvas_view();
    ASSERT_NE(cv, nullptr);
    // A vertical line under window column 60.
    const c_dpoint a = cv->view_to_canvas(60, 40), b = cv->view_to_canvas(60, 440);
    auto tenths = [](double v) { return std::to_string(int(v * 10)); };
    get_active_pic()->rulers.add_ruler(
        new RulerData("line", "1," + tenths(a.x) + "," + tenths(a.y) + "," + tenths(b.x) + "," + tenths(b.y)));
    get_active_pic()->rulers.add_ruler(new RulerData("none", "0"));
    execute_command(cmd::file_save_as);
    ASSERT_TRUE(std::filesystem::exists(dir.file("kvdata/ruled.psdex"))) << "the side file";
    close_active_view();
    pump();
    execute_command(cmd::file_open);
    Pic* pic = get_active_pic();
    cv = active_canvas_view();
    ASSERT_TRUE(pic && cv);
    ASSERT_EQ(pic->rulers.rulers.size(), 2);

    // The ruler panel, as a panel set of its own.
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
    Layer* layer = pic->get_current_layer();
    auto alpha_under = [&](int x, int y) {
      const c_dpoint c = cv->view_to_canvas(x, y);
      unsigned char px[4] = {0, 0, 0, 0};
      layer->get_pixel(px, int(c.x), int(c.y));
      return int(px[3]);
    };
    // A stroke along window row y from column 120 to 240.
    auto stroke = [&](int y) {
      mouse(QEvent::MouseButtonPress, 120, y, Qt::LeftButton, Qt::LeftButton);
      for (int x = 140; x <= 240; x += 20) mouse(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
      mouse(QEvent::MouseButtonRelease, 240, y, Qt::LeftButton, Qt::NoButton);
    };
    execute_command(cmd::tool_brush);

    choose(0);
    ASSERT_EQ(current_ruler_kind(), 1);
    stroke(200);
    ASSERT_GT(alpha_under(60, 200), 0) << "the line ruler pulled the stroke onto itself";
    ASSERT_EQ(alpha_under(180, 200), 0);

    choose(1);
    EXPECT_EQ(current_ruler_kind(), 0);
    stroke(300);
    EXPECT_GT(alpha_under(180, 300), 0) << "the stroke lands where it was drawn";
    EXPECT_EQ(alpha_under(60, 300), 0) << "not on the old ruler line";
  });
}

// The free transform's window closed right after a drag, before an idle
// step showed it: what is committed is what the window showed (here the
// picture as it was), not the drag nobody saw.
TEST_F(PaintingProgramTest, TheFreeTransformCommitsWhatItsWindowShowed) {
  run([] {
    execute_command(cmd::file_new_with_last_size);
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    Layer* layer = pic->get_current_layer();
    execute_command(cmd::edit_fill);
    const std::vector<uint8_t> before = layer_bytes(pic, layer);
    auto app_idle = Application->OnIdle;
    int steps = 0;
    Application->OnIdle = [&](TObject* sender, bool& done) {
      app_idle(sender, done);
      auto* form = dynamic_cast<TModalForm*>(kvtest::modal_driver::modal_form());
      if (!form || ++steps < 3) return;
      ASSERT_TRUE(form->ctrl->preview_built);
      // A plain drag 40 window pixels to the right, then the window closes.
      form->ctrl->LButtonDown(100, 100, 0);
      form->ctrl->LButtonDrag(140, 100, 0);
      form->ctrl->LButtonUp(140, 100, 0);
      form->Close();
    };
    execute_command(cmd::edit_free_transform);
    Application->OnIdle = app_idle;
    EXPECT_GE(steps, 3);
    EXPECT_TRUE(layer_bytes(pic, layer) == before);
  });
}

}  // namespace
