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

// Runs the command when it is enabled (a command object by its own test).
// A command that needs the layer pixels (needs_layer_pixels) first drops the
// active picture's floating selection into its layer, whoever runs it: the
// menu, a key, a button, a script or a plug-in. Then the sound, and a command
// object's own run (no picture scope); otherwise the active picture told the
// command for as long as it runs (0 for view, window and option ids but
// cmd::option_crop_to_division) and the group's handler. A conversion error
// (a dialog's number refused) ends in one box with its own message; any other
// exception in one "Unknown Error" box; neither goes further.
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
// Whether the command reads or changes the layer pixels, or the selection a
// folder's floating selection is dropped through, so that a floating
// selection must be dropped before it runs: every id of the file, edit,
// image, layer, selection and path groups but those that move the floating
// selection or the layer under it (the nudges, layer up and down, clipping
// to the layer below and its end: the selection moves with its layer), undo and
// redo (undo drops it itself, redo refuses while it floats), and those that
// only show, open or make something else (new, open, close, preferences, a
// new path, show the current layer only, paint the mask, show the selection,
// the inert submenus). The view, window, tool, help, sample-brush, menu-script
// and option groups keep it floating: a menu script's commands come here one
// by one, choosing a tool drops it itself, the crop to a division changes the
// canvas size, which drops it, and the dress-up export writes composites,
// which show it.
bool needs_layer_pixels(int id);
// Whether the active picture is told the id while it runs.
bool uses_picture_command_scope(int id);
// The command's sound, if it has one (sounds.h).
void play_command_sound(int id);

}  // namespace paint
