// Display names of layer blend modes, in the UI language the mode flags choose,
// and the way back from a chosen name to a key.
//
//   key      English    Japanese
//   "norm"   normal     通常
//   "pass"   pass       通過
//   "mul "   multi      乗算
//   "lddg"   add        加算
//   "scrn"   screen     スクリーン
//   "over"   overlay    オーバーレイ
//   "colr"   color      カラー
//   "qass"   ?          ?        (a mode of a blend plug-in library)
//
// A plug-in mode is the key "qass" together with its function record; its
// display name is the record's.
#pragma once

#include <cstdint>
#include <string>

namespace paint {

struct c_blend_func_data;

// The table's name of the key in the current language; empty for other keys.
std::string blend_mode_name(uint32_t key);
// The name a layer's mode is shown by: the plug-in record's name when there
// is a record, else blend_mode_name (key).
std::string blend_mode_name(uint32_t key, const c_blend_func_data* func);
// The key of a name of either language (compared byte for byte); "qass" for
// the display name of a blend plug-in mode; "norm" for anything else.
uint32_t blend_mode_from_name(const std::string& text);
// The name plug-ins and scripts are told for a key, from the full table of
// twenty keys (English "multiply" where the layer rows say "multi"), in the
// current language; "?" for any other key.
std::string get_blend_mode_name(uint32_t key);

}  // namespace paint
