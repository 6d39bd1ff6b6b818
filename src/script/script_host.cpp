#include "script/script_host.h"

#include <stdexcept>

#include "base/ids/cmd_ids.h"
#include "base/services.h"
#include "commands/execute_command.h"
#include "commands/ports/script_link.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/core/string_list.h"
#include "script/engine.h"
#include "script/script_api_adapters.h"
#include "script/script_form.h"
#include "canvas/canvas_registry.h"
#include "canvas/canvas_view.h"

namespace paint {

namespace kas {

namespace {

n_angel_script* the_host = nullptr;

// The file's lines joined with line breaks; a file that cannot be opened
// raises the class library's open error.
std::string read_text(const std::string& path) {
  TStringList lines;
  lines.LoadFromFile(path);
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i) text += '\n';
    text += lines.Strings(i);
  }
  return text;
}

}  // namespace

n_angel_script* get_angel_script() { return the_host; }

std::string n_angel_script::script_folder() { return get_kv_dir() + "/script/"; }

n_angel_script::n_angel_script(console_maker make_console) : make_console_(std::move(make_console)) {
  the_host = this;
  run_command = [](int id) { execute_command(id); };
  on_run_end = [this] { end_run(); };
  try {
    load_menu_scripts();
    register_script_api(*this);
    c_module* kv = create_module("kv");
    const std::string path = script_folder() + "kv.kas";
    if (FileExists(path)) {
      add_section(kv, "test.kas", read_text(path));
      // Builds the script so its globals are initialised; the built flag
      // stays clear and nothing of it is called. A script that fails there,
      // or that the user stops with Escape, leaves the start-up going on.
      build(kv);
    }
    create_context();
  } catch (...) {
    the_host = nullptr;
    throw;
  }
}

n_angel_script::~n_angel_script() {
  abort_suspended();
  console_.reset();
  the_host = nullptr;
}

// A run that ends, fails or is aborted leaves no paint operation open and no
// view waiting for it.
void n_angel_script::end_run() {
  kas_end_open_paint();
  if (CanvasView* view = find_canvas(waiting_canvas)) {
    view->script_wait = false;
    view->script_prompt.clear();
  }
  waiting_canvas = -1;
}

c_script_console& n_angel_script::ensure_console() {
  if (!console_) console_ = make_console_ ? make_console_(*this) : make_script_form(*this);
  return *console_;
}

void n_angel_script::console_print(const std::string& line) {
  c_script_console& c = ensure_console();
  c.add_line(line);
  c.show();
}

void n_angel_script::show_script_window() { ensure_console().show(); }

void n_angel_script::run_console(const std::string& text) {
  const std::string name = "cosole" + std::to_string(++console_runs_);
  c_module* m = create_module(name);
  add_section(m, "console.kas", "void main() { " + text + " }");
  execute(name, "void main()");
}

}  // namespace kas

void resume_script() {
  if (kas::n_angel_script* host = kas::get_angel_script()) host->resume();
}

void abort_script() {
  if (kas::n_angel_script* host = kas::get_angel_script()) host->abort_suspended();
}

namespace kas {

void run_menu_script_command(int id) {
  if (n_angel_script* host = get_angel_script()) host->run_menu_script(id - cmd::script_first);
}

std::vector<std::string> menu_script_captions() {
  std::vector<std::string> captions;
  if (n_angel_script* host = get_angel_script())
    for (const auto& m : host->menu_scripts()) captions.push_back(m->caption);
  return captions;
}

namespace {

class c_host_script_link : public c_script_link {
public:
  void run_menu_script(int index) override {
    if (n_angel_script* host = get_angel_script()) host->run_menu_script(index);
  }
};

}  // namespace
}  // namespace kas

void add_script_link(c_services& services) {
  if (!services.find<c_script_link>()) services.add<c_script_link>(std::make_unique<kas::c_host_script_link>());
}

}  // namespace paint
