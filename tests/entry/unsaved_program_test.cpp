// Whether a picture counts as unsaved in the running program (edition B), as
// the tab's " *", the question as it closes and the autosave tell it: after
// the history was forgotten (編集 > メモリ開放), after undoing past a save, and
// after forgetting the history while a moved selection still floats, whose
// move must reach the file the next save writes, and after a layer's colour
// changed or its transparency was locked; and a layer's colour change undone
// as a step of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "../platform/gui/vcl/find_controls.h"
#include "../support/moved_selection.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "app/windows/tool_form.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "brush/record/brush.h"
#include "brush/ports/color_mgr.h"
#include "canvas/canvas_view.h"
#include "commands/execute_command.h"
#include "panels/ruler/ruler_list.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/ruler_set.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "plugin_host/host_api.h"
#include "sgui/widgets/check_box.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/pages/picture_caption.h"
#include "sgui/ui_mgr.h"

namespace {

using namespace paint;
namespace fs = std::filesystem;

using kvtest::active_canvas_handle;
using kvtest::active_canvas_view;
using kvtest::find_controls;
using kvtest::pump;

constexpr int auto_save_param = 30610;  // minutes between autosaves

class UnsavedProgramTest : public kvtest::program_test {
protected:
  // Answers the save dialog with the path as a .kvi file, the open dialog
  // with it too.
  void answer_dialogs(const std::string& path) {
    test_hooks().file_dialog = [path](const file_dialog_call& call, std::string& name, int& index) {
      name = path;
      if (call.save) index = 2;  // kvi
      return true;
    };
  }
};

void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held) {
  kvtest::mouse(active_canvas_handle(), type, x, y, button, held);
  pump();
}

// A press at the first point, moves to the last in steps of 20, a release.
void drag(int x0, int y0, int x1, int y1) {
  mouse(QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, Qt::LeftButton);
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 20 + 1;
  for (int i = 1; i <= steps; ++i)
    mouse(QEvent::MouseMove, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, Qt::NoButton,
          Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, x1, y1, Qt::LeftButton, Qt::NoButton);
}

// The program's idle step, as its loop runs it when no input waits.
void idle() {
  for (int k = 0; k < 3; ++k) {
    bool done = true;
    Application->Idle(done);
    pump();
  }
}

// The tab showing the active view.
sgui::TKVTab* active_tab() {
  sgui::TKorvelPaintForm* w = get_active_main_form();
  c_paint_app* app = get_app();
  return w && w->pages && app ? w->pages->FindViewTab(app->active_view) : nullptr;
}

// The tab's caption as the pages' idle refresh leaves it.
std::string tab_caption() {
  idle();
  sgui::TKVTab* tab = active_tab();
  return tab ? tab->caption : "";
}

bool ends_with_star(const std::string& caption) { return caption.size() > 2 && caption.ends_with(" *"); }

// Every pixel of the layer, row by row, as R, G, B, A; a transparent one as
// 0, 0, 0, 0 (files keep no colour where nothing shows).
std::vector<uint8_t> layer_pixels(Pic* pic, Layer* layer) {
  std::vector<uint8_t> out;
  out.reserve(size_t(pic->width) * size_t(pic->height) * 4);
  for (int y = 0; y < pic->height; ++y)
    for (int x = 0; x < pic->width; ++x) {
      unsigned char p[4];
      layer->get_pixel(p, x, y);
      if (p[3] == 0) p[0] = p[1] = p[2] = 0;
      out.insert(out.end(), p, p + 4);
    }
  return out;
}

// A click on the layer panel's 透明保護 box.
void click_lock_alpha_box() {
  c_paint_app* app = get_app();
  ASSERT_TRUE(app && app->layer_form);
  std::vector<sgui::TKVCheckBox*> boxes;
  find_controls(app->layer_form, boxes);
  std::erase_if(boxes, [](sgui::TKVCheckBox* b) { return b->Caption() != "透明保護"; });
  ASSERT_EQ(boxes.size(), 1u);
  sgui::TKVCheckBox* lock = boxes[0];
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    kvtest::mouse(lock->Parent()->Handle(), type, lock->Left() + 6, lock->Top() + 8, Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton);
  pump();
}

