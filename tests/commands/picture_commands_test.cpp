// Commands and key bindings on an open picture: the command objects acting on
// the active picture, the vector-layer allow-list through its current layer,
// the running command told to the picture (and taken back when a handler
// throws), and key bindings that switch the current layer while held.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/views/canvas_link.h"
#include "app/keys/key_presets.h"
#include "app/keys/key_routing.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "base/services.h"
#include "brush/ports/app_listener.h"
#include "commands/config.h"
#include "commands/execute_command.h"
#include "picture/ports/command_watcher.h"
#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/pic.h"
#include "picture/undo/undo_paint_data.h"
#include "raster/bitmap/bitmap_shift.h"
#include "platform/core/errors.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "tools/key_state.h"
#include "tools/tool_data.h"

namespace {

using namespace paint;

// The canvas view as the commands see it: a button the test holds; view
// commands are enabled while it is up.
struct fake_canvas : c_canvas_link {
  bool down = false;
  bool mouse_down() override { return down; }
  void execute_view_command(PicView*, int) override {}
  bool is_view_command_enabled(PicView*, int) override { return !down; }
};

// Reads the picture's running command when a tool is selected, and can throw
// there as a failing handler would.
struct command_reader : AppListener {
  Pic* picture = nullptr;
  std::vector<int> seen;
  bool fail = false;
  void tool_changed(int) override {
    seen.push_back(picture->command_id);
    if (fail) throw kv_error("error");
  }
};

// Hears the commands announced to the picture after its own.
struct watcher : c_command_watcher {
  std::vector<int> next;
  void next_command(int id, c_command_watcher*) override { next.push_back(id); }
};

class PictureCommandsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().message_box = [this](const message_box_call& c) {
      messages.push_back(c.text);
      return IDOK;
    };
    test_hooks().clock = [this] { return now; };
    add_config_services(services);
    app = add_app_services(services);
    app->create_app_impl();
    auto fake = std::make_unique<fake_canvas>();
    canvas = fake.get();
    services.add<c_canvas_link>(std::move(fake));
    pic = new_canvas(64, 48, 72, "a");
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(get_active_pic(), pic);
    reset_key_routing();
    key_state = c_key_state();
  }
  // The application goes first, so its views and pictures leave before the
  // tile managers they hold tiles of.
  void TearDown() override {
    reset_key_routing();
    key_state = c_key_state();
    services.remove<c_paint_app>();
  }

  std::vector<std::string> layer_names() {
    std::vector<std::string> names;
    for (int i = 0; i < pic->get_layer_count(); ++i) names.push_back(pic->get_layer(i)->name);
    return names;
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  uint32_t now = 10000;
  std::vector<std::string> messages;
  c_services services;
  c_paint_app* app = nullptr;
  fake_canvas* canvas = nullptr;
  Pic* pic = nullptr;
};

