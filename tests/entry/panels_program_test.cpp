// The panels of the running program as a painter sees them: a ruler chosen
// from the ruler panel's list drawn on the canvas at once (and the last one
// gone at once), check boxes whose captions look the same however often the
// panels draw them, and panel windows large enough for what they hold,
// whatever the layout stored and however large their own settings make their
// contents, open below the top edge when they grew; the layer panel showing
// the current layer's own settings after an undo or redo changed it, and its
// rows in an open folder keeping their looks when the list scrolls sideways
// and back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "../platform/gui/vcl/find_controls.h"
#include "../support/program_test.h"
#include "../sgui/modal_driver.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/paint_app.h"
#include "app/views/rulers.h"
#include "app/windows/tool_form.h"
#include "base/ids/cmd_ids.h"
#include "canvas/canvas_view.h"
#include "commands/execute_command.h"
#include "panels/color/fb_color_ctrl.h"
#include "panels/color/hsv_ctrl.h"
#include "panels/color/swatch.h"
#include "panels/navi/view_ctrls.h"
#include "panels/ruler/ruler_list.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/ruler_set.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/gdi.h"
#include "platform/gui/screen.h"
#include "platform/gui/vcl/graphics.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/resources.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/layers/layer_ctrl.h"
#include "sgui/layers/layer_ctrls.h"
#include "sgui/layers/layer_row_parts.h"
#include "sgui/scroll/scroll_bar.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/popup_button.h"
#include "sgui/widgets/slider.h"

namespace {

using namespace paint;

using kvtest::active_canvas_handle;
using kvtest::active_canvas_view;
using kvtest::find_control;
using kvtest::find_controls;
using kvtest::pump;

class PanelsProgramTest : public kvtest::program_test {};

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
// one off the canvas at once, a ruler kept as none (kind 0, as a side file
// may hold one) too.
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
    pic->rulers.add_ruler(new RulerData("none", "0"));

    get_app()->apply_custom_panel("custom0", "ruler");
    TToolForm* form = get_app()->custom_forms[0];
    ASSERT_NE(form, nullptr);
    form->Show();
    pump();
    TRulerList* list = find_control<TRulerList>(form);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items.size(), 3);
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

    choose(2);
    EXPECT_EQ(current_ruler_kind(), 0);
    EXPECT_EQ(columns_drawn(200), 0) << "the parallel one is gone";
    EXPECT_EQ(columns_drawn(100), 0);
  });
}

