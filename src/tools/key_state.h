// Which modifier keys are down, as the tools and key bindings see them. The
// application's key handling and the tool state's polling keep it; tools and
// views read it to test an exact modifier combination.
#pragma once

#include <string_view>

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

// Whether state is exactly the combination the text names: each of the seven
// flags equals whether its word ("alt", "shift", "ctrl", "space", "muhenkan",
// "henkan_", "katakana") occurs in the text. "ctrl" is false while Ctrl and
// Shift are both down.
bool key_state_matches(const c_key_state& state, std::string_view text);

}  // namespace paint