// A ruler stored from the ruler panel (its add button's step).
void add_ruler_in_panel() {
  c_paint_app* app = get_app();
  ASSERT_NE(app, nullptr);
  app->apply_custom_panel("custom0", "ruler");
  ASSERT_NE(app->custom_forms[0], nullptr);
  app->custom_forms[0]->Show();
  pump();
  std::vector<TRulerList*> lists;
  find_controls(app->custom_forms[0], lists);
  ASSERT_EQ(lists.size(), 1u);
  lists[0]->AddRuler(new RulerData("line", "1,0,0,100,100"));
  pump();
}

// The layer's colour, and every pixel of it that shows, is red.
bool all_red(Pic* pic, Layer* layer) {
  if (layer->kind_color[0] != 255 || layer->kind_color[1] != 0 || layer->kind_color[2] != 0) return false;
  int inked = 0;
  for (int y = 0; y < pic->height; y += 2)
    for (int x = 0; x < pic->width; x += 2) {
      unsigned char p[4];
      layer->get_pixel(p, x, y);
      if (p[3] == 0) continue;
      ++inked;
      if (p[0] != 255 || p[1] != 0 || p[2] != 0) return false;
    }
  return inked > 0;
}

// A stroke, then (s) a save, (2) a second stroke, (z) undo, (y) redo and (c)
// 編集 > メモリ開放, in the order given: the tab shows " *", closing the tab asks
// whether to save and the autosave writes the picture exactly when the
// picture holds what its file (or, never saved, a new picture) does not.
TEST_F(UnsavedProgramTest, APictureCountsAsUnsavedWhereverItDiffersFromItsFile) {
  struct row {
    const char* what;
    std::string steps;
    bool unsaved;
  };
  const std::vector<row> rows = {
      {"a stroke, then the history cleared", "c", true},
      {"a stroke saved, then the history cleared", "sc", false},
      {"a stroke saved, then undone", "sz", true},
      {"a stroke saved, undone and redone", "szy", false},
      {"two strokes saved one by one, then the second undone", "s2sz", true},
      {"a stroke undone, never saved", "z", false},
  };
  run([&] {
    c_paint_app* app = get_app();
    ASSERT_NE(app, nullptr);
    get_param_registry()->set_param_double(auto_save_param, 1);
    std::uint32_t now = 0;
    int n = 0;
    for (const row& r : rows) {
      SCOPED_TRACE(r.what);
      answer_dialogs(dir.file("drawing" + std::to_string(n++) + ".kvi"));
      execute_command(cmd::file_new_with_last_size);
      execute_command(cmd::tool_brush);
      Pic* pic = get_active_pic();
      ASSERT_NE(pic, nullptr);
      drag(40, 100, 200, 100);
      ASSERT_FALSE(pic->is_unchanged()) << "the stroke was painted";
      for (char step : r.steps) {
        switch (step) {
          case 's': execute_command(cmd::file_save); break;
          case '2': drag(40, 140, 200, 140); break;
          case 'z': execute_command(cmd::edit_undo); break;
          case 'y': execute_command(cmd::edit_redo); break;
          case 'c': execute_command(cmd::edit_clear_undo); break;
        }
      }
      // What the program's own idle step autosaved while the picture was
      // changed on the way goes; from now on it holds what this state gets.
      const fs::path auto_saves = dir.file("auto_save");
      fs::remove_all(auto_saves);
      EXPECT_EQ(ends_with_star(tab_caption()), r.unsaved) << tab_caption();

      // The autosave's interval (a minute) is long past.
      now += 10'000'000;
      auto clock = test_hooks().clock;
      test_hooks().clock = [now] { return now; };
      app->auto_save(pic);
      test_hooks().clock = clock;
      EXPECT_EQ(fs::exists(auto_saves) && !fs::is_empty(auto_saves), r.unsaved) << "the autosave";
      fs::remove_all(auto_saves);

      // The close box asks (and is told no) only for unsaved changes.
      const std::string question = get_picture_caption(pic, true) + " は更新されています。保存しますか？";
      messages.clear();
      sgui::TKVTab* tab = active_tab();
      ASSERT_TRUE(tab && tab->close_button);
      const std::size_t pictures = app->pictures.size();
      tab->close_button->Click();
      idle();
      EXPECT_EQ(messages, r.unsaved ? std::vector<std::string>{question} : std::vector<std::string>{});
      EXPECT_EQ(app->pictures.size(), pictures - 1) << "the picture closed";
    }
  });
}

