// The one entry through which a command runs, and the two questions menus,
// buttons, panels and the plug-in ask before they offer one.
//
// A command id's high byte names its group (0x82 file, 0x83 edit, 0x84 image,
// 0x85 layer, 0x86 selection, 0x87 path, 0x89 sample brushes, 0x8B view, 0x8C
// tools, 0x8D window, 0x8E help, 0x90 options, 0x91 menu scripts, 0x9B
// reserved); a group covers 0xGG00 … 0xGGFE, so an id ending in FF belongs to
// none. The ids of the command objects (command.h) are decided by their
// objects alone. Commands that change a picture or the tool are disabled while
// the left button is held on the active canvas view, so nothing interrupts a
// stroke or a drag.
#pragma once

namespace paint {

// Runs the command when it is enabled: a command object when the id has one
// (its own test, no picture scope); otherwise the sound, the active picture
// told the command for as long as it runs (0 for view, window and option ids
// but cmd::option_crop_to_division), the group's handler. The free transform
// (cmd::edit_free_transform) commits a floating selection first. A conversion
// error (a dialog's number refused) ends in one box with its own message; any
// other exception in one "Unknown Error" box; neither goes further.
void execute_command(int id);
// Id 0 is enabled (and runs nothing). With a vector layer current only the
// ids of is_allowed_on_vector_layer can be.
bool is_command_enabled(int id);
// The check mark of menu items and plug-in buttons.
bool is_command_checked(int id);

// Undo, redo, the brush tool and size steps, the file, layer, view (but
// mirror vertical, cmd::view_mirror_vert), window and help groups, vector auto
// deselect and the freehand and curve brush shapes.
bool is_allowed_on_vector_layer(int id);
// Whether the active picture is told the id while it runs.
bool uses_picture_command_scope(int id);
// The command's sound, if it has one (sounds.h).
void play_command_sound(int id);

}  // namespace paint
