// The program's one script host: the engine host with the script API
// registered, the console, the menu scripts and the wait for a click. The
// application makes it last at start-up and deletes it first at shut-down.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/angel_script.h"
#include "script/menu_script.h"

namespace paint {

class c_services;

// Continues the script that waits for a click on a canvas view. Does nothing
// while there is no script host.
void resume_script();

// Ends the script waiting for a click without running more of it; nothing
// without a host or a waiting script.
void abort_script();

// Adds the link the commands reach the host through
// (commands/ports/script_link.h); it answers from the host while one exists.
void add_script_link(c_services& services);

namespace kas {

// Runs menu script id − cmd::script_first; nothing without a host.
void run_menu_script_command(int id);

// The menu scripts' caption paths in list order ("a/b" makes submenu a with
// item b); empty without a host.
std::vector<std::string> menu_script_captions();

// Where the console's lines go; the window is made on first use.
class c_script_console {
public:
  virtual ~c_script_console() = default;
  virtual void add_line(const std::string& text) = 0;
  virtual void show() = 0;
};

class n_angel_script : public c_angel_script {
public:
  using console_maker = std::function<std::unique_ptr<c_script_console>(n_angel_script&)>;

  // Reads the menu scripts, registers the script API, builds the start-up
  // script and makes the shared context. The console maker makes the console
  // on first use (the console window when empty).
  explicit n_angel_script(console_maker make_console = {});
  ~n_angel_script() override;

  // Makes the console when needed, appends the line and shows it.
  void console_print(const std::string& line) override;
  void show_script_window();
  // The console, or null before its first use.
  c_script_console* console() const { return console_.get(); }
  c_script_console& ensure_console();

  // One console run: module "cosole" + n, section "console.kas" wrapping the
  // text in "void main() { … }".
  void run_console(const std::string& text);

  // The menu scripts take the ids cmd::script_first … cmd::script_last in
  // turn; scripts past the last id are left out.
  void load_menu_scripts();
  void add_menu_script(const std::string& line);
  // Runs item index; an index outside the list throws "error".
  void run_menu_script(int index);
  const std::vector<std::unique_ptr<c_menu_script>>& menu_scripts() const { return menu_scripts_; }

  // The script folder: the program folder + "/script/".
  static std::string script_folder();

  // Runs a program command (kv_cmd); the command dispatcher unless replaced.
  std::function<void(int id)> run_command;

  // The canvas whose view waits for a click for the suspended script, −1.
  int waiting_canvas = -1;

private:
  void end_run();

  console_maker make_console_;
  std::unique_ptr<c_script_console> console_;
  std::vector<std::unique_ptr<c_menu_script>> menu_scripts_;
  int console_runs_ = 0;
};

// The one host, or null.
n_angel_script* get_angel_script();

// Registers the script API (types, functions, the command enum) with the host.
void register_script_api(n_angel_script& host);

}  // namespace kas
}  // namespace paint
