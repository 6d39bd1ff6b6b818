#include "script/menu_script.h"

#include <cctype>
#include <cstddef>
#include <stdexcept>

#include "base/ids/cmd_ids.h"
#include "platform/core/files.h"
#include "platform/core/string_list.h"
#include "script/engine.h"
#include "script/script_host.h"

namespace paint::kas {

namespace {

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The script menu has an id for this many items.
constexpr std::size_t kMaxMenuScripts = cmd::script_last - cmd::script_first + 1;

}  // namespace

void c_menu_script::parse(const std::string& line) {
  size_t i = 0;
  const size_t n = line.size();
  while (i < n && (is_name_char(line[i]) || line[i] == '.')) file_name += line[i++];
  while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
  while (i < n && is_name_char(line[i])) function_name += line[i++];
  const size_t hash = line.find('#', i);
  if (hash != std::string::npos) caption = line.substr(hash + 1);
}

void n_angel_script::add_menu_script(const std::string& line) {
  if (menu_scripts_.size() >= kMaxMenuScripts) return;
  auto m = std::make_unique<c_menu_script>();
  m->parse(line);
  menu_scripts_.push_back(std::move(m));
}

void n_angel_script::load_menu_scripts() {
  const std::string folder = script_folder();
  for (const char* list : {"menu/user_list.txt", "menu/list.txt"}) {
    if (!FileExists(folder + list)) continue;
    TStringList lines;
    lines.LoadFromFile(folder + list);
    for (int i = 0; i < lines.Count(); ++i) add_menu_script(lines.Strings(i));
  }
  for (int n = 1; n <= 9; ++n) {
    const std::string file = "test0" + std::to_string(n) + ".kas";
    if (!FileExists(folder + "menu/" + file) || menu_scripts_.size() >= kMaxMenuScripts) break;
    auto m = std::make_unique<c_menu_script>();
    m->file_name = file;
    m->function_name = "test";
    m->caption = "test" + std::to_string(n);
    menu_scripts_.push_back(std::move(m));
  }
}

// Each script file gets a module of its own, built once from the file's text
// read on its first run: menu scripts that define the same function names do
// not meet, and running one never runs another's code.
void n_angel_script::run_menu_script(int index) {
  if (index < 0 || index >= static_cast<int>(menu_scripts_.size())) throw std::runtime_error("error");
  const c_menu_script& item = *menu_scripts_[index];
  const std::string name = item.module_name.empty() ? "menu:" + item.file_name : item.module_name;
  c_module* m = create_module(name);
  if (!find_source(m, item.file_name)) {
    // Only names the list grammar allows reach here ("/" cannot); a name of
    // dots alone would name a folder, not a file under script/menu/.
    if (item.file_name.find_first_not_of('.') == std::string::npos) throw std::runtime_error("error");
    TStringList lines;
    lines.LoadFromFile(script_folder() + "menu/" + item.file_name);
    std::string text;
    for (int i = 0; i < lines.Count(); ++i) {
      if (i) text += '\n';
      text += lines.Strings(i);
    }
    add_section(m, item.file_name, text);
    m->built = false;
  }
  execute(name, "void " + item.function_name + "()");
}

}  // namespace paint::kas
