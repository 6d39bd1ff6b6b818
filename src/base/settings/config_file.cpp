/*
 * Keeps settings as text in an ordered map and converts numbers only in the getters and setters.
 * Both loaders end in set, so loading merges into what is there and a later value for a key
 * replaces the earlier one. Both savers walk the map in key order and write through c_atomic_file,
 * with commit as the last step. The config_ functions at the end accept a null store: reads then
 * give the default and writes do nothing.
 */
#include "base/settings/config_file.h"

#include "base/files/atomic_file.h"
#include "base/files/stream.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "platform/core/files.h"
#include "platform/core/legacy_text.h"
#include "platform/core/numtext.h"
#include "platform/core/string_list.h"

namespace paint {

namespace {

// Written as it stands, a value of "a", a line break and "b=1" would reload as two lines and set a
// key b; here it becomes "ab=1".
std::string without_line_breaks(const std::string& s) {
  if (s.find_first_of("\r\n") == std::string::npos) return s;
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

}  // namespace

// An existing item is changed in place and map nodes do not move, so a pointer from find stays
// valid across later calls of set.
void c_config_file::set(const std::string& key, const std::string& value) {
  auto it = entries_.find(key);
  if (it != entries_.end())
    it->second.value = value;
  else
    entries_.emplace(key, Item{key, value});
}

c_config_file::Item* c_config_file::find(const std::string& key) {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

const c_config_file::Item* c_config_file::find(const std::string& key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

std::string c_config_file::get_string(const std::string& key, const std::string& def) const {
  const Item* item = find(key);
  return item ? item->value : def;
}

int c_config_file::get_int(const std::string& key, int def) const {
  const Item* item = find(key);
  if (!item) return def;
  int v = def;
  if (!TryStrToInt(item->value, v)) {
    dputs("config: '" + item->value + "' of key " + key + " is not an integer; default used");
    return def;
  }
  return v;
}

// The default is held as well, since get_int may return it: with def 0 and the range 1 … 5, an
// absent key gives 1 and also leaves the debug line.
int c_config_file::get_int_in(const std::string& key, int def, int lo, int hi) const {
  const int v = get_int(key, def);
  if (v >= lo && v <= hi) return v;
  const int held = v < lo ? lo : hi;
  dputs("config: " + key + "=" + std::to_string(v) + " held to " + std::to_string(held));
  return held;
}

double c_config_file::get_double(const std::string& key, double def) const {
  const Item* item = find(key);
  if (!item) return def;
  double v = def;
  if (!TryStrToFloat(item->value, v)) {
    dputs("config: '" + item->value + "' of key " + key + " is not a number; default used");
    return def;
  }
  return v;
}

void c_config_file::set_int(const std::string& key, int value) { set(key, IntToStr(value)); }

void c_config_file::set_double(const std::string& key, double value) { set(key, FloatToStr(value)); }

// One sequence of these calls serves both saving and loading, as save_mode picks the direction. On
// load the variable's current value is the default, so text that is not an integer leaves it
// unchanged too.
void c_config_file::exchange_int(const std::string& key, int& value) {
  if (save_mode)
    set_int(key, value);
  else
    value = get_int(key, value);
}

// " size = 12" gives the key "size" and the value " 12" with its blank; "a=b=c" gives the key "a"
// and the value "b=c". A "#" after a blank does not make a comment.
void c_config_file::parse_line(const std::string& line) {
  if (!line.empty() && line[0] == '#') return;
  size_t eq = line.find('=');
  if (eq == std::string::npos) return;
  // The unsigned cast below keeps bytes from 128 up, as in Japanese keys, from comparing as
  // negative and being trimmed.
  size_t b = 0, e = eq;
  while (b < e && uint8_t(line[b]) <= 32) ++b;
  while (e > b && uint8_t(line[e - 1]) <= 32) --e;
  set(line.substr(b, e - b), line.substr(eq + 1));
}

bool c_config_file::load_text(const std::string& path) {
  if (!FileExists(path)) return false;
  TStringList lines;
  lines.LoadFromFile(path);
  for (int i = 0; i < lines.Count(); ++i) parse_line(lines[i]);
  loaded = true;
  return true;
}

void c_config_file::save_text(const std::string& path) const {
  std::string text;
  for (const auto& [key, item] : entries_) {
    text += key;
    text += '=';
    text += without_line_breaks(item.value);
    text += "\r\n";
  }
  c_atomic_file f(path);
  f.stream().write(text.data(), int(text.size()));
  f.commit();
}

void c_config_file::report(const std::string& text) const {
  dputs(text);
  if (on_load_error) on_load_error(text);
}

bool c_config_file::load_binary(const std::string& path) {
  if (!FileExists(path)) return false;
  // Failed reads and both throw_error checks end in the one catch below, which leaves loaded at
  // its earlier value.
  try {
    c_read_stream r(new TFileStream(path, fmOpenRead));
    if (r.read_int() != 1) {
      report("読み込みエラー " + path);
      return false;
    }
    // The count is not trusted: the loop stops at the first pair the file
    // cannot hold, and every string length is checked against what is left.
    // A count below zero or one that leaves pairs unread does not describe
    // the file either: a save writes every entry it counts and nothing after.
    int count = r.read_int();
    if (count < 0) throw_error();
    for (int i = 0; i < count; ++i) {
      std::string key = decode_legacy_text(r.read_string());
      std::string value = decode_legacy_text(r.read_string());
      set(key, value);
    }
    if (r.remaining() != 0) throw_error();
  } catch (const std::exception&) {
    report("読み込みエラー" + path);
    return false;
  }
  loaded = true;
  return true;
}

// The order must match load_binary: version, count, then key before value. The count must be
// exact, because the loader rejects leftover bytes.
void c_config_file::save_binary(const std::string& path) const {
  c_atomic_file f(path);
  c_write_stream& w = f.stream();
  w.write_int(1);
  w.write_int(int(entries_.size()));
  for (const auto& [key, item] : entries_) {
    w.write_string(key);
    w.write_string(item.value);
  }
  f.commit();
}

// A line is finished after entries 0, 5, 10 and so on, so seven entries give lines of 1, 5 and 1.
// When quoted, each line after the first starts with "|" inside its quotes, so that adjacent
// string literals join into one text with the separators in place. With 1, 6 or 11 entries nothing
// is left over for the last call of finish.
std::string c_config_file::to_text(bool shift_down) const {
  std::string out, line;
  bool quoted = false;
  auto finish = [&](bool last) {
    if (shift_down && !last) {
      line = (quoted ? "\"|" : "\"") + line + "\"";
      quoted = true;
    } else if (last && quoted) {
      line = "\"|" + line + "\"";
    }
    out += line;
    out += "\r\n";
    line.clear();
  };
  int i = 0;
  for (const auto& [key, item] : entries_) {
    if (!line.empty()) line += '|';
    line += key + "=" + item.value;
    if (i % 5 == 0) finish(false);
    ++i;
  }
  if (!line.empty()) finish(true);
  return out;
}

int config_get_int(const c_config_file* config, const std::string& key, int def) {
  return config ? config->get_int(key, def) : def;
}

// Without a store a default of 0 in the range 1 … 5 still gives 1, as for an absent key, but no
// debug line is written.
int config_get_int_in(const c_config_file* config, const std::string& key, int def, int lo, int hi) {
  if (config) return config->get_int_in(key, def, lo, hi);
  return def < lo ? lo : def > hi ? hi : def;
}

double config_get_double(const c_config_file* config, const std::string& key, double def) {
  return config ? config->get_double(key, def) : def;
}

std::string config_get_string(const c_config_file* config, const std::string& key,
                              const std::string& def) {
  return config ? config->get_string(key, def) : def;
}

void config_set_int(c_config_file* config, const std::string& key, int value) {
  if (config) config->set_int(key, value);
}

void config_set_double(c_config_file* config, const std::string& key, double value) {
  if (config) config->set_double(key, value);
}

void config_set_string(c_config_file* config, const std::string& key, const std::string& value) {
  if (config) config->set_string(key, value);
}

}  // namespace paint
