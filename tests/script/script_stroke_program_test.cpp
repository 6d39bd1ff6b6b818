// A script's split stroke in the running program, with the layers changed
// while it is open: by the script's own layer commands and by a menu command
// while the script waits for a click. The stroke's first part stays as one
// undo step, the rest paints on the layer current after the change, the
// picture keeps a current layer its listeners know, a later drag paints and
// Ctrl+Z takes every step back.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <functional>
#include <string>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "../support/program_test.h"
#include "script_console.h"
#include "app/app_access.h"
#include "base/ids/cmd_ids.h"
#include "brush/engine/brush_engine.h"
#include "brush/ports/color_mgr.h"
#include "commands/execute_command.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "plugin_host/host_api.h"
#include "plugin_host/plugin_interface.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "raster/tiles/tile_view.h"
#include "script/script_form.h"
#include "script/script_host.h"

namespace {

using namespace paint;
using kvtest::pump;

// The stroke: its first segment across y = 20, then the change, then its
// second segment across y = 60.
std::string stroke_around(const std::string& change) {
  return "kv_canvas c = get_active_canvas(); kv_image im = get_active_image();\n"
         "kv_point a; a.x = 20; a.y = 20; kv_point b; b.x = 120; b.y = 20;\n"
         "begin_draw_line_(c);\n"
         "draw_line_prs_(c, a, 1.0, b, 1.0);\n" +
         change +
         "\na.y = 60; b.y = 60;\n"
         "draw_line_prs_(c, a, 1.0, b, 1.0);\n"
         "end_draw_line_(c);\n";
}

// The alpha a layer holds in the rows y0 … y1 − 1.
long alpha_in_rows(const Pic* pic, const Layer* layer, int y0, int y1) {
  long sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < pic->width; ++x) {
      t_tile_r<64, pixel_bytes> v(layer->image->tiles->tile_at(x / 64, y / 64));
      if (v.data) sum += v.data[((y % 64) * 64 + x % 64) * pixel_bytes + pixel_format::alpha];
    }
  return sum;
}
long first_part(const Pic* pic, const Layer* layer) { return alpha_in_rows(pic, layer, 10, 30); }
long rest(const Pic* pic, const Layer* layer) { return alpha_in_rows(pic, layer, 50, 70); }
long all_alpha(const Pic* pic, const Layer* layer) { return alpha_in_rows(pic, layer, 0, pic->height); }

// Whom the listeners were last told is current.
class current_watch : public PicListener {
public:
  explicit current_watch(Pic* pic) : PicListener("current watch"), told(pic->current_layer), pic_(pic) {
    pic->add_listener(this);
  }
  ~current_watch() override { pic_->remove_listener(this); }
  void current_layer_changed(Layer* layer, Layer*) override { told = layer; }
  Layer* told;

private:
  Pic* pic_;
};

class ScriptStrokeProgramTest : public kvtest::program_test {
protected:
  static kas::TScriptForm* console() { return kvtest::script_console(); }
  static std::vector<std::string> console_lines() { return kvtest::script_console_lines(); }
  // A new picture with a second layer above its first, current; the brush.
  static Pic* two_layers() {
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::layer_new);
    execute_command(cmd::tool_brush);
    return get_active_pic();
  }
  // No operation is left open and the picture's current layer is in its
  // list, the one its listeners heard of last.
  static void expect_settled(Pic* pic, const current_watch& watch) {
    EXPECT_EQ(pic->operation_id, 0);
    EXPECT_EQ(pic->pending_record, nullptr);
    EXPECT_EQ(get_brush_engine()->picture(), nullptr);
    ASSERT_NE(pic->current_layer, nullptr);
    EXPECT_GE(pic->index_of_layer(pic->current_layer), 0);
    EXPECT_EQ(watch.told, pic->current_layer);
  }
};

void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held) {
  kvtest::mouse(kvtest::active_canvas_handle(), type, x, y, button, held);
  pump();
}

