// A deferred action: posted with post_app_message (sgui_host.h), run and
// deleted by the application's next idle step, in posting order. Code that must
// not act inside the event it handles (closing the tab whose button was
// clicked) posts one.
#pragma once

namespace paint {

class c_app_message {
public:
  virtual ~c_app_message() = default;
  virtual void run() {}
};

}  // namespace paint
