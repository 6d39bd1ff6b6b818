/*
 * Maps a fill's texture setting to a bitmap through the brush manager, with one shared lookup
 * behind the four getters. The setting is read again at each call, and callers must expect null.
 */
#include "brush/fill/fill_textures.h"

#include <string>

#include "base/settings/tool_params.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "brush/fill/fill_options.h"

namespace paint {

namespace {

c_bitmap<unsigned char>* texture_for(int setting, int16_t own_tool) {
  const std::string text = get_tool_param_text(setting, fill_texture_none);
  if (text == fill_texture_none) return nullptr;
  c_brush_mgr* mgr = get_brush_mgr();
  if (!mgr) return nullptr;
  // "None" has already returned, so an unknown text ends up with the fill's own tool.
  c_brush* brush = mgr->brush_for_tool(text == fill_texture_brush ? 2 : own_tool);
  return brush ? brush->get_texture_bitmap() : nullptr;
}

}  // namespace

c_bitmap<unsigned char>* get_fill_texture() { return texture_for(10604, 15); }
c_bitmap<unsigned char>* get_lasso_fill_texture() { return texture_for(10304, 13); }
c_bitmap<unsigned char>* get_lasso_fill_texture2() { return texture_for(10314, 33); }
c_bitmap<unsigned char>* get_bucket_texture() { return texture_for(10209, 8); }

}  // namespace paint
