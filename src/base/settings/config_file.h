// The key/value store behind every settings file: text keys with text values in
// byte order, converted to numbers on access, read and written as a text file of
// key=value lines or as a binary file of length-prefixed strings.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace paint {

class c_config_file {
public:
  struct Item {
    std::string key;
    std::string value;
  };

  explicit c_config_file(int tag = 0) : tag(tag) {}
  virtual ~c_config_file() = default;
  c_config_file(const c_config_file&) = delete;
  c_config_file& operator=(const c_config_file&) = delete;

  void set(const std::string& key, const std::string& value);
  // Exact, case-sensitive lookup; null when absent.
  Item* find(const std::string& key);
  const Item* find(const std::string& key) const;

  std::string get_string(const std::string& key, const std::string& def) const;
  // The value as a decimal integer or number with "."; the default when the key
  // is absent. A value that does not convert also gives the default, and a
  // debug line names the key, so one bad line never stops start-up.
  int get_int(const std::string& key, int def) const;
  double get_double(const std::string& key, double def) const;
  // A count, size or index: the integer held to lo … hi, the range the
  // control that sets it offers, so that an edited or damaged file cannot
  // make the program build, loop or allocate beyond it. A held value leaves
  // a debug line naming the key.
  int get_int_in(const std::string& key, int def, int lo, int hi) const;

  void set_string(const std::string& key, const std::string& value) { set(key, value); }
  void set_int(const std::string& key, int value);
  // Up to 15 significant digits, "." as the decimal point ("0.5", "1", "12.25").
  void set_double(const std::string& key, double value);
  // Save mode: stores the variable; load mode: the variable becomes the stored
  // value, unchanged when the key is absent.
  void exchange_int(const std::string& key, int& value);

  // Merges the lines of a text file (CR LF, LF or CR; legacy Shift-JIS decoded)
  // into the store; false, store unchanged, when the file does not exist.
  bool load_text(const std::string& path);
  // One "key=value" line per entry in key order, each ended by CR LF. Line breaks
  // inside a value are dropped so that they cannot add keys on reload. Both
  // savers write a temporary file and put it in place of the target only when
  // it is whole (atomic_file.h): a failure throws and leaves the target as it
  // was.
  void save_text(const std::string& path) const;
  // Merges the binary form: int32 version 1, int32 count, count pairs of strings.
  // False when the file is missing, has another version or cannot be read: cut
  // short, a count below zero, or bytes after the counted pairs (the pairs
  // read before a failure stay); the failures are reported as
  // "読み込みエラー" + path (with a blank before the path for a wrong version).
  bool load_binary(const std::string& path);
  void save_binary(const std::string& path) const;
  // The compact one-text form for putting a brush on the clipboard: the first
  // line holds the first entry, every later line five, entries joined by "|",
  // lines ended by CR LF; quoted (for pasting into source text) when the caller
  // says the Shift key is down.
  std::string to_text(bool shift_down = false) const;

  // One text line: "#" in the first byte makes a comment; the key is what comes
  // before the first "=", trimmed of bytes up to 32; the value is the rest,
  // verbatim. A line without "=" is ignored.
  void parse_line(const std::string& line);

  // Where load_binary reports its failures (the settings owner and the brush
  // manager show them in a message box); they always go to the debug log as
  // well.
  std::function<void(const std::string& text)> on_load_error;

  const std::map<std::string, Item>& items() const { return entries_; }

  bool save_mode = false;
  bool loaded = false;
  int tag;

private:
  void report(const std::string& text) const;

  // std::string compares bytes as unsigned values, the order the files use.
  std::map<std::string, Item> entries_;
};

int config_get_int(const c_config_file* config, const std::string& key, int def);
double config_get_double(const c_config_file* config, const std::string& key, double def);
// get_int_in; without a store the default, held the same way.
int config_get_int_in(const c_config_file* config, const std::string& key, int def, int lo, int hi);
std::string config_get_string(const c_config_file* config, const std::string& key,
                              const std::string& def);
void config_set_int(c_config_file* config, const std::string& key, int value);
void config_set_double(c_config_file* config, const std::string& key, double value);
void config_set_string(c_config_file* config, const std::string& key, const std::string& value);

}  // namespace paint
