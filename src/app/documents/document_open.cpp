// Opening documents by the file name's extension, the open dialog, and
// duplicating a picture.
#include <exception>
#include <memory>
#include <optional>

#include "app/services/message_box.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "app/services/size_text.h"
#include "base/files/file_names.h"
#include "base/files/stream.h"
#include "brush/engine/paint_readiness.h"
#include "formats/apd.h"
#include "formats/image_export.h"
#include "formats/image_import.h"
#include "formats/kv_loader.h"
#include "formats/kvi.h"
#include "formats/psd_form.h"
#include "formats/psd_loader.h"
#include "formats/side_file.h"
#include "picture/cpicture.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "picture/compose/pic_compose.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/gui/vcl/dialogs.h"
#include "raster/tiles/services.h"

namespace paint {

namespace {

std::string lower_extension(const std::string& path) {
  std::string ext = ExtractFileExt(path);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ext;
}

bool is_image_extension(const std::string& ext) {
  return ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

using document_reader = Pic* (*)(TileMgr*, c_read_stream*, PsdForm&);

// The layered document reader the extension names, or null.
document_reader layered_reader(const std::string& ext) {
  return ext == ".psd"   ? load_psd_picture_with
         : ext == ".kvi" ? load_kvi_picture_with
         : ext == ".apd" ? load_apd_picture_with
         : ext == ".kv"  ? load_kv_picture_with
                         : nullptr;
}

// The reader the extension names (one there is), run on the file. Readers
// throw on damaged files, after deleting what they had read; an image that
// decodes as nothing is as damaged. Null when the reader returned nothing.
// A layered document is read in `progress` (given for those), which also
// stops its first composition when the user cancels.
std::unique_ptr<Pic> read_document(const std::string& path, const std::string& ext, PsdForm* progress) {
  if (is_image_extension(ext)) {
    std::unique_ptr<Pic> picture(open_image_file(path));
    if (!picture) throw_error();
    return picture;
  }
  document_reader read = layered_reader(ext);
  if (!read || !progress) return nullptr;
  c_read_stream stream(new TFileStream(path, fmOpenRead));
  std::unique_ptr<Pic> picture(read(get_tile_mgr(), &stream, *progress));
  if (!picture) return nullptr;
  if (ext == ".psd") load_side_file(picture.get(), path);
  // The layered formats store no flattened image of their own that the views
  // could show; the others compose as they are first drawn.
  if (ext == ".psd" || ext == ".kvi") compose_loaded_picture(picture.get(), [progress] { progress->check_cancel(); });
  return picture;
}

}  // namespace

Pic* c_app0::find_picture_by_path(const std::string& path) const {
  const std::string full = get_full_path(path);
  for (Pic* p : pictures)
    if (p->folder + p->name == full) return p;
  return nullptr;
}

Pic* c_app0::open_file(const std::string& path) { return open_document(path, true); }

Pic* c_app0::open_file_untold(const std::string& path) { return open_document(path, false); }

Pic* c_app0::open_document(const std::string& path, bool told) {
  if (Pic* open = find_picture_by_path(path)) return open;
  if (path.empty()) return nullptr;
  auto refuse = [&](const std::string& why) -> Pic* {
    dputs("open " + path + ": " + why);
    if (told) message_box("読み込みエラー", MB_OK | MB_ICONERROR);
    return nullptr;
  };
  // A folder is there, but is no document. A name that is not there (or a
  // link to nothing), or a type no reader takes, would open nothing without
  // a word: a user who named it is told.
  if (DirectoryExists(path)) return refuse("a folder");
  if (!FileExists(path)) return refuse("no such file");
  const std::string ext = lower_extension(path);
  if (!is_image_extension(ext) && !layered_reader(ext)) return refuse("no reader for the type");
  // A layered document's progress window stays up, its Cancel answering,
  // from the reading until the picture is shown.
  std::optional<PsdForm> progress;
  if (layered_reader(ext)) progress.emplace(PsdForm::reading);
  // An open that fails or is cancelled gives back what its partial picture took.
  struct return_memory_unless_opened {
    bool opened = false;
    ~return_memory_unless_opened() {
      if (!opened) return_picture_memory();
    }
  } memory;
  std::unique_ptr<Pic> picture;
  try {
    picture = read_document(path, ext, progress ? &*progress : nullptr);
    // What making it the active picture would do unasked, done while Cancel
    // can still stop it: backing a large picture's planes takes seconds.
    // Then the last question: what follows (its view made and first drawn)
    // is bounded by the screen, not by the picture.
    if (picture && progress) {
      make_ready_to_paint(picture.get(), paint_ready_budget, [&progress] { progress->check_cancel(); });
      progress->check_cancel_now();
    }
  } catch (const c_open_cancelled&) {
    dputs("open " + path + ": cancelled");
    return nullptr;
  } catch (const std::exception& e) {
    return refuse(e.what());
  }
  if (!picture) return nullptr;

  if (!picture->get_current_layer() && picture->get_layer_count() > 0) picture->set_current_layer(picture->get_layer(0));
  const std::string full = get_full_path(path);
  picture->folder = ExtractFilePath(full);
  picture->name = ExtractFileName(full);
  Pic* p = picture.release();
  memory.opened = true;
  add_picture(p);
  p->end_stroke();
  open_view(p);
  add_recent_file(full);
  return p;
}

Pic* open_file(const std::string& path) {
  c_paint_app* app = get_app();
  return app ? app->open_file_untold(path) : nullptr;
}

Pic* c_app1::open_with_dialog() {
  if (!open_dialog.execute()) return nullptr;
  return open_file(open_dialog.get_file_name());
}

void c_app1::duplicate_picture(Pic* source, int width, int height) {
  if (!source) return;
  if (width < min_canvas_side || width > max_canvas_side || height < min_canvas_side || height > max_canvas_side) return;
  auto copy = std::make_unique<Pic>(get_tile_mgr(), width, height);
  for (int i = 0; i < source->get_layer_count(); ++i) {
    Layer* layer = copy->layers->new_layer(i);
    copy_layer_resized(copy.get(), layer, source, source->get_layer(i));
    copy->refresh_layer_tiles(layer);
  }
  if (!copy->get_current_layer() && copy->get_layer_count() > 0) copy->set_current_layer(copy->get_layer(0));
  copy->folder = source->folder;
  copy->name = remove_file_ext(source->name) + "のコピー" + ExtractFileExt(source->name);
  Pic* p = copy.release();
  add_picture(p);
  p->end_stroke();
  open_view(p);
}

}  // namespace paint
