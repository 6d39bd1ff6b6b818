// The tool-parameter table, in registration order. Labels are Japanese, with
// the English label beside it where the parameter has a separate one (used when
// the interface is English). Ranges are what the option panels offer; values
// outside them are kept as stored, except counts, sizes, indexes and
// intervals, which are held when read to what their control offers (held()).
#include "base/settings/param_table.h"

#include <climits>

#include "base/settings/param_registry.h"
#include "platform/core/sse2_probe.h"

namespace paint {

namespace {

enum class kind : unsigned char { integer, boolean, real, text };

// Where a default comes from when it is not a number of the table.
enum class source : unsigned char { literal, screen_width, screen_height, simd };

struct row {
  int id;
  kind k;
  const char* ja;
  const char* en;  // null: the Japanese label serves both
  double min, max, def;
  const char* text_def = "";
  source from = source::literal;
  int disp_max = 0;  // 0: the slider shows max
  bool held_on_read = false;
  double read_min = 0, read_max = 0;
  bool cache_switch = false;  // 30407, which the grey edition registers as 30408

  // Shown as 0 … 100 on a slider although stored in the registered range.
  constexpr row percent() const {
    row r = *this;
    r.disp_max = 100;
    return r;
  }
  // A stored value beyond [lo, hi] is held to it when read.
  constexpr row held(double lo, double hi) const {
    row r = *this;
    r.held_on_read = true;
    r.read_min = lo;
    r.read_max = hi;
    return r;
  }
  constexpr row default_from(source s) const {
    row r = *this;
    r.from = s;
    return r;
  }
};

constexpr row I(int id, const char* ja, const char* en, int min, int max, int def) {
  return {id, kind::integer, ja, en, double(min), double(max), double(def)};
}
constexpr row B(int id, const char* ja, const char* en, bool def) {
  return {id, kind::boolean, ja, en, 0, 1, def ? 1.0 : 0.0};
}
constexpr row D(int id, const char* ja, const char* en, double min, double max, double def) {
  return {id, kind::real, ja, en, min, max, def};
}
constexpr row S(int id, const char* ja, const char* def) { return {id, kind::text, ja, nullptr, 0, 0, 0, def}; }

constexpr row cache_switch_row() {
  row r = B(30407, "", nullptr, true);
  r.cache_switch = true;
  return r;
}

const row table[] = {
    // Magic wand: sample all layers, antialias, limit by size, contiguous,
    // close gaps, restrict to the selection; the gap (shared with the bucket),
    // expand, tolerance, size limit, target (0 layer, 1 channel: all the
    // target list offers).
    B(10101, "すべてのﾚｲﾔｰを使用", "use all layer", true),
    B(10102, "ｱﾝﾁｴｲﾘｱｽ", "aa", true),
    B(10106, "サイズ指定", "use size", false),
    B(10107, "隣接", "contiguous", true),
    B(10109, "隙間を閉じる", nullptr, false),
    B(10111, "選択範囲を使用", nullptr, false),
    I(10110, "隙間を閉じる", nullptr, 1, 20, 10).held(1, 20),
    I(10103, "拡張", "expand", 0, 16, 0).held(0, 16),
    I(10104, "色の範囲", "tolerance", 0, 255, 32),
    I(10105, "サイズ", "size", 1, 3600, 30).held(1, 3600),
    I(10112, "ターゲット", "target", 0, 10000, 0).held(0, 1),
    // Bucket: the same, without gap settings of its own, plus the opacity.
    B(10201, "すべてのﾚｲﾔｰを使用", "use all layer", true),
    B(10202, "ｱﾝﾁｴｲﾘｱｽ", "aa", true),
    B(10206, "隣接", "contiguous", true),
    B(10208, "サイズ指定", "use size", false),
    B(10210, "選択範囲を使用", "use select", false),
    I(10203, "拡張", "expand", 0, 16, 0).held(0, 16),
    I(10204, "色の範囲", "tolerance", 0, 255, 32),
    I(10207, "サイズ", "size", 1, 3600, 30).held(1, 3600),
    I(10211, "ターゲット", "target", 0, 10000, 0).held(0, 1),
    I(10205, "不透明度", "opacity", 0, 256, 256).percent().held(0, 256),
    // New canvas: width, height, resolution (colour editions, grey edition);
    // the dialog offers 1 … 2400 dpi, and the presets take the resolution as
    // a whole number.
    I(20001, "幅", nullptr, 1, 30000, 800).held(1, 30000),
    I(20002, "高さ", nullptr, 1, 30000, 800).held(1, 30000),
    D(20003, "解像度", nullptr, 1, 2400, 72).held(1, 2400),
    D(20004, "解像度", nullptr, 1, 2400, 600).held(1, 2400),
    // Notebook: the HTML export's scale in percent; a new page's width, height
    // and resolution, which default to the screen's size.
    D(30409, "html保存倍率", nullptr, 10, 100, 50).held(10, 100),
    I(30410, "幅", "width", 10, 2000, 0).default_from(source::screen_width).held(10, 2000),
    I(30411, "高さ", "height", 10, 2000, 0).default_from(source::screen_height).held(10, 2000),
    I(30418, "解像度", "reso", 10, 2000, 0).default_from(source::screen_height),
    // The undo limit, twice: it travels with the undo limit in effect. The
    // preferences offer 5 … 100 steps.
    I(30002, "取り消し回数", nullptr, 5, 10, 10),
    I(30003, "取り消し回数", nullptr, 5, 50, 20).held(5, 100),
    // Layer tools on a hidden current layer; the tablet's own coordinates; the
    // tablet mapped onto the rectangle left, top, right, bottom (inclusive).
    B(30004, "", nullptr, false),
    B(30005, "", nullptr, true),
    B(30010, "", nullptr, false),
    I(30011, "", nullptr, -60000, 60000, 0).held(-60000, 60000),
    I(30012, "", nullptr, -60000, 60000, 0).held(-60000, 60000),
    I(30013, "", nullptr, -60000, 60000, 0).held(-60000, 60000),
    I(30014, "", nullptr, -60000, 60000, 0).held(-60000, 60000),
    // Lasso fill (two variants): fill and erase density, antialias; the
    // shapes' antialias; add to the selection; Shift keeps the lasso open.
    I(10301, "塗りつぶし 濃度", "fill opacity", 0, 256, 256).percent().held(0, 256),
    I(10311, "塗りつぶし 濃度", "fill opacity", 0, 256, 256).percent().held(0, 256),
    I(10302, "削除 濃度", "erase opacity", 0, 256, 256).percent().held(0, 256),
    I(10312, "削除 濃度", "erase opacity", 0, 256, 256).percent().held(0, 256),
    B(10303, "ｱﾝﾁｴｲﾘｱｽ", "aa", true),
    B(10313, "ｱﾝﾁｴｲﾘｱｽ", "aa", true),
    B(10602, "ｱﾝﾁｴｲﾘｱｽ", "aa", true),
    B(10305, "追加", "add", false),
    I(10306, "lasso shift key", nullptr, 0, 256, 1),
    // Shapes' pressure; mirror and rotational symmetry; the stroke
    // correction's quality mode; shape fill and erase opacity.
    I(10501, "図形 筆圧", "shape prs", 1, 100, 50).percent().held(1, 100),
    B(10502, "左右対称", "symmetry", false),
    I(10503, "回転対称", "rot symmetry", 1, 60, 1).held(1, 60),
    B(10504, "", nullptr, false),
    I(10601, "不透明度", "opacity", 0, 256, 256).held(0, 256),
    I(10605, "削除 濃度", "erase opacity", 0, 256, 256).percent().held(0, 256),
    // Swatch cells and the HSV control: they size windows, so a stored value is
    // held to what the colour settings dialog can set.
    I(30301, "", nullptr, 8, 24, 16).held(8, 24),
    I(30302, "", nullptr, 8, 24, 16).held(8, 24),
    I(30303, "", nullptr, 8, 24, 12).held(8, 32),
    I(30304, "", nullptr, 8, 24, 12).held(8, 32),
    I(30305, "", nullptr, 120, 360, 150).held(120, 360),
    // Gradient: opacity, an unread twin, colours (1 foreground to background,
    // 2 to transparent), blend (1 normal, 2 multiply, 3 screen): the lists
    // offer those.
    I(10701, "不透明度", "opacity", 0, 256, 256).held(0, 256),
    I(10702, "", nullptr, 0, 256, 256),
    I(10703, "", nullptr, 0, 255, 1).held(1, 2),
    I(10704, "", nullptr, 0, 255, 1).held(1, 3),
    // Selection tint; brush circle colour; ruler colour.
    I(30404, "", nullptr, 0, 255, 200),
    I(30405, "", nullptr, 0, 255, 20),
    I(30406, "", nullptr, 0, 255, 30),
    I(30412, "", nullptr, 0, 255, 0),
    I(30413, "", nullptr, 0, 255, 0),
    I(30414, "", nullptr, 0, 255, 200),
    I(30415, "", nullptr, 0, 255, 0),
    I(30416, "", nullptr, 0, 255, 0),
    I(30417, "", nullptr, 0, 255, 0),
    // Grid divisions; the rulers' angle and its switch; the HSV control
    // inverted; the current ruler kind (0 none, the kind list offers 1 … 9).
    I(30502, "分割1", nullptr, 1, 100, 4).held(1, 100),
    I(30503, "分割2", nullptr, 1, 100, 4).held(1, 100),
    D(30504, "角度", "angle", 0, 180, 0),
    B(30505, "", nullptr, false),
    B(30480, "", nullptr, false),
    I(30501, "", nullptr, 0, 255, 1).held(0, 9),
    // Selection outline shown; canvas inside the main window; layer view
    // mirrored; navigator zoom and rotation controls; multi-touch hand tool.
    B(30403, "", nullptr, true),
    B(30580, "", nullptr, true),
    B(30581, "", nullptr, false),
    B(30570, "", nullptr, true),
    B(30571, "", nullptr, false),
    B(30550, "マルチタッチ風てのひらツール", nullptr, false),
    // Memory compression of the active layer, the other layers, undo data.
    B(30531, "圧縮 ｱｸﾃｨﾌﾞﾚｲﾔｰ", nullptr, false),
    B(30530, "圧縮 ﾚｲﾔｰ", nullptr, false),
    B(30532, "圧縮 Undo", nullptr, true),
    // Line eraser; the letter brush starts its text again; the largest brush
    // size (read at start-up); use the cache.
    B(30560, "線消しゴム", nullptr, true),
    B(30510, "繰り返し", nullptr, true),
    D(30520, "最大ブラシサイズ(要再起動効)", nullptr, 400, 800, 400).held(400, 800),
    cache_switch_row(),
    // Brushes per brush set, an unread twin; double-click editing of brush
    // sets and layer titles; automatic deselection of vector strokes.
    I(30540, "", nullptr, 10, 40, 10).held(10, 40),
    I(30541, "", nullptr, 10, 40, 10),
    B(30542, "", nullptr, true),
    B(30543, "", nullptr, true),
    B(30590, "ベクター　自動選択解除", nullptr, true),
    // The blend loops' SIMD level; the HSV control style.
    I(30600, "", nullptr, 0, 10, 0).default_from(source::simd).held(0, 10),
    I(30306, "", nullptr, 0, 1, 1).held(0, 1),
    // Stroke correction's strength; autosave minutes (0 off); the tool-switch
    // time in milliseconds; differential save interval (the menu offers up to
    // 1200) and switch; a menu switch of the PSD writer.
    I(30612, "補正S", nullptr, 0, 20, 15).held(0, 20),
    I(30610, "自動保存", nullptr, 0, 60, 0).held(0, 60),
    I(30613, "ツール切り替え", nullptr, 0, 1000000, 1000000).held(0, 1000000),
    I(30621, "自動差分保存間隔", nullptr, 0, 600, 60).held(0, 1200),
    B(30622, "自動差分保存有効", nullptr, false),
    B(30620, "psd保存ex", nullptr, true),
    // The sound folder below the program folder (empty: no sounds); undo steps
    // performed; game-pad input.
    S(30440, "wav dir", ""),
    I(30430, "アンドゥ回数", nullptr, 0, 1000000000, 0).held(0, 1000000000),
    B(30625, "xinput", nullptr, false),
    // Dress-up assistance and export scale; brush sets saved as text.
    B(30630, "着せ替え補助", nullptr, false),
    D(30631, "着せ替えスケール", nullptr, 0.05, 4, 1).held(0.05, 4),
    B(30640, "ブラシをテキストで保存", nullptr, false),
};

double default_of(const row& r, const c_param_env& env) {
  switch (r.from) {
    case source::screen_width: return env.screen_width;
    case source::screen_height: return env.screen_height;
    case source::simd: return has_sse2() ? 4 : 0;
    case source::literal: break;
  }
  return r.def;
}

const row* find_row(int id, kind k) {
  for (const row& r : table)
    if (r.id == id && r.k == k) return &r;
  return nullptr;
}

}  // namespace

void register_tool_params(c_param_registry& registry, const c_param_env& env) {
  for (const row& r : table) {
    const std::string label = env.english && r.en ? r.en : r.ja;
    const double def = default_of(r, env);
    switch (r.k) {
      case kind::integer: {
        c_i_param* p = registry.add_i_param(r.id, label, int(r.min), int(r.max), int(def));
        if (r.disp_max) p->disp_max = r.disp_max;
        if (r.held_on_read) {
          p->read_min = int(r.read_min);
          p->read_max = int(r.read_max);
        }
        break;
      }
      case kind::boolean:
        if (r.cache_switch && env.grey_edition)
          registry.add_b_param(30408, label, false);
        else
          registry.add_b_param(r.id, label, def != 0);
        break;
      case kind::real: {
        c_d_param* p = registry.add_d_param(r.id, label, r.min, r.max, def);
        if (r.held_on_read) {
          p->read_min = r.read_min;
          p->read_max = r.read_max;
        }
        break;
      }
      case kind::text: registry.add_s_param(r.id, label, r.text_def); break;
    }
  }
}

int tool_param_default_int(int id) {
  const row* r = find_row(id, kind::integer);
  return r ? int(default_of(*r, c_param_env{})) : 0;
}

double tool_param_default_double(int id) {
  const row* r = find_row(id, kind::real);
  return r ? default_of(*r, c_param_env{}) : 0.0;
}

bool tool_param_default_bool(int id) {
  const row* r = find_row(id, kind::boolean);
  return r && default_of(*r, c_param_env{}) != 0;
}

std::string tool_param_default_string(int id) {
  const row* r = find_row(id, kind::text);
  return r ? r->text_def : "";
}

}  // namespace paint
