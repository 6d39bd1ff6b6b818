// What the application's key routing needs of the command system. The
// commands sit beside the application and include it, never the other way, so
// they add one c_command_host to the services and the application reaches
// them through it.
// Filled in the program by c_app_command_host (commands/command_host.cpp).
#pragma once

namespace paint {

class c_command_host {
public:
  virtual ~c_command_host() = default;
  // Runs a command (commands/execute_command.h).
  virtual void execute_command(int id) = 0;
  // The command bound to the key combination, cmd::none when none.
  virtual int get_command_for_key(int key, bool ctrl, bool shift, bool alt) = 0;
};

// The command host among the services, or null.
c_command_host* get_command_host();

}  // namespace paint