// The ruler panel's list keeps its rows' names whichever way its window is
// resized: taller only (the list grows to show the second row too), then
// wider, then both.
TEST_F(PanelsProgramTest, RulerRowsKeepTheirNamesWhenThePanelIsResized) {
  run([] {
    execute_command(cmd::file_new_with_last_size);
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    pic->rulers.add_ruler(new RulerData("first", "1,0,0,100,100"));
    pic->rulers.add_ruler(new RulerData("second", "2,0,0,100,100"));
    get_app()->apply_custom_panel("custom0", "ruler");
    TToolForm* form = get_app()->custom_forms[0];
    ASSERT_NE(form, nullptr);
    form->Show();
    form->SetBounds(form->Left(), form->Top(), 300, 300);
    pump();
    TRulerList* list = find_control<TRulerList>(form);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items.size(), 2);
    // The pixels of a row's title that differ from its first one: its name.
    auto name_pixels = [&](int row) {
      const std::vector<COLORREF> p = control_pixels(list->Row(row)->title);
      int n = 0;
      for (COLORREF c : p) n += c != p[0];
      return n;
    };
    ASSERT_GT(name_pixels(0), 20) << "the first row shows; the list is too low for the second";
    const int sizes[][2] = {{300, 420}, {360, 420}, {320, 320}};
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
      form->SetBounds(form->Left(), form->Top(), size[0], size[1]);
      pump();
      EXPECT_GT(name_pixels(0), 20);
      EXPECT_GT(name_pixels(1), 20);
    }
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

// The layer window of a new user's program, which has no icon folder beside
// it: its five buttons show the pictures built into the program.
TEST_F(PanelsProgramTest, TheLayerWindowsButtonsShowTheirBuiltInPictures) {
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/layout.cfg"), "layer_form.closed=0\r\n");
  ASSERT_FALSE(std::filesystem::exists(dir.file("icon")));
  run([] {
    c_paint_app* app = get_app();
    ASSERT_TRUE(app && app->layer_form);
    std::vector<TSpeedButton*> buttons;
    find_controls(app->layer_form, buttons);
    for (const char* name : {"new_layer", "del_layer", "new_folder", "layer_move_up_icon", "layer_move_down_icon"}) {
      TBitmap want;
      ASSERT_TRUE(vcl::load_resource_bitmap(name, want)) << name;
      int shown = 0;
      for (TSpeedButton* b : buttons) {
        TBitmap* glyph = b->Glyph();
        if (glyph->Width() != 16 || glyph->Height() != 16) continue;
        bool same = true;
        for (int y = 0; y < 16 && same; ++y) same = std::memcmp(glyph->ScanLine(y), want.ScanLine(y), 16 * 4) == 0;
        shown += same;
      }
      EXPECT_EQ(shown, 1) << name;
    }
  });
}

// A panel window lies whole on the screen.
void expect_on_screen(TForm* f) {
  const RECT screen = virtual_desktop();
  EXPECT_GE(f->Left(), screen.left);
  EXPECT_GE(f->Top(), screen.top);
  EXPECT_LE(f->Left() + f->Width(), screen.right);
  EXPECT_LE(f->Top() + f->Height(), screen.bottom);
}

// The layer list's rows of the active picture: the current layer's row lies
// whole in the list's body, and its title shows the layer's name whole.
void expect_current_layer_row_whole(TToolForm* form) {
  auto* list = find_control<sgui::TLayerCtrls>(form);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->picture, nullptr);
  sgui::TLayerCtrl* row = list->FindRow(list->picture->get_current_layer());
  ASSERT_NE(row, nullptr);
  EXPECT_GE(row->Top(), 0);
  EXPECT_LE(row->Top() + row->Height(), list->body->Height()) << "the row is cut off at the bottom";
  EXPECT_GT(row->Height(), 0);
  // The name as the title writes it, 3 pixels in.
  TBitmap measure;
  measure.Canvas()->Font()->SetName(row->title->font_name);
  measure.Canvas()->Font()->SetSize(row->title->font_size);
  const int name_width = measure.Canvas()->TextWidth(row->layer->name);
  EXPECT_GE(list->body->Width() - row->Left() - row->title->Left(), 3 + name_width) << "the name is cut";
}

// A layout damaged to panels of 1 x 1: each comes back at its default size,
// where it shows the layer list, the navigator's preview, the colour wheel
// and the brush sliders whole.
TEST_F(PanelsProgramTest, PanelsStoredTooSmallComeBackAtTheirDefaultSize) {
  std::filesystem::create_directories(dir.file("config"));
  std::string layout;
  for (const char* form : {"brush_form", "layer_form", "color_form", "navi_form"})
    for (const char* key : {".closed=0", ".form_left=40", ".form_top=40", ".form_width=1", ".form_height=1"})
      layout += std::string(form) + key + "\r\n";
  kvtest::write_file(dir.file("config/layout.cfg"), layout);
  run([] {
    execute_command(cmd::file_new_with_last_size);
    c_paint_app* app = get_app();
    ASSERT_NE(app, nullptr);
    // The colour and brush windows are as high as their stacks.
    struct window_case {
      TToolForm* form;
      bool default_height;
    } cases[] = {{app->layer_form, true}, {app->navi_form, true}, {app->color_form, false}, {app->brush_form, false}};
    for (const window_case& c : cases) {
      ASSERT_NE(c.form, nullptr);
      SCOPED_TRACE(c.form->config_name);
      EXPECT_TRUE(c.form->Visible());
      EXPECT_GE(c.form->default_client.cx, 150);
      EXPECT_EQ(c.form->ClientWidth(), c.form->default_client.cx);
      if (c.default_height) {
        EXPECT_EQ(c.form->ClientHeight(), c.form->default_client.cy);
      }
    }
    expect_current_layer_row_whole(app->layer_form);
    auto* preview = find_control<TNaviCtrl>(app->navi_form);
    ASSERT_NE(preview, nullptr);
    EXPECT_GE(preview->Height(), 100) << "the navigator's preview";
    auto* wheel = find_control<THSVControl>(app->color_form);
    ASSERT_NE(wheel, nullptr);
    EXPECT_LE(wheel->Left() + wheel->Width(), app->color_form->ClientWidth());
    for (sgui::TKVSlider* s : [&] {
           std::vector<sgui::TKVSlider*> v;
           find_controls(app->brush_form, v);
           return v;
         }())
      if (s->Showing()) {
        EXPECT_GE(s->Width(), s->NeededWidth()) << s->Caption();
      }
  });
}

