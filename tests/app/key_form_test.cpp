// The key-assignment window: its layout, picking a preset by key and
// modifiers, the boxes and buttons writing into the picked preset, its
// placement in the layout store, and the plug-in popups closing when it is
// activated.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/keys/key_form.h"
#include "app/keys/key_presets.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "base/settings/config_file.h"
#include "base/settings/param_registry.h"
#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/record/brush_settings_text.h"
#include "brush/ports/color_mgr.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/ports/plugin_notify.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"

namespace {

using namespace paint;

// Most of these tests call the window's key and button handlers directly and then read the preset
// tables that get_key_presets returns. A pick is kept in form->selected, a pointer into those
// tables, so a test holding a reference to the same cell sees what the window writes. The table is
// chosen by the modifiers held at the moment the key goes down, so a test presses the modifiers
// first. The fixture gives each test a new application, folder and window.
constexpr WORD kShift = 16, kCtrl = 17, kAlt = 18, kF1 = 0x70;

// Takes the place of the plug-in side of c_plugin_events, so a test can read how often the window
// asked for the popups to be hidden.
struct popup_counter : c_plugin_events {
  int hidden = 0;
  void hide_popups() override { ++hidden; }
};

class KeyFormTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  // The hooks are set before the application is built, and the window comes last because it is
  // made on top of a running application.
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    // Answers a message box with OK at once, so a test cannot stall waiting for a user.
    test_hooks().message_box = [](const message_box_call&) { return IDOK; };
    registry = services.add(std::make_unique<c_param_registry>());
    registry->add_b_param(30004, "draw on hidden layers", false);
    app = add_app_services(services);
    app->create_app_impl();
    presets = get_key_presets();
    form = std::make_unique<TKeyForm>(nullptr);
  }
  // The window is freed here by hand because fixture members are destroyed only after TearDown,
  // when the application would already be gone.
  void TearDown() override {
    form.reset();
    services.remove<c_paint_app>();
  }

  // The boxes in the order enabled, temporary, brush, colour, layer.
  std::vector<bool> boxes() const {
    return {form->enabled_check->GetChecked(), form->temporary_check->GetChecked(),
            form->brush_check->GetChecked(), form->color_check->GetChecked(), form->layer_check->GetChecked()};
  }
  // A click on a box as the user makes it.
  static void click(sgui::TKVCheckBox* box) { box->LButtonDown(2, 2, 0); }

  // Members are destroyed in reverse order: the services go before the temporary folder, and the
  // hooks go last. The raw pointers below own nothing.
  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  c_param_registry* registry = nullptr;
  c_paint_app* app = nullptr;
  c_key_presets* presets = nullptr;
  std::unique_ptr<TKeyForm> form;
};

TEST_F(KeyFormTest, LaysOutItsBoxesAndButtons) {
  EXPECT_EQ(form->Caption(), "キー設定2 設定するキーを押してください");
  EXPECT_EQ(form->ClientWidth(), 273);
  EXPECT_EQ(form->ClientHeight(), 99);
  EXPECT_EQ(form->FormStyle(), fsStayOnTop);
  EXPECT_FALSE(form->Visible());
  struct place {
    TControl* control;
    const char* caption;
    int left, top, width, height;
  };
  const place places[] = {
      {form->enabled_check, "有効", 10, 20, 100, 20},     {form->temporary_check, "一時的に変更", 60, 20, 100, 20},
      {form->brush_check, "ブラシ", 10, 40, 100, 20},     {form->color_check, "色", 60, 40, 100, 20},
      {form->layer_check, "ﾚｲﾔｰ", 100, 40, 100, 20},      {form->set_brush_btn, "ブラシ", 8, 69, 41, 22},
      {form->set_color_btn, "色", 55, 69, 33, 22},        {form->set_layer_btn, "ﾚｲﾔｰ", 94, 69, 43, 22},
  };
  // The caption doubles as the trace text, so a failed position or size names its control.
  for (const place& p : places) {
    SCOPED_TRACE(p.caption);
    EXPECT_EQ(p.control->Parent(), form.get());
    EXPECT_EQ(p.control->Caption(), p.caption);
    EXPECT_EQ(p.control->Left(), p.left);
    EXPECT_EQ(p.control->Top(), p.top);
    EXPECT_EQ(p.control->Width(), p.width);
    EXPECT_EQ(p.control->Height(), p.height);
  }
  EXPECT_EQ(form->set_brush_btn->Hint, "ブラシを設定");
  EXPECT_EQ(form->set_color_btn->Hint, "色を設定");
  EXPECT_EQ(form->Label1->Caption(), "");
  EXPECT_EQ(form->Label1->Top(), 20);
}

