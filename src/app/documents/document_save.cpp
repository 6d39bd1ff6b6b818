/*
 * Picks a writer from the path's extension and saves the picture with it, and works out where the
 * files beside a document go. A layered format runs through write_layered, which commits a
 * temporary file; a flat image is exported on a shorter route that returns before any bookkeeping.
 * After a layered commit come the recent files entry, the saved marker and, for a PSD, the side
 * file, thumbnail and preview. An exception from a format writer becomes a false result here, and
 * showing the message is left to the caller.
 */
#include "app/documents/document_save.h"

#include "app/services/message_box.h"
#include "app/paint_app.h"
#include "base/debug_log.h"
#include "base/files/file_names.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/save_options.h"
#include "base/text/text_helpers.h"
#include "base/files/write_stream_temp.h"
#include "formats/apd.h"
#include "formats/image_export.h"
#include "formats/kvi.h"
#include "formats/psd_saver.h"
#include "formats/side_file.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/edits/pic_set_cmd.h"
#include "platform/core/paths.h"
#include "platform/gui/vcl/dialogs.h"

namespace paint {

namespace {

// An empty folder adds no separator, so the name stays relative instead of landing at the root: ""
// and "a.jpg" give "a.jpg", "t" and "a.jpg" give "t/a.jpg".
std::string in_folder(std::string folder, const std::string& name) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + name;
}

using layered_writer = bool (*)(CPicture*, c_write_stream*);

// Writes and commits; any exception of the writer or of creating the file
// is a failed save, and the temporary file goes with the writer object.
bool write_layered(const std::string& path, Pic* picture, layered_writer write) {
  try {
    c_write_stream_temp file(path, is_create_bak_file(), get_bak_file_folder());
    // Returning ahead of commit() leaves the target untouched when the writer reports failure
    // without throwing.
    if (!write(picture, file.stream())) return false;
    return file.commit();
  } catch (const std::exception& e) {
    dputs("save failed: " + path + ": " + e.what());
    return false;
  }
}

void write_thumbnail(Pic* picture, const std::string& path) {
  if (is_create_thumbnail()) save_thumbnail_image(thumbnail_path(path), picture, get_thumbnail_size());
}

void write_preview(Pic* picture, const std::string& path) {
  if (!is_create_preview()) return;
  const std::string name = preview_path(path);
  // The comparison is exact, and the quality setting counts on this branch only.
  if (get_preview_file_format() == "jpg")
    save_preview_jpeg(name, picture, get_preview_size(), get_preview_jpg_quality());
  else
    save_preview_image(name, picture, get_preview_size());
}

}  // namespace

// With no thumbnail folder "/a/b.psd" gives "/a/b.psd.jpg"; with the folder "/t" it gives
// "/t/b.psd.jpg".
std::string thumbnail_path(const std::string& document) {
  std::string name = document + ".jpg";
  const std::string folder = get_thumbnail_folder();
  return folder.empty() ? name : in_folder(folder, ExtractFileName(name));
}

std::string preview_path(const std::string& document) {
  std::string folder = get_preview_folder();
  if (folder.empty()) folder = ExtractFilePath(document);
  return in_folder(folder, get_file_title(document) + ".preview." + get_preview_file_format());
}

bool has_clipped_layer(Pic* picture) {
  if (!picture) return false;
  for (int i = 0; i < picture->get_layer_count(); i++)
    if (Layer* l = picture->get_layer(i); l && l->group_prev) return true;
  return false;
}

bool has_layer_folder(Pic* picture) {
  if (!picture) return false;
  for (int i = 0; i < picture->get_layer_count(); i++)
    if (Layer* l = picture->get_layer(i); l && l->is_folder()) return true;
  return false;
}

bool save_picture_by_extension(c_app0* app, Pic* picture, const std::string& path) {
  if (!picture) return false;
  // A picture already under a command id passes 0 here, so file_save is named only for a save that
  // stands on its own.
  c_pic_set_cmd command(picture, picture->command_id == 0 ? cmd::file_save : 0);
  // Pending work must be finished before a writer reads the layers, or the file would lack it.
  picture->finish_pending();
  const std::string ext = to_lower(ExtractFileExt(path));
  layered_writer write = ext == ".psd"   ? save_psd
                         : ext == ".kvi" ? save_kvi_picture
                         : ext == ".apd" ? save_apd_picture
                                         : nullptr;
  if (!write) {
    if (ext != ".bmp" && ext != ".jpg" && ext != ".png") return false;
    try {
      return save_picture_image_full(path, picture, 90) != 0;
    } catch (const std::exception& e) {
      dputs("export failed: " + path + ": " + e.what());
      return false;
    }
  }
  if (!write_layered(path, picture, write)) return false;
  if (app) app->add_recent_file(path);
  // A .psd or .kvi save pushes the marker whatever the layers are; the layer scans run for .apd
  // alone.
  if (ext != ".apd" || (!has_clipped_layer(picture) && !has_layer_folder(picture))) picture->push_saved_marker();
  if (ext == ".psd") {
    save_side_file(picture, path);
    // The document is saved; an image beside it that cannot be written is
    // no reason to report the save as failed.
    try {
      write_thumbnail(picture, path);
      write_preview(picture, path);
    } catch (const std::exception& e) {
      dputs("thumbnail or preview not written: " + path + ": " + e.what());
    }
  }
  return true;
}

void show_save_failed() { message_box("ファイルの保存に失敗しました", MB_OK | MB_ICONERROR); }

}  // namespace paint
