// Key presets: for every key code (0 … 255) and modifier table, a record that
// can hold a brush, a colour, a second colour and a layer name which pressing
// the key applies (key_routing.h), undone on release when the preset is
// temporary. The key-assignment window edits them; they are kept in
// "config/key2.dat" under the program folder.
//
// key2.dat, little-endian: int32 version (2 is written), then the tables plain,
// Shift, Ctrl, a fifth table nothing edits or reads, and Alt, each 256 records
// for the key codes in order, with no count. A record: ten flag bytes
// (enabled, temporary, three spare, apply_color, apply_back_color,
// apply_brush, apply_layer, a tenth), four doubles, two flag bytes, two
// doubles, an int32 holding the 16-bit field, key_color R G B, key_back_color
// R G B, four texts (an int32 byte count, then the bytes: brush_text,
// layer_name and two spares), two int32 and, from version 2 on, the flag byte
// key_transparent. A default record takes 95 bytes, a file of them 121 604.
// Spare fields travel through unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/math/color.h"

namespace paint {

class c_read_stream;
class c_write_stream;
class c_services;

class c_key_cmd2 {
public:
  bool enabled = false;
  bool temporary = false;  // undone when the key is released
  uint8_t spare_flags[3] = {};
  bool apply_color = false;       // key_color and key_transparent
  bool apply_back_color = false;  // key_back_color
  bool apply_brush = false;       // brush_text
  bool apply_layer = false;       // layer_name
  uint8_t tenth_flag = 1;
  double spare_reals[4] = {};
  uint8_t spare_flags2[2] = {};
  double spare_reals2[2] = {};
  int16_t spare_short = 2;
  Rgb key_color{0, 0, 0};
  Rgb key_back_color{0, 0, 0};
  std::string brush_text;  // brush_settings_text.h
  std::string layer_name;
  std::string spare_texts[2];
  int32_t spare_ints[2] = {};
  bool key_transparent = false;
};

// One record each way; key_transparent only from version 2 on. Texts are read
// as legacy text (older files hold Shift-JIS) and written as UTF-8. A text
// longer than what is left of the stream throws "error".
void read_key_preset(int version, c_read_stream& stream, c_key_cmd2& preset);
void write_key_preset(int version, c_write_stream& stream, const c_key_cmd2& preset);

// The tables in file order.
enum key_table { key_table_plain, key_table_shift, key_table_ctrl, key_table_fifth, key_table_alt, key_table_count };

// The five tables; a service from the application's start-up to its exit.
class c_key_presets {
public:
  // Every preset at its defaults, the tenth flag cleared in the plain table's
  // T, R, V, C, E, F, W, D and G.
  c_key_presets();

  c_key_cmd2& at(key_table table, int key) { return tables[table][key]; }

  // The version, then every record; throws "error" at the first that cannot
  // be read whole, the records before it read.
  void read(c_read_stream& stream);
  // Reads the file into the tables; false when it is there but cannot be read
  // whole (the presets then keep what was read). A missing file is no error.
  bool load(const std::string& path);
  // Writes every table as version 2 through a temporary file, so a failure
  // leaves the previous file; throws then.
  void save(const std::string& path) const;

  std::array<std::array<c_key_cmd2, 256>, key_table_count> tables;
};

// The presets among the services, or null.
c_key_presets* get_key_presets();
// Program folder + "/config/key2.dat".
std::string key_presets_path();
// Start-up: the presets, then the file; a file that cannot be read shows
// "confit\key2.dat 読み込みエラー" and start-up goes on.
void load_key_presets(c_services& services);
// Exit: writes the file (a failure is logged) and drops the presets.
void save_key_presets(c_services& services);

}  // namespace paint