// Settings that make a panel's content larger than its window: the colour
// picker at its largest size (360) and 95-pixel layer thumbnails, in windows
// placed as the 1024 x 768 preset places them. The colour window widens to
// the wheel with its colour box beside it and stays whole on the screen with
// its swatches; the layer window shows a whole row with the layer's name.
TEST_F(PanelsProgramTest, APanelGrowsToWhatItsOwnSettingNeeds) {
  // The screen the placements are made for.
  test_hooks().primary_screen = [] { return RECT{0, 0, 1024, 768}; };
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/kv.cfg"), "n30305=360\r\n");
  kvtest::write_file(dir.file("config/layout.cfg"),
                     "layer_form.closed=0\r\nlayer_form.form_left=812\r\nlayer_form.form_top=126\r\n"
                     "layer_form.form_width=208\r\nlayer_form.form_height=170\r\n"
                     "layer_form.layer_thumbnail_size=95\r\n"
                     "color_form.closed=0\r\ncolor_form.form_left=812\r\ncolor_form.form_top=296\r\n"
                     "color_form.form_width=208\r\ncolor_form.form_height=470\r\n");
  run([] {
    execute_command(cmd::file_new_with_last_size);
    pump();
    c_paint_app* app = get_app();
    ASSERT_TRUE(app && app->color_form && app->layer_form);

    TToolForm* color = app->color_form;
    auto* wheel = find_control<THSVControl>(color);
    auto* box = find_control<TFBColorControl>(color);
    auto* swatch = find_control<TSwatchControl>(color);
    ASSERT_TRUE(wheel && box && swatch);
    EXPECT_GE(wheel->Width(), 360);
    EXPECT_LE(box->Left() + box->Width(), color->ClientWidth()) << "the colour box beside the wheel";
    EXPECT_LE(swatch->Top() + swatch->Height(), color->ClientHeight());
    {
      SCOPED_TRACE("the colour window");
      expect_on_screen(color);
    }

    SCOPED_TRACE("the layer window");
    expect_current_layer_row_whole(app->layer_form);
    expect_on_screen(app->layer_form);
  });
}

// The layer window as the 1024 x 768 preset places it, its thumbnails raised
// to 95 pixels in the panel's options: the window grows to a whole row with
// the layer's name beside the thumbnail, and stays on the screen.
TEST_F(PanelsProgramTest, RaisingTheThumbnailSizeGrowsTheLayerWindow) {
  test_hooks().primary_screen = [] { return RECT{0, 0, 1024, 768}; };
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/layout.cfg"),
                     "layer_form.closed=0\r\nlayer_form.form_left=812\r\nlayer_form.form_top=126\r\n"
                     "layer_form.form_width=208\r\nlayer_form.form_height=170\r\n");
  run([] {
    execute_command(cmd::file_new_with_last_size);
    pump();
    TToolForm* form = get_app()->layer_form;
    ASSERT_NE(form, nullptr);
    const int width = form->Width(), height = form->Height();
    // The panel's menu, its last entry: the options.
    auto* menu_button = find_control<sgui::TPopupButton>(form);
    ASSERT_TRUE(menu_button && menu_button->popup_menu);
    TMenuItem* items = menu_button->popup_menu->Items();
    TMenuItem* options = items->Items(items->Count() - 1);
    int shows = 0;
    auto app_idle = Application->OnIdle;
    {
      kvtest::modal_driver driver([&](TForm* f) {
        ++shows;
        auto* size = kvtest::nth_control<sgui::TKVSlider>(f, 0);
        ASSERT_NE(size, nullptr);
        size->SetValue(95);
        f->ModalResult = mrOk;
      });
      options->Click();
    }
    Application->OnIdle = app_idle;
    ASSERT_EQ(shows, 1);
    pump();
    EXPECT_GE(form->Width(), width);
    EXPECT_GT(form->Height(), height);
    expect_current_layer_row_whole(form);
    expect_on_screen(form);
  });
}

