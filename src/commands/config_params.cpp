// The tool-parameter table, in registration order. Labels are Japanese, with
// the English label after it where the parameter has a separate one (used when
// the interface is English). Ranges are what the option panels offer; values
// outside them are kept as stored.
#include "app/edition.h"
#include "commands/config.h"
#include "picture/mode_flags.h"
#include "raster/simd_level.h"

namespace paint {

namespace {

// Shown as 0 … 100 on a slider although stored as 0 … 256.
constexpr int kPercentDisplay = 100;

}  // namespace

void c_config::register_params() {
  const bool english = ui_language_english();
  auto label = [english](const char* ja, const char* en) { return std::string(english && en ? en : ja); };
  auto percent = [](c_i_param* p) { p->disp_max = kPercentDisplay; };

  // New canvas: width, height, resolution (colour editions, grey edition).
  add_i_param(20001, label("幅", nullptr), 1, 30000, 800);
  add_i_param(20002, label("高さ", nullptr), 1, 30000, 800);
  add_d_param(20003, label("解像度", nullptr), 1, 2400, 72);
  add_d_param(20004, label("解像度", nullptr), 1, 2400, 600);
  // Undo limit; it travels with the undo limit in effect.
  add_i_param(30003, label("取り消し回数", nullptr), 5, 50, 20);
  // Tablet: its own coordinates; mapped onto the rectangle left, top, right,
  // bottom (inclusive, screen pixels).
  add_b_param(30005, "", true);
  add_b_param(30010, "", false);
  add_i_param(30011, "", -60000, 60000, 0);
  add_i_param(30012, "", -60000, 60000, 0);
  add_i_param(30013, "", -60000, 60000, 0);
  add_i_param(30014, "", -60000, 60000, 0);
  // Lasso (tool 13) and lasso fill (tool 33): fill and erase density,
  // antialias; shapes' antialias; add to the selection; Shift keeps the
  // outline open when 1.
  percent(add_i_param(10301, label("塗りつぶし 濃度", "fill opacity"), 0, 256, 256));
  percent(add_i_param(10311, label("塗りつぶし 濃度", "fill opacity"), 0, 256, 256));
  percent(add_i_param(10302, label("削除 濃度", "erase opacity"), 0, 256, 256));
  percent(add_i_param(10312, label("削除 濃度", "erase opacity"), 0, 256, 256));
  add_b_param(10303, label("ｱﾝﾁｴｲﾘｱｽ", "aa"), true);
  add_b_param(10313, label("ｱﾝﾁｴｲﾘｱｽ", "aa"), true);
  add_b_param(10602, label("ｱﾝﾁｴｲﾘｱｽ", "aa"), true);
  add_b_param(10305, label("追加", "add"), false);
  add_i_param(10306, label("lasso shift key", nullptr), 0, 256, 1);
  // Shapes: stroke pressure in percent, fill opacity, erase opacity.
  percent(add_i_param(10501, label("図形 筆圧", "shape prs"), 1, 100, 50));
  add_i_param(10601, label("不透明度", "opacity"), 0, 256, 256);
  percent(add_i_param(10605, label("削除 濃度", "erase opacity"), 0, 256, 256));
  // Swatch columns, rows, cell width and height; HSV control size.
  add_i_param(30301, "", 8, 24, 16);
  add_i_param(30302, "", 8, 24, 16);
  add_i_param(30303, "", 8, 24, 12);
  add_i_param(30304, "", 8, 24, 12);
  add_i_param(30305, "", 120, 360, 150);
  // Selection tint; brush circle (edit path) colour; ruler (tool path) colour.
  add_i_param(30404, "", 0, 255, 200);
  add_i_param(30405, "", 0, 255, 20);
  add_i_param(30406, "", 0, 255, 30);
  add_i_param(30412, "", 0, 255, 0);
  add_i_param(30413, "", 0, 255, 0);
  add_i_param(30414, "", 0, 255, 200);
  add_i_param(30415, "", 0, 255, 0);
  add_i_param(30416, "", 0, 255, 0);
  add_i_param(30417, "", 0, 255, 0);
  // Grid divisions.
  add_i_param(30502, label("分割1", nullptr), 1, 100, 4);
  add_i_param(30503, label("分割2", nullptr), 1, 100, 4);
  // Selection outline shown; canvas inside the main window; navigator zoom and
  // rotation controls; multi-touch style hand tool.
  add_b_param(30403, "", true);
  add_b_param(30580, "", true);
  add_b_param(30570, "", true);
  add_b_param(30571, "", false);
  add_b_param(30550, label("マルチタッチ風てのひらツール", nullptr), false);
  // Memory compression of the active layer, the other layers, undo data.
  add_b_param(30531, label("圧縮 ｱｸﾃｨﾌﾞﾚｲﾔｰ", nullptr), false);
  add_b_param(30530, label("圧縮 ﾚｲﾔｰ", nullptr), false);
  add_b_param(30532, label("圧縮 Undo", nullptr), true);
  // Shift gives the eraser in freehand brush mode.
  add_b_param(30560, label("線消しゴム", nullptr), true);
  // The letter brush starts its text again; the largest brush size.
  add_b_param(30510, label("繰り返し", nullptr), true);
  add_d_param(30520, label("最大ブラシサイズ(要再起動効)", nullptr), 400, 800, 400);
  // Use the cache: its id and default differ in the grey edition.
  add_b_param(grey_edition_flag ? 30408 : 30407, "", !grey_edition_flag);
  // Brushes per brush set.
  add_i_param(30540, "", 10, 40, 10);
  // Layer titles: the double-click action.
  add_b_param(30543, "", true);
  // Vector strokes are deselected automatically.
  add_b_param(30590, label("ベクター　自動選択解除", nullptr), true);
  // The blend loops' SIMD level.
  add_i_param(simd_level_param_id, "", 0, 10, default_simd_level(), &simd_level);
  // Stroke correction's pull-back strength.
  add_i_param(30612, label("補正S", nullptr), 0, 20, 15);
  // Brush sets saved as text.
  add_b_param(30640, label("ブラシをテキストで保存", nullptr), false);
}

}  // namespace paint
