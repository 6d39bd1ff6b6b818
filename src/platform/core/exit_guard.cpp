#include "platform/core/exit_guard.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace paint {

namespace {

// The guards alive now; exit() may come on any thread.
std::atomic<int> guards{0};

// Exit handlers run last registered first: registered when the first guard
// is made, after the static objects made before it, this one runs before
// their destructors.
void end_at_once(int status, void*) {
  if (guards.load() == 0) return;
  std::fflush(nullptr);
  ::_exit(status);
}

}  // namespace

c_exit_guard::c_exit_guard() {
  // on_exit (not atexit) hands the handler the status exit() was given.
  static const bool registered = ::on_exit(end_at_once, nullptr) == 0;
  (void)registered;
  ++guards;
}

c_exit_guard::~c_exit_guard() { --guards; }

}  // namespace paint
