// The handlers of each command group and their enabled tests, which
// execute_command and is_command_enabled dispatch to by the id's high byte
// (handlers/). Each handler is one switch on the id: an id it does not list is
// disabled and does nothing. Windows and dialogs are reached through
// c_command_ui (handlers/command_ui.h).
#pragma once

namespace paint {

void execute_file_command(int id);
bool is_file_command_enabled(int id);
void execute_edit_command(int id);
bool is_edit_command_enabled(int id);
void execute_image_command(int id);
bool is_image_command_enabled(int id);
void execute_layer_command(int id);
bool is_layer_command_enabled(int id);
void execute_select_command(int id);
bool is_select_command_enabled(int id);
void execute_path_command(int id);
bool is_path_command_enabled(int id);
// Tool commands are enabled while the canvas button is up.
void execute_tool_command(int id);
void execute_window_command(int id);
bool is_window_command_enabled(int id);
void execute_help_command(int id);
bool is_help_command_enabled(int id);
// Sample brushes are always enabled.
void execute_sample_brush_command(int id);
// Options and every id outside the groups; cmd::unassigned_first … _last are
// ignored.
void execute_option_command(int id);
bool is_option_command_enabled(int id);
// The menu scripts cmd::script_first … cmd::script_last; the script host runs
// them.
void run_menu_script_command(int id);

}  // namespace paint
