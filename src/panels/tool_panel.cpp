/*
 * Builds the palette from a fixed table and arranges it in two lanes. Each button polls the
 * current tool on idle and repaints itself on a change, so nothing has to tell the palette about a
 * switch. SetLayoutWidth picks the cell size from the settings, lets Layout load icons and place
 * the buttons, then adjusts the outer size.
 */
#include "panels/tool_panel.h"

#include "base/ids/cmd_ids.h"
#include "base/settings/ui_config.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "tools/tool_data.h"

namespace paint {

const TToolPanel::button_spec TToolPanel::buttons_table[14] = {
    {13, cmd::tool_lasso, "lasso.bmp"},
    {15, cmd::tool_rect_select, "rect_sel.bmp"},
    {1, cmd::tool_hand, "hand.bmp"},
    {9, cmd::tool_zoom, "zoom.bmp"},
    {10, cmd::tool_rotate, "rotate.bmp"},
    {4, cmd::tool_move, "move.bmp"},
    {7, cmd::tool_magic_wand, "magic_wand.bmp"},
    {8, cmd::tool_bucket, "bucket.bmp"},
    {5, cmd::tool_sel_brush, "sel_brush.bmp"},
    {6, cmd::tool_sel_erase, "sel_erase.bmp"},
    {2, cmd::tool_brush, "brush.bmp"},
    {3, cmd::tool_erase, "erase.bmp"},
    {11, cmd::tool_spuit, "spuit.bmp"},
    {17, cmd::tool_gradation, "gradation.bmp"},
};

TKVToolButton::TKVToolButton(TComponent* owner, int tool_id, int command)
    : TCommandButton(owner), tool_id(short(tool_id)) {
  this->command = command;
  run_on_press = true;
}

void TKVToolButton::IdleUpdate() {
  const bool now = get_current_tool_id() == tool_id;
  if (now == down) return;
  down = now;
  Invalidate();
}

TToolPanel::TToolPanel(TComponent* owner) : TWinControl2(owner) {
  for (const button_spec& s : buttons_table) {
    auto* b = new TKVToolButton(this, s.tool_id, s.command);
    b->SetParent(this);
    buttons.push_back(b);
  }
}

TKVToolButton* TToolPanel::button_of(int tool_id) const {
  for (TKVToolButton* b : buttons)
    if (b->tool_id == tool_id) return b;
  return nullptr;
}

void TToolPanel::SetLayoutWidth(int width) {
  if (get_ui_config_int("button_size", 18) > 23)
    Layout(25, 3);
  else
    Layout(18, 1);
  // Layout has just reset the height, so the 4 extra pixels do not add up over repeated calls. The
  // given width replaces the one Layout chose.
  SetHeight(Height() + 4);
  SetWidth(width);
}

void TToolPanel::Layout(int s, int kind) {
  icon_size = kind;
  if (loaded_icon_size_ != kind) {
    const std::string folder = kind == 3 ? "normal/" : "small/";
    // Icons and buttons are matched by index, which holds because the constructor adds one button
    // per table row, in order.
    for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->LoadIcon(folder + buttons_table[i].icon);
    loaded_icon_size_ = kind;
  }
  // Seven pairs along the length in four groups (selection, painting, fill,
  // view), 2 pixels between groups.
  struct pair_step {
    int advance;  // added to the previous offset
    int first, second;
  };
  // With s = 18 the offsets come to 0, 20, 38, 58, 76, 96 and 114, and the length to 114 + 18 + 2
  // = 134. Each id here must also be in buttons_table, since the button found is used directly.
  const pair_step pairs[7] = {{0, 13, 15}, {s + 2, 3, 2}, {s, 6, 5}, {s + 2, 8, 7},
                              {s, 17, 11}, {s + 2, 10, 4}, {s, 1, 9}};
  int r = 0;
  for (const pair_step& p : pairs) {
    r += p.advance;
    for (int c = 0; c < 2; ++c) {
      TKVToolButton* b = button_of(c == 0 ? p.first : p.second);
      const int cross = c * s;
      if (vertical)
        set_control_bounds(b, cross, r, s, s);
      else
        set_control_bounds(b, r, cross, s, s);
    }
  }
  const int length = r + s + 2, thickness = 2 * s + 2;
  if (vertical)
    SetBounds(Left(), Top(), thickness, length);
  else
    SetBounds(Left(), Top(), length, thickness);
}

}  // namespace paint
