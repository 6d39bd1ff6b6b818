/*
 * Answers questions about a brush parameter from one table: its names, range, shown maximum, bar
 * colour, panel slider and the condition under which it applies. Each lookup goes through row_of,
 * which falls back to a neutral row, so callers may pass an id the table lacks. The maximum size
 * is the exception to the table and is read from the settings at each call. Only
 * is_brush_param_applicable looks at a brush; the rest depends on the id, the interface language
 * and the settings.
 */
#include "panels/brush/brush_param_meta.h"

#include <numbers>
#include <optional>

#include "brush/record/brush.h"
#include "brush/record/brush_param.h"
#include "brush/brush_settings.h"
#include "picture/ports/mode_flags.h"

namespace paint {

namespace {

// When a row applies.
enum class when : std::uint8_t {
  // Needs no brush at all: is_brush_param_applicable says yes before it looks at one.
  always,
  has_texture,
  rotates,            // the rotation mode is not 0
  pressure_size,      // bit 0 of the pressure flags
  pressure_opacity,   // bit 1 of the pressure flags
  border_mode,        // the blend mode is the border mode
  k_correct,          // the full correction is on
  mix_a2,             // mix a2 is not 0
  prs_supplement,     // pressure sets the supplement
};

// The brush panel's own slider of a row, where the panel has one: its
// captions (null: the row's names), the number shown at the top (kSliderOwn:
// the slider keeps its own, kRangeTop: the top of the range) and whether it
// moves in whole steps. Its range is the one the brush engine holds the entry
// to (brush_param_range); the size, which has none there, runs from 1 to the
// maximum brush size.
struct panel_slider {
  // Null here means the row's own English name; the Japanese caption falls back in the same way,
  // each independently of the other.
  const char* english;
  const char* japanese;
  // Either a positive number to show at the top or one of the two markers below.
  double display_max;
  bool whole_steps;
};

// Markers for display_max. They must stay values that no slider would show as its maximum, which
// is why they are zero and negative.
constexpr double kSliderOwn = 0, kRangeTop = -1;

// One parameter as the interface sees it. These limits serve the getters below; the panel's slider
// form takes its range from the brush engine instead, so the two can differ for the same id.
struct meta_row {
  int id;
  const char* english;
  const char* japanese;
  // min and max are in stored units, display_max is the number shown at max. Opacity is stored as
  // 0 to 256 and shown up to 100, so 128 stands for 50; spacing has the same scale, which turns
  // its 512 into 512 * 100 / 256 = 200.
  double min, max, display_max;
  // False for the three angle rows that run from 0 to 360, true for the others.
  bool decimals;
  Rgb bar;
  when applies;
  // Empty when the panel has no slider for the parameter; get_brush_slider_form then returns
  // false.
  std::optional<panel_slider> slider;
};

constexpr double kPi = std::numbers::pi;
// The colour of rows without a colour of their own.
const Rgb kBar(180, 180, 255);
// Sets the 0 to 360 angle rows apart from the others.
const Rgb kAngle(240, 180, 120);

// Every parameter the user interface names. The size's maximum (and shown
// maximum) is read when asked; its row holds 0.
const meta_row kRows[] = {
    {bp::size, "size", "ｻｲｽﾞ", 0.5, 0, 0, true, Rgb(180, 180, 255), when::always,
     panel_slider{"size", "サイズ", kRangeTop, false}},
    {bp::opacity, "opacity", "濃度", 0, 256, 100, true, Rgb(220, 180, 180), when::always,
     panel_slider{nullptr, nullptr, kSliderOwn, false}},
    // Spacing starts at the brush's own floor of 2: the engine paints a smaller
    // spacing as 2, and below 1 its walk would place no dab at all.
    {bp::spacing, "spacing", "間隔", 2, 512, 512.0 * 100 / 256, true, Rgb(180, 220, 180), when::always,
     panel_slider{nullptr, nullptr, 200, false}},
    {bp::mix, "mix", "混色", 0, 256, 100, true, Rgb(120, 230, 230), when::always,
     panel_slider{nullptr, nullptr, kSliderOwn, false}},
    {bp::supplement, "supplement", "補充", 0, 256, 100, true, Rgb(120, 230, 120), when::always,
     panel_slider{nullptr, nullptr, kSliderOwn, false}},
    {bp::texture, "texture", "ﾃｸｽﾁｬ", 0, 256, 100, true, kBar, when::has_texture,
     panel_slider{"texture", "テクスチャ", kSliderOwn, false}},
    {bp::antialias, "aa", "aa", 0, 256, 256, true, kBar, when::always, std::nullopt},
    {bp::bezier, "曲線補間", "曲線補間", 0, 256, 256, true, kBar, when::always, std::nullopt},
    {bp::mix_s, "mix s", "混色 S", 0, 256, 100, true, Rgb(150, 240, 240), when::always,
     panel_slider{"mix S", "混色 S", kSliderOwn, false}},
    {bp::supplement_s, "supplement s", "補充 S", 0, 256, 100, true, Rgb(120, 240, 120), when::always,
     panel_slider{"supplement S", "補充 S", kSliderOwn, false}},
    {bp::mix_mode, "mix_mode", "混色モード", 0, 256, 256, true, kBar, when::always, std::nullopt},
    {bp::correct, "correct", "補正", 1, 15, 15, true, kBar, when::always,
     panel_slider{nullptr, nullptr, 15, true}},
    {bp::mix_blur, "blur", "ぼかし", 0, 256, 256, true, kBar, when::always,
     panel_slider{"混色 ぼかし", "混色 ぼかし", 4, true}},
    {bp::blur, "blur", "ぼかし", 0, 256, 100, true, kBar, when::always,
     panel_slider{nullptr, nullptr, kSliderOwn, false}},
    {bp::texture_effect, "", "", 0, 256, 256, true, kBar, when::has_texture, std::nullopt},
    {bp::spray, "ｽﾌﾟﾚｰ", "ｽﾌﾟﾚｰ", 0, 256, 256, true, kBar, when::always, std::nullopt},
    {bp::jitter, "jitter", "ｼﾞｯﾀｰ", 0, 50, 50, true, kBar, when::always,
     panel_slider{"jitter", "ジッター", 50, false}},
    {bp::rot_mode, "rot mode", "回転モード", 0, 256, 256, true, kBar, when::always, std::nullopt},
    {bp::rand_min_size, "rand min size", "ﾗﾝﾀﾞﾑ 最小ｻｲｽﾞ", 0, 100, 100, true, kBar, when::always,
     panel_slider{"random min size", "ﾗﾝﾀﾞﾑ 最小ｻｲｽﾞ", kSliderOwn, false}},
    {bp::rot_random, "rot R", "回転 ﾗﾝﾀﾞﾑ", 0, 360, 360, false, kAngle, when::rotates,
     panel_slider{"random rot", "ﾗﾝﾀﾞﾑ 回転", 360, false}},
    {bp::min_size, "min size", "最小ｻｲｽﾞ", 0, 100, 100, true, kBar, when::pressure_size,
     panel_slider{"min size", "最小サイズ", kSliderOwn, false}},
    {bp::min_opacity, "min opacity", "最小濃度", 0, 100, 100, true, kBar, when::pressure_opacity,
     panel_slider{nullptr, nullptr, kSliderOwn, false}},
    {bp::invert_texture, "invert texture", "T 反転", 0, 256, 256, true, kBar, when::has_texture, std::nullopt},
    {bp::rot, "rot", "回転", 0, 360, 360, false, kAngle, when::rotates,
     panel_slider{nullptr, nullptr, 360, false}},
    {bp::rot_point, "rot P", "回転 ﾎﾟｲﾝﾄ", 0, 360, 360, false, kAngle, when::rotates,
     panel_slider{"rot point", "回転 ﾎﾟｲﾝﾄ", 360, false}},
    {bp::outline, "brush circle", "ﾌﾞﾗｼ円", 0, 256, 256, true, kBar, when::always, std::nullopt},
    {bp::k_correct, "k-correct", "コルベル式補正", 0, 256, 256, true, kBar, when::always, std::nullopt},
    // The record holds the lattice to 0 … 200; this row (the simple panels'
    // sliders, the plug-in) stops at 100.
    {bp::lattice, "lattice", "格子 間隔", 0, 100, 100, true, kBar, when::always,
     panel_slider{"lattice", "格子", kSliderOwn, false}},
    {bp::lattice_snap, "lattic snap", "格子 吸着", 0, 1, 100, true, kBar, when::always,
     panel_slider{"lattice snap", "格子 吸着", kSliderOwn, false}},
    {bp::border_width, "border width", "境界 幅", 1, 100, 100, true, kBar, when::border_mode,
     panel_slider{"border size", "境界ｻｲｽﾞ", kSliderOwn, false}},
    {bp::border_opacity, "border opacity", "境界 濃度", 0, 256, 100, true, kBar, when::border_mode,
     panel_slider{"border", "境界", kSliderOwn, false}},
    {bp::prs_jitter, "prs jitter", "筆圧 ジッター", 0, 256, 256, true, kBar, when::always, std::nullopt},
    {bp::prs_lattice, "prs lattice", "筆圧 格子", 0, 256, 256, true, kBar, when::always, std::nullopt},
    {bp::prs_supplement, "prs supplement", "筆圧 補充", 0, 256, 256, true, kBar, when::always, std::nullopt},
    {bp::prs_spacing, "prs spacing", "筆圧 間隔", 0, 256, 256, true, kBar, when::always, std::nullopt},
    {bp::prs_border_width, "prs border width", "筆圧 境界サイズ", 0, 256, 256, true, kBar, when::always,
     std::nullopt},
    {bp::correct_strength, "correct strength", "コルベル補正強度", 0, 8, 8, true, kBar, when::k_correct,
     panel_slider{"correct strength", "コルベル補正 強度", 8, false}},
    {bp::ps_opacity, "ps opacity", "ps 不透明度", 0, 256, 100, true, kBar, when::always,
     panel_slider{nullptr, nullptr, kSliderOwn, false}},
    {bp::mix_a1, "mix a1", "混α1", 0, 256, 256, true, kBar, when::mix_a2,
     panel_slider{nullptr, nullptr, kSliderOwn, false}},
    {bp::mix_a2, "mix a2", "混α2", 0, 1024, 1024, true, kBar, when::always,
     panel_slider{nullptr, nullptr, kSliderOwn, false}},
    {bp::erase, "erase", "消去", 0, 256, 256, true, kBar, when::always,
     panel_slider{nullptr, nullptr, kSliderOwn, false}},
    {bp::mix_layer, "mix layer", "混色 ﾚｲﾔｰ", 0, 256, 100, true, Rgb(160, 250, 250), when::always,
     panel_slider{nullptr, nullptr, kSliderOwn, false}},
    // The record holds the colour jitters to 0 … 180 (hue) and 0 … 255; these
    // rows stop at 256.
    {bp::jitter_h, "jitter h", "ｼﾞｯﾀｰ H", 0, 256, 256, true, kBar, when::always,
     panel_slider{"jitter H", "ｼﾞｯﾀｰ H", kSliderOwn, false}},
    {bp::jitter_s, "jitter s", "ｼﾞｯﾀｰ S", 0, 256, 256, true, kBar, when::always,
     panel_slider{"jitter S", "ｼﾞｯﾀｰ S", kSliderOwn, false}},
    {bp::jitter_v, "jitter v", "ｼﾞｯﾀｰ V", 0, 256, 256, true, kBar, when::always,
     panel_slider{"jitter V", "ｼﾞｯﾀｰ V", kSliderOwn, false}},
    {bp::rot_sin, "rot sin", "回転 sin", 0, kPi, kPi, true, kBar, when::always, std::nullopt},
    {bp::rot_sin_amp, "rot sin amp", "回転 sin 振幅", 0, 10, 10, true, kBar, when::always, std::nullopt},
    {bp::rot_cos, "rot cos", "回転 cos", 0, kPi, kPi, true, kBar, when::always, std::nullopt},
    {bp::rot_cos_amp, "rot cos amp", "回転 cos 振幅", 0, 10, 10, true, kBar, when::always, std::nullopt},
    {bp::bt1, "bt1", "bt1", 0, 256, 256, true, kBar, when::always,
     panel_slider{"ST r", "ST 半径", 256, false}},
    {bp::bt2, "bt2", "bt2", 0, 256, 256, true, kBar, when::always,
     panel_slider{"ST d", "ST 密度", 256, false}},
    {bp::prs_opacity, "prs opacity", "筆圧 濃度", 0, 256, 256, true, kBar, when::always, std::nullopt},
    {bp::prs_size, "prs size", "筆圧 サイズ", 0, 256, 256, true, kBar, when::always, std::nullopt},
    {bp::prs_curve_size, "prs curve size", "筆圧曲線 サイズ", 0, 256, 256, true, kBar, when::pressure_size,
     std::nullopt},
    {bp::prs_curve_opacity, "prs curve opacity", "筆圧曲線 濃度", 0, 256, 256, true, kBar, when::pressure_opacity,
     std::nullopt},
    {bp::prs_curve_supplement, "prs curve supplement", "筆圧曲線 補充", 0, 256, 256, true, kBar,
     when::prs_supplement, std::nullopt},
    {bp::prs_curve_supplement_back, "prs curve supplement back", "筆圧曲線 補充 背景色", 0, 256, 256, true, kBar,
     when::always, std::nullopt},
    {bp::prs_curve_erase, "prs curve erase", "筆圧曲線 消去", 0, 256, 256, true, kBar, when::always, std::nullopt},
};

// Stands in for an id without a row: empty names, 0 to 256 shown as it is stored, always
// applicable and no slider.
const meta_row kUnlisted{0, "", "", 0, 256, 256, true, kBar, when::always, std::nullopt};

// Searches from the top, so the first row would win if an id were listed twice. The reference
// stays valid, since the rows and the fallback live as long as the program.
const meta_row& row_of(int id) {
  for (const meta_row& r : kRows)
    if (r.id == id) return r;
  return kUnlisted;
}

// The integer form of a table entry.
int entry(const c_brush& brush, int id) { return brush.params[id].value_i32; }

// The brush keeps its blend mode as a caption, which may have been chosen in either language, so
// both spellings count.
bool is_border_mode(const std::string& name) { return name == "境界" || name == "border"; }

}  // namespace

std::string get_brush_param_name(int id, bool english) {
  const meta_row& r = row_of(id);
  return english ? r.english : r.japanese;
}

// The language is asked at each call, so a caller that keeps the text must fetch it again after a
// change of language.
std::string get_brush_param_label(int id) { return get_brush_param_name(id, ui_language_english()); }

double get_brush_param_min(int id) { return row_of(id).min; }

// The size's row holds 0 as its maximum, so reading the row directly would give an empty range;
// this function must be used instead.
double get_brush_param_max(int id) {
  return id == bp::size ? get_max_brush_size() : row_of(id).max;
}

// For the size this equals the real maximum, so the number shown is the stored size itself, with
// no scaling.
double get_brush_param_display_max(int id) {
  return id == bp::size ? get_max_brush_size() : row_of(id).display_max;
}

bool brush_param_shows_decimals(int id) { return row_of(id).decimals; }

Rgb get_brush_param_bar_color(int id) { return row_of(id).bar; }

// Packs red into the lowest byte, the order Windows uses for colours. The angle colour 240, 180,
// 120 becomes 240 + 180 * 256 + 120 * 65536 = 7910640, or 78B4F0 in hex.
std::uint32_t get_brush_param_bar_color_value(int id) {
  const Rgb c = get_brush_param_bar_color(id);
  // Each channel is widened to 32 bits before it is shifted.
  return std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16;
}

// Fills out for the panel's slider. The result is complete only when this returns true; after
// false, out must not be used, since it may be untouched or partly written.
bool get_brush_slider_form(int id, c_brush_slider_form& out) {
  const meta_row& r = row_of(id);
  if (!r.slider) return false;
  const panel_slider& s = *r.slider;
  const bool english = ui_language_english();
  if (id == bp::size) {
    // Starts at 1, while the size's row allows 0.5.
    out.min = 1;
    out.max = get_max_brush_size();
  } else if (!brush_param_range(id, out.min, out.max)) {
    // A row with a slider is still refused when the brush engine has no range for it.
    return false;
  }
  // Each language falls back by itself. Opacity has no slider captions and uses its row's names;
  // the size has both, so its Japanese caption here differs from the one get_brush_param_name
  // gives.
  out.caption = english ? (s.english ? s.english : r.english) : (s.japanese ? s.japanese : r.japanese);
  // Cleared first, so that a form used again for another id does not keep the previous number.
  // Left empty, it tells the slider to keep its own.
  out.display_max.reset();
  // This must come after the range is known, because the marker copies out.max. The size therefore
  // shows its real maximum, spacing shows 200, and opacity leaves the number empty.
  if (s.display_max == kRangeTop)
    out.display_max = out.max;
  else if (s.display_max != kSliderOwn)
    out.display_max = s.display_max;
  out.whole_steps = s.whole_steps;
  return true;
}

// Looks up the row's condition and tests it on the brush. The answer can change with another
// parameter or with the texture, so controls have to ask again after notices that do not name
// their own id.
bool is_brush_param_applicable(const c_brush* brush, int id) {
  const when w = row_of(id).applies;
  // Tested before the brush, so these parameters apply even when there is none.
  if (w == when::always) return true;
  // A condition that depends on the brush counts as not met without one.
  if (!brush) return false;
  switch (w) {
    case when::has_texture: return brush->texture != nullptr;
    case when::rotates: return entry(*brush, bp::rot_mode) != 0;
    // The bare names here and in the next case are bit masks, while the conditions of the same
    // name are reached only through when::. With pressure flags of 2, only the opacity condition
    // is met.
    case when::pressure_size: return (brush->pressure_mode & pressure_size) != 0;
    case when::pressure_opacity: return (brush->pressure_mode & pressure_opacity) != 0;
    case when::border_mode: return is_border_mode(brush->blend_mode);
    case when::k_correct: return entry(*brush, bp::k_correct) != 0;
    // mix a1 has an effect in the interface only while its partner mix a2 is not 0.
    case when::mix_a2: return entry(*brush, bp::mix_a2) != 0;
    case when::prs_supplement: return entry(*brush, bp::prs_supplement) != 0;
    // Already answered above; listed so that the switch names every condition.
    case when::always: break;
  }
  return true;
}

}  // namespace paint
