// The brush manager's files: the start-up scan of tips and textures, brush.cfg,
// the brush sets and the sample sets, and brush files.
#include <exception>
#include <string>
#include <vector>

#include "base/settings/config_file.h"
#include "brush/record/brush_config.h"
#include "brush/ports/brush_env.h"
#include "brush/record/brush_mgr.h"
#include "brush/record/brush_set.h"
#include "brush/brush_settings.h"
#include "brush/tips/brush_tip.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"

namespace paint {

namespace {

// Names in folder matching the pattern; folders only or files only.
std::vector<std::string> list(const std::string& folder, const char* pattern, bool folders) {
  std::vector<std::string> names;
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile(folder + "/" + pattern, &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    // Converted to bool, so the flag bit compares correctly with folders.
    bool is_dir = fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    if (is_dir == folders) names.push_back(fd.cFileName);
  } while (FindNextFile(h, &fd));
  FindClose(h);
  return names;
}

std::string without_extension(const std::string& file) {
  // Only the last extension goes: "soft.v2.png" gives "soft.v2". A name without a dot is returned
  // whole.
  size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// Tip or texture files of the root folder ("/"), then of each subfolder.
template <class Add>
void scan_images(const std::string& root, Add add) {
  // The order of the scan decides between equal names, since a lookup falls back to the first
  // match: the root comes before subfolders, and within a folder .bmp comes before .png.
  for (const char* pattern : {"*.bmp", "*.png"})
    for (const std::string& f : list(root, pattern, false)) add(without_extension(f), root + "/" + f, "/");
  for (const std::string& sub : list(root, "*", true))
    for (const char* pattern : {"*.bmp", "*.png"})
      for (const std::string& f : list(root + "/" + sub, pattern, false))
        add(without_extension(f), root + "/" + sub + "/" + f, sub);
}

// The 0 is a fixed part of the name, not padding: set 3 is brushset03.cfg and set 12 would be
// brushset012.cfg.
std::string brush_set_path(int i) { return get_kv_dir() + "/config/brushset0" + std::to_string(i) + ".cfg"; }

}  // namespace

// The order matters: tips and textures are registered first, because load_brush at the end looks
// them up by name.
void c_brush_mgr::load_all() {
  const std::string d = get_kv_dir();
  scan_images(d + "/brush_bitmap",
              [this](const std::string& n, const std::string& p, const std::string& f) { add_bitmap_source(n, p, f); });
  scan_images(d + "/texture",
              [this](const std::string& n, const std::string& p, const std::string& f) { add_texture(n, p, f); });

  // Null when no tip image was found; the brushes then start without a tip.
  BrushBitmapSource* first_tip = sources_.empty() ? nullptr : sources_.front().get();
  for (int i = 0; i < tool_brush_count; i++) {
    auto b = std::make_unique<c_brush>();
    // Written straight into the fields, so no listener is told, and done before load_brush reads
    // the stored values.
    if (i == 1) {  // the eraser
      b->size = 20.0;
      b->params[bp::opacity].value_u32 = 50;
      b->params[bp::k_correct].value_i32 = 0;
      b->params[bp::correct].value_i32 = 1;
    }
    b->tip = first_tip;
    brushes_.push_back(std::move(b));
  }
  current_ = brushes_[0].get();  // no engine exists yet to hand its tip to
  // Registered once the brushes exist, as a tool change picks from brushes_.
  add_app_listener(&app_ui_);

  auto read_set = [this](std::vector<std::unique_ptr<c_brush_set>>& into, const std::string& path) {
    // The set is added before it is read and stays even if reading fails, so its index keeps
    // matching the number in its file name.
    into.push_back(std::make_unique<c_brush_set>(brush_set_size));
    // Only the binary twin can fail to read.
    if (!into.back()->load(path) && on_file_error) on_file_error("読み込みエラー\n" + path + "b");
  };
  for (int i = 0; i < get_brush_set_count(); i++) read_set(brush_sets_, brush_set_path(i));
  std::string sample = d + "/config/samplebs0" + "0" + ".cfg";
  // Sample sets go to a list of their own, which save_brush_sets never writes.
  if (FileExists(sample)) read_set(sample_sets_, sample);
  for (const std::string& f : list(d + "/brush_set", "*.cfg", false)) read_set(sample_sets_, d + "/brush_set/" + f);

  // The store is kept as a member because save_brushes writes into it again, and its presence
  // tells that method that loading got this far.
  store_ = std::make_unique<c_config_file>(0);
  // The result is not checked: without a brush.cfg, load_brush still runs for each brush on the
  // store as it is.
  store_->load_text(d + "/config/brush.cfg");
  for (int i = 0; i < tool_brush_count; i++) load_brush(*store_, brush_key_prefix(i), *brushes_[i]);
}

void c_brush_mgr::save_brushes() {
  if (!store_) return;  // never loaded: nothing of ours to write
  for (size_t i = 0; i < brushes_.size(); i++) save_brush(*store_, brush_key_prefix(int(i)), *brushes_[i]);
  ForceDirectories(get_kv_dir() + "/config");
  store_->save_text(get_kv_dir() + "/config/brush.cfg");
}

void c_brush_mgr::save_brush_sets() {
  if (brush_sets_.empty()) return;
  ForceDirectories(get_kv_dir() + "/config");
  std::string unwritten;
  // Files are numbered by place in the list, so a new order made by move_brush_set is what the
  // next start reads back.
  for (size_t i = 0; i < brush_sets_.size(); i++) {
    const std::string path = brush_set_path(int(i));
    // The try block sits inside the loop, so one failing set does not stop those after it. Failed
    // paths are gathered and reported in a single message.
    try {
      brush_sets_[i]->save(path);
    } catch (const std::exception& e) {
      brush_debug(("brush set not written: " + brush_set_file(path) + ": " + e.what()).c_str());
      unwritten += "\n" + brush_set_file(path);
    }
  }
  if (!unwritten.empty() && on_file_error) on_file_error("保存エラー" + unwritten);
}

void c_brush_mgr::save_brush_file(const std::string& path) {
  if (!current_) return;
  c_custom_brush b;
  b.assign_from_brush(*current_);
  b.name = current_->name;  // the copy leaves names alone; the file carries it
  // A fresh store, separate from store_, so the file holds this brush alone.
  c_config_file store(0);
  save_custom_brush(store, "b", b);
  store.save_text(path);
}

bool c_brush_mgr::load_brush_file(const std::string& path) {
  if (!current_) return false;
  c_config_file store(0);
  // Returns before the current brush is touched, so a missing file changes nothing.
  if (!store.load_text(path)) return false;
  c_custom_brush b;
  load_custom_brush(store, "b", b);
  current_->assign_from_custom(b);
  // The name is carried over separately, as in save_brush_file.
  current_->name = b.name;
  return true;
}

bool c_brush_mgr::load_sample_brush(const std::string& name) {
  return load_brush_file(get_kv_dir() + "/sample_brush/" + name + ".kvb");
}

}  // namespace paint