// 800 x 800, a new layer (Ctrl+Shift+N), a thick stroke, a rectangle
// selected over part of it and moved 200 canvas pixels with the move tool, then
// 編集 > メモリ開放 while the selection floats: the move stays, still unsaved,
// and the next save writes it. The file opens with the moved pixels.
TEST_F(UnsavedProgramTest, ClearingTheHistoryWhileASelectionFloatsKeepsTheMoveForTheNextSave) {
  const std::string path = dir.file("moved.kvi");
  answer_dialogs(path);
  std::vector<uint8_t> moved;
  run([&] {
    ASSERT_NE(new_canvas(800, 800, 72, ""), nullptr);
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    execute_command(cmd::layer_new);
    ASSERT_EQ(pic->get_layer_count(), 2) << "a new layer";
    Layer* layer = pic->get_current_layer();
    ASSERT_EQ(layer, pic->get_layer(1));
    execute_command(cmd::tool_brush);
    c_brush* brush = get_current_brush();
    ASSERT_NE(brush, nullptr);
    brush->set_size(40, true);  // thick
    drag(20, 100, 270, 100);
    const std::vector<uint8_t> painted = layer_pixels(pic, layer);

    // Over the stroke's middle, moved right by 200 canvas pixels.
    execute_command(cmd::tool_rect_select);
    drag(100, 60, 160, 140);
    ASSERT_TRUE(pic->has_selection);
    CanvasView* cv = active_canvas_view();
    ASSERT_NE(cv, nullptr);
    const c_dpoint from = cv->canvas_to_view(400, 300);
    const c_dpoint to = cv->canvas_to_view(600, 300);
    execute_command(cmd::tool_move);
    drag(130, 100, 130 + int(to.x - from.x), 100);
    ASSERT_NE(pic->floating, nullptr) << "the selection floats";
    messages.clear();

    execute_command(cmd::edit_clear_undo);
    EXPECT_EQ(pic->floating, nullptr) << "dropped into its layer";
    moved = layer_pixels(pic, layer);
    // The stroke's pixel under the press went 200 to the right.
    const c_dpoint pressed = cv->view_to_canvas(130, 100);
    const size_t at = (size_t(pressed.y) * 800 + size_t(pressed.x)) * 4 + 3;
    ASSERT_GT(painted[at], 0);
    EXPECT_EQ(moved[at], 0);
    EXPECT_EQ(moved[at + 200 * 4], painted[at]);
    EXPECT_TRUE(ends_with_star(tab_caption())) << "still unsaved: " << tab_caption();

    execute_command(cmd::file_save);
    EXPECT_EQ(messages, std::vector<std::string>{}) << "no error";
    EXPECT_FALSE(ends_with_star(tab_caption())) << tab_caption();
    ASSERT_TRUE(fs::exists(path));

    execute_command(cmd::file_close);
    idle();
    EXPECT_EQ(messages, std::vector<std::string>{}) << "closed without a question";
    ASSERT_EQ(get_active_pic(), nullptr);
    execute_command(cmd::file_open);
    Pic* opened = get_active_pic();
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->get_layer_count(), 2);
    EXPECT_TRUE(layer_pixels(opened, opened->get_layer(1)) == moved) << "the file holds the moved pixels";
  });
}

