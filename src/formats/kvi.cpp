/*
 * Saves and loads a picture as a "KVI0" stream: a signature, a header section and a resources
 * section of named, tagged items, then the layer section and the merged image. write_kvi and
 * read_kvi run these steps in the same order, and since nothing in the stream gives offsets to the
 * sections, a change to one side needs the same change in the other. On loading, the header has to
 * come first because it sets the size and colour mode, while resource values wait until a picture
 * exists to take them.
 */
#include "formats/kvi.h"

#include <exception>

#include "base/debug_log.h"
#include "base/files/stream.h"
#include "base/text/text_helpers.h"
#include "picture/pic.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"

namespace paint {

namespace {

// Channels a document may have, as the PSD reader allows.
constexpr int max_kvi_channels = 56;

}  // namespace

// ---- writer ---------------------------------------------------------------------

KviSaver::~KviSaver() = default;

KviSaver::Struct::Struct(KviSaver* saver, const std::string& name)
    : saver_(saver), uncaught_(std::uncaught_exceptions()) {
  saver_->begin_section(name);
}

// Closing the section writes to the stream and may throw, hence noexcept(false). When the scope is
// left by a new exception the count is above the one saved at construction, and the write is
// skipped: a second exception during unwinding would end the program. Comparing counts still
// closes a section opened while an older exception was being handled.
KviSaver::Struct::~Struct() noexcept(false) {
  if (std::uncaught_exceptions() > uncaught_) return;
  saver_->end_section();
}

void KviSaver::begin_section(const std::string& name) {
  stream->write_byte('{');
  write_prefixed_string(name);
}

void KviSaver::end_section() { stream->write_byte('}'); }

void KviSaver::write_int_item(const std::string& name, int value) {
  stream->write_byte('i');
  write_prefixed_string(name);
  stream->write_int_be(value);
}

// read_items accepts only 'i' items, so a string item placed in the header or resources section
// would make the file fail to load.
void KviSaver::write_string_item(const std::string& name, const std::string& text) {
  stream->write_byte('s');
  write_prefixed_string(name);
  write_prefixed_string(text);
}

void KviSaver::write_kvi_header() {
  Struct section(this, "kvi_header");
  write_int_item("num_channel", t_psd_layout<pixel_bytes>::color_channels + picture->channels.size());
  write_int_item("height", picture->height);
  write_int_item("width", picture->width);
  write_int_item("depth", 8);
  write_int_item("mode", t_psd_layout<pixel_bytes>::color_mode);
}

void KviSaver::write_kvi_resources() {
  Struct section(this, "kvi_resources");
  write_int_item("active_layer_index", picture->index_of_layer(picture->get_current_layer()));
  write_int_item("xres_fix", picture->h_res);
  write_int_item("hres_unit", picture->h_res_unit);
  write_int_item("width_unit", picture->width_unit);
  write_int_item("yres_fix", picture->v_res);
  write_int_item("vres_unit", picture->v_res_unit);
  write_int_item("height_unit", picture->height_unit);
}

void write_kvi(Pic* picture, c_write_stream* stream) {
  uint32_t start = timeGetTime();
  KviSaver saver(picture, stream);
  saver.progress.set_caption("保存中");
  stream->write("KVI0", 4);
  saver.write_kvi_header();
  saver.write_kvi_resources();
  // The layers with their pixels, masks and folders, where the reader looks.
  saver.write_layer_section();
  saver.write_merged_image();
  stream->flush();
  dputs("save time:" + int_to_text(int(timeGetTime() - start)));
}

// False means that nothing was written: the picture is null or not a Pic, or there is no stream.
bool save_kvi_picture(CPicture* picture, c_write_stream* stream) {
  Pic* pic = dynamic_cast<Pic*>(picture);
  if (!pic || !stream) return false;
  write_kvi(pic, stream);
  return true;
}

// ---- reader ---------------------------------------------------------------------

KviLoader::~KviLoader() = default;

std::string KviLoader::read_kvi_name() { return read_prefixed_string(); }

// Expects the section's '{' and name to be consumed already, and reads up to and including its
// '}'. An item whose name take does not know is still read in full, so the stream stays in step
// and the value is dropped.
template <class F>
void KviLoader::read_items(F&& take) {
  for (;;) {
    int kind = stream_->read_uchar();
    if (kind == '}') return;
    if (kind != 'i') throw_error();
    // Read in its own statement because the name precedes the value in the stream, and the order
    // in which call arguments are evaluated is not fixed.
    std::string name = read_kvi_name();
    take(name, read_i32());
  }
}

void KviLoader::read_kvi_header() {
  read_items([this](const std::string& name, int32_t value) {
    if (name == "width") width = value;
    else if (name == "height") height = value;
    else if (name == "num_channel") channel_count = value;
    else if (name == "depth") depth = value;
    else if (name == "mode") color_mode = value;
  });
  // Checked after the whole section, as items may come in any order; if a name is repeated, its
  // last value is the one tested.
  if (width < min_canvas_side || width > max_canvas_side || height < min_canvas_side ||
      height > max_canvas_side || depth != 8 || (color_mode != 1 && color_mode != 3) ||
      channel_count < 1 || channel_count > max_kvi_channels)
    throw_error();
  greyscale = color_mode == 1;
}

void KviLoader::read_kvi_resources() {
  // No picture exists yet, so the pairs are kept in file order for start_picture to apply.
  read_items([this](const std::string& name, int32_t value) { resources_.emplace_back(name, value); });
}

void KviLoader::start_picture() {
  // Comes before make_picture, so a layer section that fails the check is refused before a picture
  // is made for it.
  check_layer_section();
  make_picture();
  Pic* pic = picture_.get();
  for (const auto& [name, value] : resources_) {
    if (name == "active_layer_index") target_layer = value;
    else if (name == "xres_fix") pic->h_res = value;
    else if (name == "hres_unit") pic->h_res_unit = value;
    else if (name == "width_unit") pic->width_unit = value;
    else if (name == "yres_fix") pic->v_res = value;
    else if (name == "vres_unit") pic->v_res_unit = value;
    else if (name == "height_unit") pic->height_unit = value;
  }
}

namespace {

Pic* read_kvi(TileMgr* tile_mgr, c_read_stream* stream, PsdForm* window) {
  uint32_t start = timeGetTime();
  KviLoader loader(tile_mgr, stream, window);
  if (!loader.expect_signature("KVI0")) throw_error();
  if (stream->read_uchar() != '{') throw_error("load error");
  if (loader.read_kvi_name() != "kvi_header") throw_error("load error");
  loader.read_kvi_header();
  // The resources section is optional, but this byte is consumed either way; after anything other
  // than '{' the layer section is read from the next byte.
  if (stream->read_uchar() == '{') {
    if (loader.read_kvi_name() != "kvi_resources") throw_error("load error");
    loader.read_kvi_resources();
  }
  loader.start_picture();
  loader.read_layer_section();
  loader.read_merged_image();
  Pic* pic = loader.release_picture();
  dputs("time:" + int_to_text(int(timeGetTime() - start)));
  return pic;
}

}  // namespace

Pic* load_kvi_picture(TileMgr* tile_mgr, c_read_stream* stream) { return read_kvi(tile_mgr, stream, nullptr); }

Pic* load_kvi_picture_with(TileMgr* tile_mgr, c_read_stream* stream, PsdForm& window) {
  return read_kvi(tile_mgr, stream, &window);
}

}  // namespace paint
