/*
 * Checks a single brush record and the access to it by numeric id: descriptors, defaults, limits,
 * kernel choice and copying. A value goes in through the manager or a setter, and what listeners
 * hear comes back as a list of codes, which is compared exactly, order and repeats included.
 * Brushes reach their listeners through the living c_brush_mgr, so most tests create one, while a
 * few leave it out to fix what still works then. load_all is not called here, so there is no
 * current brush in these tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brush/record/brush.h"
#include "brush/record/brush_kernel.h"
#include "brush/record/brush_mgr.h"
#include "brush/record/brush_param.h"
#include "brush_test_util.h"
#include "base/services.h"
#include "picture/ports/plugin_notify.h"
#include "platform/core/debug.h"

namespace paint {
namespace {

using test::recording_ui;

TEST(BrushDescriptors, FixedOrderAndKinds) {
  const auto& infos = brush_param_infos();
  ASSERT_EQ(infos.size(), 51u);
  int kinds[4] = {};
  for (const auto& i : infos) kinds[i.kind]++;
  // The three counts add up to 51, the whole list, so kind 2 does not occur.
  EXPECT_EQ(kinds[0], 11);
  EXPECT_EQ(kinds[1], 23);
  EXPECT_EQ(kinds[3], 17);
  // The list is not sorted by id: it begins with 2, has 49 at index 11 and ends with 59. Code that
  // walks it must not expect rising ids.
  EXPECT_EQ(infos.front().id, 2);
  EXPECT_EQ(infos[11].id, 49);
  EXPECT_EQ(infos.back().id, 59);
  // Ids without a numeric descriptor.
  c_brush_mgr mgr;
  // No descriptor does not mean an unknown id: 1, 11 and 15 are the size, antialias and mix mode,
  // which set_param and get_param reach through fields of their own.
  for (int id : {0, 1, 7, 8, 9, 10, 11, 15, 19, 20, 47}) EXPECT_EQ(mgr.find_param_info(id), nullptr) << id;
  ASSERT_NE(mgr.find_param_info(3), nullptr);
  EXPECT_EQ(mgr.find_param_info(3)->kind, brush_kind_real);
  ASSERT_EQ(brush_string_param_infos().size(), 5u);
  // The curve texts in id order: vector layers store them so.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(brush_string_param_infos()[i].id, 201 + i);
  EXPECT_NE(mgr.find_string_param_info(205), nullptr);
  EXPECT_EQ(mgr.find_string_param_info(8), nullptr);
}

TEST(BrushRecord, Defaults) {
  c_brush b;
  EXPECT_EQ(b.size, 5.0);
  EXPECT_EQ(b.pressure_mode, 1u);
  EXPECT_TRUE(b.antialias);
  EXPECT_EQ(b.mix_mode, 1);
  EXPECT_EQ(b.blend_mode, "通常");
  EXPECT_EQ(b.kernel1, &kernel_normal);
  EXPECT_EQ(b.kernel2, &kernel_normal);
  c_brush_mgr mgr;
  struct { int id; double v; } table[] = {
      {2, 32}, {3, 20}, {4, 0}, {12, 1}, {14, 256}, {16, 4}, {22, 1}, {25, 0}, {26, 100}, {30, 1},
      {34, 1}, {36, 1}, {37, 4}, {38, 140}, {44, 1}, {45, 4}, {48, 256}, {51, 256}, {60, 0}, {61, 0},
  };
  // The fallback of -7 is not an expected value in the table, so an id that is not answered shows
  // up as a failure.
  for (auto& c : table) EXPECT_EQ(mgr.get_param(&b, c.id, -7), c.v) << c.id;
  EXPECT_EQ(b.get_string_param(201), "");
  EXPECT_EQ(b.get_string_param(204), "0 0 4096 0");
  EXPECT_EQ(b.get_string_param(205), "0 0 4096 0");
}

TEST(BrushById, SetAndGetTable) {
  c_brush_mgr mgr;
  c_brush b;
  recording_ui ui;
  mgr.add_brush_ui(&ui);
  struct {
    int id;
    double set;
    double get;          // what get_param answers
    std::vector<int> codes;  // notifications raised by the set
  } table[] = {
      {2, -1, 4294967295.0, {2}},  // kind 0 reads the unsigned bits
      {16, -3.7, -3, {16}},        // kind 1 truncates toward zero
      {3, 12.75, 12.75, {3}},      // kind 3 keeps the double
      {15, 5.9, 5, {15, 15}},      // mix mode: told twice
      {11, 0, 0, {11}},
      {99, 0, 0, {}},              // pressure bits: no notification
      {98, 1, 2, {}},
      {7, 3, 3, {7}},              // table entry only; no descriptor, so get gives the default
      {47, 3, 3, {47}},
      {150, 1, 3, {}},             // outside the table: nothing
  };
  // All rows work on one brush, so their order matters: 99 clears the size bit before 98 sets the
  // other. The fallback given to get_param is 3, which is what 7, 47 and 150 answer.
  for (auto& c : table) {
    ui.codes.clear();
    mgr.set_param(&b, c.id, c.set);
    EXPECT_EQ(mgr.get_param(&b, c.id, 3), c.get) << c.id;
    EXPECT_EQ(ui.codes, c.codes) << c.id;
  }
  // The mode starts at 1; writing 0 to id 99 takes away bit 1, and writing 1 to id 98 adds bit 2.
  // Reading id 98 gives the bit's value, 2, and not the 1 that was written.
  EXPECT_EQ(b.pressure_mode, 2u);
  // Mix mode 5 puts the fine form in kernel1 only; kernel2 stays with the plain one.
  EXPECT_EQ(b.kernel1, &kernel_fine_normal);
  EXPECT_EQ(b.kernel2, &kernel_normal);
  EXPECT_FALSE(b.antialias);
  mgr.set_param(nullptr, 2, 1);  // a null brush is ignored
  EXPECT_EQ(mgr.get_param(nullptr, 2, 9), 9);
  mgr.remove_brush_ui(&ui);
}

TEST(BrushById, PluginsHearWhatListenersHear) {
  struct plugin_log : c_plugin_events {
    std::vector<int> codes;
    void brush_changed(c_brush*, int16_t code) override { codes.push_back(code); }
  };
  c_services services;
  auto log = std::make_unique<plugin_log>();
  // Taken before the move below, which hands the object to the services and leaves log empty.
  plugin_log* plugins = log.get();
  // Registered under the interface type, since that is the type the notifying code can look up; it
  // knows nothing of plugin_log.
  services.add<c_plugin_events>(std::move(log));
  c_brush_mgr mgr;
  c_brush b;
  mgr.set_param(&b, 15, 2);
  mgr.set_param(&b, 98, 1);
  b.set_size(9, true);
  // Plugins get the mix mode twice as well, nothing for the pressure bit, and code 1 for the size,
  // though that one was set on the brush and not through the manager.
  EXPECT_EQ(plugins->codes, (std::vector<int>{15, 15, 1}));
}

TEST(BrushById, SizeIsClampedOnEveryPath) {
  test::test_settings settings;
  settings.max_size = 500;
  c_brush_mgr mgr;
  c_brush b;
  recording_ui ui;
  mgr.add_brush_ui(&ui);
  mgr.set_param(&b, 1, 10000);
  EXPECT_EQ(b.size, 500);
  EXPECT_EQ(mgr.get_param(&b, 1, 0), 500);
  EXPECT_EQ(ui.codes, std::vector<int>{1});
  mgr.set_param(&b, 1, -4);
  EXPECT_EQ(b.size, 0.1);
  // NaN fails every ordered comparison, so a simple range check could let it through; the size
  // must still be a number afterwards.
  mgr.set_param(&b, 1, NAN);
  EXPECT_EQ(b.size, 0.1);
  b.set_size(10000, true);
  EXPECT_EQ(b.size, 500);
  ui.codes.clear();
  // The value is limited before it is compared: 700 becomes 500, which the brush already has, so
  // nobody is told.
  b.set_size(700, true);  // still the maximum: unchanged, silent
  EXPECT_TRUE(ui.codes.empty());
  settings.max_size = 5000;  // out of the setting's range: 800 holds
  b.set_size(5000, false);
  EXPECT_EQ(b.size, 800);
  mgr.remove_brush_ui(&ui);
}

TEST(BrushById, HostFunctionsUseTheCurrentBrush) {
  EXPECT_EQ(get_brush_param(2, -5), -5);  // no manager
  // There is nothing to compare here; the call only has to return when no manager exists.
  set_brush_param(2, 1);
  c_brush_mgr mgr;
  EXPECT_EQ(get_brush_param(2, -5), -5);  // no current brush
}

TEST(BrushRecord, SettersNotifyOnlyOnChange) {
  c_brush_mgr mgr;
  c_brush b;
  recording_ui ui;
  mgr.add_brush_ui(&ui);
  // These three values are the defaults of a new brush, so none of the calls may raise a code.
  b.set_mix_mode(1, true);
  b.set_antialias(true, true);
  b.set_interpolate_bezier(true, true);
  EXPECT_TRUE(ui.codes.empty());
  b.set_mix_mode(5, true);
  b.set_antialias(false, true);
  b.set_interpolate_bezier(false, true);
  b.set_blend_mode("乗算", true);
  b.set_pressure_mode_text("nonsense", true);  // leaves the bits, still notifies
  EXPECT_EQ(ui.codes, (std::vector<int>{15, 11, 12, 8, 10}));
  // This flag has no field of its own; the setter writes parameter 12, so reading by id sees the
  // same value.
  EXPECT_EQ(b.params[12].value_i32, 0);
  EXPECT_EQ(b.kernel1, &kernel_fine_multiply);
  EXPECT_EQ(b.kernel2, &kernel_multiply);
  b.set_size(5.0, true);  // unchanged
  EXPECT_EQ(ui.codes.size(), 5u);
  // The string setters: 8 through set_blend_mode (told twice via the manager), curves silent.
  ui.codes.clear();
  mgr.set_string_param(&b, 8, "スクリーン");
  mgr.set_string_param(&b, 201, "0 0 4096 4096");
  EXPECT_EQ(ui.codes, (std::vector<int>{8, 8, 201}));
  EXPECT_EQ(b.kernel2, &kernel_screen);
  EXPECT_EQ(mgr.get_string_param(&b, 201), "0 0 4096 4096");
  EXPECT_EQ(mgr.get_string_param(&b, 8), "スクリーン");
  EXPECT_EQ(mgr.get_string_param(&b, 3), "");
  EXPECT_EQ(mgr.get_string_param(nullptr, 8), "");
  mgr.remove_brush_ui(&ui);
}

TEST(BrushRecord, KernelSelectionByName) {
  // kernel2 follows the name alone. kernel1 takes the fine form in mix mode 5, and for "add" that
  // is the fine normal kernel, so the two then differ in more than precision.
  struct { const char* name; int mix; brush_kernel k1, k2; } table[] = {
      {"Normal", 1, kernel_normal, kernel_normal},  // unknown name
      {"multi", 1, kernel_multiply, kernel_multiply},
      {"add", 5, kernel_fine_normal, kernel_add},
      {"screen", 5, kernel_fine_screen, kernel_screen},
      {"ベタ", 2, kernel_flat, kernel_flat},
      {"add α", 3, kernel_add_alpha, kernel_add_alpha},
  };
  for (auto& c : table) {
    c_brush b;
    // Written straight to the field, which chooses no kernel. set_blend_mode must come after it,
    // as it picks both kernels from the name and the mix mode together.
    b.mix_mode = c.mix;
    b.set_blend_mode(c.name, false);
    EXPECT_EQ(b.kernel1, c.k1) << c.name;
    EXPECT_EQ(b.kernel2, c.k2) << c.name;
  }
}

TEST(BrushRecord, PressureModeTexts) {
  c_brush b;
  // Bit 1 stands for size and bit 2 for density, so the combined text is 3. The same text must
  // come back, as it is derived from the bits.
  struct { const char* text; uint32_t bits; } table[] = {
      {"なし", 0}, {"ｻｲｽﾞ", 1}, {"濃度", 2}, {"ｻｲｽﾞ+濃度", 3},
  };
  for (auto& c : table) {
    b.set_pressure_mode_text(c.text, false);
    EXPECT_EQ(b.pressure_mode, c.bits) << c.text;
    EXPECT_EQ(b.get_pressure_mode_text(), c.text);
  }
}

TEST(BrushRecord, CloneAndAssignCopyTheDocumentedFields) {
  c_brush_mgr mgr;
  c_brush a;
  a.set_size(42, false);
  a.set_blend_mode("乗算", false);
  a.set_mix_mode(5, false);
  a.params[2].value_u32 = 7;
  a.params[47].value_i32 = 9;  // not described: assign leaves it
  a.curves[0] = "0 0 4096 4096";
  a.name = "A";
  a.tool = "t";
  a.layer = "l";
  a.color = "c";
  a.pressure_mode = 3;
  a.antialias = false;

  // clone returns an object the caller owns.
  std::unique_ptr<c_brush> c(a.clone());
  EXPECT_EQ(c->size, 42);
  EXPECT_EQ(c->name, "A");
  EXPECT_EQ(c->tool, "");
  EXPECT_EQ(c->curves[0], "");  // curve texts are not cloned
  // clone copies the parameter array whole, including id 47, which has no descriptor. assign goes
  // by the descriptors and leaves that entry at 0 further down.
  EXPECT_EQ(c->params[47].value_i32, 9);
  EXPECT_EQ(c->kernel1, &kernel_fine_multiply);

  c_brush b;
  b.name = "B";
  b.tool = "tb";
  recording_ui ui;
  mgr.add_brush_ui(&ui);
  b.assign(a);
  // assign is silent even with a listener registered; a caller that wants the change shown has to
  // tell the listeners itself.
  EXPECT_TRUE(ui.codes.empty());
  EXPECT_EQ(b.size, 42);
  EXPECT_EQ(b.params[2].value_u32, 7u);
  EXPECT_EQ(b.params[47].value_i32, 0);
  EXPECT_EQ(b.curves[0], "0 0 4096 4096");
  EXPECT_EQ(b.pressure_mode, 3u);
  EXPECT_FALSE(b.antialias);
  EXPECT_EQ(b.kernel1, &kernel_fine_multiply);
  EXPECT_EQ(b.kernel2, &kernel_multiply);
  // assign carries over how a brush paints, not which one it is: name, tool and layer stay those
  // of the target.
  EXPECT_EQ(b.name, "B");
  EXPECT_EQ(b.tool, "tb");
  EXPECT_EQ(b.layer, "");

  c_custom_brush cb;
  cb.bitmap_folder = "keep";
  cb.assign_from_brush(a);
  EXPECT_EQ(cb.size, 42);
  EXPECT_EQ(cb.bitmap_file, "");
  // The copy sets the tip's name but leaves the folder that was there.
  EXPECT_EQ(cb.bitmap_folder, "keep");
  EXPECT_EQ(cb.blend_mode, "乗算");

  c_brush d;
  d.assign_from_custom(cb);
  // One 999 stands for the whole copy, in place of a code for each setting.
  EXPECT_EQ(ui.codes, std::vector<int>{999});
  EXPECT_EQ(d.kernel2, &kernel_multiply);
  mgr.remove_brush_ui(&ui);
}

TEST(BrushRecord, WithoutManagerTheCustomCopiesOnlyLog) {
  debug_capture cap;
  c_brush a;
  // The plain setter works without a manager; the two copies below do not, so both targets keep
  // what they had, 5 and 42, and each call logs one line.
  a.set_size(42, false);
  c_custom_brush cb;
  cb.assign_from_brush(a);
  EXPECT_EQ(cb.size, 5.0);
  a.assign_from_custom(cb);
  EXPECT_EQ(a.size, 42);
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{"save brush error", "set param error"}));
  EXPECT_EQ(get_current_brush(), nullptr);
  a.set_tip_bitmap("x", "/", true);  // nothing without a manager
  EXPECT_EQ(a.get_tip_bitmap_name(), "なし");
  EXPECT_EQ(a.get_texture_name(), "なし");
  EXPECT_EQ(a.get_texture_bitmap(), nullptr);
  // Null must be accepted, here with no manager to ask either.
  delete_brush(nullptr);
}

}  // namespace
}  // namespace paint
