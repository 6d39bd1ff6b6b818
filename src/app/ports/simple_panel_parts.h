// The all-in-one panel of panel window 1, as the window commands reach it: its
// colour part (command cmd::window_simple_panel_color), brush part 1
// (cmd::window_simple_panel_brush_1) and brush part 2
// (cmd::window_simple_panel_brush_2) are shown or hidden by those commands,
// which are ticked while the part shows. There is at most one such panel in the
// program; it registers itself here while it lives.
// Filled in the program by TSimplePanel1B (panels/brush/simple_panel.h).
#pragma once

namespace paint {

class c_simple_panel_parts {
public:
  virtual ~c_simple_panel_parts() = default;
  // Whether the part of the command id shows; false for another id or a part
  // the panel lacks.
  virtual bool is_part_visible(int command_id) const = 0;
  // Shows or hides the part and lays the panel out again.
  virtual void set_part_visible(int command_id, bool visible) = 0;
};

// The registered panel, or null. Registering null (or another panel) drops
// the one before.
c_simple_panel_parts* get_simple_panel();
void set_simple_panel(c_simple_panel_parts* panel);

// False, and nothing, without a panel.
bool is_simple_panel_part_visible(int command_id);
void set_simple_panel_part_visible(int command_id, bool visible);

}  // namespace paint
