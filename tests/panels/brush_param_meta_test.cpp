// The brush parameter metadata: names, ranges, shown maxima, number format,
// bar colours and when a parameter applies.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <numbers>

#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/brush_settings.h"
#include "panels/brush/brush_param_meta.h"
#include "panels/brush/s_slider.h"
#include "picture/ports/mode_flags.h"

namespace {

using namespace paint;

// Installs itself as the program-wide brush settings while it lives. The destructor sets null
// instead of putting an earlier object back, so two of these must not overlap in one test.
struct max_size_setting : c_brush_settings {
  double max_size = 600;
  max_size_setting() { set_brush_settings(this); }
  ~max_size_setting() override { set_brush_settings(nullptr); }
  double max_brush_size() const override { return max_size; }
};

// The setting object is never named again but has to live through the loop: the size row expects
// 600 as both its maximum and its shown maximum, and that number comes from max_brush_size().
TEST(BrushParamMeta, TableRows) {
  max_size_setting setting;
  struct row {
    int id;
    const char* english;
    const char* japanese;
    double min, max, display_max;
    bool decimals;
    Rgb bar;
  };
  // Colours shared by several rows: the first is also what an unlisted id gets, the second belongs
  // to the three rotation angles, which are the rows shown without decimals.
  const Rgb def(180, 180, 255), angle(240, 180, 120);
  const double pi = std::numbers::pi;
  const row rows[] = {
      {1, "size", "ｻｲｽﾞ", 0.5, 600, 600, true, def},  // follows the setting
      {2, "opacity", "濃度", 0, 256, 100, true, Rgb(220, 180, 180)},
      {3, "spacing", "間隔", 2, 512, 200, true, Rgb(180, 220, 180)},
      {4, "mix", "混色", 0, 256, 100, true, Rgb(120, 230, 230)},
      {12, "曲線補間", "曲線補間", 0, 256, 256, true, def},
      {16, "correct", "補正", 1, 15, 15, true, def},
      {17, "blur", "ぼかし", 0, 256, 256, true, def},
      {18, "blur", "ぼかし", 0, 256, 100, true, def},
      {21, "", "", 0, 256, 256, true, def},
      {23, "ｽﾌﾟﾚｰ", "ｽﾌﾟﾚｰ", 0, 256, 256, true, def},
      {27, "rot R", "回転 ﾗﾝﾀﾞﾑ", 0, 360, 360, false, angle},
      {31, "rot", "回転", 0, 360, 360, false, angle},
      {32, "rot P", "回転 ﾎﾟｲﾝﾄ", 0, 360, 360, false, angle},
      {36, "lattic snap", "格子 吸着", 0, 1, 100, true, def},
      {50, "mix a2", "混α2", 0, 1024, 1024, true, def},
      {52, "mix layer", "混色 ﾚｲﾔｰ", 0, 256, 100, true, Rgb(160, 250, 250)},
      {56, "rot sin", "回転 sin", 0, pi, pi, true, def},
      {59, "rot cos amp", "回転 cos 振幅", 0, 10, 10, true, def},
      {60, "bt1", "bt1", 0, 256, 256, true, def},
      {61, "bt2", "bt2", 0, 256, 256, true, def},
      {205, "prs curve erase", "筆圧曲線 消去", 0, 256, 256, true, def},
      // Unlisted ids.
      {0, "", "", 0, 256, 256, true, def},
      {44, "", "", 0, 256, 256, true, def},
      {999, "", "", 0, 256, 256, true, def},
  };
  for (const row& r : rows) {
    // Every row runs through the same checks, so the id in the trace is what tells a failing row
    // from the others.
    SCOPED_TRACE(r.id);
    EXPECT_EQ(get_brush_param_name(r.id, true), r.english);
    EXPECT_EQ(get_brush_param_name(r.id, false), r.japanese);
    EXPECT_EQ(get_brush_param_min(r.id), r.min);
    EXPECT_EQ(get_brush_param_max(r.id), r.max);
    EXPECT_EQ(get_brush_param_display_max(r.id), r.display_max);
    EXPECT_EQ(brush_param_shows_decimals(r.id), r.decimals);
    const Rgb bar = get_brush_param_bar_color(r.id);
    EXPECT_EQ(bar.r, r.bar.r);
    EXPECT_EQ(bar.g, r.bar.g);
    EXPECT_EQ(bar.b, r.bar.b);
    // The packed form keeps red in the lowest byte, then green, then blue: (180, 180, 255) becomes
    // 0xFFB4B4.
    EXPECT_EQ(get_brush_param_bar_color_value(r.id), r.bar.r | r.bar.g << 8 | r.bar.b << 16u);
  }
}

// Goes through three states in order: no services at all, flags present but untouched, and English
// switched on. The first check therefore has to come before the services object is created.
TEST(BrushParamMeta, LabelFollowsTheInterfaceLanguage) {
  EXPECT_EQ(get_brush_param_label(2), "濃度");  // no flags: Japanese
  c_services services;
  c_mode_flags* flags = services.add(std::make_unique<c_mode_flags>());
  EXPECT_EQ(get_brush_param_label(2), "濃度");
  flags->ui_language_english = 1;
  EXPECT_EQ(get_brush_param_label(2), "opacity");
  // This id has the same caption in both languages, so it stays in kana even in English.
  EXPECT_EQ(get_brush_param_label(23), "ｽﾌﾟﾚｰ");
}

// Each condition switched on and off on one brush; the ids that depend on
// nothing stay applicable throughout.
TEST(BrushParamMeta, ApplicabilityFollowsTheBrush) {
  c_brush brush;
  // A new brush already has pressure acting on size, so the mode is cleared to start with no
  // pressure condition met.
  brush.pressure_mode = 0;
  // Writes the floating and the integer form together, as the conditions may read either. With 0.5
  // the two differ: value_f64 is 0.5 but value_i32 is 0, which is how the 0.5 toggle shows that
  // the integer decides.
  auto set_entry = [&](int id, double v) {
    brush.params[id].value_f64 = v;
    brush.params[id].value_i32 = static_cast<int>(v);
  };
  struct toggle {
    const char* what;
    std::vector<int> ids;
    std::function<void(bool)> set;
  };
  // Only the address matters, to make brush.texture non-null. These bytes are no texture object,
  // so nothing called while the toggle is on may read through the pointer. The toggle ends in the
  // off state, which leaves the pointer null again.
  alignas(8) unsigned char texture_stand_in[8] = {};
  const toggle toggles[] = {
      {"texture", {6, 21, 30},
       [&](bool on) { brush.texture = on ? reinterpret_cast<c_texture_bitmap*>(texture_stand_in) : nullptr; }},
      {"rotation mode", {27, 31, 32}, [&](bool on) { set_entry(25, on ? 2 : 0); }},
      // Only the integer form counts: 0.5 is off.
      {"rotation mode 0.5", {27, 31, 32}, [&](bool on) { set_entry(25, on ? 1 : 0.5); }},
      {"pressure on size", {28, 201}, [&](bool on) { brush.pressure_mode = on ? uint32_t(pressure_size) : 0u; }},
      {"pressure on opacity", {29, 202}, [&](bool on) { brush.pressure_mode = on ? uint32_t(pressure_opacity) : 0u; }},
      {"border mode", {37, 38}, [&](bool on) { brush.blend_mode = on ? "境界" : "通常"; }},
      {"border mode in English", {37, 38}, [&](bool on) { brush.blend_mode = on ? "border" : "normal"; }},
      {"k-correct", {45}, [&](bool on) { set_entry(34, on ? 1 : 0); }},
      {"mix a2", {49}, [&](bool on) { set_entry(50, on ? 300 : 0); }},
      {"pressure on supplement", {203}, [&](bool on) { set_entry(41, on ? 10 : 0); }},
  };
  // Includes 25, 34, 41 and 50, the entries that the toggles themselves switch: a parameter that
  // turns others on must stay reachable while it is off.
  const int always[] = {1, 2, 3, 25, 34, 41, 50, 99, 98, 204, 205, 0, 44, 999};
  for (const toggle& t : toggles) {
    SCOPED_TRACE(t.what);
    // The closing off shows that the answer is worked out afresh from the brush and not
    // remembered, and it leaves the condition unmet for the next toggle.
    for (bool on : {false, true, false}) {
      t.set(on);
      for (int id : t.ids) EXPECT_EQ(is_brush_param_applicable(&brush, id), on) << id;
      for (int id : always) EXPECT_TRUE(is_brush_param_applicable(&brush, id)) << id;
    }
  }
  // Without a brush only the unconditional ids apply.
  EXPECT_TRUE(is_brush_param_applicable(nullptr, 2));
  // Id 6 needs a texture, and a null brush counts as having none.
  EXPECT_FALSE(is_brush_param_applicable(nullptr, 6));
}

// Digits are cut, not rounded: 50.19 gives 50.1, and 359.9 without decimals gives 359. A zero
// decimal is dropped, so 3.0 reads 3, and 0.05 is first cut to 0.0 and then reads 0.
TEST(BrushParamMeta, SliderValueText) {
  struct {
    double x;
    bool decimals;
    const char* text;
  } cases[] = {
      {2.6, true, "2.6"}, {3.0, true, "3"},   {50.19, true, "50.1"}, {50.19, false, "50"},
      {0.0, true, "0"},   {359.9, false, "359"}, {100, true, "100"}, {0.05, true, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_slider_value(c.x, c.decimals), c.text) << c.x;
}

}  // namespace
