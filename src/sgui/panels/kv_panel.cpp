/*
 * Builds a side panel's groups from fixed tables, loads and saves their flags, and stacks their
 * controls in a column. LoadConfig settles the flags first and then lets the groups make controls;
 * UpdateLayout works only on controls that already exist. Presses on a group header or the toggle
 * button change those same flags: folding goes straight to UpdateLayout, while the toggle goes
 * through RebuildControls and ShowChanged, which in TKVPanel2 resizes the parent area. A press
 * does not write to the store; that takes a call to SaveConfig.
 */
#include "sgui/panels/kv_panel.h"

#include <algorithm>
#include <initializer_list>

#include "base/settings/config_file.h"
#include "base/dib/dib.h"
#include "base/dib/dib_draw.h"
#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/layout.h"
#include "sgui/sgui_host.h"

namespace sgui {

namespace {

// One entry of the group table: a control id with the same margin on all
// sides and its stretch weight.
struct entry_spec {
  int id;
  int margins = 0;
  int weight = 0;
};

struct group_spec {
  int number;
  const char* english;
  const char* japanese;
  std::initializer_list<entry_spec> entries;  // after the header
};

// Row order is display order, while the numbers serve as keys, so moving a row changes the column
// but not the meaning of stored settings. Rows and kGroupCount must change together: a missing row
// would be filled with null names, which the constructor cannot turn into a std::string.
const group_spec kGroups[TKVPanel::kGroupCount] = {
    {50, "panel1 color", "パネル1 色", {{7683}}},
    {51, "panel1 brush", "パネル1 ブラシ", {{7684}}},
    {40, "color", "カラー", {{3841}, {3843}, {3844}, {3842, 0, 10}}},
    {0, "brush", "ブラシ", {{2575}, {2571}, {2049}, {2050}, {2096}, {2051}, {2097}, {2098}, {2099}}},
    {6, "brush texture", "ブラシ テクスチャ", {{2577}, {2576}, {2570}}},
    {7, "brush 2", "ブラシ 2", {{2561}, {2562}, {2573}, {2574}, {2108}, {2109}}},
    {2, "brush mix", "ブラシ 混色",
     {{2063, 4}, {2052}, {2053}, {2061}, {2062}, {2066}, {2100}, {2101}, {2102}, {2103}}},
    {5, "brush prs", "ブラシ 筆圧", {{2058, 4}, {2076}, {2077}}},
    {9, "brush sample", "ブラシ サンプル", {{2580}}},
    {10, "brush text", "ブラシ テキスト", {{2581}}},
    {3, "brush rotate", "ブラシ 回転 ジッター", {{2073, 4}, {2079}, {2080}, {2075}, {2074}, {2072}}},
    {4, "brush border lattice", "ブラシ 境界 格子", {{2085}, {2086}, {2083}, {2084}}},
    {1, "brush prs curve", "ブラシ 筆圧曲線", {{2249}, {2250}, {2251}, {2252}, {2253}}},
    {8, "brush set", "ブラシセット", {{7682}}},
    {30, "navigator", "ナビゲータ", {{4353}, {4354}, {4355}}},
    {60, "tool", "ツール", {{7685}, {7686}}},
    {20, "layer", "レイヤー", {{4098}, {4097, 0, 10}, {4099}}},
    {41, "color", "カラー", {{3841}, {3843}, {3844}, {3842, 0, 10}}},
};

struct kind_spec {
  int kind;
  std::initializer_list<int> groups;
};

const kind_spec kKinds[] = {
    {0, {40, 0, 7, 2, 3, 4, 5}}, {1, {30, 20}}, {2, {1, 41}}, {3, {9, 10}},
    {10, {20}}, {11, {0, 7, 2, 3, 4, 5}}, {12, {8}}, {13, {50, 51}},
    {15, {50}}, {20, {60}},
};

// Form 0 and kind 13 give "panel[0,13]"; the fold flag of group 50 is then kept under
// "panel[0,13][50].fold".
std::string panel_key(int form, int kind) {
  return "panel[" + std::to_string(form) + "," + std::to_string(kind) + "]";
}

bool read_bool(paint::c_config_file* store, const std::string& key, bool def) {
  return store->get_int(key, def ? 1 : 0) != 0;
}

// Whether the entry is laid out: it has a control, a level of at most 3, and
// its group is unfolded or it is the header.
bool takes_part(const paint::c_ctrl_info* e) {
  return e->control && e->level <= 3 && (!e->group->folded || e->id == paint::kCtrlGroupHeader);
}

}  // namespace

TKVPanel::TKVPanel(TComponent* owner) : TWinControl2(owner) {
  erase_background = false;
  focus_on_click = false;
  const bool english = paint::ui_language_english();
  for (int g = 0; g < kGroupCount; ++g) {
    const group_spec& spec = kGroups[g];
    paint::c_ctrl_list& group = groups[g];
    group.number = spec.number;
    group.name = english ? spec.english : spec.japanese;
    group.panel = this;
    // Added before the table's entries, so that the layout puts the header on top of its group.
    group.Add(paint::kCtrlGroupHeader);
    for (const entry_spec& e : spec.entries) group.Add(e.id, e.margins)->weight = e.weight;
    group_list.push_back(&group);
  }
}

// The controls still alive are children and go with the panel.
TKVPanel::~TKVPanel() = default;

paint::c_ctrl_list* TKVPanel::FindGroup(int number) {
  for (paint::c_ctrl_list* g : group_list)
    if (g->number == number) return g;
  return nullptr;
}

// Only switches groups on: a group that is already visible stays so even when the kind does not
// list it.
void TKVPanel::ShowDefaultGroups() {
  for (const kind_spec& k : kKinds) {
    if (k.kind != kind) continue;
    for (int number : k.groups)
      if (paint::c_ctrl_list* g = FindGroup(number)) g->visible = true;
  }
}

void TKVPanel::RebuildControls() {
  for (paint::c_ctrl_list* g : group_list) g->UpdateControls(3);
}

void TKVPanel::UpdateLayout() {
  const int w = Width(), h = Height();
  int fixed = 0, weights = 0;
  for (paint::c_ctrl_list* g : group_list) {
    bool added = false;
    for (paint::c_ctrl_info* e : g->entries) {
      if (!takes_part(e)) continue;
      added = true;
      fixed += e->top_margin;
      // The 2 leaves one pixel free on each side, matching the x of 1 + left margin in the second
      // pass. With w = 200 and no margins the control is 198 wide and covers x = 1 to 198.
      set_control_layout_width(e->control, w - 2 - e->left_margin - e->right_margin);
      if (e->weight == 0) fixed += e->control->Height();
      fixed += e->bottom_margin + 1;
      weights += e->weight;
    }
    if (added) fixed += 2;
  }
  // With h = 500, fixed = 200 and a single entry of weight 10, the unit is 30 and the entry gets
  // 300 pixels. When the fixed parts alone exceed h, the unit is 0 and weighted entries are given
  // no height. Truncating each height later leaves less than one pixel unused per weighted entry.
  const double unit = weights > 0 ? std::max(0.0, double(h - fixed) / weights) : 0.0;

  int y = 1;
  for (paint::c_ctrl_list* g : group_list) {
    bool placed = false;
    for (paint::c_ctrl_info* e : g->entries) {
      TControl* c = e->control;
      if (!c) continue;
      if (!takes_part(e)) {
        c->SetVisible(false);
        continue;
      }
      placed = true;
      y += e->top_margin;
      const int height = e->weight ? static_cast<int>(e->weight * unit) : c->Height();
      paint::set_control_bounds(c, 1 + e->left_margin, y, c->Width(), height);
      // Reads the height back instead of adding the one asked for, so the next entry follows the
      // control's real lower edge.
      y += c->Height();
      if (c->Parent() != this) c->SetParent(this);
      c->SetVisible(true);
      y += e->bottom_margin + 1;
    }
    if (placed) y += 2;
  }
}

void TKVPanel::SaveConfig(paint::c_config_file* store, int form) const {
  if (!store) return;
  const std::string p = panel_key(form, kind);
  store->set_int(p + ".visible", visible ? 1 : 0);
  store->set_int(p + ".show_always", show_always ? 1 : 0);
  for (const paint::c_ctrl_list* g : group_list) {
    const std::string gk = p + "[" + std::to_string(g->number) + "]";
    store->set_int(gk + ".visible", g->visible ? 1 : 0);
    store->set_int(gk + ".fold", g->folded ? 1 : 0);
    for (const paint::c_ctrl_info* e : g->entries)
      store->set_int(gk + ".ctrl[" + std::to_string(e->id) + "].visible", e->visible ? 1 : 0);
  }
}

void TKVPanel::LoadConfig(paint::c_config_file* store, int form) {
  if (!store) return;
  const std::string p = panel_key(form, kind);
  visible = read_bool(store, p + ".visible", visible);
  show_always = read_bool(store, p + ".show_always", show_always);
  SetVisible(visible);
  // Must come before the reads below, which use each group's current flag as their default: a
  // stored 0 then still hides a group the kind would show.
  ShowDefaultGroups();
  // Flags first; the controls of the final state are made once, below. A
  // second load (a layout preset) takes away what the new state hides.
  for (paint::c_ctrl_list* g : group_list) {
    const std::string gk = p + "[" + std::to_string(g->number) + "]";
    g->visible = read_bool(store, gk + ".visible", g->visible);
    g->folded = read_bool(store, gk + ".fold", g->folded);
    for (paint::c_ctrl_info* e : g->entries) {
      e->visible = read_bool(store, gk + ".ctrl[" + std::to_string(e->id) + "].visible", e->visible);
      // Needed for each entry, because UpdateControls on a shown group only makes controls and
      // would leave this one standing.
      if (!e->visible) e->DestroyControl();
    }
    // Done here because the rebuild below is skipped for a panel that is not showing, and the
    // hidden group's controls must go in that case too.
    if (!g->visible) g->UpdateControls(3);
  }
  // A panel that is not showing gets no new controls yet; the press on TPanelButton that shows it
  // makes them.
  if (Visible()) RebuildControls();
}

void TKVPanel::ShowChanged() {}

void TKVPanel::Draw() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(c->ClipRect());
}