// The colour window as the 1024 x 768 preset places it, its settings raised
// to the largest picker and the tallest swatch cells, then lowered to the
// smallest, from the panel's own menu: each time the window sizes itself to
// its panel and stays open below the top edge when the pointer leaves it
// (over the dialog, then anywhere), instead of folding to a strip there.
TEST_F(PanelsProgramTest, TheColourWindowSizedByItsSettingsStaysOpenBelowTheTopEdge) {
  test_hooks().primary_screen = [] { return RECT{0, 0, 1024, 768}; };
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/layout.cfg"),
                     "color_form.closed=0\r\ncolor_form.form_left=812\r\ncolor_form.form_top=296\r\n"
                     "color_form.form_width=208\r\ncolor_form.form_height=470\r\n");
  run([] {
    execute_command(cmd::file_new_with_last_size);
    pump();
    TToolForm* color = get_app()->color_form;
    ASSERT_NE(color, nullptr);
    ASSERT_TRUE(color->auto_fold);
    auto* menu_button = find_control<sgui::TPopupButton>(color);
    ASSERT_TRUE(menu_button && menu_button->popup_menu);
    const POINT elsewhere{10, 700};
    // ▶ > 設定, the two sliders set, OK; the pointer is over the dialog
    // meanwhile, outside the panel's window.
    auto set = [&](int picker_size, int cell_height) {
      TPopupMenu* menu = menu_button->popup_menu;
      if (menu->OnPopup) menu->OnPopup(menu);
      TMenuItem* options = nullptr;
      for (int i = 0; i < menu->Items()->Count(); ++i)
        if (menu->Items()->Items(i)->Caption() == "設定") options = menu->Items()->Items(i);
      ASSERT_NE(options, nullptr);
      int shows = 0;
      auto app_idle = Application->OnIdle;
      {
        kvtest::modal_driver driver([&](TForm* f) {
          ++shows;
          std::vector<sgui::TKVSlider*> sliders;
          find_controls(f, sliders);
          for (sgui::TKVSlider* s : sliders) {
            if (s->Caption() == "HSV サイズ") s->SetValue(picker_size);
            if (s->Caption() == "マス目 高さ") s->SetValue(cell_height);
          }
          color->AutoFold(elsewhere, false);
          f->ModalResult = mrOk;
        });
        options->Click();
      }
      Application->OnIdle = app_idle;
      ASSERT_EQ(shows, 1);
      pump();
    };
    auto expect_open_below_the_edge = [&] {
      EXPECT_GT(color->Top(), 0) << "in the fold zone";
      color->AutoFold(elsewhere, false);
      EXPECT_FALSE(color->folded);
      EXPECT_GT(color->Top(), 0);
      auto* wheel = find_control<THSVControl>(color);
      auto* swatch = find_control<TSwatchControl>(color);
      ASSERT_TRUE(wheel && swatch);
      EXPECT_LE(wheel->Left() + wheel->Width(), color->ClientWidth());
      EXPECT_LE(swatch->Top() + swatch->Height(), color->ClientHeight());
    };
    {
      SCOPED_TRACE("grown: picker 360, cells 32 high");
      set(360, 32);
      EXPECT_GT(color->Height(), 768 - 296) << "the window grew";
      expect_open_below_the_edge();
    }
    {
      SCOPED_TRACE("shrunk: picker 120, cells 8 high");
      const int grown = color->Height();
      // A folded strip opens with the pointer on the screen's top row over
      // it, as a user reaches the menu again.
      if (color->folded) color->AutoFold(POINT{color->Left() + 5, 0}, false);
      set(120, 8);
      EXPECT_LT(color->Height(), grown) << "the window shrank";
      expect_open_below_the_edge();
      expect_on_screen(color);
    }
  });
}

// The layer panel's 透明保護 box ticked for the only layer, then a new layer
// (unticked), and a new group (its blend mode 通過), each undone and redone:
// the box and the blend list follow the layer that is current after every
// step.
TEST_F(PanelsProgramTest, TheLayerPanelShowsTheCurrentLayerAfterUndoAndRedo) {
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/layout.cfg"), "layer_form.closed=0\r\n");
  run([] {
    execute_command(cmd::file_new_with_last_size);
    pump();
    c_paint_app* app = get_app();
    Pic* pic = get_active_pic();
    ASSERT_TRUE(app && app->layer_form && pic);
    std::vector<sgui::TKVCheckBox*> boxes;
    find_controls(app->layer_form, boxes);
    std::erase_if(boxes, [](sgui::TKVCheckBox* b) { return b->Caption() != "透明保護"; });
    ASSERT_EQ(boxes.size(), 1u);
    sgui::TKVCheckBox* lock = boxes[0];
    auto* blend = find_control<sgui::TMenuList>(app->layer_form);
    ASSERT_NE(blend, nullptr);

    Layer* first = pic->get_current_layer();
    kvtest::mouse(lock->Parent()->Handle(), QEvent::MouseButtonPress, lock->Left() + 6, lock->Top() + 8,
                  Qt::LeftButton, Qt::LeftButton);
    kvtest::mouse(lock->Parent()->Handle(), QEvent::MouseButtonRelease, lock->Left() + 6, lock->Top() + 8,
                  Qt::LeftButton, Qt::NoButton);
    pump();
    ASSERT_EQ(first->preserve_transparency, 1) << "ticked by a click";

    // The panel shows the current layer's settings.
    auto expect_panel_shows = [&](const char* step, Layer* layer) {
      SCOPED_TRACE(step);
      pump();
      ASSERT_EQ(pic->get_current_layer(), layer);
      EXPECT_EQ(lock->GetChecked(), layer->preserve_transparency != 0);
      EXPECT_EQ(blend->selected_caption, layer->is_folder() ? "通過" : "通常");
    };
    execute_command(cmd::layer_new);
    Layer* added = pic->get_current_layer();
    ASSERT_NE(added, first);
    expect_panel_shows("a new layer", added);
    execute_command(cmd::edit_undo);
    expect_panel_shows("the new layer undone", first);
    execute_command(cmd::edit_redo);
    expect_panel_shows("the new layer redone", added);
    execute_command(cmd::edit_undo);
    expect_panel_shows("undone again", first);

    execute_command(cmd::layer_new_folder);
    Layer* folder = pic->get_current_layer();
    ASSERT_TRUE(folder && folder->is_folder());
    expect_panel_shows("a new group", folder);
    execute_command(cmd::edit_undo);
    expect_panel_shows("the new group undone", first);
    execute_command(cmd::edit_redo);
    expect_panel_shows("the new group redone", folder);
  });
}

