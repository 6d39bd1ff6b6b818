#include "panels/brush/brush_param_meta.h"

#include <numbers>

#include "brush/brush.h"
#include "brush/brush_param.h"
#include "brush/brush_settings.h"
#include "picture/mode_flags.h"

namespace paint {

namespace {

// When a row applies.
enum class when : std::uint8_t {
  always,
  has_texture,
  rotates,            // entry 25 (rotation mode) is not 0
  pressure_size,      // bit 0 of the pressure flags
  pressure_opacity,   // bit 1 of the pressure flags
  border_mode,        // the blend mode is the border mode
  k_correct,          // entry 34 is not 0
  mix_a2,             // entry 50 is not 0
  prs_supplement,     // entry 41 is not 0
};

struct meta_row {
  int id;
  const char* english;
  const char* japanese;
  double min, max, display_max;
  bool decimals;
  Rgb bar;
  when applies;
};

constexpr double kPi = std::numbers::pi;
const Rgb kBar(180, 180, 255);
const Rgb kAngle(240, 180, 120);

// The size's maximum (and shown maximum) is read when asked; its row holds 0.
const meta_row kRows[] = {
    {1, "size", "ｻｲｽﾞ", 0.5, 0, 0, true, Rgb(180, 180, 255), when::always},
    {2, "opacity", "濃度", 0, 256, 100, true, Rgb(220, 180, 180), when::always},
    // Spacing starts at the brush's own floor of 2: the engine paints a smaller
    // spacing as 2, and below 1 its walk would place no dab at all.
    {3, "spacing", "間隔", 2, 512, 512.0 * 100 / 256, true, Rgb(180, 220, 180), when::always},
    {4, "mix", "混色", 0, 256, 100, true, Rgb(120, 230, 230), when::always},
    {5, "supplement", "補充", 0, 256, 100, true, Rgb(120, 230, 120), when::always},
    {6, "texture", "ﾃｸｽﾁｬ", 0, 256, 100, true, kBar, when::has_texture},
    {11, "aa", "aa", 0, 256, 256, true, kBar, when::always},
    {12, "曲線補間", "曲線補間", 0, 256, 256, true, kBar, when::always},
    {13, "mix s", "混色 S", 0, 256, 100, true, Rgb(150, 240, 240), when::always},
    {14, "supplement s", "補充 S", 0, 256, 100, true, Rgb(120, 240, 120), when::always},
    {15, "mix_mode", "混色モード", 0, 256, 256, true, kBar, when::always},
    {16, "correct", "補正", 1, 15, 15, true, kBar, when::always},
    {17, "blur", "ぼかし", 0, 256, 256, true, kBar, when::always},
    {18, "blur", "ぼかし", 0, 256, 100, true, kBar, when::always},
    {21, "", "", 0, 256, 256, true, kBar, when::has_texture},
    {23, "ｽﾌﾟﾚｰ", "ｽﾌﾟﾚｰ", 0, 256, 256, true, kBar, when::always},
    {24, "jitter", "ｼﾞｯﾀｰ", 0, 50, 50, true, kBar, when::always},
    {25, "rot mode", "回転モード", 0, 256, 256, true, kBar, when::always},
    {26, "rand min size", "ﾗﾝﾀﾞﾑ 最小ｻｲｽﾞ", 0, 100, 100, true, kBar, when::always},
    {27, "rot R", "回転 ﾗﾝﾀﾞﾑ", 0, 360, 360, false, kAngle, when::rotates},
    {28, "min size", "最小ｻｲｽﾞ", 0, 100, 100, true, kBar, when::pressure_size},
    {29, "min opacity", "最小濃度", 0, 100, 100, true, kBar, when::pressure_opacity},
    {30, "invert texture", "T 反転", 0, 256, 256, true, kBar, when::has_texture},
    {31, "rot", "回転", 0, 360, 360, false, kAngle, when::rotates},
    {32, "rot P", "回転 ﾎﾟｲﾝﾄ", 0, 360, 360, false, kAngle, when::rotates},
    {33, "brush circle", "ﾌﾞﾗｼ円", 0, 256, 256, true, kBar, when::always},
    {34, "k-correct", "コルベル式補正", 0, 256, 256, true, kBar, when::always},
    {35, "lattice", "格子 間隔", 0, 100, 100, true, kBar, when::always},
    {36, "lattic snap", "格子 吸着", 0, 1, 100, true, kBar, when::always},
    {37, "border width", "境界 幅", 1, 100, 100, true, kBar, when::border_mode},
    {38, "border opacity", "境界 濃度", 0, 256, 100, true, kBar, when::border_mode},
    {39, "prs jitter", "筆圧 ジッター", 0, 256, 256, true, kBar, when::always},
    {40, "prs lattice", "筆圧 格子", 0, 256, 256, true, kBar, when::always},
    {41, "prs supplement", "筆圧 補充", 0, 256, 256, true, kBar, when::always},
    {42, "prs spacing", "筆圧 間隔", 0, 256, 256, true, kBar, when::always},
    {43, "prs border width", "筆圧 境界サイズ", 0, 256, 256, true, kBar, when::always},
    {45, "correct strength", "コルベル補正強度", 0, 8, 8, true, kBar, when::k_correct},
    {48, "ps opacity", "ps 不透明度", 0, 256, 100, true, kBar, when::always},
    {49, "mix a1", "混α1", 0, 256, 256, true, kBar, when::mix_a2},
    {50, "mix a2", "混α2", 0, 1024, 1024, true, kBar, when::always},
    {51, "erase", "消去", 0, 256, 256, true, kBar, when::always},
    {52, "mix layer", "混色 ﾚｲﾔｰ", 0, 256, 100, true, Rgb(160, 250, 250), when::always},
    {53, "jitter h", "ｼﾞｯﾀｰ H", 0, 256, 256, true, kBar, when::always},
    {54, "jitter s", "ｼﾞｯﾀｰ S", 0, 256, 256, true, kBar, when::always},
    {55, "jitter v", "ｼﾞｯﾀｰ V", 0, 256, 256, true, kBar, when::always},
    {56, "rot sin", "回転 sin", 0, kPi, kPi, true, kBar, when::always},
    {57, "rot sin amp", "回転 sin 振幅", 0, 10, 10, true, kBar, when::always},
    {58, "rot cos", "回転 cos", 0, kPi, kPi, true, kBar, when::always},
    {59, "rot cos amp", "回転 cos 振幅", 0, 10, 10, true, kBar, when::always},
    {60, "bt1", "bt1", 0, 256, 256, true, kBar, when::always},
    {61, "bt2", "bt2", 0, 256, 256, true, kBar, when::always},
    {98, "prs opacity", "筆圧 濃度", 0, 256, 256, true, kBar, when::always},
    {99, "prs size", "筆圧 サイズ", 0, 256, 256, true, kBar, when::always},
    {201, "prs curve size", "筆圧曲線 サイズ", 0, 256, 256, true, kBar, when::pressure_size},
    {202, "prs curve opacity", "筆圧曲線 濃度", 0, 256, 256, true, kBar, when::pressure_opacity},
    {203, "prs curve supplement", "筆圧曲線 補充", 0, 256, 256, true, kBar, when::prs_supplement},
    {204, "prs curve supplement back", "筆圧曲線 補充 背景色", 0, 256, 256, true, kBar, when::always},
    {205, "prs curve erase", "筆圧曲線 消去", 0, 256, 256, true, kBar, when::always},
};

const meta_row kUnlisted{0, "", "", 0, 256, 256, true, kBar, when::always};

const meta_row& row_of(int id) {
  for (const meta_row& r : kRows)
    if (r.id == id) return r;
  return kUnlisted;
}

// The integer form of a table entry.
int entry(const c_brush& brush, int id) { return brush.params[id].value_i32; }

bool is_border_mode(const std::string& name) { return name == "境界" || name == "border"; }

}  // namespace

std::string get_brush_param_name(int id, bool english) {
  const meta_row& r = row_of(id);
  return english ? r.english : r.japanese;
}

std::string get_brush_param_label(int id) { return get_brush_param_name(id, ui_language_english()); }

double get_brush_param_min(int id) { return row_of(id).min; }

double get_brush_param_max(int id) {
  return id == brush_id_size ? get_max_brush_size() : row_of(id).max;
}

double get_brush_param_display_max(int id) {
  return id == brush_id_size ? get_max_brush_size() : row_of(id).display_max;
}

bool brush_param_shows_decimals(int id) { return row_of(id).decimals; }

Rgb get_brush_param_bar_color(int id) { return row_of(id).bar; }

std::uint32_t get_brush_param_bar_color_value(int id) {
  const Rgb c = get_brush_param_bar_color(id);
  return std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16;
}

bool is_brush_param_applicable(const c_brush* brush, int id) {
  const when w = row_of(id).applies;
  if (w == when::always) return true;
  if (!brush) return false;
  switch (w) {
    case when::has_texture: return brush->texture != nullptr;
    case when::rotates: return entry(*brush, 25) != 0;
    case when::pressure_size: return (brush->pressure_mode & pressure_size) != 0;
    case when::pressure_opacity: return (brush->pressure_mode & pressure_opacity) != 0;
    case when::border_mode: return is_border_mode(brush->blend_mode);
    case when::k_correct: return entry(*brush, 34) != 0;
    case when::mix_a2: return entry(*brush, 50) != 0;
    case when::prs_supplement: return entry(*brush, 41) != 0;
    case when::always: break;
  }
  return true;
}

}  // namespace paint
