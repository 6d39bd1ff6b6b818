// The textures of the area fills: each reads one text setting and gives an
// 8-bit texture bitmap or none. "なし" gives none; "ﾌﾞﾗｼﾃｸｽﾁｬ" the texture of
// the brush tool's brush; any other text the texture of the fill's own tool's
// brush. A brush without texture gives none.
#pragma once

#include "raster/bitmap/bitmap.h"

namespace paint {

c_bitmap<unsigned char>* get_fill_texture();         // setting 10604, tool 15
c_bitmap<unsigned char>* get_lasso_fill_texture();   // setting 10304, tool 13
c_bitmap<unsigned char>* get_lasso_fill_texture2();  // setting 10314, tool 33
c_bitmap<unsigned char>* get_bucket_texture();       // setting 10209, tool 8

}  // namespace paint
