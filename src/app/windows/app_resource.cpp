/*
 * Loads the icon bitmaps into an owned list and looks them up by id. Pointers handed out stay
 * owned by that list, so they last only until it is cleared or destroyed.
 */
#include "app/windows/app_resource.h"

#include "app/paint_app.h"
#include "codec/cx_image.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"

namespace paint {

c_app_resource::~c_app_resource() { clear(); }

void c_app_resource::load_icons() {
  // The position in this array is the icon's id.
  static const char* const kFiles[] = {"layer_visible0.bmp", "layer_visible1.bmp", "popup_menu.bmp",
                                       "tool_panel_visible0.bmp", "tool_panel_visible1.bmp"};
  const std::string folder = get_kv_dir() + "/icon/";
  for (int id = 0; id < 5; ++id) add_icon(id, folder + kFiles[id]);
  // 0x00BBGGRR
  if (c_dib24* eye = get_icon(3)) eye->replace_color(0xB4B4B4, 0xFFFFFF);
  // The new colour comes first, the replaced one second: 0x967878 is blue 150, green 120, red 120.
  if (c_dib24* eye = get_icon(4)) eye->replace_color(0x967878, 0xFFFFFF);
}

bool c_app_resource::add_icon(int id, const std::string& path) {
  if (!FileExists(path)) return false;
  auto dib = std::make_unique<c_dib24>();
  if (!load_image_to_dib24(dib.get(), path)) return false;
  auto entry = std::make_unique<c_dib_resource>();
  entry->id = id;
  entry->dib = std::move(dib);
  // Added without looking for the id: a second icon with the same id stays hidden behind the
  // first.
  entries.push_back(std::move(entry));
  return true;
}

c_dib24* c_app_resource::get_icon(int id) const {
  for (const auto& e : entries)
    if (e->id == id) return e->dib.get();
  return nullptr;
}

void c_app_resource::clear() { entries.clear(); }

c_dib24* get_icon_dib(int id) {
  c_paint_app* app = get_app();
  return app ? app->app_resource.get_icon(id) : nullptr;
}

}  // namespace paint
