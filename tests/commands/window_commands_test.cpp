// The window group's command that brings the key-assignment window forward.
#include <gtest/gtest.h>

#include "../support/test_util.h"
#include "app/keys/key_form.h"
#include "app/paint_app.h"
#include "base/services.h"
#include "commands/config.h"
#include "commands/execute_command.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"

namespace {

using namespace paint;

TEST(WindowCommandsTest, TheKeyWindowCommandShowsItWhenItExists) {
  Application->Initialize();
  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  test_hooks().program_folder = dir.path();
  test_hooks().message_box = [](const message_box_call&) { return IDOK; };
  c_services services;
  add_config_services(services);
  c_paint_app* app = add_app_services(services);

  // Before start-up made it, the command is enabled and does nothing.
  EXPECT_TRUE(is_command_enabled(0x8D21));
  execute_command(0x8D21);
  app->key_form = new TKeyForm(nullptr);
  ASSERT_FALSE(app->key_form->Visible());
  execute_command(0x8D21);
  EXPECT_TRUE(app->key_form->Visible());
  EXPECT_TRUE(test_hooks().message_box_log.empty());
  services.remove<c_paint_app>();
}

}  // namespace