void drag_across(int y) {
  mouse(QEvent::MouseButtonPress, 40, y, Qt::LeftButton, Qt::LeftButton);
  for (int x = 60; x <= 200; x += 20) mouse(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, 200, y, Qt::LeftButton, Qt::NoButton);
}

// A key to the canvas window, where the user's Ctrl+Z goes after a click
// there (the console has the keyboard after a run).
void key(QEvent::Type type, int qt_key, Qt::KeyboardModifiers mods, const QString& text = {}) {
  kvtest::key(kvtest::active_canvas_handle(), type, qt_key, mods, text);
  pump();
}

void ctrl_z() {
  const QString text(QChar('z' - 'a' + 1));
  key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, text);
  key(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier, text);
  key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
}

// Delete and merge down of the layer the stroke paints, from the script: the
// first part stays (on the deleted layer, which Ctrl+Z brings back with it,
// or merged into the layer below), the rest paints on the layer below, a
// drag then paints there too, and Ctrl+Z undoes drag, rest, change and first
// part in turn.
TEST_F(ScriptStrokeProgramTest, DeleteAndMergeDownInsideAScriptsStrokeKeepItAndLeaveTheLayerBelowCurrent) {
  struct row {
    const char* name;
    int command;
    bool merged;  // the first part went into the layer below
  };
  const row rows[] = {{"delete", 0x503, false}, {"merge down", 0x504, true}};
  kas::n_angel_script* host = nullptr;
  auto run_row = [&](const row& r) {
    SCOPED_TRACE(r.name);
    Pic* pic = two_layers();
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(pic->get_layer_count(), 2);
    Layer* below = pic->get_layer(0);
    Layer* upper = pic->get_layer(1);
    ASSERT_EQ(pic->current_layer, upper);
    current_watch watch(pic);
    const size_t lines = console_lines().size();

    host->run_console(stroke_around("kv_cmd(" + std::to_string(r.command) + ");"));
    EXPECT_EQ(console_lines().size(), lines) << ::testing::PrintToString(console_lines());
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    messages.clear();
    expect_settled(pic, watch);
    EXPECT_EQ(pic->get_layer_count(), 1);
    EXPECT_EQ(pic->current_layer, below);
    EXPECT_EQ(first_part(pic, below) > 0, r.merged);
    EXPECT_GT(rest(pic, below), 0) << "the rest of the stroke";

    const long before_drag = all_alpha(pic, below);
    drag_across(160);
    EXPECT_GT(all_alpha(pic, below), before_drag) << "a later drag paints";
    expect_settled(pic, watch);

    ctrl_z();
    EXPECT_EQ(all_alpha(pic, below), before_drag) << "the drag undone";
    ctrl_z();
    EXPECT_EQ(rest(pic, below), 0) << "the rest undone";
    ctrl_z();
    ASSERT_EQ(pic->get_layer_count(), 2) << "the change undone";
    EXPECT_EQ(pic->get_layer(1), upper);
    EXPECT_EQ(pic->current_layer, upper);
    EXPECT_EQ(first_part(pic, below), 0);
    EXPECT_GT(first_part(pic, upper), 0) << "the first part kept";
    ctrl_z();
    EXPECT_EQ(all_alpha(pic, upper), 0) << "the first part undone";
    expect_settled(pic, watch);
  };
  run([&] {
    host = kas::get_angel_script();
    ASSERT_NE(host, nullptr);
    host->show_script_window();
    for (const row& r : rows) run_row(r);
  });
}

