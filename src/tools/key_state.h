// Which modifier keys are down, as the tools and key bindings see them. The
// application's key handling and the tool state's polling keep it; tools and
// views read it to test an exact modifier combination.
#pragma once

namespace paint {

struct c_key_state {
  bool alt = false;
  bool shift = false;
  bool ctrl = false;
  bool space = false;
  bool muhenkan = false;
  bool henkan = false;
  bool katakana = false;  // nothing sets it: a binding naming it never matches
};

// The process-wide record; all false at start.
extern c_key_state key_state;

}  // namespace paint
