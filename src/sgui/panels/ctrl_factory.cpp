/*
 * Turns a panel entry's control id into a new control without a parent. Ids are tried in a fixed
 * order: the group header, the layer list, the row table, the single id 2562, the brush parameter
 * range, and last the maker found among the services. The header and the layer list need no maker;
 * the other ids, rows included, come to null without one.
 */
#include "sgui/panels/ctrl_factory.h"

#include "base/services.h"
#include "base/settings/ui_config.h"
#include "brush/record/brush_param.h"
#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/h2_ctrl.h"
#include "sgui/layers/layer_ctrls.h"
#include "sgui/panels/ctrl_list.h"
#include "sgui/panels/kv_panel.h"

namespace paint {

namespace {

// A row of two brush parameter controls (left, right: parameter ids; a left
// of -1 is the "T effect" label).
struct h2_row {
  int id;
  int left, right;
  double split;
  int top1, bottom1, top2, bottom2;
};

constexpr h2_row kRows[] = {
    {2561, bp::correct, bp::k_correct, 0.5, 0, 0, 2, 0},
    {2570, bp::texture, bp::invert_texture, 0.6, 0, 0, 4, 0},
    {2571, bp::blend_mode, bp::type, 0.5, 1, 1, 1, 1},
    {2572, bp::min_size, bp::min_opacity, 0.5, 0, 0, 0, 0},
    {2573, bp::bezier, bp::antialias, 0.5, 0, 0, 0, 0},
    {2574, bp::spray, bp::outline, 0.5, 0, 0, 0, 0},
    {2577, -1, bp::texture_effect, 0.3, 2, 0, 1, 1},
};

TControl* brush_param_control(c_panel_ctrl_maker* maker, int param) {
  return maker ? maker->create_control(2048 + param) : nullptr;
}

// Null unless both sides can be made: half a row would look like a fault.
TControl* create_row(const h2_row& r, c_panel_ctrl_maker* maker) {
  TControl* left = nullptr;
  if (r.left < 0) {
    auto* label = new TLabel(nullptr);
    label->SetCaption(ui_language_english() ? "T effect" : "T 効果");
    left = label;
  } else {
    left = brush_param_control(maker, r.left);
  }
  TControl* right = brush_param_control(maker, r.right);
  // Deleting null does nothing, so this frees whichever half was made; neither has a parent yet
  // that would free it.
  if (!left || !right) {
    delete left;
    delete right;
    return nullptr;
  }
  auto* row = new sgui::TH2Ctrl(nullptr);
  row->left = left;
  row->right = right;
  left->SetParent(row);
  right->SetParent(row);
  row->split_ratio = r.split;
  row->top1 = r.top1;
  row->bottom1 = r.bottom1;
  row->top2 = r.top2;
  row->bottom2 = r.bottom2;
  return row;
}

}  // namespace

c_panel_ctrl_maker* get_panel_ctrl_maker() {
  c_services* s = get_services();
  return s ? s->find<c_panel_ctrl_maker>() : nullptr;
}

TControl* create_panel_control(c_ctrl_info& entry) {
  c_panel_ctrl_maker* maker = get_panel_ctrl_maker();
  const int id = entry.id;
  if (id == kCtrlGroupHeader) {
    auto* header = new sgui::TCtrlGroup(nullptr);
    header->SetHeight(get_ui_config_int("group_height", 18));
    header->font_size = get_ui_config_int("group_font_size", 9);
    header->font_name = get_ui_config_string("group_font_name", "MSゴシック");
    header->group = entry.group;
    header->panel = entry.group ? entry.group->panel : nullptr;
    return header;
  }
  if (id == 4097) {
    auto* list = new sgui::TLayerCtrls(nullptr);
    list->SetHeight(0);
    return list;
  }
  // The row ids run from 2561 to 2577, above the parameter range tested below, so neither test can
  // take an id meant for the other.
  for (const h2_row& r : kRows)
    if (r.id == id) return create_row(r, maker);
  if (id == 2562) return brush_param_control(maker, bp::correct_strength);
  // The offset is taken off here and put back by brush_param_control: id 2050 becomes parameter 2,
  // and the maker is asked for 2050 again.
  if (id >= 2048 && id <= 2302) return brush_param_control(maker, id - 2048);
  return maker ? maker->create_control(id) : nullptr;
}

}  // namespace paint
