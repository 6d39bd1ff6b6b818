// The preferences dialog: every control from its own setting, every value
// back to its own home on OK, nothing but the bound maximum brush size on
// Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../support/test_util.h"
#include "base/settings/param_table.h"
#include "base/settings/tool_params.h"
#include "modal_driver.h"
#include "picture/undo/undo_settings.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/form_objects.h"
#include "sgui/dialogs/option_form.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/slider.h"
#include "sgui_fixture.h"

namespace {

using kvtest::modal_driver;
using paint::panel_window;

// Checks that the preferences dialog shows each setting in its own control, writes the values back
// on OK and keeps them on Cancel, apart from the maximum brush size. The fixture supplies the
// settings file, the undo settings and a host that tracks panel windows; a test first registers
// the parameter table for an edition and then sets starting values. After load_settings has filled
// the controls, run shows the dialog, and a modal_driver, which must exist before that call,
// changes the controls and closes it. The results are then read from the settings themselves, not
// from the dialog.
constexpr int kWindows = 12;

class OptionForm : public kvtest::sgui_fixture {
protected:
  void SetUp() override {
    sgui_fixture::SetUp();
    kvtest::use_dialog_screen(dir.path());
    config = services->add(std::make_unique<paint::c_main_config>());
    undo = services->add(std::make_unique<paint::c_undo_settings>());
  }
  // The edition decides which parameters the table holds, so this must run before a test sets or
  // reads any of them.
  void use_table(bool grey) {
    paint::c_param_env env;
    env.grey_edition = grey;
    registry->register_table(env);
  }
  bool param(int id) { return paint::get_param_bool(id); }

