/*
 * Holds the shared modifier record and compares its flags with the words found in a text by plain
 * substring search.
 */
#include "tools/key_state.h"

namespace paint {

c_key_state key_state;

bool key_state_matches(const c_key_state& state, std::string_view text) {
  auto has = [&](std::string_view word) { return text.find(word) != std::string_view::npos; };
  // A text with none of these words matches only while all seven flags are false.
  return state.alt == has("alt") && state.shift == has("shift") && state.ctrl == has("ctrl") &&
         state.space == has("space") && state.muhenkan == has("muhenkan") && state.henkan == has("henkan_") &&
         state.katakana == has("katakana");
}

}  // namespace paint