void TKVPanel::Resized() { UpdateLayout(); }

// --- TKVPanel2 ---------------------------------------------------------------------

TKVPanel2::TKVPanel2(TComponent* owner) : TKVPanel(owner) {
  button = new TPanelButton(this);
  button->panel = this;
}

void TKVPanel2::ShowChanged() {
  // With no parent, or one of another type, the cast gives null and nothing is laid out.
  if (auto* area = dynamic_cast<TWinControl2*>(Parent())) area->Resized();
}

// --- TCtrlGroup --------------------------------------------------------------------

TCtrlGroup::TCtrlGroup(TComponent* owner) : TGraphicControl2(owner) {}

void TCtrlGroup::DrawTo(TCanvas* c, int x, int y) {
  const std::string name = group ? group->name : std::string();
  const int w = Width(), h = Height();
  c->Font()->SetName(font_name);
  c->Font()->SetSize(font_size);
  c->Brush()->SetStyle(bsSolid);
  c->Pen()->SetStyle(psClear);
  const bool folded = group && group->folded;
  if (folded) {
    c->Brush()->SetColor(TColor(0x969696));
    c->FillRect(RECT{x, y + 2, x + w, y + h - 2});
  } else {
    for (int row = 2; row <= h - 3; ++row) {
      // Row 2 gives 214 for red and green and 244 for blue; in a header 18 high the last row, 15,
      // gives 175 and 205. The mask keeps each value in one byte: from row 74 on, red and green
      // would be negative and start again at 254.
      const int rg = (220 - 3 * row) & 0xFF;
      const int b = (250 - 3 * row) & 0xFF;
      // Red sits in the low byte and blue in the third, so row 2 packs to 0xF4D6D6.
      c->Brush()->SetColor(TColor(rg | rg << 8 | b << 16));
      c->FillRect(RECT{x, y + row, x + w, y + row + 1});
    }
  }
  c->Pen()->SetStyle(psSolid);
  // A clear brush lets the band show through behind the text, which would otherwise get a filled
  // box.
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(clBlack);
  c->TextOut(x + 2, y + 1, (folded ? "＋ " : "－ ") + name);
}

