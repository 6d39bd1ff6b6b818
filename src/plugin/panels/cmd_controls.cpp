/*
 * Runs program commands and mirrors their state by polling. On an idle tick a control asks for the
 * command's pair of states, takes element 0 as enabled and element 1 as checked, and redraws only
 * when the answer differs from what it shows.
 */
#include "plugin/panels/cmd_controls.h"

#include "plugin/graphics/l_graphics.h"
#include "plugin/host_functions.h"
#include "plugin/toolkit/popup_manager.h"

namespace kvplus {

namespace {

void show_enabled(LControl& c, int command) {
  int state[2];
  host_get_command_state(command, state);
  const unsigned char enabled = state[0] != 0;
  if (enabled != c.enabled) {
    c.enabled = enabled;
    c.invalidate();
  }
}

void show_checked(LCheckBox& c, int command) {
  int state[2];
  host_get_command_state(command, state);
  const unsigned char checked = state[1] != 0;
  if (checked != c.is_checked) {
    c.is_checked = checked;
    c.invalidate();
  }
}

}  // namespace

CmdButton::CmdButton(int command) : command(command) {
  width = 18;
  height = 18;
}

void CmdButton::released() {
  host_exec_command(command);
  hide_popups();
}

void CmdButton::on_idle(int64_t) { show_enabled(*this, command); }

void CmdBitmapButton::released() { host_exec_command(command); }

void CmdBitmapButton::create_device_resources(LGraphics* g) { set_icon(g->load_bitmap(get_icon_file_name(command))); }

void CmdBitmapButton::release_device_resources() { set_icon(nullptr); }

void CmdCheckBox::toggled() {
  host_exec_command(command);
  // Read back at once rather than on the next idle tick, so a command that left the program's
  // state alone also leaves the box as it was.
  show_checked(*this, command);
}

void CmdCheckBox::on_idle(int64_t) {
  show_checked(*this, command);
  show_enabled(*this, command);
}

}  // namespace kvplus
