// The wand's and the bucket's settings, read from the tool-parameter registry
// at the moment of the click (the texture choices, which are plain texts, from
// the main settings store). The bucket has no gap
// settings of its own and uses the wand's.
#pragma once

#include <string>

#include "brush/fill/seed_fill.h"

namespace paint {

// The texture choice texts.
inline constexpr const char* fill_texture_none = "なし";
inline constexpr const char* fill_texture_brush = "ﾌﾞﾗｼﾃｸｽﾁｬ";
inline constexpr const char* fill_texture_bucket = "ﾊﾞｹﾂﾃｸｽﾁｬ";

// Settings 10101 … 10112 (limit and result boxes left at 0).
c_seed_fill_options read_wand_options();
// Settings 10201 … 10211 and the wand's 10109, 10110.
c_seed_fill_options read_bucket_options();
// The bucket's opacity, setting 10205: 0 … 256, default 256.
int read_bucket_opacity();
// The texture choices: wand 10108, bucket 10209 (default "なし").
std::string read_wand_texture();
std::string read_bucket_texture();

// The wand takes the simple path (straight into the selection) when antialias,
// expand, close gaps, use selection and target are all off or 0.
bool wand_is_simple(const c_seed_fill_options& options);

}  // namespace paint
