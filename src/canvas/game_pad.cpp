/*
 * Loads an optional game-pad library at run time and reads a pad through the function pointers it
 * exports. Loading fills one shared record, polling calls through it and unloading empties it, so
 * the pointers are good only between those two calls. The motion flag is separate: polling does
 * not touch it, and callers set it themselves.
 */
#include "canvas/game_pad.h"

#include <filesystem>

#include "base/settings/param_registry.h"
#include "platform/core/library.h"
#include "platform/core/paths.h"

namespace paint {

namespace {

constexpr int game_pad_switch_param = 30625;

using state_fn = int (*)(int);
using thumb_fn = int16_t (*)();
using buttons_fn = uint16_t (*)();

// The library and its functions; all null while none is bound.
struct xinput_library {
  HMODULE module = nullptr;
  state_fn get_state = nullptr;
  thumb_fn thumb_rx = nullptr, thumb_ry = nullptr, thumb_lx = nullptr, thumb_ly = nullptr;
  buttons_fn buttons = nullptr;
};

xinput_library xinput;
bool in_motion = false;

// Needs xinput.module set beforehand and gives null for a name that is not exported. The cast is
// unchecked, so F must match the exported function's real signature.
template <class F>
F bind(const char* name) {
  return reinterpret_cast<F>(GetProcAddress(xinput.module, name));
}

}  // namespace

void load_xinput_plugin() {
  if (xinput.module) return;
  const std::string path = get_kv_dir() + "/plugin/kv_xinput" + kLibExt;
  std::error_code ec;
  // The error_code form reports a file system error as "not a regular file" instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return;
  xinput.module = LoadLibraryEx(path.c_str(), nullptr, 0);
  if (!xinput.module) return;
  xinput.get_state = bind<state_fn>("get_state");
  xinput.thumb_rx = bind<thumb_fn>("get_thumb_rx");
  xinput.thumb_ry = bind<thumb_fn>("get_thumb_ry");
  xinput.thumb_lx = bind<thumb_fn>("get_thumb_lx");
  xinput.thumb_ly = bind<thumb_fn>("get_thumb_ly");
  xinput.buttons = bind<buttons_fn>("get_buttons");
}

void unload_xinput_plugin() {
  if (xinput.module) FreeLibrary(xinput.module);
  // Clearing the whole record leaves no pointer into the freed library and lets a later load start
  // afresh.
  xinput = xinput_library{};
  in_motion = false;
}

int poll_game_pad(int index, c_game_pad_state& out) {
  // get_state runs before the sticks and buttons are read, since they report what it last fetched.
  // On -1, out is left untouched.
  if (!xinput.module || !xinput.get_state || xinput.get_state(index) != 0) return -1;
  auto thumb = [](thumb_fn f) { return f ? f() : int16_t(0); };
  out.left_x = thumb(xinput.thumb_lx);
  out.left_y = thumb(xinput.thumb_ly);
  out.right_x = thumb(xinput.thumb_rx);
  out.right_y = thumb(xinput.thumb_ry);
  out.buttons = xinput.buttons ? xinput.buttons() : 0;
  return 0;
}

bool game_pad_enabled() { return get_param_bool(game_pad_switch_param); }
bool game_pad_in_motion() { return in_motion; }
void set_game_pad_in_motion(bool moving) { in_motion = moving; }

}  // namespace paint
