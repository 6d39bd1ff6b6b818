// Runs a command by its id: every menu item, key binding, tool-box button and
// script call names one. An exception from the command ends in one message box,
// "Unknown Error", and goes no further.
//
// What runs so far: the tool commands (0x8C01 … 0x8C60 select a tool), the
// brush shape commands 36001 … 36006, the line-eraser switch 0x9082, the
// layer-mask painting switch 0x8570, deselect 0x8602 and the free transform
// 33572. Other ids do nothing until their handlers join.
#pragma once

namespace paint {

void execute_command(int id);

// Whether the command can run now (menus, buttons and the plug-in grey out the
// others). So far only the layer commands depend on anything: they need an
// active picture, deleting a layer needs a deletable current layer and merging
// down a layer that can merge. Every other command is enabled.
bool is_command_enabled(int id);

}  // namespace paint