// Every layer command from the script inside its stroke: none shows a box or
// stops the script, each does what it does (the layer it makes current is
// current, the stroke's first part stays but where the command clears it),
// the rest of the stroke paints on the layer current then, the listeners know
// that layer, and undo takes every step back to the two empty layers.
TEST_F(ScriptStrokeProgramTest, EveryLayerCommandInsideAScriptsStrokeEndsItFirst) {
  struct row {
    const char* name;
    std::string before;  // script lines before the stroke
    int command;
    int layers;   // after the command
    int current;  // the index of the layer current after it
    bool first_part_stays;
  };
  const row rows[] = {
      {"new layer", "", 0x501, 3, 2, true},
      {"new folder", "", 0x539, 4, 3, true},
      {"duplicate", "", 0x502, 3, 2, true},
      {"move down", "", 0x554, 2, 0, true},
      {"move up", "set_active_layer(im, get_layer(im, 0));", 0x553, 2, 1, true},
      {"clear", "", 0x50A, 2, 1, false},
      {"extract line", "", 0x510, 2, 1, true},
      {"dry", "", 0x552, 2, 1, true},
      {"new 8-bit layer", "", 0x514, 3, 2, true},
      {"paste as layer", "draw_line(c, 10, 100, 50, 100); kv_cmd(0x601); kv_cmd(0x311); kv_cmd(0x602);", 0x313, 3,
       2, true},
  };
  kas::n_angel_script* host = nullptr;
  // One row; a failed assertion ends only its row.
  auto run_row = [&](const row& r) {
    SCOPED_TRACE(r.name);
    Pic* pic = two_layers();
    ASSERT_NE(pic, nullptr);
    Layer* below = pic->get_layer(0);
    Layer* upper = pic->get_layer(1);
    current_watch watch(pic);
    const size_t lines = console_lines().size();
    const int records = pic->undo_stack.size();
    std::string script = stroke_around("kv_cmd(" + std::to_string(r.command) + ");");
    script.insert(script.find("kv_point"), r.before + "\n");
    host->run_console(script);
    EXPECT_EQ(console_lines().size(), lines) << ::testing::PrintToString(console_lines());
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    messages.clear();
    expect_settled(pic, watch);
    ASSERT_EQ(pic->get_layer_count(), r.layers);
    EXPECT_EQ(pic->current_layer, pic->get_layer(r.current));
    long first = 0;
    for (int i = 0; i < pic->get_layer_count(); ++i) first += first_part(pic, pic->get_layer(i));
    EXPECT_EQ(first > 0, r.first_part_stays);
    // (A script paints a folder it made current, as it did before; nothing
    // here decides that.)
    EXPECT_GT(rest(pic, pic->current_layer), 0) << "the rest of the stroke";
    while (int(pic->undo_stack.size()) > records) execute_command(cmd::edit_undo);
    ASSERT_EQ(pic->get_layer_count(), 2);
    EXPECT_EQ(pic->get_layer(0), below);
    EXPECT_EQ(pic->get_layer(1), upper);
    EXPECT_EQ(all_alpha(pic, below), 0);
    EXPECT_EQ(all_alpha(pic, upper), 0);
    expect_settled(pic, watch);
  };
  run([&] {
    host = kas::get_angel_script();
    ASSERT_NE(host, nullptr);
    host->show_script_window();
    for (const row& r : rows) run_row(r);
  });
}

