// A brush set: a named row of 40 stored brushes, kept in one settings file.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace paint {

class c_config_file;
class c_custom_brush;

class c_brush_set {
public:
  explicit c_brush_set(int count);
  virtual ~c_brush_set();
  c_brush_set(const c_brush_set&) = delete;
  c_brush_set& operator=(const c_brush_set&) = delete;

  // Reads path + "b" in the binary form when brushes are not saved as text and
  // that file exists, else path in the text form (a missing file leaves the
  // defaults); then the name, the tool and every brush "brush[i]". False when
  // the binary file cannot be read whole (the caller tells the user); the set
  // keeps what was read before the failure.
  bool load(const std::string& path);
  // Writes the name, the tool and every brush into the store, then
  // brush_set_file(path): in the text form when brushes are saved as text, else
  // in the binary form. Keys of the store that are not rewritten stay in the
  // file. A set whose file failed to read is not written back over it while
  // nobody changed the set: what the damaged file holds may still be saved by
  // hand. A file that cannot be written throws and is left as it was.
  void save(const std::string& path);

  std::string name;
  std::string tool;
  std::vector<std::unique_ptr<c_custom_brush>> brushes;
  std::unique_ptr<c_config_file> store;

private:
  // The keys and values save would write for the set as it stands.
  std::map<std::string, std::string> saved_form() const;

  std::string unread_path_;  // the path whose file failed to read, else empty
  std::map<std::string, std::string> as_read_;  // saved_form() right after that read
};

// "brush[" + i + "]"
std::string brush_key_prefix(int i);
// The file a set of path is written to: path itself when brushes are saved as
// text, else path + "b".
std::string brush_set_file(const std::string& path);

}  // namespace paint
