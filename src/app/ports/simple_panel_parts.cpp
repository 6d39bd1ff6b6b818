/*
 * Holds one plain pointer, null at first, through which the visibility calls reach the panel. The
 * panel is not owned, so it must be unregistered before it is destroyed.
 */
#include "app/ports/simple_panel_parts.h"

namespace paint {

namespace {

c_simple_panel_parts* the_panel = nullptr;

}  // namespace

c_simple_panel_parts* get_simple_panel() { return the_panel; }

void set_simple_panel(c_simple_panel_parts* panel) { the_panel = panel; }

bool is_simple_panel_part_visible(int command_id) { return the_panel && the_panel->is_part_visible(command_id); }

void set_simple_panel_part_visible(int command_id, bool visible) {
  if (the_panel) the_panel->set_part_visible(command_id, visible);
}

}  // namespace paint
