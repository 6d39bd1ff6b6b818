/*
 * Keeps a picture registered under its id from construction to destruction, and looks up layers by
 * name.
 */
#include "picture/cpicture.h"

#include "picture/anime_logger.h"
#include "picture/layer_list.h"
#include "platform/core/errors.h"
#include "raster/tiles/services.h"

namespace paint {

CPicture::CPicture(TileMgr* tile_mgr, int width, int height)
    : width(width), height(height), tile_mgr(tile_mgr) {
  // Refused before anything is registered or allocated.
  if (width < min_canvas_side || width > max_canvas_side || height < min_canvas_side ||
      height > max_canvas_side)
    throw_error();
  // A throw above skips the destructor, so registering only after the size check leaves no entry
  // behind.
  id = register_a_pic(this);
}

CPicture::~CPicture() {
  delete recorder;
  unregister_a_pic(id);
}

Layer* CPicture::find_layer(const std::string& text) {
  return layers ? layers->find_by_name(text) : nullptr;
}

}  // namespace paint
