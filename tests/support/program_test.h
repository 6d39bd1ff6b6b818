// The fixture of a whole-program test: each test starts the program from a
// folder of its own, as a new user does, and every message box is answered
// "no" (the question to save a picture as it closes) and its text kept in
// `messages`, unless the test's own SetUp answers otherwise after calling
// this one.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "entry/program.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "program_run.h"
#include "test_util.h"

namespace kvtest {

class program_test : public ::testing::Test {
protected:
  void SetUp() override {
    paint::test_hooks().program_folder = dir.path();
    paint::test_hooks().message_box = [this](const paint::message_box_call& call) {
      messages.push_back(call.text);
      return IDNO;
    };
  }
  // Runs the program with the scenario and expects it to end well.
  void run(std::function<void()> scenario) {
    EXPECT_EQ(run_program_with(paint::program_start_hooks(), std::move(scenario)), 0);
  }

  paint::scoped_test_hooks hooks;
  temp_dir dir;
  std::vector<std::string> messages;  // the message boxes' texts, in order
};

}  // namespace kvtest
