// JPEG through libjpeg(-turbo). Errors leave the library by longjmp, so the
// functions below keep no objects with destructors between setjmp and the end.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "codec/codecs.h"

namespace paint {

namespace {

struct jpeg_error_trap {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool truncated;
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<jpeg_error_trap*>(cinfo->err)->jump, 1);
}

// Warnings are quiet; a file that ends before its image does is a failure
// rather than a picture padded with grey.
void on_message(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
    reinterpret_cast<jpeg_error_trap*>(cinfo->err)->truncated = true;
}

void on_output(j_common_ptr) {}

// Stops progressive files with an absurd number of scans, which would take
// unbounded time to decode.
void on_progress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > 500)
    on_error(cinfo);
}

void install(jpeg_error_trap& trap) {
  jpeg_std_error(&trap.mgr);
  trap.mgr.error_exit = on_error;
  trap.mgr.emit_message = on_message;
  trap.mgr.output_message = on_output;
  trap.truncated = false;
}

}  // namespace

bool decode_jpeg(std::FILE* f, c_image_data& img) {
  img.clear();
  jpeg_decompress_struct cinfo;
  jpeg_error_trap trap;
  jpeg_progress_mgr progress;
  std::memset(&cinfo, 0, sizeof cinfo);
  install(trap);
  cinfo.err = &trap.mgr;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&cinfo);
    img.clear();
    return false;
  }
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = on_progress;
  cinfo.progress = &progress;
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width < 1 || cinfo.image_height < 1 ||
      cinfo.image_width > JDIMENSION(image_max_side) || cinfo.image_height > JDIMENSION(image_max_side)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  cinfo.mem->max_memory_to_use = 1L << 30;
  if (!img.allocate(int(cinfo.image_width), int(cinfo.image_height), false)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  // CMYK rows (four bytes a pixel) go through a scratch row of the library.
  JSAMPARRAY scratch = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                        JPOOL_IMAGE, cinfo.output_width * 4, 1)
                            : nullptr;
  while (cinfo.output_scanline < cinfo.output_height) {
    uint8_t* out = img.row(int(cinfo.output_scanline));
    if (!cmyk) {
      JSAMPROW row = out;
      jpeg_read_scanlines(&cinfo, &row, 1);
      continue;
    }
    jpeg_read_scanlines(&cinfo, scratch, 1);
    const uint8_t* s = scratch[0];
    // Adobe writes CMYK inverted: each byte is 255 minus the ink.
    for (JDIMENSION x = 0; x < cinfo.output_width; ++x, s += 4) {
      int k = s[3];
      out[3 * x] = uint8_t(s[2] * k / 255);
      out[3 * x + 1] = uint8_t(s[1] * k / 255);
      out[3 * x + 2] = uint8_t(s[0] * k / 255);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (trap.truncated) {
    img.clear();
    return false;
  }
  return true;
}

bool encode_jpeg(std::FILE* f, const c_image_data& img, int quality) {
  if (img.empty()) return false;
  return encode_jpeg_rows(f, {img.width, img.height, img.row(0), -std::ptrdiff_t(img.stride)}, quality);
}

bool encode_jpeg_rows(std::FILE* f, const c_bgr_rows& rows, int quality) {
  if (!rows.top || rows.width < 1 || rows.height < 1) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_trap trap;
  std::memset(&cinfo, 0, sizeof cinfo);
  install(trap);
  cinfo.err = &trap.mgr;
  if (setjmp(trap.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = JDIMENSION(rows.width);
  cinfo.image_height = JDIMENSION(rows.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);  // YCbCr, luminance sampled 2 x 2, chroma 1 x 1
  jpeg_set_quality(&cinfo, quality < 0 ? 0 : quality > 100 ? 100 : quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg only reads the rows it is given.
    JSAMPROW row = const_cast<JSAMPROW>(rows.top + std::ptrdiff_t(cinfo.next_scanline) * rows.row_step);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace paint
