// A small second settings object with a file of its own, "config/config2.cfg":
// how the layer panel shows opacities. The settings owner loads it at start-up
// and saves it at exit.
#pragma once

namespace paint {

class c_config_file;

class c_config2 {
public:
  int layer_opacity_display = 0;

  // In save mode the value goes into the store; in load mode it comes from
  // the store, unchanged when the key is missing.
  void exchange(c_config_file& store);
  // Reads the file when it exists.
  void load();
  // Writes the file, replacing it whole; throws when it cannot.
  void save();
};

}  // namespace paint
