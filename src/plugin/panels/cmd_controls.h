// Controls bound to one of the program's numbered commands (its id less
// 0x8000): they run the command and mirror its enabled (and checked) state,
// which they poll on every idle tick.
#pragma once

#include "plugin/listeners.h"
#include "plugin/toolkit/l_button.h"

namespace kvplus {

// Runs its command on every release, wherever the pointer is, then closes
// any popup it may sit in.
class CmdButton : public LButton, public IdleHandlerLow {
public:
  explicit CmdButton(int command);
  void released() override;
  // Enabled follows the command's enabled state.
  void on_idle(int64_t deadline) override;

  int command;
};

// An 18 × 18 icon button; its icon is the command's file under the program
// folder, loaded with the device resources.
class CmdBitmapButton : public CmdButton {
public:
  explicit CmdBitmapButton(int command) : CmdButton(command) {}
  // Runs the command only (these buttons sit in panels, not popups).
  void released() override;
  void create_device_resources(LGraphics* g) override;
  void release_device_resources() override;
};

// A check box that runs its command when toggled and then shows the
// program's checked state, not its own toggle.
class CmdCheckBox : public LCheckBox, public IdleHandlerLow {
public:
  explicit CmdCheckBox(int command, std::string caption = "") : LCheckBox(std::move(caption)), command(command) {}
  void toggled() override;
  void on_idle(int64_t deadline) override;

  int command;
};

}  // namespace kvplus
