/*
 * Reads and writes flat image files through decoders and encoders that work on rows, and copies
 * images to and from 24-bit DIBs. Loading starts with the decoder the extension names and falls
 * back on the others, while a receiver gathers the bands into an image. Saving picks an encoder
 * and passes it to write_file, which puts the finished file in place. cx_image keeps its pixels in
 * image_ and mirrors the sizes in public fields, so code that replaces image_ calls refresh
 * afterwards.
 */
#include "codec/cx_image.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files/file_names.h"
#include "codec/codecs.h"
#include "codec/image_data.h"
#include "codec/resample.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

namespace paint {

namespace {

enum class image_format { none, bmp, jpeg, png };

image_format format_of(const std::string& file_name) {
  std::string ext = AnsiLowerCase(ExtractFileExt(file_name));
  if (ext == ".jpg" || ext == ".jpeg") return image_format::jpeg;
  if (ext == ".png") return image_format::png;
  if (ext == ".bmp") return image_format::bmp;
  return image_format::none;
}

image_read decode(image_format fmt, std::FILE* f, c_image_rows& out) {
  // An earlier decoder may have left the file position anywhere.
  std::rewind(f);
  switch (fmt) {
    case image_format::bmp: return decode_bmp(f, out);
    case image_format::jpeg: return decode_jpeg(f, out);
    case image_format::png: return decode_png(f, out);
    default: return image_read::failed;
  }
}

struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// Rows into one image of their own.
class image_data_rows : public c_image_rows {
public:
  // Holds a reference, so the image must outlive the receiver.
  explicit image_data_rows(c_image_data& image) : image_(image) {}
  bool start(int width, int height, bool alpha) override { return image_.allocate(width, height, alpha); }
  bool rows(int y0, int count, const uint8_t* bgr, std::ptrdiff_t bgr_step, const uint8_t* alpha,
            std::ptrdiff_t alpha_step) override {
    for (int i = 0; i < count; ++i) {
      // Source and target rows are addressed separately, so their steps may differ, and bgr_step
      // may be negative.
      std::memcpy(image_.row(y0 + i), bgr + i * bgr_step, size_t(image_.width) * 3);
      if (alpha && image_.alpha) std::memcpy(image_.alpha_row(y0 + i), alpha + i * alpha_step, size_t(image_.width));
    }
    return true;
  }

private:
  c_image_data& image_;
};

}  // namespace

// Takes the size from fstat instead of seeking, so the read position does not move. A position at
// or past the end gives 0.
int64_t bytes_left(std::FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0) return 0;
  const int64_t at = ftello(f);
  return at >= 0 && st.st_size > at ? int64_t(st.st_size) - at : 0;
}

image_read read_image_rows(const std::string& file_name, c_image_rows& out) {
  const image_format fmt = format_of(file_name);
  if (fmt == image_format::none) return image_read::failed;
  // Only a regular file: a named pipe would hold the open until a writer came.
  const int fd = open_regular_file(file_name, O_RDONLY);
  if (fd < 0) return image_read::failed;
  // On success the stream takes over the descriptor and fclose closes it; on failure it still has
  // to be closed by hand.
  file_ptr f(fdopen(fd, "rb"));
  if (!f) {
    close(fd);
    return image_read::failed;
  }
  image_read result = decode(fmt, f.get(), out);
  // Only failed leads to the next format. Both decoded and stopped end the attempts, and the
  // format already tried is skipped.
  for (image_format other : {image_format::bmp, image_format::jpeg, image_format::png})
    if (result == image_read::failed && other != fmt) result = decode(other, f.get(), out);
  return result;
}

cx_image::cx_image() : image_(new c_image_data) {}

cx_image::cx_image(int w, int h, int) : image_(new c_image_data) {
  if (image_->allocate(w, h, false))
    std::memset(image_->bits.get(), 0, size_t(image_->stride) * size_t(image_->height));
  refresh();
}

cx_image::~cx_image() = default;

