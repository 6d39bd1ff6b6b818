// The built kv_plus_qt.so inside the running program: kv7's own start-up
// loads it from the program folder, the window commands open the three
// plug-in windows, and mouse input on them changes the picture and the
// colours through the host functions (the tool box's colour box follows); the
// mask panel shows its buttons whole; the layer panel follows the current
// layer through undo and redo; the host functions give the picture's image
// as the layers are now and a layer with a moved selection as it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "../support/moved_selection.h"
#include "../support/program_run.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/services/color_mgr.h"
#include "entry/program.h"
#include "app/paint_app.h"
#include "app/windows/tool_box.h"
#include "app/windows/tool_form.h"
#include "base/ids/cmd_ids.h"
#include "brush/ports/color_mgr.h"
#include "commands/execute_command.h"
#include "panels/color/fb_color_ctrl.h"
#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/menus.h"
#include "raster/blend/blend_key.h"
#include "platform/gui/vcl/stdctrls.h"
#include "plugin_host/kvp_root_widget.h"
#include "plugin_host/plugin.h"
#include "plugin_host/plugin_manager.h"
#include "raster/pixel_format.h"
#include "sgui/app_message.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/sgui_host.h"
#include "sgui/ui_mgr.h"
#include "support/source_tree.h"

namespace {

using namespace paint;

KvpRootWidget* panel_of(TToolForm* form) {
  if (!form || !form->page_control || form->page_control->PageCount() != 1) return nullptr;
  TTabSheet* sheet = form->page_control->Pages(0);
  return sheet->ControlCount() == 1 ? dynamic_cast<KvpRootWidget*>(sheet->Controls(0)) : nullptr;
}

class PlugInInProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    // "Save the changes?" at the end: no.
    test_hooks().message_box = [](const message_box_call&) { return IDNO; };
    std::filesystem::copy_file(KV_PLUS_QT_SO, dir.file("kv_plus_qt.so"));
    // The plug-in draws its icons from the program folder.
    std::filesystem::copy(kvtest::source_dir() + "/resources/icon", dir.file("icon"),
                          std::filesystem::copy_options::recursive);
  }
  // Runs the program with the scenario posted once its windows exist; the
  // scenario ends by closing window 0.
  void run(std::function<void()> scenario) {
    EXPECT_EQ(kvtest::run_program_with(program_start_hooks(), scenario), 0);
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

void pump() {
  for (int k = 0; k < 5; ++k) Application->ProcessMessages();
}
void press(KvpRootWidget* p, int x, int y) {
  kvtest::mouse(p->Handle(), QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
  pump();
}
void move_to(KvpRootWidget* p, int x, int y) {
  kvtest::mouse(p->Handle(), QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
  pump();
}
void release(KvpRootWidget* p, int x, int y) {
  kvtest::mouse(p->Handle(), QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
  pump();
}
// The blue of the open eye's iris at a point of a panel.
bool blue_at(KvpRootWidget* p, int x, int y) {
  const COLORREF c = kvtest::pixel(p->Handle(), x, y);
  return int(GetBValue(c)) - int(GetRValue(c)) > 80;
}

TMenuItem* find_item(TMenuItem* parent, int tag) {
  for (int i = 0; i < parent->Count(); ++i)
    if (parent->Items(i)->Tag == tag) return parent->Items(i);
  return nullptr;
}

// Window 0's Window menu offers the plug-in's three windows, which start
// closed: each item opens its window and closes it again, and its check mark
// shows whether the window is up each time the menu opens.
TEST_F(PlugInInProgramTest, TheWindowMenuOpensAndClosesThePluginWindows) {
  run([] {
    ASSERT_TRUE(is_plugin_loaded());
    sgui::TKorvelPaintForm* w = get_active_main_form();
    ASSERT_TRUE(w && w->Menu());
    TMenuItem* bar = w->Menu()->Items();
    TMenuItem* window = nullptr;
    for (int i = 0; i < bar->Count() && !window; ++i)
      if (find_item(bar->Items(i), 0x8D07)) window = bar->Items(i);
    ASSERT_NE(window, nullptr);
    // After "パネル2", before "キー設定2".
    const int panel2 = window->IndexOf(find_item(window, 0x8D1C));
    ASSERT_GE(panel2, 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(window->Items(panel2 + 1 + i)->Tag, 0x8D90 + i);
    EXPECT_EQ(window->Items(panel2 + 4)->Tag, 0x8D21);

    c_paint_app* app = get_app();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      TMenuItem* item = find_item(window, 0x8D90 + i);
      EXPECT_EQ(item->Caption(), "kv_plus" + std::to_string(i));
      EXPECT_EQ(app->plus_forms[i], nullptr);
      window->Click();  // the menu opens
      EXPECT_TRUE(item->Enabled());
      EXPECT_FALSE(item->Checked());
      item->Click();
      pump();
      ASSERT_NE(app->plus_forms[i], nullptr);
      EXPECT_TRUE(app->plus_forms[i]->Visible());
      EXPECT_NE(panel_of(app->plus_forms[i]), nullptr);
      window->Click();
      EXPECT_TRUE(item->Checked());
      item->Click();
      pump();
      EXPECT_FALSE(app->plus_forms[i]->Visible());
      window->Click();
      EXPECT_FALSE(item->Checked());
    }
  });
}

// The panels are 162 x 280: their windows' client area less the tab row.
// Layer panel: the blend-mode field on top, the opacity slider at y 24-44,
// the tree from y 90 with its path row first and then rows 41 high (eye at
// x 12-30, folder icon at x 39, title on the right). Mask panel: "LM色" at
// y 25-45. Colour panel: the swatches at (4, 4) and (18, 18), the red slider
// at y 194-214.
TEST_F(PlugInInProgramTest, ItsPanelsWorkOnThePictureAndTheColours) {
  run([] {
    ASSERT_TRUE(is_plugin_loaded());
    execute_command(0x8205);  // a new picture: one layer
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    execute_command(0x8501);  // a layer, a folder, a layer
    execute_command(0x8539);
    execute_command(0x8501);
    // Bottom up: layer, layer, the folder's end, the (empty, open) folder, layer.
    ASSERT_EQ(pic->get_layer_count(), 5);
    Layer* second = pic->get_layer(1);
    Layer* folder = pic->get_layer(3);
    Layer* top = pic->get_layer(4);
    ASSERT_EQ(folder->kind, layer_kind_open_folder);
    ASSERT_EQ(pic->get_current_layer(), top);

    // The window commands open the three windows, each with its panel.
    c_paint_app* app = get_app();
    for (int i = 0; i < 3; ++i) execute_command(0x8D90 + i);
    pump();
    KvpRootWidget* panels[3] = {};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      ASSERT_NE(app->plus_forms[i], nullptr);
      EXPECT_TRUE(app->plus_forms[i]->Visible());
      panels[i] = panel_of(app->plus_forms[i]);
      ASSERT_NE(panels[i], nullptr);
      ASSERT_EQ((std::vector<int>{panels[i]->Width(), panels[i]->Height()}), (std::vector<int>{162, 280}));
    }
    KvpRootWidget* mask = panels[0];
    KvpRootWidget* layers = panels[1];
    KvpRootWidget* colours = panels[2];

    // The eye of the top row: hidden with one undo record, and the row
    // repainted without the open eye once the program's change came back.
    ASSERT_TRUE(blue_at(layers, 21, 138));
    size_t undo = pic->undo_stack.size();
    press(layers, 19, 136);
    release(layers, 19, 136);
    EXPECT_EQ(top->visible, 0);
    EXPECT_EQ(pic->undo_stack.size(), undo + 1);
    EXPECT_FALSE(blue_at(layers, 21, 138));

    // The opacity slider dragged over three values: one undo record.
    undo = pic->undo_stack.size();
    press(layers, 10, 34);
    move_to(layers, 60, 34);
    move_to(layers, 100, 34);
    release(layers, 100, 34);
    EXPECT_GT(top->opacity, 100);
    EXPECT_LT(top->opacity, 255);
    EXPECT_EQ(pic->undo_stack.size(), undo + 1);

    // The folder's icon closes and opens it.
    press(layers, 39, 177);
    release(layers, 39, 177);
    EXPECT_EQ(folder->kind, layer_kind_closed_folder);
    press(layers, 39, 177);
    release(layers, 39, 177);
    EXPECT_EQ(folder->kind, layer_kind_open_folder);

    // The bottom row's title dragged onto the upper half of the top row's:
    // that layer goes to the top.
    press(layers, 120, 228);
    move_to(layers, 120, 400);  // leaving the title starts the drag
    move_to(layers, 120, 125);
    release(layers, 120, 125);
    EXPECT_EQ(pic->index_of_layer(second), 4);
    EXPECT_EQ(pic->index_of_layer(top), 3);

    // The blend-mode field opens its list in a popup; the second entry is
    // "乗算" and closes the popup.
    press(layers, 60, 12);
    release(layers, 60, 12);
    ASSERT_FALSE(plugin_popup_controls().empty());
    KvpRootWidget* popup = plugin_popup_controls().back();
    ASSERT_TRUE(popup->popup_form->Visible());
    Layer* current = pic->get_current_layer();
    press(popup, 40, 36);
    release(popup, 40, 36);
    EXPECT_EQ(current->blend_key, blend_keys::mul);
    EXPECT_FALSE(popup->popup_form->Visible());

    // Colours: the red slider dragged past its end, then the back swatch.
    auto* colour = static_cast<ColorMgr*>(get_color_mgr());
    ASSERT_NE(colour, nullptr);
    ASSERT_EQ(colour->get_color_index(), 0);
    press(colours, 10, 204);
    move_to(colours, 400, 204);
    release(colours, 400, 204);
    EXPECT_EQ(colour->get_color_at(0).r, 255);
    // The tool box's colour box follows it.
    auto* box = dynamic_cast<TFBColorControl*>(app->tool_box_form->color_box);
    ASSERT_NE(box, nullptr);
    pump();
    const Rgb now = colour->get_color_at(0);
    EXPECT_EQ(kvtest::pixel(box->Handle(), 6, 6), RGB(now.r, now.g, now.b));
    press(colours, 35, 35);
    release(colours, 35, 35);
    EXPECT_EQ(colour->get_color_index(), 1);

    // "LM色" dragged past its left end: the mask grey 0.
    ASSERT_EQ(colour->get_layer_mask_color(), 255);
    press(mask, 100, 35);
    move_to(mask, -50, 35);
    release(mask, -50, 35);
    EXPECT_EQ(colour->get_layer_mask_color(), 0);
  });
}

// Every pixel of a panel, row by row.
std::vector<COLORREF> panel_pixels(KvpRootWidget* p) {
  std::vector<COLORREF> v;
  HDC dc = GetDC(p->Handle());
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x) v.push_back(GetPixel(dc, x, y));
  ReleaseDC(p->Handle(), dc);
  return v;
}

// The layer panel after an undo or redo that changed the current layer shows
// the current layer as before that step: its preserve-transparency box, its
// blend mode and its name in the path row. A new layer over a layer whose
// transparency is preserved, then a new group (通過) over it, each undone and
// redone.
TEST_F(PlugInInProgramTest, TheLayerPanelShowsTheCurrentLayerAfterUndoAndRedo) {
  run([] {
    ASSERT_TRUE(is_plugin_loaded());
    execute_command(cmd::window_plus_form_1);
    pump();
    KvpRootWidget* layers = panel_of(get_app()->plus_forms[1]);
    ASSERT_NE(layers, nullptr);
    execute_command(cmd::file_new_with_last_size);
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    pic->layer_edit.set_preserve_transparency(pic->get_current_layer(), 1);

    for (int edit : {int(cmd::layer_new), int(cmd::layer_new_folder)}) {
      SCOPED_TRACE(edit == cmd::layer_new ? "a new layer" : "a new group");
      pump();
      const std::vector<COLORREF> before = panel_pixels(layers);
      execute_command(edit);
      pump();
      const std::vector<COLORREF> after = panel_pixels(layers);
      ASSERT_NE(after, before);
      execute_command(cmd::edit_undo);
      pump();
      EXPECT_TRUE(panel_pixels(layers) == before) << "undone";
      execute_command(cmd::edit_redo);
      pump();
      EXPECT_TRUE(panel_pixels(layers) == after) << "redone";
      execute_command(cmd::edit_undo);
    }
  });
}

// The mask panel's six buttons stand in three columns at fixed places: the
// last column shows whole, its right edge as far from the window's as the
// first column's left edge is from the left.
TEST_F(PlugInInProgramTest, TheMaskPanelShowsItsLastButtonColumnWhole) {
  run([] {
    execute_command(0x8D90);
    pump();
    KvpRootWidget* mask = panel_of(get_app()->plus_forms[0]);
    ASSERT_NE(mask, nullptr);
    // Across both rows of buttons: the edge of the last column mirrors the
    // first's, and so does the margin outside it.
    const HWND h = mask->Handle();
    const int w = mask->Width();
    for (int y : {60, 77}) {
      SCOPED_TRACE(y);
      EXPECT_NE(kvtest::pixel(h, 4, y), kvtest::pixel(h, 3, y));
      EXPECT_EQ(kvtest::pixel(h, w - 1 - 4, y), kvtest::pixel(h, 4, y));
      EXPECT_EQ(kvtest::pixel(h, w - 1 - 3, y), kvtest::pixel(h, 3, y));
    }
  });
}

// The host functions as the loaded library was given them.
const plugin_interface* host_block() {
  NPluginManager* manager = get_plugin_manager();
  for (NPlugin* plugin : manager ? manager->plugins : std::vector<NPlugin*>{})
    if (plugin->is_loaded()) return &plugin->block;
  return nullptr;
}

// B, G, R of pixel (x, y) of a bitmap the host described; rows bottom-up.
std::vector<int> bitmap_pixel(const plugin_bitmap_desc& d, int x, int y) {
  const uint8_t* p = d.bits + ptrdiff_t(d.stride) * (d.height - 1 - y) + 3 * x;
  return {p[0], p[1], p[2]};
}

// A plug-in hides the only layer of a red picture and reads the picture's
// image, and each reduced copy, before any redraw: the layer is gone there,
// the white ground shows.
TEST_F(PlugInInProgramTest, ThePictureBitmapRightAfterAnEditShowsTheEdit) {
  run([] {
    const plugin_interface* host = host_block();
    ASSERT_NE(host, nullptr);
    execute_command(0x8205);  // a new picture: one layer
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    set_select_color(Rgb(255, 0, 0));
    execute_command(cmd::select_all);
    execute_command(cmd::edit_fill);
    execute_command(cmd::select_deselect);
    kvtest::idle();
    for (int level = 0; level < 4; ++level) {
      plugin_bitmap_desc d{};
      host->host_get_pic_bitmap(pic->id, level, &d);
      ASSERT_NE(d.bits, nullptr);
      const int f = 1 << level;  // the copies keep a frame of one pixel
      EXPECT_EQ(bitmap_pixel(d, pic->width / f / 2 + 1, pic->height / f / 2 + 1), (std::vector<int>{0, 0, 255}));
    }
    host->host_set_layer_param(pic->get_layer(0)->id, kv_layer_change_visible, 0);
    ASSERT_EQ(pic->get_layer(0)->visible, 0);
    for (int level = 0; level < 4; ++level) {
      SCOPED_TRACE(level);
      plugin_bitmap_desc d{};
      host->host_get_pic_bitmap(pic->id, level, &d);
      ASSERT_NE(d.bits, nullptr);
      const int f = 1 << level;
      EXPECT_EQ(bitmap_pixel(d, pic->width / f / 2 + 1, pic->height / f / 2 + 1),
                (std::vector<int>{255, 255, 255}));
    }
  });
}

// A plug-in reading the current layer while its selection floats moved 200
// pixels down (kvtest::make_moved_selection) meets the layer as it shows:
// its tile holds the moved ink where it was moved to and nothing where it
// was lifted from, and so does its thumbnail once the idle steps drew it;
// the selection keeps floating.
TEST_F(PlugInInProgramTest, ItsLayerReadsMeetAMovedSelectionWhereItShows) {
  constexpr int x = 200, lifted_y = kvtest::moved_selection::stroke_y;
  constexpr int moved_y = lifted_y + kvtest::moved_selection::drop;
  run([] {
    const plugin_interface* host = host_block();
    ASSERT_NE(host, nullptr);
    kvtest::moved_selection m = kvtest::make_moved_selection();
    ASSERT_NE(m.pic, nullptr);
    const FloatObject* floating = m.pic->floating;
    ASSERT_NE(floating, nullptr);
    kvtest::idle();

    // R, G, B, A of the layer's tile pixel at canvas (px, py), through the host.
    auto tile_pixel = [&](int px, int py) {
      std::vector<uint8_t> buffer(t_tile<64, pixel_bytes>::raw_size);
      const void* t = host->host_get_layer_tile(m.layer->id, px / 64, py / 64, buffer.data(), 0);
      if (!t) return std::vector<int>{};
      uint8_t bgra[4];
      pixel_format::to_bgra(bgra, static_cast<const uint8_t*>(t) + ((py % 64) * 64 + px % 64) * pixel_bytes);
      return std::vector<int>{bgra[2], bgra[1], bgra[0], bgra[3]};
    };
    const std::vector<int> moved = tile_pixel(x, moved_y);
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_GT(moved[3], 200) << "the moved ink";
    EXPECT_LT(moved[0], 128);
    const std::vector<int> hole = tile_pixel(x, lifted_y);
    EXPECT_TRUE(hole.empty() || hole[3] == 0) << "nothing where it was lifted from";

    // The thumbnail: preview pixel (col × s + j, row × s + i) stands for the
    // canvas square of side ⌊64 / s⌋ at (col × 64 + that × j, row × 64 + that × i).
    plugin_bitmap_desc d{};
    host->host_get_layer_bitmap(m.layer->id, &d);
    ASSERT_NE(d.bits, nullptr);
    const int s = d.width / m.pic->tile_cols, side = 64 / s;
    auto preview_at = [&](int px, int py) {
      return bitmap_pixel(d, px / 64 * s + px % 64 / side, py / 64 * s + py % 64 / side);
    };
    for (int c : preview_at(x, moved_y)) EXPECT_LT(c, 128) << "the moved ink in the thumbnail";
    EXPECT_EQ(preview_at(x, lifted_y), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(m.pic->floating, floating) << "the selection still floats";
  });
}

}  // namespace