// A black stroke on a one-bit layer (新規ﾚｲﾔｰ 1bit), saved as PSD; then the
// layer's colour changed to red (レイヤー色変更), its transparency locked
// from the layer panel's 透明保護 box or by a plug-in, or a ruler stored in
// the ruler panel (saved beside the file): the tab shows " *",
// the autosave writes the picture, and closing asks whether to save. Told
// no, the file still holds the layer as it was; the change made again and
// saved, the picture closes without a question and the file holds it.
TEST_F(UnsavedProgramTest, ALayersColourAndTransparencyLockCountAsChangesUntilSaved) {
  fs::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/layout.cfg"), "layer_form.closed=0\r\n");
  struct row {
    const char* what;
    std::function<void(Layer*)> change;
    std::function<bool(Pic*, Layer*)> changed;
  };
  const auto locked = [](Pic*, Layer* layer) { return layer->preserve_transparency == 1; };
  const std::vector<row> rows = {
      {"レイヤー色変更 to red",
       [](Layer*) {
         set_select_color(Rgb(255, 0, 0));
         execute_command(cmd::layer_change_color);
       },
       all_red},
      {"the layer panel's 透明保護 box", [](Layer*) { click_lock_alpha_box(); }, locked},
      {"a ruler added in the ruler panel", [](Layer*) { add_ruler_in_panel(); },
       [](Pic* pic, Layer*) { return pic->rulers.rulers.size() == 1; }},
      {"透明保護 set by a plug-in",
       [](Layer* layer) {
         plugin_interface block{};
         init_plugin_api(&block);
         block.host_set_layer_param(layer->id, kv_layer_change_preserve_transparency, 1);
       },
       locked},
  };
  run([&] {
    c_paint_app* app = get_app();
    ASSERT_NE(app, nullptr);
    get_param_registry()->set_param_double(auto_save_param, 1);
    std::uint32_t now = 0;
    int n = 0;
    for (const row& r : rows) {
      SCOPED_TRACE(r.what);
      const std::string path = dir.file("lined" + std::to_string(n++) + ".psd");
      test_hooks().file_dialog = [path](const file_dialog_call& call, std::string& name, int& index) {
        name = path;
        if (call.save) index = 1;  // psd
        return true;
      };
      set_select_color(Rgb(0, 0, 0));
      execute_command(cmd::file_new_with_last_size);
      Pic* pic = get_active_pic();
      ASSERT_NE(pic, nullptr);
      execute_command(cmd::layer_new_1bit);
      Layer* layer = pic->get_current_layer();
      ASSERT_TRUE(layer && layer->pixel_kind == pixel_kind_1bit);
      execute_command(cmd::tool_brush);
      drag(40, 100, 200, 100);
      execute_command(cmd::file_save);
      ASSERT_TRUE(fs::exists(path));
      ASSERT_FALSE(ends_with_star(tab_caption())) << tab_caption();

      r.change(layer);
      ASSERT_TRUE(r.changed(pic, layer)) << "the change was made";
      EXPECT_TRUE(ends_with_star(tab_caption())) << tab_caption();
      const fs::path auto_saves = dir.file("auto_save");
      fs::remove_all(auto_saves);
      now += 10'000'000;  // the autosave's interval (a minute) is long past
      auto clock = test_hooks().clock;
      test_hooks().clock = [now] { return now; };
      app->auto_save(pic);
      test_hooks().clock = clock;
      EXPECT_TRUE(fs::exists(auto_saves) && !fs::is_empty(auto_saves)) << "the autosave";
      fs::remove_all(auto_saves);

      const std::string question = get_picture_caption(pic, true) + " は更新されています。保存しますか？";
      messages.clear();
      execute_command(cmd::file_close);
      idle();
      EXPECT_EQ(messages, std::vector<std::string>{question}) << "asked, and told no";
      ASSERT_EQ(get_active_pic(), nullptr);

      execute_command(cmd::file_open);
      pic = get_active_pic();
      ASSERT_TRUE(pic && pic->get_layer_count() == 2);
      layer = pic->get_layer(1);
      ASSERT_EQ(pic->get_current_layer(), layer);
      EXPECT_FALSE(r.changed(pic, layer)) << "the file holds the layer as saved";
      r.change(layer);
      ASSERT_TRUE(r.changed(pic, layer));
      execute_command(cmd::file_save);
      EXPECT_FALSE(ends_with_star(tab_caption())) << tab_caption();
      messages.clear();
      execute_command(cmd::file_close);
      idle();
      EXPECT_EQ(messages, std::vector<std::string>{}) << "closed without a question";
      ASSERT_EQ(get_active_pic(), nullptr);

      execute_command(cmd::file_open);
      pic = get_active_pic();
      ASSERT_TRUE(pic && pic->get_layer_count() == 2);
      EXPECT_TRUE(r.changed(pic, pic->get_layer(1))) << "the file holds the change";
      EXPECT_FALSE(ends_with_star(tab_caption())) << tab_caption();
      execute_command(cmd::file_close);
      idle();
    }
  });
}

