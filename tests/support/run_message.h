// A deferred action for whole-program tests: posted with post_app_message,
// it runs a function when the program's idle step reaches it.
#pragma once

#include <functional>
#include <utility>

#include "sgui/app_message.h"

namespace kvtest {

class c_run : public paint::c_app_message {
public:
  explicit c_run(std::function<void()> fn) : fn_(std::move(fn)) {}
  void run() override { fn_(); }

private:
  std::function<void()> fn_;
};

}  // namespace kvtest
