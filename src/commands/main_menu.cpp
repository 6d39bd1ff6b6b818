#include "commands/main_menu.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/app_access.h"
#include "app/main_form.h"
#include "app/paint_app.h"
#include "base/config_file.h"
#include "base/edition.h"
#include "base/param_registry.h"
#include "base/recent_limit.h"
#include "base/services.h"
#include "base/string_list.h"
#include "base/text_helpers.h"
#include "base/tool_params.h"
#include "commands/cmd_info_list.h"
#include "commands/execute_command.h"
#include "commands/handlers/command_ui.h"
#include "picture/mode_flags.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/gui/vcl/forms.h"
#include "sgui/main_menu_maker.h"

namespace paint {

namespace {

constexpr int kSeparatorTag = 0x8000;
constexpr int kExitId = 0x8220;
constexpr int kRecentId = 0x8210;
constexpr int kSizeId = 0x8205;
constexpr int kScriptBase = 0x9100;
constexpr int kPlusFormFirst = 0x8D90;

// Items whose check marks follow the program state each time their menu opens
// (is_command_checked answers for them), besides 0x9070.
constexpr int kCheckedIds[] = {0x8538, 0x8570, 0x8613, 0x8B20, 0x8B21, 0x8B22, 0x8B26, 0x8B27, 0x8B24,
                               0x90E0, 0x90E4, 0x9082, 0x9083, 0x9055, 0x9051, 0x9052, 0x9053, 0x9054,
                               0x90C0, 0x90C1, 0x90C2, 0x90C3, 0x90C4, 0x90D0, 0x90D1, 0x90D2, 0x90D3,
                               0x90D4};
// The brush items, refreshed with every other child.
constexpr int kBrushCheckedIds[] = {0x9071, 0x9075, 0x907A, 0x90A0, 0x90A1, 0x90A2, 0x90A3, 0x90B0};

bool is_state_checked(int id) {
  if (id == 0x9070) return get_param_bool(10504);
  return is_command_checked(id);
}

// A Window-menu item: the tool box's colour box, the parts of the simple
// panel while it exists, otherwise whether the panel window the id names
// exists and is shown.
bool is_window_item_checked(int id) {
  c_command_ui& ui = command_ui();
  if (id == 0x8D61) return ui.is_tool_box_color_box_visible();
  if (id >= 0x8D70 && id <= 0x8D72) return ui.simple_panel_exists() && ui.is_simple_panel_part_visible(id - 0x8D70);
  return is_panel_form_visible(ui.panel_form(id));
}

template <std::size_t N>
bool contains(const int (&ids)[N], int id) {
  for (int i : ids)
    if (i == id) return true;
  return false;
}

std::string hex_tag(int tag) {
  char b[16];
  std::snprintf(b, sizeof b, "%04X", unsigned(tag));
  return b;
}

void dump_items(const TMenuItem* item, int depth, std::string& out) {
  for (int i = 0; i < item->Count(); ++i) {
    const TMenuItem* c = item->Items(i);
    out += std::string(std::size_t(depth) * 2, ' ') + c->Caption() + " [" + hex_tag(c->Tag) + "]";
    if (!c->ShortCutText().empty()) out += " {" + c->ShortCutText() + "}";
    if (!c->Enabled()) out += " off";
    if (!c->Visible()) out += " hidden";
    if (c->Checked()) out += " checked";
    out += "\n";
    dump_items(c, depth + 1, out);
  }
}

}  // namespace

c_menu_edition current_menu_edition() {
  c_menu_edition e;
  e.notebook_mode = edition().notebook_mode;
  e.grey = edition().grey_mode;
  e.english_ui = ui_language_english();
  return e;
}

std::string recent_item_caption(const std::string& path) {
  if (path.size() <= 50) return path;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return path;
  // The drive part is empty here: what is left is the root and the name.
  std::string shortened = "/.../" + path.substr(slash + 1);
  return shortened.size() < path.size() ? shortened : path;
}

std::string menu_shortcut_text(int mods_word, int key) {
  if (key == 0) return "";
  const c_key_mods m = c_key_mods::from_word(mods_word);
  std::string text;
  if (m.shift) text += "Shift+";
  if (m.ctrl) text += "Ctrl+";
  if (m.alt) text += "Alt+";
  return text + key_code_to_name(key);
}

std::string dump_menu(const TMenuItem* root) {
  std::string out;
  if (root) dump_items(root, 0, out);
  return out;
}

// --- TKorvelMenu ---------------------------------------------------------------

TKorvelMenu::TKorvelMenu(TForm* owner_form, c_menu_edition e) : TComponent(owner_form), form(owner_form), edition(e) {}

TKorvelMenu::~TKorvelMenu() = default;

TMenuItem* TKorvelMenu::add_menu_item(TMenuItem* parent, const std::string& caption, int tag) {
  auto* item = new TMenuItem(parent);
  item->SetCaption(caption);
  item->Tag = tag;
  item->OnClick = [this](TObject* s) { update_menu_items(static_cast<TMenuItem*>(s)); };
  parent->Add(item);
  return item;
}

TMenuItem* TKorvelMenu::add_bilingual_menu_item(TMenuItem* parent, const std::string& japanese,
                                                const std::string& english, int tag) {
  return add_menu_item(parent, edition.english_ui ? english : japanese, tag);
}

TMenuItem* TKorvelMenu::add_menu_separator(TMenuItem* parent) { return add_menu_item(parent, "-", kSeparatorTag); }

TMenuItem* TKorvelMenu::add_top(TMenuItem* root, const std::string& japanese, const std::string& english) {
  return add_bilingual_menu_item(root, japanese, english, 0);
}

void TKorvelMenu::build_main_menu(TMainMenu* menu, int window_index) {
  menu->AutoHotkeys = maManual;
  TMenuItem* root = menu->Items();
  const bool full = window_index == 0;

  file = add_top(root, "ﾌｧｲﾙ(&F)", "file(&F)");
  build_file(file);
  file->OnClick = [this](TObject* s) { file_popup(static_cast<TMenuItem*>(s)); };
  edit = add_top(root, "編集(&E)", "edit(&E)");
  build_edit(edit);
  image = add_top(root, "ｲﾒｰｼﾞ(&I)", "image(&I)");
  build_image(image);
  layer = add_top(root, "ﾚｲﾔｰ(&L)", "layer(&L)");
  build_layer(layer);
  select = add_top(root, "選択範囲(&S)", "select(&S)");
  build_select(select);
  view = add_top(root, "ﾋﾞｭｰ(&V)", "view(&V)");
  build_view(view);
  for (TMenuItem* m : {layer, select, view})
    m->OnClick = [this](TObject* s) { check_popup(static_cast<TMenuItem*>(s)); };
  if (full) {
    window = add_top(root, "ｳｨﾝﾄﾞｳ(&W)", "window(&W)");
    build_window(window);
    script = add_top(root, "ｽｸﾘﾌﾟﾄ", "script");
    add_menu_separator(script);
    script->OnClick = [this](TObject* s) { script_popup(static_cast<TMenuItem*>(s)); };
    brush = add_top(root, "ブラシ", "brush");
    build_brush(brush);
  }
  help = add_top(root, "ﾍﾙﾌﾟ(&H)", "help(&H)");
  build_help(help);
  if (full) {
    alpha = add_menu_item(root, "α", 0);
    build_alpha(alpha);
    alpha->OnClick = [this](TObject* s) { check_popup(static_cast<TMenuItem*>(s)); };
  }
}

void TKorvelMenu::build_file(TMenuItem* m) {
  auto add = [&](int tag, const char* ja, const char* en) { return add_bilingual_menu_item(m, ja, en, tag); };
  if (!edition.notebook_mode) {
    add(0x8201, "新規(&N)...", "new(&N)...");
    add(0x8202, "開く(&O)...", "open(&O)...");
  }
  add_menu_separator(m);
  if (!edition.notebook_mode) {
    add(0x8208, "閉じる(&C)", "close(&C)");
    add(0x8203, "保存(&S)", "save(&S)");
    add(0x8204, "別名で保存(&A)...", "save as(&A)...");
  } else {
    add(0x8213, "前のページ", "prev page");
    add(0x8212, "次のページ", "next page");
  }
  add(0x8206, "web用に保存...", "save web as...");
  add_menu_separator(m);
  size_parent = m;
  add_size_items(m);
  if (!edition.notebook_mode) add_recent_items(m);
  add(0x8D80, "スタート", "start");
  add(0x8D81, "レイアウト", "layout");
  add(0x8D7A, "タブ", "tab");
  add_menu_separator(m);
  add(0x8211, "環境設定(&F)", "preference(&F)");
  add_menu_separator(m);
  exit_item = add(kExitId, "終了(&X)", "exit(&X)");
}

void TKorvelMenu::add_size_items(TMenuItem* parent) {
  add_menu_item(parent, std::to_string(get_param_int(20001)) + " x " + std::to_string(get_param_int(20002)), kSizeId);
  const std::string dir = get_kv_dir() + "/config/";
  std::string path = dir + "preset_sizes.txt";
  if (edition.grey && FileExists(dir + "preset_sizes_gray.txt")) path = dir + "preset_sizes_gray.txt";
  if (!FileExists(path)) return;
  c_string_list lines;
  try {
    lines.load_from_file(path);
  } catch (const std::exception&) {
    return;
  }
  for (int i = 0; i < lines.count(); ++i) add_menu_item(parent, lines.get(i), kSizeId);
}

void TKorvelMenu::add_recent_items(TMenuItem* parent) {
  const int count = get_recent_limit();
  if (count != 0) add_menu_separator(parent);
  for (int i = 0; i < count; ++i) recent_items.push_back(add_menu_item(parent, "", kRecentId));
  recent_separator = add_menu_separator(parent);
}

void TKorvelMenu::build_edit(TMenuItem* m) {
  auto add = [&](int tag, const char* ja, const char* en) { return add_bilingual_menu_item(m, ja, en, tag); };
  add(0x8301, "取り消し", "undo");
  add(0x8302, "やり直し", "redo");
  add_menu_separator(m);
  add(0x8312, "カット(&T)", "cut(&T)");
  add(0x8311, "コピー(&C)", "copy(&C)");
  add(0x8326, "コピー(透明度付き)", "copy with alpha");
  add(0x8313, "ペースト(&P)", "paste(&P)");
  add(0x8325, "ペースト(透明度付き)", "paste with alpha");
  add(0x8314, "消去(&E)", "erase(&E)");
  add_menu_separator(m);
  add(0x830A, "塗りつぶし(&L)", "fill(&f)");
  add_menu_separator(m);
  add(0x8324, "変形 拡大縮小回転", "transform");
  add_menu_separator(m);
  add(0x8303, "メモリ開放 Undo", "clear undo");
  if (edition.transform_submenu) {
    add_menu_separator(m);
    transform = add(0x8320, "変形(&A)", "transform");
    add_menu_item(transform, "拡大・縮小(&S)", 0x8321);
    add_menu_item(transform, "回転", 0x8322);
    add_menu_item(transform, "移動", 0x8323);
  }
}

void TKorvelMenu::build_image(TMenuItem* m) {
  auto add = [&](int tag, const char* ja, const char* en) { return add_bilingual_menu_item(m, ja, en, tag); };
  add(0x8401, "キャンバスサイズ(&C)...", "canvas size(&C)...");
  add(0x8404, "選択範囲でキャンバスをトリミング", "canvas size select");
  add_menu_separator(m);
  add(0x8402, "トーンカーブ(&V)...", "tone curve(&V)");
  if (edition.tone_curve_hsv_available) add(0x8403, "トーンカーブ HSV...", "tone curve HSV");
}

void TKorvelMenu::build_layer(TMenuItem* m) {
  auto add = [&](TMenuItem* p, int tag, const char* ja, const char* en) {
    return add_bilingual_menu_item(p, ja, en, tag);
  };
  add(m, 0x8501, "新規ﾚｲﾔｰ(&N)", "new layer(&N)");
  add(m, 0x8507, "新規ﾍﾞｸﾀﾚｲﾔｰ(test)", "new vector layer");
  add(m, 0x8516, "レイヤー色変更", "change layer color");
  add(m, 0x8513, "新規ﾚｲﾔｰ 1bit(test)", "new layer 1bit");
  add(m, 0x8514, "新規ﾚｲﾔｰ 8bit(test)", "new layer 8bit");
  add(m, 0x8539, "新規ｸﾞﾙｰﾌﾟ", "new ");
  add(m, 0x8502, "ﾚｲﾔｰを複製(&D)", "duplicate layer(&D)");
  add(m, 0x8517, "フォルダを複製", "duplicate folder");
  add(m, 0x8518, "フォルダを複製(表示レイヤーのみ)", "duplicate folder (visible layer only)");
  add(m, 0x8503, "ﾚｲﾔｰを削除(&L)", "delete layer(&L)");
  add_menu_separator(m);
  add(m, 0x8504, "下のﾚｲﾔｰと結合(&E)", "merge down(&E)");
  add_menu_item(m, "乾燥", 0x8552);
  add_menu_separator(m);
  TMenuItem* mask = add(m, 0x8577, "レイヤーマスク", "layer_mask");
  add(mask, 0x8570, "編集 レイヤーマスク", "paint layer mask");
  add(mask, 0x8572, "選択範囲をレイヤーマスクにコピー", "select to layer mask");
  add(mask, 0x8575, "選択範囲をレイヤーマスクに追加", "add selection to layer mask");
  add(mask, 0x8576, "選択範囲をレイヤーマスクから削除", "subtract selection from layer mask");
  add(mask, 0x8571, "レイヤーマスクを選択範囲にコピー", "layer mask to select");
  add(mask, 0x8573, "レイヤーマスクを選択範囲に追加", "add layer mask to selection");
  add(mask, 0x8574, "レイヤーマスクを選択範囲から削除", "subtract layer mask form selection");
  mask->OnClick = [this](TObject* s) { check_popup(static_cast<TMenuItem*>(s)); };
  add_menu_separator(m);
  add(m, 0x8537, "ﾚｲﾔｰを保存...", "save layer...");
  add(m, 0x8540, "ﾍﾞｸﾀｰﾚｲﾔ読み込み...", "load vector layer...");
  add(m, 0x8541, "ﾍﾞｸﾀｰﾚｲﾔ保存...", "save vector layer...");
  add_menu_separator(m);
  add(m, 0x8510, "線画抽出", "extract line");
  add_menu_item(m, "左右反転", 0x8511);
  add_menu_item(m, "上下反転", 0x8512);
  add(m, 0x8538, "アクティブレイヤーのみ表示", "show active layer");
}

void TKorvelMenu::build_select(TMenuItem* m) {
  auto add = [&](int tag, const char* ja, const char* en) { return add_bilingual_menu_item(m, ja, en, tag); };
  add(0x8601, "すべて選択(&A)", "select all(&A)");
  add(0x8602, "選択解除(&D)", "deselect(&D)");
  add(0x8603, "選択範囲を反転(&I)", "invert select(&I)");
  if (edition.selection_expand_items) add(0x8610, "選択範囲を拡張...", "modify expand...");
  if (edition.selection_contract_items) add(0x8611, "選択範囲を縮小...", "modify contract...");
  if (edition.selection_expand_items) add(0x8630, "選択範囲を拡張 1pixel", "modify expand 1pixel");
  if (edition.selection_contract_items) add(0x8631, "選択範囲を縮小 1pixel", "modify contract 1pixel");
  add_menu_separator(m);
  add(0x8613, "選択範囲表示", "show select");
}

void TKorvelMenu::build_view(TMenuItem* m) {
  auto add = [&](int tag, const char* ja, const char* en) { return add_bilingual_menu_item(m, ja, en, tag); };
  auto plain = [&](int tag, const std::string& caption) { return add_menu_item(m, caption, tag); };
  if (!edition.notebook_mode) {
    add(0x8B01, "新規ﾋﾞｭｰ(&V)", "new view(&V)");
    add(0x8B03, "新規ﾀﾌﾞ", "new tab");
    plain(0x8B02, "左右反転ﾋﾞｭｰ");
    add_menu_separator(m);
  }
  add(0x8B12, "ズームイン(&I)", "zoom in(&I)");
  add(0x8B13, "ズームアウト(&O)", "zoom out(&O)");
  add(0x8B14, "等倍(&A)", "100%(&A)");
  plain(0x8B16, "全体表示 0°");
  plain(0x8B15, "全体表示");
  plain(0x8B17, "回転リセット");
  add_menu_separator(m);
  add(0x8B20, "左右反転", "mirror");
  add(0x8B21, "上下反転", "mirror vert");
  add_menu_separator(m);
  add(0x8B22, "アンチエイリアス", "antialias");
  add(0x8B26, "高画質A(高速なPC向け)", "HQ A");
  add(0x8B27, "高画質B", "HQ B");
  if (edition.rulers_in_menu) {
    add_menu_separator(m);
    add(0x8B24, "定規", "ruler");
    add(0x8B25, "定規 軸変更", "ruler change axis");
    for (int i = 1; i <= 4; ++i) plain(0x8B70 + i, "保存 消失点" + std::to_string(i));
    for (int i = 1; i <= 4; ++i) plain(0x8B60 + i, "読み込み 消失点" + std::to_string(i));
  }
  add_menu_separator(m);
  plain(0x8B51, "左右対称 軸");
  plain(0x8B50, "回転対称 中心");
  add_menu_separator(m);
  plain(0x8B23, "次のﾋﾞｭｰ");
}

void TKorvelMenu::build_window(TMenuItem* m) {
  auto add = [&](TMenuItem* p, int tag, const char* ja, const char* en) {
    return add_bilingual_menu_item(p, ja, en, tag);
  };
  add(m, 0x8D07, "ﾌﾞﾗｼｾｯﾄ", "brushset");
  add(m, 0x8D01, "ﾌﾞﾗｼ", "brush");
  add(m, 0x8D03, "色", "color");
  add(m, 0x8D02, "ﾚｲﾔｰ", "layer");
  add(m, 0x8D04, "ﾅﾋﾞｹﾞｰﾀ", "navigator");
  add(m, 0x8D28, "ﾚｲﾔｰﾋﾞｭｰ", "layer view");
  add(m, 0x8D08, "ﾂｰﾙｵﾌﾟｼｮﾝ", "tool option");
  add_menu_separator(m);
  add(m, 0x8D1B, "パネル1", "panel 1");
  add(m, 0x8D1C, "パネル2", "panel 2");
  if (sources.plugin_loaded && sources.plugin_loaded())
    for (int i = 0; i < 3; ++i) add_menu_item(m, "kv_plus" + std::to_string(i), kPlusFormFirst + i);
  add(m, 0x8D21, "キー設定2", "key");
  add_menu_separator(m);
  add(m, 0x8D29, "ﾚｲﾔビュー 左右反転", "layer view reverse");
  add_menu_separator(m);
  add(m, 0x8D20, "ｶｽﾀﾑ作成...", "create custom window...");
  for (int i = 1; i <= 4; ++i) add_menu_item(m, "custom" + std::to_string(i), 0x8D10 + i);
  add_menu_separator(m);
  TMenuItem* save_layout = add(m, 0x8D30, "ﾚｲｱｳﾄ保存", "save layout");
  for (int i = 1; i <= 6; ++i) add_menu_item(save_layout, std::to_string(i), 0x8D30 + i);
  load_layout = add(m, 0x8D40, "ﾚｲｱｳﾄ読み込み", "load layout");
  for (int i = 1; i <= 6; ++i) add_menu_item(load_layout, std::to_string(i), 0x8D40 + i);
  add_menu_separator(m);
  add(m, 0x8D1A, "ﾍﾞｸﾀｰ 筆圧", "vector prs");
  add_menu_separator(m);
  TMenuItem* tool_box = add_menu_item(m, "ツールボックス", 0x8D00);
  add(tool_box, 0x8D60, "サイズ", "size");
  add(tool_box, 0x8D61, "色", "color");
  add(tool_box, 0x8D62, "方向", "direction");
  TMenuItem* panel1 = add_menu_item(m, "パネル1", 0x8D00);
  add(panel1, 0x8D70, "色", "color");
  add(panel1, 0x8D71, "ブラシ1", "brush1");
  add(panel1, 0x8D72, "ブラシ2", "brush2");
  for (TMenuItem* w : {m, tool_box, panel1})
    w->OnClick = [this](TObject* s) { window_popup(static_cast<TMenuItem*>(s)); };
}

void TKorvelMenu::build_brush(TMenuItem* m) {
  auto plain = [&](int tag, const char* caption) { return add_menu_item(m, caption, tag); };
  plain(0x9070, "コルベル補正 品質を有効");
  plain(0x9071, "コルベル補正 品質 低");
  plain(0x9075, "コルベル補正 品質 中");
  plain(0x907A, "コルベル補正 品質 高");
  add_menu_separator(m);
  plain(0x90A3, "ブラシ 筆圧 間隔");
  plain(0x90A2, "ブラシ 筆圧 補充");
  plain(0x90A0, "ブラシ 筆圧 ジッター");
  plain(0x90A1, "ブラシ 筆圧 格子");
  add_menu_separator(m);
  plain(0x90B0, "ブラシ レイヤー透明度 ジッター");
  add_menu_separator(m);
  plain(0x9091, "ブラシ設定 読み込み...");
  plain(0x9090, "ブラシ設定 保存...");
  add_menu_separator(m);
  plain(0x9093, "ブラシ設定をコピー");
  plain(0x9092, "ブラシ設定を貼り付け");
  add_menu_separator(m);
  plain(0x8901, "サンプル コルベルペン4 補正弱");
  plain(0x8902, "サンプル コルベルペン4");
}

void TKorvelMenu::build_help(TMenuItem* m) {
  add_bilingual_menu_item(m, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", "version info(&A)...", 0x8E10);
  add_bilingual_menu_item(m, "保存", "save", 0x8214);
  if (edition.vector_layers_enabled) add_bilingual_menu_item(m, "新規ﾍﾞｸﾀﾚｲﾔｰ(仮置き)", "", 0x8505);
}

void TKorvelMenu::build_alpha(TMenuItem* m) {
  auto add = [&](TMenuItem* p, int tag, const char* ja, const char* en) {
    return add_bilingual_menu_item(p, ja, en, tag);
  };
  auto plain = [&](TMenuItem* p, int tag, const char* caption) { return add_menu_item(p, caption, tag); };
  add(m, 0x9002, "ショートカットキー一覧", "shortcut keys");
  plain(m, 0x9082, "線消しゴムを使用する");
  plain(m, 0x9083, "ブラシをスタンプ風に利用する");
  plain(m, 0x9051, "前景色、背景色 連動");
  plain(m, 0x9052, "連動 H");
  plain(m, 0x9053, "連動 S");
  plain(m, 0x9054, "連動 V");
  add_menu_separator(m);
  plain(m, 0x8C60, "コマ割りガイドツール");
  plain(m, 0x9085, "コマ割りガイド 削除");
  add_menu_separator(m);
  TMenuItem* autosave = add(m, 0, "自動保存", "auto save");
  add(autosave, 0x90C0, "なし", "none");
  add(autosave, 0x90C1, "5分", "5min");
  add(autosave, 0x90C2, "10分", "10min");
  add(autosave, 0x90C3, "15分", "15min");
  add(autosave, 0x90C4, "20分", "20min");
  TMenuItem* correct = add(m, 0, "補正S", "Correct S");
  const char* const steps[] = {"0", "5", "10", "15", "20"};
  for (int i = 0; i < 5; ++i) plain(correct, 0x90D0 + i, steps[i]);
  TMenuItem* temp_tool = add(m, 0, "ツール一時切り替え", "temp tool change");
  add(temp_tool, 0x90CA, "なし", "none");
  plain(temp_tool, 0x90CB, "300");
  plain(temp_tool, 0x90CC, "500");
  for (TMenuItem* sub : {autosave, correct})
    sub->OnClick = [this](TObject* s) { check_popup(static_cast<TMenuItem*>(s)); };
  add_menu_separator(m);
  add(m, 0x9061, "分割 なし", "div none");
  add(m, 0x9062, "分割 2x2", "div 2x2");
  add(m, 0x9063, "分割 4x4", "div 4x4");
  add(m, 0x9064, "分割 4x4 B", "div 4x4B");
  add(m, 0x9060, "分割 切り抜き", "div 切り抜き");
  plain(m, 0x9068, "着せ替え書きだし");
  add_menu_separator(m);
  add(m, 0x9081, "temp dir(要再起動)", "temp dir");
  add_menu_separator(m);
  add(m, 0x9026, "ツールボックス 幅 +1", "tool box width +1");
  add(m, 0x9027, "ツールボックス 幅 -1", "tool box width -1");
  add_menu_separator(m);
  plain(m, 0x9028, "hsvコントロール 反転");
  plain(m, 0x9013, "hsvコントロール 切り替え");
  plain(m, 0x8551, "上のレイヤー");
  plain(m, 0x8550, "下のレイヤー");
  add_menu_separator(m);
  plain(m, 0x90E0, "SIMDを使用しない");
  plain(m, 0x90E4, "SSE2を使用する");
  add_menu_separator(m);
  plain(m, 0x9055, "マルチタッチ風手のひらツール");
}

// --- opening and choosing ------------------------------------------------------

void TKorvelMenu::update_menu_items(TMenuItem* item) {
  if (!item) return;
  if (item == exit_item) {
    if (form) PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
    return;
  }
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    c->SetEnabled(is_command_enabled(c->Tag));
    if (c->Tag == 0x9070 || contains(kBrushCheckedIds, c->Tag)) c->SetChecked(is_state_checked(c->Tag));
    const c_cmd_info* info = find_cmd_info(c->Tag);
    const c_shortcut* s = info ? &info->shortcuts[0] : nullptr;
    c->SetShortCutText(s && s->key ? menu_shortcut_text(s->mods_word(), s->key) : "");
  }
  run_item(item);
}

void TKorvelMenu::run_item(TMenuItem* item) {
  const int tag = item->Tag;
  if (tag == 0 || item->Count() > 0) {
    // Top-level items and submenus run nothing when they open; the few
    // submenus with a command id are never chosen themselves.
    return;
  }
  if (tag == kRecentId) {
    const auto at = std::find(recent_items.begin(), recent_items.end(), item);
    if (at == recent_items.end()) return;
    const std::size_t index = std::size_t(at - recent_items.begin());
    if (index >= recent_paths.size()) return;
    if (c_paint_app* app = get_app()) app->open_file(recent_paths[index]);
    return;
  }
  if (tag == kSizeId) {
    int width = get_param_int(20001), height = get_param_int(20002);
    const int resolution_param = edition.grey ? 20004 : 20003;
    int resolution = int(get_param_double(resolution_param));
    try {
      if (!parse_size_text(item->Caption(), width, height, resolution)) return;
    } catch (const std::exception&) {
      return;
    }
    if (c_param_registry* params = get_param_registry()) {
      params->set_param_double(20001, width);
      params->set_param_double(20002, height);
      params->set_param_double(resolution_param, resolution);
    }
    execute_command(kSizeId);
    return;
  }
  execute_command(tag);
}

void TKorvelMenu::file_popup(TMenuItem* item) {
  c_paint_app* app = get_app();
  c_string_list* recent = app ? app->recent_files.get() : nullptr;
  int k = recent ? recent->count() - 1 : -1;
  if (recent_separator) recent_separator->SetVisible(k >= 0);
  recent_paths.clear();
  c_string_list* shared = nullptr;
  if (TMainForm* main = get_main_form(); main && main->recent_paths) {
    shared = main->recent_paths.get();
    shared->list()->Clear();
  }
  for (TMenuItem* r : recent_items) {
    if (k < 0) {
      r->SetVisible(false);
      continue;
    }
    const std::string& path = recent->get(k);
    r->SetCaption(recent_item_caption(path));
    r->SetVisible(true);
    recent_paths.push_back(path);
    if (shared) shared->add(path);
    --k;
  }
  item->SetEnabled(true);
  update_menu_items(item);
}

void TKorvelMenu::check_popup(TMenuItem* item) {
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    if (contains(kCheckedIds, c->Tag)) c->SetChecked(is_state_checked(c->Tag));
  }
  update_menu_items(item);
}