// A session of layer and selection commands, each step checked against what
// it must leave: whether the command could run, the layer count, whether the
// current layer is a folder, and whether there is a selection.
TEST_F(PictureCommandsTest, CommandObjectsActOnTheActivePicture) {
  struct step {
    int id;
    const char* what;
    bool enabled;
    int layers;
    bool folder_current;
    bool selection;
  };
  const step steps[] = {
      {0x8602, "deselect without a selection", false, 1, false, false},
      {0x8504, "merge down with nothing below", false, 1, false, false},
      {0x8503, "delete the only layer", false, 1, false, false},
      {0x8517, "duplicate folder on a layer", false, 1, false, false},
      {0x8501, "new layer", true, 2, false, false},
      {0x8502, "duplicate layer", true, 3, false, false},
      {0x8504, "merge down", true, 2, false, false},
      {0x8503, "delete layer", true, 1, false, false},
      {0x8313, "paste with nothing copied", false, 1, false, false},
      {0x8601, "select all", true, 1, false, true},
      {0x830A, "fill", true, 1, false, true},
      {0x8311, "copy", true, 1, false, true},
      {0x8313, "paste the copy as a new layer", true, 2, false, true},
      {0x8602, "deselect", true, 2, false, false},
      {0x8311, "copy without a selection", false, 2, false, false},
      {0x8503, "delete the pasted layer", true, 1, false, false},
      {0x8539, "new folder and its end", true, 3, true, false},
      {0x8511, "mirror a folder", false, 3, true, false},
      {0x8601, "select all", true, 3, true, true},
      {0x8602, "deselect", true, 3, true, false},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(is_command_enabled(s.id), s.enabled);
    execute_command(s.id);
    EXPECT_EQ(pic->get_layer_count(), s.layers);
    ASSERT_NE(pic->get_current_layer(), nullptr);
    EXPECT_EQ(pic->get_current_layer()->is_folder(), s.folder_current);
    EXPECT_EQ(pic->has_selection, s.selection);
  }
  // Undo walks back through the last steps, newest first, and redo forward.
  EXPECT_FALSE(is_command_enabled(0x8302));
  execute_command(0x8301);
  EXPECT_TRUE(pic->has_selection);  // the deselect
  execute_command(0x8301);
  EXPECT_FALSE(pic->has_selection);  // the select all
  execute_command(0x8301);
  EXPECT_EQ(pic->get_layer_count(), 1);  // the new folder
  EXPECT_FALSE(pic->get_current_layer()->is_folder());
  ASSERT_TRUE(is_command_enabled(0x8302));
  execute_command(0x8302);
  EXPECT_EQ(pic->get_layer_count(), 3);
  EXPECT_TRUE(messages.empty());
}

TEST_F(PictureCommandsTest, ObjectsRefuseWhileTheButtonIsHeld) {
  canvas->down = true;
  for (int id : {0x8501, 0x8502, 0x8539, 0x8601, 0x8301}) {
    EXPECT_FALSE(is_command_enabled(id)) << std::hex << id;
    execute_command(id);
  }
  EXPECT_EQ(pic->get_layer_count(), 1);
  EXPECT_FALSE(pic->has_selection);
  // Mirroring a raster layer touches no stroke, so it needs no idle button.
  EXPECT_TRUE(is_command_enabled(0x8511));
}

// With a vector stroke layer current, the groups ask the allow-list; the
// command objects decide for themselves.
TEST_F(PictureCommandsTest, AVectorStrokeLayerAllowsOnlyTheListedCommands) {
  struct allow_case {
    int id;
    bool raster, vector;
  };
  const allow_case cases[] = {
      {0x8B20, true, true},    // horizontal view mirror
      {0x8B21, true, false},   // vertical view mirror
      {0x8C01, true, true},    // brush tool
      {0x8C02, true, false},   // eraser tool
      {0x8C22, true, false},   // lasso tool
      {0x8CA1, true, true},    // brush shapes 1 and 4
      {0x8CA2, true, false},   //
      {0x8570, true, true},    // layer group
      {0x8324, true, false},   // free transform
      {0x830A, true, true},    // fill: its object decides
      {0x8601, true, true},    // select all: its object decides
  };
  execute_command(0x8C30);  // the hand tool
  Layer* layer = pic->get_current_layer();
  for (const allow_case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.id);
    layer->vector_stroke_layer = false;
    EXPECT_EQ(is_command_enabled(k.id), k.raster);
    layer->vector_stroke_layer = true;
    EXPECT_EQ(is_command_enabled(k.id), k.vector);
  }
  // A refused tool command leaves the tool.
  execute_command(0x8C02);
  EXPECT_EQ(get_tool_data()->tool_id, 1);
  layer->vector_stroke_layer = false;
}