  kvtest::temp_dir dir;
  paint::c_config_file* config = nullptr;
  paint::c_undo_settings* undo = nullptr;
};

// The switches, in the dialog's boxes, with their parameters.
struct switch_row {
  int param;
  // A pointer to a member, not to a box: the table is fixed while each test builds its own dialog,
  // and (b.*s.box) picks the box out of that one.
  sgui::TKVCheckBox* sgui::TOptionFormObjectBase::*box;
};
const switch_row kSwitches[] = {
    {30005, &sgui::TOptionFormObjectBase::tablet_check},
    {30407, &sgui::TOptionFormObjectBase::cache_check},
    {30530, &sgui::TOptionFormObjectBase::pack_layers_check},
    {30531, &sgui::TOptionFormObjectBase::pack_current_check},
    {30532, &sgui::TOptionFormObjectBase::pack_undo_check},
    {30580, &sgui::TOptionFormObjectBase::canvas_in_main_check},
    {30570, &sgui::TOptionFormObjectBase::navi_zoom_check},
    {30571, &sgui::TOptionFormObjectBase::navi_rotate_check},
};

TEST_F(OptionForm, EveryValueComesFromAndGoesBackToItsOwnHome) {
  use_table(false);
  undo->undo_limit = 37;
  registry->set_param_double(30540, 25);
  registry->set_param_double(30520, 600);
  // Runs parallel to kSwitches, entry by entry. The values are mixed so that two boxes wired to
  // each other's parameters would show up.
  const bool switches[] = {true, false, true, false, false, true, false, true};
  for (size_t i = 0; i < std::size(kSwitches); ++i) registry->set_param_bool(kSwitches[i].param, switches[i]);
  // Brush set and tool option windows always exist, custom window 2 does;
  // custom windows 1, 3 and 4 do not.
  const bool folds[kWindows] = {true, false, false, true, true, false, true, false, false, true, false, false};
  for (int i = 0; i < kWindows; ++i) host->auto_fold[i] = folds[i];
  host->window_exists[int(panel_window::brush_set)] = true;
  host->window_exists[int(panel_window::tool_option)] = true;
  host->window_exists[int(panel_window::custom2)] = true;

  sgui::c_option_form dialog;
  sgui::TOptionFormObject& b = *dialog.builder;
  // The fold box of each window, in panel_window order.
  sgui::TKVCheckBox* fold_box[kWindows] = {
      b.fold_layer_check, b.fold_color_check, b.fold_brush_check, b.fold_brush_set_check,
      b.fold_navi_check,  b.fold_tool_option_check, dialog.fold_panel1_check, dialog.fold_panel2_check,
      b.fold_custom_checks[0], b.fold_custom_checks[1], b.fold_custom_checks[2], b.fold_custom_checks[3]};
  // Filling the controls also creates missing panel windows. Here 3, 5 and 9 exist beforehand, 0,
  // 1, 2, 4, 6 and 7 are made now, and the custom windows 8, 10 and 11 stay absent.
  dialog.load_settings();
  for (int i = 0; i < kWindows; ++i) EXPECT_EQ(fold_box[i]->GetChecked(), folds[i]) << i;
  for (int i : {8, 10, 11}) EXPECT_FALSE(host->window_exists[i]) << "custom windows are not made";
  for (int i : {0, 1, 2, 4, 6, 7}) EXPECT_TRUE(host->window_exists[i]) << "made for the dialog";

  modal_driver drive([&](TForm* f) {
    EXPECT_EQ(f->Caption(), "環境設定");
    EXPECT_EQ(b.undo_slider->value, 37);
    EXPECT_EQ(b.undo_slider->max, 100);
    EXPECT_EQ(b.history_slider->value, 10) << "the default count of recent files";
    EXPECT_EQ(b.brush_count_slider->value, 25);
    EXPECT_EQ(b.max_size_slider->value, 600);
    for (size_t i = 0; i < std::size(kSwitches); ++i) EXPECT_EQ((b.*kSwitches[i].box)->GetChecked(), switches[i]) << i;
    // Fractions are cut off, not rounded: 42.7 is stored as 42, and 33.9 below as 33.
    b.undo_slider->SetValue(42.7);
    b.history_slider->SetValue(0);
    b.brush_count_slider->SetValue(33.9);
    // Every switch is flipped from its loaded state, so a value that was not written back would
    // differ from the expected one.
    for (const switch_row& s : kSwitches) (b.*s.box)->SetChecked(!(b.*s.box)->GetChecked());
    for (sgui::TKVCheckBox* box : fold_box) box->SetChecked(!box->GetChecked());
    f->ModalResult = mrOk;
  });
  EXPECT_EQ(dialog.run(), 1);
  EXPECT_EQ(undo->undo_limit, 42);
  // The default of -1 separates a stored 0 from a key that is missing.
  EXPECT_EQ(paint::config_get_int(config, "r010253", -1), 0) << "written to the settings at once";
  EXPECT_EQ(paint::get_param_int(30540), 33);
  for (size_t i = 0; i < std::size(kSwitches); ++i) EXPECT_EQ(param(kSwitches[i].param), !switches[i]) << i;
  for (int i = 0; i < kWindows; ++i) {
    // The boxes of windows 8, 10 and 11 were flipped too, but a window that does not exist must
    // keep its old fold setting.
    const bool exists = i != 8 && i != 10 && i != 11;
    EXPECT_EQ(host->auto_fold[i], exists ? !folds[i] : folds[i]) << i;
  }
}

// Cancel keeps every setting but the maximum brush size, which its slider
// wrote as it moved. The grey edition's cache switch is 30408.
TEST_F(OptionForm, CancelWritesOnlyTheBoundMaximumBrushSize) {
  use_table(true);
  undo->undo_limit = 20;
  sgui::c_option_form dialog;
  sgui::TOptionFormObject& b = *dialog.builder;
  dialog.load_settings();
  // Starts as true, so the check after the dialog also fails if the action never ran.
  bool cache_shown = true;
  modal_driver drive([&](TForm* f) {
    cache_shown = b.cache_check->GetChecked();
    b.undo_slider->SetValue(99);
    b.history_slider->SetValue(3);
    b.tablet_check->SetChecked(false);
    b.cache_check->SetChecked(true);
    b.max_size_slider->SetValue(700);
    // SetValue moves the slider from code; this extra call reports the change, and it is what
    // writes 700 to the parameter before Cancel is pressed.
    b.max_size_slider->ValueChanged();  // as a drag does
    f->ModalResult = mrCancel;
  });
  EXPECT_EQ(dialog.run(), 2);
  EXPECT_FALSE(cache_shown) << "the grey edition's cache is off";
  EXPECT_EQ(paint::get_param_double(30520), 700);
  EXPECT_EQ(undo->undo_limit, 20);
  // Null means the key was never written, which is stricter than reading back the old count.
  EXPECT_EQ(config->find("r010253"), nullptr);
  EXPECT_TRUE(param(30005));
  EXPECT_FALSE(param(30408));
}

// The two panel boxes join the fold group below the navigator's box and the
// fourth custom box; the group grows to hold them.
TEST_F(OptionForm, PanelBoxesJoinTheFoldGroup) {
  sgui::c_option_form dialog;
  sgui::TOptionFormObject& b = *dialog.builder;
  EXPECT_EQ(b.fold_group->Height(), 187);
  // Both boxes are 100 wide, so the second starts at 24 + 100 = 124 and they stand side by side
  // without overlapping. They are placed when the dialog is built; no settings are loaded here.
  for (auto [box, left] : {std::pair{dialog.fold_panel1_check, 24}, std::pair{dialog.fold_panel2_check, 124}}) {
    EXPECT_EQ(box->Parent(), b.fold_group);
    EXPECT_EQ(box->Left(), left);
    EXPECT_EQ(box->Top(), 146);
    EXPECT_EQ(box->Width(), 100);
  }
  EXPECT_EQ(dialog.fold_panel1_check->Caption(), "パネル1");
  EXPECT_EQ(b.canvas_in_main_check->Top(), 280);
}

}  // namespace
