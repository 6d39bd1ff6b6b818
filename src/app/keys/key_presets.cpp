/*
 * Loads the key presets into a service at start-up and writes them back at exit. Reading and
 * writing walk the same fields in the same order, and since no field carries a tag or a record
 * length, the two record functions must change together. The tables are edited in place between
 * load and save, so whatever they hold at exit is what gets stored.
 */
#include "app/keys/key_presets.h"

#include "app/services/message_box.h"
#include "base/files/atomic_file.h"
#include "base/services.h"
#include "base/files/stream.h"
#include "platform/core/debug.h"
#include "platform/core/files.h"
#include "platform/core/legacy_text.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/gui/vcl/dialogs.h"

namespace paint {

namespace {

constexpr int kVersion = 2;

// The plain-table keys whose tenth flag a new table clears.
constexpr int kClearedTenth[] = {'T', 'R', 'V', 'C', 'E', 'F', 'W', 'D', 'G'};

void read_rgb(c_read_stream& s, Rgb& c) {
  c.r = s.read_byte();
  c.g = s.read_byte();
  c.b = s.read_byte();
}

void write_rgb(c_write_stream& s, const Rgb& c) {
  s.write_byte(c.r);
  s.write_byte(c.g);
  s.write_byte(c.b);
}

// Every text passes through this, including those this code wrote as UTF-8, so the decoding has to
// leave UTF-8 text intact.
std::string read_text(c_read_stream& s) { return decode_legacy_text(s.read_string()); }

}  // namespace

void read_key_preset(int version, c_read_stream& s, c_key_cmd2& p) {
  p.enabled = s.read_bool();
  p.temporary = s.read_bool();
  // Spare flags are read as bytes, not bools, so a value such as 7 comes back out unchanged on
  // saving.
  for (uint8_t& f : p.spare_flags) f = s.read_byte();
  p.apply_color = s.read_bool();
  p.apply_back_color = s.read_bool();
  p.apply_brush = s.read_bool();
  p.apply_layer = s.read_bool();
  p.tenth_flag = s.read_byte();
  for (double& d : p.spare_reals) d = s.read_double();
  for (uint8_t& f : p.spare_flags2) f = s.read_byte();
  for (double& d : p.spare_reals2) d = s.read_double();
  // The file holds four bytes here; only the low 16 bits are kept.
  p.spare_short = int16_t(s.read_int());
  read_rgb(s, p.key_color);
  read_rgb(s, p.key_back_color);
  p.brush_text = read_text(s);
  p.layer_name = read_text(s);
  for (std::string& t : p.spare_texts) t = read_text(s);
  for (int32_t& i : p.spare_ints) i = s.read_int();
  // A version 1 record ends before this byte. Reading it anyway would shift each later record by
  // one byte; skipping it leaves the field as it was, false in a fresh table.
  if (version >= 2) p.key_transparent = s.read_bool();
}

void write_key_preset(int version, c_write_stream& s, const c_key_cmd2& p) {
  s.write_bool(p.enabled);
  s.write_bool(p.temporary);
  for (uint8_t f : p.spare_flags) s.write_byte(f);
  s.write_bool(p.apply_color);
  s.write_bool(p.apply_back_color);
  s.write_bool(p.apply_brush);
  s.write_bool(p.apply_layer);
  s.write_byte(p.tenth_flag);
  for (double d : p.spare_reals) s.write_double(d);
  for (uint8_t f : p.spare_flags2) s.write_byte(f);
  for (double d : p.spare_reals2) s.write_double(d);
  s.write_int(p.spare_short);
  write_rgb(s, p.key_color);
  write_rgb(s, p.key_back_color);
  s.write_string(p.brush_text);
  s.write_string(p.layer_name);
  for (const std::string& t : p.spare_texts) s.write_string(t);
  for (int32_t i : p.spare_ints) s.write_int(i);
  if (version > 1) s.write_bool(p.key_transparent);
}

c_key_presets::c_key_presets() {
  // The letters' character codes serve as key codes, so 'T' clears record 84.
  for (int key : kClearedTenth) tables[key_table_plain][key].tenth_flag = 0;
}

void c_key_presets::read(c_read_stream& s) {
  const int version = s.read_int();
  // Each read checks what is left (a text's length included), so a short or
  // hostile file ends in an error, never in a read past its end.
  for (auto& table : tables)
    for (c_key_cmd2& preset : table) read_key_preset(version, s, preset);
}

bool c_key_presets::load(const std::string& path) {
  // The tables keep the constructor's defaults, as on a first run.
  if (!FileExists(path)) return true;
  try {
    c_read_stream s(new TFileStream(path, fmOpenRead));
    read(s);
    return true;
  } catch (...) {
    return false;
  }
}

void c_key_presets::save(const std::string& path) const {
  c_atomic_file file(path);
  file.stream().write_int(kVersion);
  for (const auto& table : tables)
    for (const c_key_cmd2& preset : table) write_key_preset(kVersion, file.stream(), preset);
  // Must come last: an exception in any write above skips it, and the previous file stays.
  file.commit();
}

c_key_presets* get_key_presets() {
  c_services* s = get_services();
  return s ? s->find<c_key_presets>() : nullptr;
}

std::string key_presets_path() { return get_kv_dir() + "/config/key2.dat"; }

void load_key_presets(c_services& services) {
  c_key_presets* presets = services.find<c_key_presets>();
  // Added before loading, so the presets exist even when the file fails to load.
  if (!presets) presets = services.add(std::make_unique<c_key_presets>());
  if (!presets->load(key_presets_path())) message_box("confit\\key2.dat 読み込みエラー", MB_OK);
}

void save_key_presets(c_services& services) {
  c_key_presets* presets = services.find<c_key_presets>();
  if (!presets) return;
  try {
    presets->save(key_presets_path());
  } catch (...) {
    // The exception ends here so that the removal below still runs.
    dputs("key2.dat was not written");
  }
  // Pointers into the tables, such as the one find_key_cmd returns, are invalid from here on.
  services.remove<c_key_presets>();
}

}  // namespace paint
