/*
 * Turns blend mode keys into display names and names back into keys by linear search of two
 * constant tables. The short table serves both directions, so its strings must stay distinct
 * between rows; the long one only answers get_blend_mode_name. The UI language is read on each
 * lookup, so a language switch needs no refresh here.
 */
#include "picture/blend_mode_names.h"

#include "picture/blend_funcs.h"
#include "picture/ports/mode_flags.h"
#include "raster/blend/blend_key.h"

namespace paint {

namespace {

struct mode_name {
  uint32_t key;
  const char* english;
  const char* japanese;
};

// In the order a name is looked up.
constexpr mode_name mode_names[] = {
    {blend_keys::norm, "normal", "通常"},
    {blend_keys::mul, "multi", "乗算"},
    {blend_keys::lddg, "add", "加算"},
    {blend_keys::scrn, "screen", "スクリーン"},
    {blend_keys::over, "overlay", "オーバーレイ"},
    {blend_keys::colr, "color", "カラー"},
    {blend_keys::qass, "?", "?"},
    {blend_keys::pass, "pass", "通過"},
};

// Not searched by blend_mode_from_name, so a row added here alone gets no way back from its name.
constexpr mode_name full_names[] = {
    {blend_keys::norm, "normal", "通常"},
    {blend_keys::pass, "pass", "通過"},
    {blend_keys::mul, "multiply", "乗算"},
    {blend_keys::scrn, "screen", "スクリーン"},
    {blend_keys::lddg, "add", "加算"},
    {blend_keys::sub, "subtract", "減算"},
    {blend_keys::colr, "color", "カラー"},
    {blend_keys::over, "overlay", "オーバーレイ"},
    {blend_keys::slit, "soft light", "ソフトライト"},
    {blend_keys::hlit, "hard light", "ハードライト"},
    {blend_keys::vlit, "vivid light", "ビビッドライト"},
    {blend_keys::llit, "linear light", "リニアライト"},
    {blend_keys::plit, "pin light", "ピンライト"},
    {blend_keys::div, "color dodge", "覆い焼きカラー"},
    {blend_keys::idiv, "color burn", "焼き込みカラー"},
    {blend_keys::lbrn, "linear burn", "焼き込み（リニア)"},
    {blend_keys::dark, "darken", "比較(暗)"},
    {blend_keys::lite, "lighten", "比較(明)"},
    {blend_keys::diff, "difference", "差の絶対値"},
    {blend_keys::smud, "exclusion", "除外"},
};

}  // namespace

std::string get_blend_mode_name(uint32_t key) {
  for (const mode_name& m : full_names)
    if (m.key == key) return ui_language_english() ? m.english : m.japanese;
  return "?";
}

std::string blend_mode_name(uint32_t key) {
  for (const mode_name& m : mode_names)
    if (m.key == key) return ui_language_english() ? m.english : m.japanese;
  return std::string();
}

std::string blend_mode_name(uint32_t key, const c_blend_func_data* func) {
  // With a record the key is ignored, even if it is not "qass".
  return func ? func->name : blend_mode_name(key);
}

uint32_t blend_mode_from_name(const std::string& text) {
  for (const mode_name& m : mode_names)
    if (text == m.japanese || text == m.english) return m.key;
  // Reached only when no row matches, so a table name wins over a plug-in mode of the same name.
  // "multi" gives mul above, but "multiply" comes here and gives norm unless a plug-in mode has
  // that name.
  return find_blend_func_by_name(text) ? blend_keys::qass : blend_keys::norm;
}

}  // namespace paint