// The picture knows the command that runs on it: a tool command is announced
// (a watcher the picture holds hears it), views and options are not, and the
// command is taken back afterwards, also when the handler throws.
TEST_F(PictureCommandsTest, TheRunningCommandIsToldToThePictureAndTakenBack) {
  command_reader reader;
  reader.picture = pic;
  add_app_listener(&reader);
  watcher w;

  struct scope_case {
    int id;
    bool fail;
    int seen;  // the picture's command while the handler runs
  };
  const scope_case cases[] = {
      {0x8C01, false, 0x8C01},
      {0x8C22, true, 0x8C22},
      {0x8C30, false, 0x8C30},
  };
  for (const scope_case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.id);
    reader.seen.clear();
    reader.fail = k.fail;
    w.next.clear();
    pic->set_command(0x1111, &w);
    messages.clear();

    execute_command(k.id);

    EXPECT_EQ(reader.seen, std::vector<int>{k.seen});
    EXPECT_EQ(w.next, std::vector<int>{k.id});
    EXPECT_EQ(pic->command_id, 0);
    EXPECT_EQ(pic->command_object, nullptr);
    EXPECT_EQ(messages, k.fail ? std::vector<std::string>{"Unknown Error"} : std::vector<std::string>{});
  }

  // Views, windows and options run without telling the picture.
  pic->set_command(0x1111, &w);
  w.next.clear();
  for (int id : {0x8B12, 0x9082}) execute_command(id);
  EXPECT_TRUE(w.next.empty());
  EXPECT_EQ(pic->command_id, 0x1111);
  pic->set_command(0, nullptr);
  remove_app_listener(&reader);
}

// A key preset that names a layer makes it current while its key is held and
// gives the previous layer back on release, when that layer still exists.
TEST_F(PictureCommandsTest, ALayerBindingHoldsItsLayerWhileTheKeyIsDown) {
  Layer* base = pic->get_current_layer();
  Layer* ink = pic->new_layer(1);
  ink->name = "ink";
  Layer* other = pic->new_layer(2);
  other->name = "other";
  pic->set_current_layer(base);

  c_key_cmd2& p = get_key_presets()->at(key_table_plain, 'L');
  p.enabled = p.temporary = p.apply_layer = true;
  p.layer_name = "ink";
  c_key_cmd2& missing = get_key_presets()->at(key_table_plain, 'M');
  missing.enabled = missing.temporary = missing.apply_layer = true;
  missing.layer_name = "no such layer";

  struct press {
    WORD key;
    Layer* current_while_held;
    Layer* current_after;
    Layer* deleted_while_held;  // null: none
  };
  const press presses[] = {
      {'L', ink, base, nullptr},
      {'M', base, base, nullptr},  // an unknown name changes nothing
      {'L', ink, ink, base},       // the saved layer is gone: the binding's stays
  };
  for (const press& k : presses) {
    SCOPED_TRACE(k.key);
    now += 1000;
    route_key_down(k.key, 0);
    EXPECT_EQ(pic->get_current_layer(), k.current_while_held);
    if (k.deleted_while_held) get_layer_edit(pic)->delete_layer(k.deleted_while_held);
    now += 100;
    route_key_up(k.key, 0);
    EXPECT_EQ(pic->get_current_layer(), k.current_after);
  }
  EXPECT_EQ(pic->index_of_layer(other), 1);
}

}  // namespace

namespace {

// Command 33572 drops a floating selection first, then runs the transform
// window over the picture with the command announced; closing it commits.
TEST_F(PictureCommandsTest, FreeTransformDropsAFloatingSelectionThenRunsItsWindow) {
  c_bitmap_shift<unsigned char>* s = pic->get_selection_mask();
  for (int row = 4; row < 20; row++) std::memset(s->row(row) + 4, 255, 16);
  pic->has_selection = 1;
  pic->commit_layer_op();
  ASSERT_NE(pic->floating, nullptr);
  int shows = 0, command = 0;
  bool floating = true;
  Application->OnIdle = [&](TObject*, bool& done) {
    app->idle(done);
    done = false;  // the window shows after this step: come back for it
    if (!app->modal_form || !app->modal_form->Modal()) return;
    ++shows;
    floating = pic->floating != nullptr;
    command = pic->command_id;
    app->modal_form->Close();
  };
  execute_command(0x8324);
  Application->OnIdle = nullptr;
  EXPECT_EQ(shows, 1);
  EXPECT_FALSE(floating);
  EXPECT_EQ(command, 0x8324);
  EXPECT_EQ(app->modal_form, nullptr);
  EXPECT_EQ(pic->transform_float, nullptr);
  EXPECT_EQ(pic->undo_stack.back()->kind, UndoPaintData::record_kind);
}

}  // namespace
