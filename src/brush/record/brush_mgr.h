// The brush manager: the one owner of everything brush-related that outlives a
// stroke. It keeps one brush per brush-using tool and the current one among them,
// the user's brush sets and the read-only sample sets, the tip sources and
// textures found in the program folder, and the listeners of the panels. It is
// filled once at start-up (load_all) and writes brushes and sets back when it is
// destroyed at exit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brush/ports/app_listener.h"
#include "brush/record/brush.h"
#include "brush/record/brush_param.h"

namespace paint {

class c_brush_set;
class c_config_file;
class BrushBitmapSource;
class c_texture_bitmap;

// Listener of brush changes (the brush controls of the panels).
// Filled in the program by c_brush_ctrl_ui_base (panels/brush/brush_ctrl_ui.h).
class c_brush_ui {
public:
  virtual ~c_brush_ui() = default;
  virtual void current_brush_changed(c_brush* /*brush*/, c_brush* /*old*/) {}
  virtual void param_changed(c_brush* /*brush*/, int16_t /*code*/) {}
};

// Listener of the order of the brush sets.
// Filled in the program by the brush set panel's c_brush_set_ui2
// (panels/brush/brush_set_ctrl.h).
class c_brush_set_ui {
public:
  virtual ~c_brush_set_ui() = default;
  virtual void brush_sets_changed() {}
};

// Number of tool brushes and of brushes in a brush set.
constexpr int tool_brush_count = 8;
constexpr int brush_set_size = 40;

class c_brush_mgr {
public:
  c_brush_mgr();  // empty lists; becomes the process-wide manager
  ~c_brush_mgr();  // saves brushes and brush sets, then frees everything
  c_brush_mgr(const c_brush_mgr&) = delete;
  c_brush_mgr& operator=(const c_brush_mgr&) = delete;

  // Start-up: tips, textures, tool brushes, brush sets, sample sets, brush.cfg.
  void load_all();
  // Where the manager tells the user of brush set files: one that load_all
  // cannot read ("読み込みエラー", a line break, the file's path) and the
  // ones that save_brush_sets cannot write ("保存エラー", then each path on a
  // line of its own). Filled in the program by c_app0::create_services
  // (app/paint_app.cpp) with a message box; set before load_all.
  std::function<void(const std::string& text)> on_file_error;
  void save_brushes();
  // Every set to its file; a set that cannot be written leaves its file as it
  // was, is told, and keeps none of the others from being written.
  void save_brush_sets();

  void add_brush_ui(c_brush_ui* ui);
  void remove_brush_ui(c_brush_ui* ui);
  void add_brush_set_ui(c_brush_set_ui* ui);
  void remove_brush_set_ui(c_brush_set_ui* ui);
  // The listeners registered now: a control gone must have left.
  std::size_t brush_ui_count() const { return brush_uis_.size(); }

  c_brush* current_brush() const { return current_; }
  void set_current_brush(c_brush* brush, bool notify);
  // The brush of a tool id (2 brush, 3 eraser, 5, 6, 13, 33, 15, 8), else null.
  c_brush* brush_for_tool(int16_t tool_id) const;
  void select_tool_brush(int tool_id);

  BrushBitmapSource* find_bitmap_source(const std::string& name, const std::string& folder) const;
  c_texture_bitmap* find_texture(const std::string& name, const std::string& folder) const;
  void add_bitmap_source(const std::string& name, const std::string& path, const std::string& folder);
  void add_texture(const std::string& name, const std::string& path, const std::string& folder);

  void move_brush_set_before(c_brush_set* set, c_brush_set* other);
  void move_brush_set_after(c_brush_set* set, c_brush_set* other);

  // Access by id (see brush_param.h). The size is kept within its range here too.
  void set_param(c_brush* brush, int16_t id, double v);
  double get_param(c_brush* brush, int16_t id, double def) const;
  void set_string_param(c_brush* brush, int16_t id, const std::string& text);
  std::string get_string_param(c_brush* brush, int16_t id) const;
  const c_brush_param_info* find_param_info(int16_t id) const;
  const c_brush_param_info_s* find_string_param_info(int16_t id) const;
  void notify_param(c_brush* brush, int16_t code);

  // Brush files (".kvb"): one custom brush under the prefix "b".
  void save_brush_file(const std::string& path);
  // Into the current brush (keeping its tool, layer and color texts); false when
  // the file does not exist.
  bool load_brush_file(const std::string& path);
  // A sample brush: the brush file sample_brush/<name>.kvb of the program folder.
  bool load_sample_brush(const std::string& name);

  const std::vector<std::unique_ptr<c_brush>>& tool_brushes() const { return brushes_; }
  const std::vector<std::unique_ptr<c_brush_set>>& brush_sets() const { return brush_sets_; }
  const std::vector<std::unique_ptr<c_brush_set>>& sample_sets() const { return sample_sets_; }
  const std::vector<std::unique_ptr<BrushBitmapSource>>& bitmap_sources() const { return sources_; }
  const std::vector<std::unique_ptr<c_texture_bitmap>>& textures() const { return textures_; }
  const std::vector<std::string>& bitmap_folders() const { return tip_folders_; }
  const std::vector<std::string>& texture_folders() const { return texture_folders_; }

private:
  void move_brush_set(c_brush_set* set, c_brush_set* other, int offset);

  // Follows the current tool: its brush becomes the current brush.
  class c_brush_mgr_app_ui : public AppListener {
  public:
    explicit c_brush_mgr_app_ui(c_brush_mgr* mgr) : mgr_(mgr) {}
    void tool_changed(int tool_id) override { mgr_->select_tool_brush(tool_id); }

  private:
    c_brush_mgr* mgr_;
  };

  std::vector<c_brush_ui*> brush_uis_;
  std::vector<std::unique_ptr<c_brush>> brushes_;
  c_brush* current_ = nullptr;
  std::vector<std::unique_ptr<c_brush_set>> sample_sets_;
  std::vector<std::unique_ptr<c_brush_set>> brush_sets_;
  std::vector<c_brush_set_ui*> brush_set_uis_;
  std::vector<std::string> texture_folders_;
  std::vector<std::string> tip_folders_;
  std::vector<std::unique_ptr<BrushBitmapSource>> sources_;
  std::vector<std::unique_ptr<c_texture_bitmap>> textures_;
  c_brush_mgr_app_ui app_ui_{this};
  std::unique_ptr<c_config_file> store_;  // the contents of config/brush.cfg
};

// The process-wide manager, null before it is created and after it is destroyed.
c_brush_mgr* get_brush_mgr();

// Host functions for plug-ins and scripts, on the current brush.
double get_brush_param(int id, double def);
void set_brush_param(int id, double v);

}  // namespace paint