// The public fields are copies, so they go stale unless this follows each change of image_. An
// alpha_step of 0 lets a loop advance its alpha pointer without a plane and stay where it is.
void cx_image::refresh() {
  width = image_->width;
  height = image_->height;
  stride = image_->stride;
  bytes_per_pixel = 3;
  pixel_step = 3;
  alpha_step = image_->alpha ? 1 : 0;
}

// Unlike alpha_pixel this checks nothing: the caller keeps x and y inside a non-empty image.
unsigned char* cx_image::pixel(int x, int y) const { return image_->row(y) + 3 * x; }

unsigned char* cx_image::alpha_pixel(int x, int y) const {
  if (!image_->alpha || x < 0 || y < 0 || x >= image_->width || y >= image_->height) return nullptr;
  return image_->alpha_row(y) + x;
}

bool cx_image::has_alpha() const { return image_->alpha != nullptr; }

bool cx_image::alpha_create() {
  bool ok = image_->create_alpha();
  refresh();
  return ok;
}

bool cx_image::empty() const { return image_->empty(); }

bool cx_image::load(const std::string& file_name) {
  // Decoding goes into a local image, so a file that breaks off halfway leaves the current pixels
  // untouched.
  c_image_data img;
  image_data_rows rows(img);
  if (read_image_rows(file_name, rows) != image_read::decoded) return false;
  *image_ = std::move(img);
  refresh();
  return true;
}

namespace {

// The stdio buffer of a written image. The encoders hand over a few
// kilobytes at a time, and stdio's own buffer (one file-system block) turned
// each into a system call: a large one costs a copy, the calls go.
constexpr size_t write_buffer_bytes = size_t(1) << 20;

// Runs the encoder into a temporary name of the target's own and renames the
// finished, synced file over the target, so a failed write never truncates an
// image that was there; a failure anywhere removes the temporary file.
template <class Encode>
int write_file(const std::string& file_name, Encode encode) {
  const std::string path = resolve_path(file_name);
  const std::string temp = unique_temp_file_name(path);
  // Declared before the file: the buffer outlives its fclose.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[write_buffer_bytes]);
  file_ptr f(std::fopen(temp.c_str(), "wb"));
  if (!f) return 0;
  // setvbuf has to come before any output on the stream. If the buffer could not be allocated,
  // stdio keeps its own.
  if (buffer) std::setvbuf(f.get(), buffer.get(), _IOFBF, write_buffer_bytes);
  bool ok = encode(f.get());
  // The flush precedes the sync because sync_file gets only the descriptor and cannot see bytes
  // still held by stdio.
  if (ok && std::fflush(f.get()) != 0) ok = false;
  if (ok && !sync_file(fileno(f.get()), temp)) ok = false;
  // release hands the stream over so that it is closed exactly once, with the result checked, and
  // before the rename or removal.
  if (std::fclose(f.release()) != 0) ok = false;
  if (ok && !replace_file(temp, path)) ok = false;
  if (!ok) std::remove(temp.c_str());
  return ok ? 1 : 0;
}

}  // namespace

int cx_image::save(const std::string& file_name, int quality) {
  image_format fmt = format_of(file_name);
  if (fmt == image_format::none || image_->empty()) return 0;
  // Capturing by reference works because write_file runs the encoder before it returns.
  return write_file(file_name, [&](std::FILE* f) {
    return fmt == image_format::jpeg ? encode_jpeg(f, *image_, quality)
           : fmt == image_format::png ? encode_png(f, *image_)
                                      : encode_bmp(f, *image_);
  });
}

bool saves_from_rows(const std::string& file_name) {
  const image_format fmt = format_of(file_name);
  return fmt == image_format::jpeg || fmt == image_format::png;
}

int save_bgr_rows(const std::string& file_name, const c_bgr_rows& rows, int quality) {
  const image_format fmt = format_of(file_name);
  // The encoder choice below treats whatever is not JPEG as PNG, so other formats must be turned
  // away here, before a temporary file exists.
  if (fmt != image_format::jpeg && fmt != image_format::png) return 0;
  return write_file(file_name, [&](std::FILE* f) {
    return fmt == image_format::jpeg ? encode_jpeg_rows(f, rows, quality) : encode_png_rows(f, rows);
  });
}

