// Small fixtures shared by the brush tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "brush/brush_mgr.h"
#include "brush/brush_settings.h"
#include "platform/core/test_hooks.h"

namespace paint::test {

// Records every notification of the manager.
struct recording_ui : c_brush_ui {
  std::vector<int> codes;
  std::vector<std::pair<c_brush*, c_brush*>> switches;
  void param_changed(c_brush*, int16_t code) override { codes.push_back(code); }
  void current_brush_changed(c_brush* b, c_brush* old) override { switches.push_back({b, old}); }
};

// Tool parameters chosen by a test; installed while it lives.
struct test_settings : c_brush_settings {
  double max_size = 400;
  int set_count = 10;
  bool as_text = false;
  test_settings() { set_brush_settings(this); }
  ~test_settings() override { set_brush_settings(nullptr); }
  double max_brush_size() const override { return max_size; }
  int brush_set_count() const override { return set_count; }
  bool brush_sets_as_text() const override { return as_text; }
};

// A fresh program folder under the system's temporary folder, removed at the end.
struct temp_program_folder {
  scoped_test_hooks hooks;
  std::filesystem::path dir;
  explicit temp_program_folder(const std::string& tag) {
    dir = std::filesystem::temp_directory_path() /
          ("kv_brush_" + tag + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    test_hooks().program_folder = dir.string();
  }
  ~temp_program_folder() { std::filesystem::remove_all(dir); }
  std::string path(const std::string& rel) const { return (dir / rel).string(); }
};

}  // namespace paint::test
