// The status text of a wand or bucket click, held for the length of the
// action: "マジックワンド x=… y=…" or "バケツ x=… y=…". Nothing on screen
// shows it; it goes to the debug log, where a slow fill can be told from the
// click that started it.
#pragma once

#include <string>

namespace paint {

class c_status_puts {
public:
  explicit c_status_puts(const std::string& text);
  c_status_puts(const c_status_puts&) = delete;
  c_status_puts& operator=(const c_status_puts&) = delete;
};

// The texts of the two actions at the clicked pixel.
std::string magic_wand_status(int x, int y);
std::string bucket_fill_status(int x, int y);

}  // namespace paint