// A moved selection on a one-bit layer, the layer's colour changed to red
// (レイヤー色変更), then Ctrl+Z: the change is a step of its own, so the whole
// layer, the moved pixels too, goes back to black; Ctrl+Y makes it all red
// again, and the next Ctrl+Z takes the move back, still in one colour.
TEST_F(UnsavedProgramTest, UndoingALayersColourChangeLeavesTheLayerInOneColour) {
  run([&] {
    set_select_color(Rgb(0, 0, 0));
    kvtest::moved_selection m = kvtest::make_moved_selection({kvtest::lifted::layer, cmd::layer_new_1bit});
    ASSERT_TRUE(m.pic && m.pic->floating);
    ASSERT_EQ(m.layer->pixel_kind, pixel_kind_1bit);
    const int moved_y = kvtest::moved_selection::stroke_y + kvtest::moved_selection::drop;
    // One colour over the whole layer, and the pixels of the stroke's two
    // halves (the moved one and the one left) both show.
    const auto one_colour = [&](Rgb c) {
      unsigned char moved[4], left[4];
      m.layer->get_pixel(moved, 200, moved_y);
      m.layer->get_pixel(left, 400, kvtest::moved_selection::stroke_y);
      EXPECT_GT(moved[3], 0);
      EXPECT_GT(left[3], 0);
      const std::vector<int> want = {c.r, c.g, c.b};
      EXPECT_EQ(std::vector<int>(moved, moved + 3), want) << "the moved pixels";
      EXPECT_EQ(std::vector<int>(left, left + 3), want) << "the pixels left in place";
      EXPECT_EQ(std::vector<int>(m.layer->kind_color, m.layer->kind_color + 3), want) << "the layer";
    };
    set_select_color(Rgb(255, 0, 0));
    execute_command(cmd::layer_change_color);
    EXPECT_EQ(m.pic->floating, nullptr) << "dropped into its layer first";
    {
      SCOPED_TRACE("changed");
      one_colour(Rgb(255, 0, 0));
    }
    execute_command(cmd::edit_undo);
    {
      SCOPED_TRACE("undone");
      one_colour(Rgb(0, 0, 0));
    }
    execute_command(cmd::edit_redo);
    {
      SCOPED_TRACE("redone");
      one_colour(Rgb(255, 0, 0));
    }
    execute_command(cmd::edit_undo);
    execute_command(cmd::edit_undo);
    SCOPED_TRACE("the move undone too");
    unsigned char p[4];
    m.layer->get_pixel(p, 200, moved_y);
    EXPECT_EQ(p[3], 0) << "the move is taken back";
    m.layer->get_pixel(p, 200, kvtest::moved_selection::stroke_y);
    EXPECT_GT(p[3], 0);
    EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{0, 0, 0}));
  });
}

}  // namespace