bool cx_image::resample(int w, int h, cx_image& dest) const {
  // The result is built apart from both images, so dest may be this same object.
  c_image_data out;
  bool ok = resample_plain(*image_, w, h, out);
  *dest.image_ = std::move(out);  // empty after a failure
  dest.refresh();
  return ok;
}

bool cx_image::resample_bilinear(int w, int h, cx_image& dest) const {
  c_image_data out;
  // The qualifier is needed because the member of the same name hides the free function.
  bool ok = paint::resample_bilinear(*image_, w, h, out);
  *dest.image_ = std::move(out);  // empty after a failure
  dest.refresh();
  return ok;
}

bool cx_image::to_24bit() { return !image_->empty(); }

// ---- DIB-level functions ----------------------------------------------------

int save_dib24_image(const std::string& file_name, c_dib24* dib) {
  if (!dib || !dib->bits) return 0;
  cx_image img(dib->width, dib->height, 24);
  if (img.empty()) return 0;
  // Copying by row leaves each side its own padding and row order.
  for (int y = 0; y < dib->height; ++y)
    std::memcpy(img.pixel(0, y), dib->get_ptr(0, y), size_t(dib->width) * 3);
  return img.save(file_name, 90);
}

bool cx_image_to_dib24(c_dib24* dib, const cx_image& image) {
  if (!dib->create(image.width, image.height)) return false;
  for (int y = 0; y < image.height; ++y)
    std::memcpy(dib->get_ptr(0, y), image.pixel(0, y), size_t(image.width) * 3);
  return true;
}

bool load_image_to_dib24(c_dib24* dib, const std::string& file_name) {
  if (!FileExists(file_name)) return false;
  cx_image img;
  if (!img.load(file_name)) return false;
  img.to_24bit();
  return cx_image_to_dib24(dib, img);
}

void load_image_scaled_to_dib24(c_dib24* dib, const std::string& file_name, int n) {
  if (!FileExists(file_name)) return;
  cx_image img;
  // A file that decodes as nothing leaves the DIB without bitmap (and avoids
  // dividing by a zero side below).
  if (!img.load(file_name)) return;
  int w = img.width, h = img.height, m = w < h ? w : h;
  // Scales the shorter side to n: 100 x 50 with n = 200 gives 400 x 200. The 64-bit product keeps
  // w * n from overflowing.
  int w2 = int(int64_t(w) * n / m), h2 = int(int64_t(h) * n / m);
  // An enlargement that reaches 2000 on a side is not made: 1000 x 40 with n = 100 would become
  // 2500 x 100, so it goes on to the limit below and ends as 150 x 6.
  if ((n > w || n > h) && w2 < 2000 && h2 < 2000) {
    cx_image scaled;
    img.resample(w2, h2, scaled);
    scaled.to_24bit();
    cx_image_to_dib24(dib, scaled);
    return;
  }
  int longer = w > h ? w : h;
  double limit = 1.5 * n;
  int w3 = w, h3 = h;
  // 800 x 600 with n = 200 has a limit of 300 and becomes 300 x 225.
  if (limit < longer) {
    w3 = int(limit * w / longer);
    h3 = int(limit * h / longer);
  }
  // A reduction makes w3 smaller than w, so equal widths mean the image fits and is copied
  // unscaled.
  if (w3 == w) {
    img.to_24bit();
    cx_image_to_dib24(dib, img);
    return;
  }
  cx_image scaled;
  img.resample(w3, h3, scaled);
  scaled.to_24bit();
  cx_image_to_dib24(dib, scaled);
}

c_dib24* resize_dib24(c_dib24* dib, int w, int h) {
  if (!dib) return nullptr;
  cx_image src(dib->width, dib->height, 24);
  if (!src.empty())
    for (int y = 0; y < dib->height; ++y)
      std::memcpy(src.pixel(0, y), dib->get_ptr(0, y), size_t(dib->width) * 3);
  cx_image dst;
  src.resample(w, h, dst);
  // A new object is returned even when the resampling failed, so a non-null result does not prove
  // that it holds pixels.
  auto* out = new c_dib24;
  cx_image_to_dib24(out, dst);
  return out;
}

}  // namespace paint