void TCtrlGroup::Draw() { DrawTo(Canvas(), 0, 0); }

void TCtrlGroup::LButtonDown(int, int, int) {
  if (!group) return;
  // The flag belongs to the group, so SaveConfig stores it and takes_part reads it. The header
  // itself still takes part when folded, which leaves something to press for unfolding.
  group->folded = !group->folded;
  Repaint();
  if (panel) panel->UpdateLayout();
}

// --- TPanelButton ------------------------------------------------------------------

TPanelButton::TPanelButton(TComponent* owner) : TGraphicControl2(owner) {}

void TPanelButton::Draw() {
  TCanvas* c = Canvas();
  const bool shown = panel && panel->Visible();
  // Icons 4 and 3 are "tool_panel_visible1" and "tool_panel_visible0".
  paint::c_sgui_host* host = paint::get_sgui_host();
  paint::c_dib24* icon = host ? host->icon_dib(shown ? 4 : 3) : nullptr;
  if (icon) {
    paint::blit_dib(paint::get_canvas_dc(c), icon, 0, 0);
    return;
  }
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(RECT{0, 0, Width(), Height()});
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(clBlack);
  c->TextOut(0, 0, shown ? "○" : "_");
}

void TPanelButton::LButtonDown(int, int, int) {
  if (!panel) return;
  // ShowChanged runs the parent area's layout code, so the guard is set up before anything changes
  // and the button is repainted only if it still exists.
  TObjectGuard alive(this);
  panel->visible = !panel->visible;
  panel->SetVisible(panel->visible);
  // Runs when the panel is being hidden as well. It goes by the group flags, not the panel's, so
  // the controls of shown groups stay alive while the panel is hidden.
  panel->RebuildControls();
  panel->ShowChanged();
  if (alive.Alive()) Repaint();
}

}  // namespace sgui