// An open folder with a layer in it, the layer list scrolled sideways with
// its bar's arrow, one step or as far as it goes, and back: every row still
// shows its name, and each layer's row its thumbnail, without a click.
TEST_F(PanelsProgramTest, LayerRowsKeepTheirLooksWhenTheListIsScrolledSidewaysAndBack) {
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/layout.cfg"), "layer_form.closed=0\r\n");
  run([] {
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::layer_new_folder);
    execute_command(cmd::layer_new);
    execute_command(cmd::layer_move_down);  // into the folder
    pump();
    c_paint_app* app = get_app();
    ASSERT_TRUE(app && app->layer_form);
    auto* list = find_control<sgui::TLayerCtrls>(app->layer_form);
    ASSERT_TRUE(list && list->picture);
    std::vector<sgui::TLayerCtrl*> rows;
    for (int i = 0; i < list->rows.size(); ++i)
      if (list->rows[i]->layer && list->rows[i]->Visible()) rows.push_back(list->rows[i]);
    ASSERT_EQ(rows.size(), 3u) << "the folder, the layer in it, the first layer";
    ASSERT_TRUE(rows[0]->layer->is_folder());
    ASSERT_EQ(rows[1]->layer->level, 1) << "in the open folder";
    const int widest = list->content_width - list->body->Width();
    ASSERT_GT(widest, 0) << "the list scrolls sideways";

    // The pixels of a part of a row, as the row's window shows them, that
    // differ from the row's white.
    auto drawn = [](sgui::TLayerCtrl* row, TControl* part) {
      int n = 0;
      for (COLORREF c : window_pixels(row->Handle(), part->Left(), part->Top(), part->Width(), part->Height()))
        n += c != RGB(255, 255, 255);
      return n;
    };
    // Whether each row shows its name and, but for the folder, its thumbnail.
    auto looks = [&] {
      std::vector<int> v;
      for (sgui::TLayerCtrl* row : rows) {
        v.push_back(drawn(row, row->title) > 20);
        if (!row->layer->is_folder()) v.push_back(drawn(row, row->thumbnail) > 20);
      }
      return v;
    };
    const std::vector<int> all_shown(5, 1);
    ASSERT_EQ(looks(), all_shown) << "before any scroll";
    // A click on one of the horizontal bar's arrows.
    auto click = [](TControl* arrow) {
      const HWND bar = arrow->Parent()->Handle();
      const int x = arrow->Left() + 7, y = arrow->Top() + 7;
      kvtest::mouse(bar, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
      kvtest::mouse(bar, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
      pump();
    };
    for (int clicks : {1, 4}) {
      SCOPED_TRACE(std::to_string(clicks) + " clicks each way");
      for (int i = 0; i < clicks; ++i) click(list->horizontal_bar->end_button);
      ASSERT_EQ(list->scroll_x, std::min(20 * clicks, widest));
      for (int i = 0; i < clicks; ++i) click(list->horizontal_bar->start_button);
      ASSERT_EQ(list->scroll_x, 0);
      EXPECT_EQ(looks(), all_shown);
    }
  });
}

}  // namespace