// Each row: the modifiers held, the key, the table whose preset it picks
// (-1: none) and the caption. Ctrl wins over Shift, Shift over Alt.
TEST_F(KeyFormTest, AKeyPicksThePresetOfItsModifierTable) {
  struct pick {
    std::vector<WORD> held;
    int key;
    int table;
    const char* caption;
  };
  // The first two rows hold two modifiers at once to check precedence: Ctrl with Shift lands in
  // the Ctrl table, Shift with Alt in the Shift table.
  const pick picks[] = {
      {{kCtrl, kShift}, kF1, key_table_ctrl, "ctrl + F1"},
      {{kShift, kAlt}, 'A', key_table_shift, "shift + A"},
      {{kAlt}, 0x61, key_table_alt, "alt + num1"},
      {{}, 0x25, key_table_plain, "←"},
      {{}, 226, key_table_plain, "\\"},
      {{}, 0x09, key_table_plain, "Tab;"},
      {{kCtrl}, 0x6B, key_table_ctrl, "ctrl + +"},
      {{}, 0xB1, key_table_plain, "ｱ"},  // a byte the keyboard's code page reads as a character
      {{}, 300, -1, ","},                // past the tables: nothing picked
  };
  // Flags one cell of the Alt table before any key is pressed, so the boxes checked at the end
  // have something to show.
  c_key_cmd2& marked = presets->at(key_table_alt, 0x61);
  marked.enabled = marked.apply_layer = true;
  for (const pick& p : picks) {
    SCOPED_TRACE(p.caption);
    // The modifiers are released only after the key, so the checks below also prove that a release
    // leaves the pick and the caption alone.
    for (WORD m : p.held) form->FormKeyDown(m);
    form->FormKeyDown(WORD(p.key));
    for (WORD m : p.held) form->FormKeyUp(m);
    EXPECT_EQ(form->Caption(), p.caption);
    // Compares addresses, not contents, since untouched presets may look alike. The last row
    // follows a successful pick, so its null shows that key 300 clears the earlier selection.
    EXPECT_EQ(form->selected, p.table < 0 ? nullptr : &presets->at(key_table(p.table), p.key));
    EXPECT_FALSE(form->alt || form->shift || form->ctrl);
  }
  // The boxes show the picked preset; Space is no key to bind.
  form->FormKeyDown(0x61);
  // The same key was just picked without a modifier. Only the Alt cell was flagged in this test,
  // so the enabled and layer boxes must come from the new pick.
  form->FormKeyDown(kAlt);
  form->FormKeyDown(0x61);
  EXPECT_EQ(boxes(), (std::vector<bool>{true, false, false, false, true}));
  // Alt is still down here, yet Space neither moves the selection nor changes the caption.
  form->FormKeyDown(32);
  EXPECT_EQ(form->selected, &marked);
  EXPECT_EQ(form->Caption(), "alt + num1");
}

TEST_F(KeyFormTest, BoxesWriteTheirFlagIntoThePickedPreset) {
  // Without a pick the boxes change nothing.
  click(form->enabled_check);
  // Picking Q reloads the boxes from its preset, so the earlier click on the enabled box must
  // leave no trace in the preset or on screen.
  form->FormKeyDown('Q');
  c_key_cmd2& q = presets->at(key_table_plain, 'Q');
  EXPECT_FALSE(q.enabled);
  EXPECT_EQ(boxes(), (std::vector<bool>{false, false, false, false, false}));

  struct flag_case {
    sgui::TKVCheckBox* box;
    // A pointer to member lets one loop pair each box with the field it should write.
    bool c_key_cmd2::*flag;
  };
  const flag_case flags[] = {{form->enabled_check, &c_key_cmd2::enabled},
                             {form->temporary_check, &c_key_cmd2::temporary},
                             {form->brush_check, &c_key_cmd2::apply_brush},
                             {form->color_check, &c_key_cmd2::apply_color},
                             {form->layer_check, &c_key_cmd2::apply_layer}};
  // The clicks add up: each one turns its own flag on, and after the loop all five are set.
  for (const flag_case& f : flags) {
    click(f.box);
    EXPECT_TRUE(q.*f.flag);
  }
  // No box in this test stands for apply_back_color, so it must stay off whatever is clicked.
  EXPECT_FALSE(q.apply_back_color);
  // A second click on the same box turns its flag off again and leaves the others as they were.
  click(form->temporary_check);
  EXPECT_FALSE(q.temporary);
  EXPECT_TRUE(q.enabled);
}