// While the script waits for a click with its stroke open, the user deletes
// the layer or adds one from the menu, or a plug-in moves it: the click lets
// the script go on, and its rest paints on the layer current then.
TEST_F(ScriptStrokeProgramTest, AMenuCommandOrAPlugInMoveWhileTheScriptWaitsEndsItsStrokeFirst) {
  plugin_interface block{};
  init_plugin_api(&block);
  struct row {
    const char* name;
    std::function<void(Pic*)> change;
    int layers;  // after the change
  };
  const row rows[] = {
      {"delete from the menu", [](Pic*) { execute_command(cmd::layer_delete); }, 1},
      {"new layer from the menu", [](Pic*) { execute_command(cmd::layer_new); }, 3},
      {"a plug-in moves it down",
       [&](Pic* pic) { block.host_move_layer_before(pic->get_layer(1)->id, pic->get_layer(0)->id); }, 2},
  };
  kas::n_angel_script* host = nullptr;
  auto run_row = [&](const row& r) {
    SCOPED_TRACE(r.name);
    Pic* pic = two_layers();
    ASSERT_NE(pic, nullptr);
    Layer* below = pic->get_layer(0);
    Layer* upper = pic->get_layer(1);
    current_watch watch(pic);
    const int records = pic->undo_stack.size();
    host->run_console(stroke_around("read_mouse_input(c);"));
    ASSERT_EQ(pic->operation_id, 2) << "the stroke is open while the script waits";
    r.change(pic);
    expect_settled(pic, watch);
    EXPECT_EQ(pic->get_layer_count(), r.layers);
    EXPECT_GT(first_part(pic, upper), 0) << "the first part kept";
    // The click the script waits for.
    mouse(QEvent::MouseButtonPress, 100, 100, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 100, 100, Qt::LeftButton, Qt::NoButton);
    expect_settled(pic, watch);
    EXPECT_GT(rest(pic, pic->current_layer), 0) << "the rest of the stroke";
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    messages.clear();
    EXPECT_EQ(pic->undo_stack.size(), records + 3) << "first part, change, rest";
    for (int i = 0; i < 3; ++i) ctrl_z();
    ASSERT_EQ(pic->get_layer_count(), 2);
    EXPECT_EQ(pic->get_layer(0), below);
    EXPECT_EQ(pic->get_layer(1), upper);
    EXPECT_EQ(all_alpha(pic, upper), 0);
  };
  run([&] {
    host = kas::get_angel_script();
    ASSERT_NE(host, nullptr);
    host->show_script_window();
    for (const row& r : rows) run_row(r);
  });
}

// The colour of a one-bit layer changed (レイヤー色変更) inside the script's
// stroke, over black the layer held before: the stroke ends first, so every
// Ctrl+Z leaves the layer in one colour, its own, and the last one leaves the
// black it had.
TEST_F(ScriptStrokeProgramTest, ALayersColourChangeInsideAScriptsStrokeLeavesEveryUndoStepInOneColour) {
  // Every pixel the layer shows in the rows the strokes cross has the layer's
  // colour.
  const auto in_one_colour = [](Layer* layer) {
    const std::vector<int> own(layer->kind_color, layer->kind_color + 3);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 240; ++x) {
        unsigned char p[4];
        layer->get_pixel(p, x, y);
        if (p[3] != 0 && std::vector<int>(p, p + 3) != own) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
          return false;
        }
      }
    return true;
  };
  run([&] {
    kas::n_angel_script* host = kas::get_angel_script();
    ASSERT_NE(host, nullptr);
    host->show_script_window();
    set_select_color(Rgb(0, 0, 0));
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::layer_new_1bit);
    execute_command(cmd::tool_brush);
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    Layer* layer = pic->current_layer;
    ASSERT_TRUE(layer && layer->pixel_kind == pixel_kind_1bit);
    const int records = pic->undo_stack.size();
    // Black where both parts of the stroke will pass, then a grey chosen.
    std::string script = stroke_around("kv_cmd(0x516);");
    script.insert(script.find("kv_point"),
                  "draw_line(c, 10, 20, 130, 20); draw_line(c, 10, 60, 130, 60);\n"
                  "set_select_color(160, 160, 160);\n");
    current_watch watch(pic);
    host->run_console(script);
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    messages.clear();
    expect_settled(pic, watch);
    EXPECT_EQ(std::vector<int>(layer->kind_color, layer->kind_color + 3), (std::vector<int>{160, 160, 160}));
    EXPECT_TRUE(in_one_colour(layer)) << "changed";
    EXPECT_GT(first_part(pic, layer), 0);
    EXPECT_GT(rest(pic, layer), 0);
    int step = 0;
    while (int(pic->undo_stack.size()) > records) {
      ctrl_z();
      EXPECT_TRUE(in_one_colour(layer)) << "after Ctrl+Z number " << ++step;
    }
    EXPECT_EQ(std::vector<int>(layer->kind_color, layer->kind_color + 3), (std::vector<int>{0, 0, 0}));
  });
}

}  // namespace
