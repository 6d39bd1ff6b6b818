// The file commands' operations on documents: save, save as, and the vector
// layer and layer image files.
#include "app/documents/document_save.h"
#include "app/paint_app.h"
#include "app/documents/vector_layer.h"
#include "base/debug_log.h"
#include "formats/image_export.h"
#include "formats/vector_layer_file.h"
#include "picture/layer.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/paths.h"

namespace paint {

namespace {

// Runs a writer of a layer file; a writer that fails or throws (a folder
// that takes no file, a full disk) is reported as a failed save.
template <class Write>
bool write_layer_file(const std::string& path, Write write) {
  bool ok = false;
  try {
    ok = write() != 0;
  } catch (const std::exception& e) {
    dputs("save failed: " + path + ": " + e.what());
  }
  if (!ok) show_save_failed();
  return ok;
}

}  // namespace

bool c_app1::save(Pic* picture) {
  if (!picture) return false;
  if (picture->folder.empty() || picture->name.empty()) return save_as(picture);
  const bool ok = save_picture_by_extension(this, picture, picture->folder + picture->name);
  if (!ok) show_save_failed();
  return ok;
}

bool c_app1::save_as(Pic* picture) {
  if (!picture) return false;
  if (!save_dialog.execute(picture->name)) return false;
  const std::string path = save_dialog.get_file_name();
  const bool ok = save_picture_by_extension(this, picture, path);
  if (ok) {
    picture->folder = ExtractFilePath(path);
    picture->name = ExtractFileName(path);
  } else {
    show_save_failed();
  }
  return ok;
}

bool c_app1::save_vector_layer_as(Pic* picture, Layer* layer) {
  if (!picture || !layer) return false;
  save_dialog3.set_filter("kwﾌｧｲﾙ|*.kw");
  save_dialog3.set_default_ext("kw");
  if (!save_dialog3.execute("")) return false;
  const std::string path = save_dialog3.get_file_name();
  return write_layer_file(path, [&] { return save_vector_layer_file(path, picture, layer); });
}

void c_app1::load_vector_layer_from(Pic* picture) {
  if (!picture) return;
  open_dialog3.set_filter(ui_language_english() ? "all formats|*.kw;" : "すべてのﾌｧｲﾙ|*.kw;");
  if (!open_dialog3.execute()) return;
  Layer* layer = new_vector_layer(picture, picture->get_current_layer());
  // A picture without a current layer has nowhere to put the strokes.
  if (!layer) return;
  load_vector_layer_file(open_dialog3.get_file_name(), picture, layer);
}

bool c_app1::export_layer_png(Pic* picture, Layer* layer) {
  if (!picture || !layer) return false;
  save_dialog2.set_filter("pngﾌｧｲﾙ|*.png");
  save_dialog2.set_default_ext("png");
  if (!save_dialog2.execute("")) return false;
  const std::string path = save_dialog2.get_file_name();
  return write_layer_file(path, [&] { return save_layer_image(path, picture, layer); });
}

}  // namespace paint
