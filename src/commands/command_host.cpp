// The application reaches the commands through this host (app/ports/command_host.h):
// the settings owner adds it beside itself.
#include "app/ports/command_host.h"

#include "base/ids/cmd_ids.h"
#include "base/services.h"
#include "commands/config.h"
#include "commands/execute_command.h"

namespace paint {

namespace {

class c_app_command_host : public c_command_host {
public:
  void execute_command(int id) override { paint::execute_command(id); }
  int get_command_for_key(int key, bool ctrl, bool shift, bool alt) override {
    c_config* config = get_config();
    return config ? config->get_command_for_key(key, ctrl, shift, alt) : cmd::none;
  }
};

}  // namespace

void add_command_host(c_services& services) {
  if (!services.find<c_command_host>()) services.add<c_command_host>(std::make_unique<c_app_command_host>());
}

}  // namespace paint
