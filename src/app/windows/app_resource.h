// The application's small icon store: layer visibility eyes (0, 1), the
// popup-menu arrow (2) and the tool panel's eyes (3, 4), read once at start-up
// from the program's icon folder. An icon whose file is missing is simply not
// there; callers then draw nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/dib/dib.h"

namespace paint {

class c_dib_resource {
public:
  virtual ~c_dib_resource() = default;
  int id = 0;
  std::unique_ptr<c_dib24> dib;
};

class c_app_resource {
public:
  virtual ~c_app_resource();

  // The five icons, each when its file exists; the tool panel's eyes are
  // recoloured (white to (180, 180, 180) and to (120, 120, 150)) so the two
  // states read apart on the panel.
  void load_icons();
  // Reads the file as a 24-bit image under the id; false (nothing added)
  // when it is missing or unreadable.
  bool add_icon(int id, const std::string& path);
  // The first icon with the id, or null.
  c_dib24* get_icon(int id) const;
  void clear();

  std::vector<std::unique_ptr<c_dib_resource>> entries;
};

// The application's icon, or null (no application, no such icon).
c_dib24* get_icon_dib(int id);

}  // namespace paint