TEST_F(KeyFormTest, ButtonsTakeTheCurrentBrushColourAndLayer) {
  // Without a pick, nothing.
  form->set_color_btnClick();
  // Sweeps every cell of every table. A colour taken for a picked preset also turns on enabled, so
  // a stray write would show in that flag.
  for (int t = 0; t < key_table_count; ++t)
    for (int k = 0; k < 256; ++k) ASSERT_FALSE(presets->at(key_table(t), k).enabled);

  form->FormKeyDown(kCtrl);
  form->FormKeyDown('B');
  c_key_cmd2& b = presets->at(key_table_ctrl, 'B');
  ASSERT_EQ(form->selected, &b);

  // Taking the brush turns on enabled and apply_brush together, which is why two boxes change
  // after one click.
  form->set_brush_btnClick();
  EXPECT_EQ(b.brush_text, brush_to_text());
  // Guards the comparison above, which two empty strings would also pass.
  EXPECT_FALSE(b.brush_text.empty());
  EXPECT_EQ(boxes(), (std::vector<bool>{true, false, true, false, false}));

  // Three different components, so swapped channels would fail the checks.
  set_select_color(Rgb(10, 20, 30));
  set_transparent_color(true);
  form->set_color_btnClick();
  EXPECT_EQ(b.key_color.r, 10);
  EXPECT_EQ(b.key_color.g, 20);
  EXPECT_EQ(b.key_color.b, 30);
  EXPECT_TRUE(b.key_transparent);
  EXPECT_EQ(boxes(), (std::vector<bool>{true, false, true, true, false}));

  // The layer button needs an active picture.
  form->set_layer_btnClick();
  EXPECT_FALSE(b.apply_layer);
  Pic* p = new_canvas(16, 16, 72, "p");
  ASSERT_NE(p, nullptr);
  // A name set by the test shows that the button reads the layer itself and not some default.
  p->get_current_layer()->name = "line art";
  form->set_layer_btnClick();
  EXPECT_EQ(b.layer_name, "line art");
  EXPECT_EQ(boxes(), (std::vector<bool>{true, false, true, true, true}));
  EXPECT_TRUE(b.enabled && b.apply_brush && b.apply_color && b.apply_layer && !b.temporary);
  EXPECT_FALSE(b.apply_back_color);
}

TEST_F(KeyFormTest, PlacementComesFromTheLayoutKeysAndActivationClosesPopups) {
  c_config_file store;
  form->SetBounds(5, 6, 300, 200);
  load_key_form_placement(form.get(), store);  // no keys: the window's own, hidden
  EXPECT_EQ(form->Left(), 5);
  EXPECT_EQ(form->Width(), 300);
  EXPECT_FALSE(form->Visible());

  // Width and height are left out of the store on purpose: the window must keep its 300 and 200
  // while taking the new position.
  store.set_int("key2_form.form_left", 40);
  store.set_int("key2_form.form_top", 50);
  store.set_int("key2_form.visible", 1);
  load_key_form_placement(form.get(), store);
  EXPECT_EQ(form->Left(), 40);
  EXPECT_EQ(form->Top(), 50);
  EXPECT_EQ(form->Height(), 200);
  EXPECT_TRUE(form->Visible());

  // Saving into an empty store, read with a default of 0, shows that the values were written by
  // the call.
  c_config_file saved;
  save_key_form_placement(form.get(), saved);
  EXPECT_EQ(saved.get_int("key2_form.form_left", 0), 40);
  EXPECT_EQ(saved.get_int("key2_form.form_width", 0), 300);
  EXPECT_EQ(saved.get_int("key2_form.form_height", 0), 200);
  EXPECT_EQ(saved.get_int("key2_form.visible", 0), 1);

  auto counter = std::make_unique<popup_counter>();
  // The plain pointer is taken before ownership moves to services, and it is read only until the
  // service is removed.
  popup_counter* popups = counter.get();
  services.add<c_plugin_events>(std::move(counter));
  ASSERT_TRUE(form->OnActivate);
  form->OnActivate(form.get());
  EXPECT_EQ(popups->hidden, 1);
  services.remove<c_plugin_events>();
}

}  // namespace