void TKorvelMenu::window_popup(TMenuItem* item) {
  if (get_app())
    for (int i = 0; i < item->Count(); ++i) {
      TMenuItem* c = item->Items(i);
      if (c->Tag != kSeparatorTag && c->Count() == 0) c->SetChecked(is_window_item_checked(c->Tag));
    }
  update_menu_items(item);
}

void TKorvelMenu::script_popup(TMenuItem*) {
  if (scripts_built || !sources.menu_scripts) return;
  // Without a script host the menu stays unbuilt, to be tried at the next
  // opening.
  const std::optional<std::vector<std::string>> names = sources.menu_scripts();
  if (!names) return;
  scripts_built = true;
  for (std::size_t i = 0; i < names->size(); ++i) add_script_menu_item((*names)[i], kScriptBase + int(i));
}

c_script_menu* TKorvelMenu::find_script_menu(const std::string& key) {
  for (auto& m : script_menus)
    if (m->key == key) return m.get();
  return nullptr;
}

TMenuItem* TKorvelMenu::add_script_menu_item(const std::string& path, int id) {
  TMenuItem* parent = script;
  std::string key, level;
  // UTF-8 never puts "/" inside a character, so every "/" splits.
  for (char ch : path) {
    if (ch != '/') {
      level += ch;
      continue;
    }
    key += level + "/";
    c_script_menu* entry = find_script_menu(key);
    if (!entry) {
      auto made = std::make_unique<c_script_menu>();
      made->key = key;
      made->item = add_menu_item(parent, level, 0);
      entry = made.get();
      script_menus.push_back(std::move(made));
    }
    parent = entry->item;
    level.clear();
  }
  return add_menu_item(parent, level, id);
}

// --- the services' maker -------------------------------------------------------

namespace {

class c_korvel_menu_maker : public c_main_menu_maker {
public:
  explicit c_korvel_menu_maker(c_menu_sources sources) : sources_(std::move(sources)) {}
  void create_menu(TForm* form, int window_index) override {
    auto* menu = new TMainMenu(form);
    auto* builder = new TKorvelMenu(form);
    builder->sources = sources_;
    builder->build_main_menu(menu, window_index);
    form->SetMenu(menu);
  }

private:
  c_menu_sources sources_;
};

}  // namespace

void add_main_menu_maker(c_services& services, c_menu_sources sources) {
  if (!services.find<c_main_menu_maker>())
    services.add<c_main_menu_maker>(std::make_unique<c_korvel_menu_maker>(std::move(sources)));
}

}  // namespace paint
