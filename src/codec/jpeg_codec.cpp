// JPEG through libjpeg(-turbo). Errors leave the library by longjmp, so the
// functions below keep no objects with destructors between setjmp and the end.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
// The marker reader's methods, wrapped below to tell scan data from markers.
#include <jpegint.h>
#undef MAX
#undef MIN

#include "codec/codecs.h"

namespace paint {

namespace {

struct file_source;

struct jpeg_error_trap {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  c_image_rows* rows;     // the decode's receiver, told the decoder is busy
  volatile bool stopped;  // the receiver stopped the decode
  // The file, which counts the scan data read: what a scan that ends early
  // is measured by (null until the first scan).
  file_source* source;
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<jpeg_error_trap*>(cinfo->err)->jump, 1);
}

bool scan_data_pays(j_decompress_ptr cinfo, file_source& src);

// Warnings (a damaged bit here and there) are quiet: the image still comes.
// A scan whose data ends before its blocks do (a marker met inside it, or the
// end of the file) keeps what it decoded, and libjpeg fills the blocks still
// missing, as other viewers show a cut or damaged photo: but only where the
// scan data read until then could pay for the picture by the least bytes a
// block. Otherwise the end is an error: a file of a few bytes whose frame
// claims 30000 × 30000, padded past its end, would become a picture of
// gigabytes made up from nothing.
// A progressive AC scan of a component whose DC scan has not come is an
// error too (libjpeg only warns, naming coefficient 0 in a scan of AC
// coefficients): its end-of-block runs walk every block of the component in
// a few hundred bytes, and so make the whole-image coefficients (128 bytes a
// block) resident for blocks no data paid for.
void on_message(j_common_ptr cinfo, int level) {
  const int code = cinfo->err->msg_code;
  if (level >= 0 || !cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (code == JWRN_BOGUS_PROGRESSION && d->Ss > 0 && cinfo->err->msg_parm.i[1] == 0) on_error(cinfo);
  if (code != JWRN_HIT_MARKER && code != JWRN_JPEG_EOF) return;
  auto* trap = reinterpret_cast<jpeg_error_trap*>(cinfo->err);
  if (!trap->source || !scan_data_pays(d, *trap->source)) on_error(cinfo);
}

void on_output(j_common_ptr) {}

// Stops progressive files with an absurd number of scans, which would take
// unbounded time to decode, and lets the receiver show progress or stop the
// decode while a progressive file's scans are read.
void on_progress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > 500)
    on_error(cinfo);
  auto* trap = reinterpret_cast<jpeg_error_trap*>(cinfo->err);
  if (trap->rows && !trap->rows->busy()) {
    trap->stopped = true;
    on_error(cinfo);
  }
}

void install(jpeg_error_trap& trap) {
  jpeg_std_error(&trap.mgr);
  trap.mgr.error_exit = on_error;
  trap.mgr.emit_message = on_message;
  trap.mgr.output_message = on_output;
  trap.rows = nullptr;
  trap.stopped = false;
  trap.source = nullptr;
}

// The file in blocks. At its end, as libjpeg's own stdio source does, a
// made-up end-of-image marker follows with a warning (which stops the decode
// unless the data read pays for the picture, see on_message).
//
// What pays is the scan data alone: the bytes libjpeg takes while it decodes
// a scan, counted as it goes. Marker segments (comments, APPn, tables, the
// frame and scan headers) and stray bytes skipped before a marker are read
// by the marker reader, whose methods are wrapped to count nothing; 0xFF
// fill bytes, which may stand in any number before a marker and which the
// entropy decoders swallow as they meet them, count as one. So no padding,
// wherever it stands, pays for blocks.
struct file_source {
  jpeg_source_mgr pub;
  std::FILE* file;
  JOCTET* buffer;
  const JOCTET* buffer_end;  // what the last read filled
  bool at_end;               // the buffer holds the made-up marker
  // The scan data so far, counted up to `counted_to` in the buffer.
  int64_t scan_bytes;
  const JOCTET* counted_to;
  bool in_scan;   // what libjpeg takes now is scan data
  bool ff_last;   // the last byte counted was 0xFF
  int (*read_markers)(j_decompress_ptr);
  boolean (*read_restart_marker)(j_decompress_ptr);
};
constexpr size_t source_block = 65536;
const JOCTET made_up_end[] = {0xFF, JPEG_EOI};
// Markers that the look ahead tells apart (jpeglib.h names only the first two).
constexpr int marker_restart_0 = JPEG_RST0, marker_end = JPEG_EOI, marker_start = 0xD8, marker_temporary = 0x01,
              marker_scan = 0xDA;

// Counts what libjpeg has taken of the buffer since the last count, up to
// `to`, as scan data when it is. The Huffman decoders keep their place in the
// buffer to themselves while they decode, so `to` may lag behind what they
// took; the rest is counted at the next count (at the latest when the buffer
// is refilled, as they take it whole first).
void count_to(file_source& src, const JOCTET* to) {
  if (src.at_end || !to || to <= src.counted_to || to > src.buffer_end) return;
  if (src.in_scan) {
    int64_t n = to - src.counted_to;
    for (const JOCTET* p = src.counted_to; p < to;) {
      const void* ff = std::memchr(p, 0xFF, size_t(to - p));
      if (!ff) {
        src.ff_last = false;
        break;
      }
      p = static_cast<const JOCTET*>(ff);
      if (src.ff_last && p == src.counted_to) n--;
      for (p++; p < to && *p == 0xFF; p++) n--;
      src.ff_last = p == to;
    }
    src.scan_bytes += n;
  }
  src.counted_to = to;
}

void count_taken(file_source& src) { count_to(src, src.pub.next_input_byte); }

void source_init(j_decompress_ptr) {}

boolean source_fill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<file_source*>(cinfo->src);
  count_to(*src, src->buffer_end);
  const size_t n = src->at_end ? 0 : std::fread(src->buffer, 1, source_block, src->file);
  if (n == 0) {
    src->at_end = true;
    src->pub.next_input_byte = made_up_end;
    src->pub.bytes_in_buffer = sizeof made_up_end;
    WARNMS(cinfo, JWRN_JPEG_EOF);
    return TRUE;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  src->buffer_end = src->buffer + n;
  src->counted_to = src->buffer;
  return TRUE;
}

// Past the end of the file there is nothing to skip: the made-up marker stays.
void source_skip(j_decompress_ptr cinfo, long n) {
  if (n <= 0) return;
  auto* src = reinterpret_cast<file_source*>(cinfo->src);
  while (size_t(n) > src->pub.bytes_in_buffer) {
    if (src->at_end) return;
    n -= long(src->pub.bytes_in_buffer);
    src->pub.next_input_byte += src->pub.bytes_in_buffer;
    src->pub.bytes_in_buffer = 0;
    source_fill(cinfo);
  }
  src->pub.next_input_byte += n;
  src->pub.bytes_in_buffer -= size_t(n);
}

void source_term(j_decompress_ptr) {}

// The marker reader's two methods, between which libjpeg decodes scans: what
// they read is no scan data, and after a scan header it is.
int read_markers_counted(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<file_source*>(cinfo->src);
  count_taken(*src);
  src->in_scan = false;
  const int reached = src->read_markers(cinfo);
  count_taken(*src);
  src->in_scan = reached == JPEG_REACHED_SOS;
  src->ff_last = false;
  return reached;
}

boolean read_restart_marker_counted(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<file_source*>(cinfo->src);
  count_taken(*src);
  src->in_scan = false;
  const boolean read = src->read_restart_marker(cinfo);
  count_taken(*src);
  src->in_scan = true;
  src->ff_last = false;
  return read;
}

file_source* use_file_source(j_decompress_ptr cinfo, std::FILE* f) {
  auto* src = static_cast<file_source*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(file_source)));
  src->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, source_block));
  src->buffer_end = src->counted_to = src->buffer;
  src->file = f;
  src->at_end = false;
  src->scan_bytes = 0;
  src->in_scan = false;
  src->ff_last = false;
  src->pub.init_source = source_init;
  src->pub.fill_input_buffer = source_fill;
  src->pub.skip_input_data = source_skip;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = source_term;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  cinfo->src = &src->pub;
  src->read_markers = cinfo->marker->read_markers;
  src->read_restart_marker = cinfo->marker->read_restart_marker;
  cinfo->marker->read_markers = read_markers_counted;
  cinfo->marker->read_restart_marker = read_restart_marker_counted;
  return src;
}

// The fewest bytes the scans of this frame take with Huffman coding: every
// block of every component is coded at least once, in two bits at the least
// in a sequential file (its DC difference and its end of block, each a code
// of one bit or more) and in one in a progressive file (its first DC scan).
// Arithmetic coding has no such floor: it may code a plain frame in nothing.
int64_t least_scan_bytes(const jpeg_decompress_struct& cinfo) {
  if (cinfo.arith_code) return 0;
  int64_t blocks = 0;
  for (int c = 0; c < cinfo.num_components; c++)
    blocks += int64_t(cinfo.comp_info[c].width_in_blocks) * int64_t(cinfo.comp_info[c].height_in_blocks);
  return blocks * (cinfo.progressive_mode ? 1 : 2) / 8;
}

// Whether the scan data read so far (up to where a scan ended early; what
// follows that end counts for nothing) is as much as the least the frame's
// scans take.
bool scan_data_pays(j_decompress_ptr cinfo, file_source& src) {
  count_taken(src);
  return src.scan_bytes >= least_scan_bytes(*cinfo);
}

// The file from libjpeg's read position on, byte by byte, for a look ahead
// that leaves libjpeg's buffer and the file's position as they were.
class look_ahead {
public:
  explicit look_ahead(const file_source& src)
      : file_(src.file), next_(src.pub.next_input_byte), end_(next_ + src.pub.bytes_in_buffer),
        start_(ftello(src.file)) {}
  ~look_ahead() {
    if (start_ >= 0) fseeko(file_, start_, SEEK_SET);
  }
  look_ahead(const look_ahead&) = delete;
  look_ahead& operator=(const look_ahead&) = delete;

  bool usable() const { return start_ >= 0; }
  // The next byte, or -1 at the end of the file.
  int get() {
    if (next_ == end_) {
      const size_t n = std::fread(block_, 1, sizeof block_, file_);
      if (n == 0) return -1;
      next_ = block_;
      end_ = block_ + n;
    }
    return *next_++;
  }
  void skip(int64_t n) {
    const int64_t here = end_ - next_;
    if (n <= here) {
      next_ += n;
      return;
    }
    next_ = end_;
    fseeko(file_, off_t(n - here), SEEK_CUR);
  }

private:
  std::FILE* file_;
  const JOCTET* next_;
  const JOCTET* end_;
  off_t start_;
  JOCTET block_[16384];
};

// The entropy-coded scan data from the start of the first scan's data (where
// libjpeg stands once it has read the header) to the end of the image,
// counted no more strictly than the decode counts what it takes: a run of
// 0xFF fill as one byte, marker segments and stray bytes between them as
// nothing. Counting stops once `enough` is reached. No scan data at all when
// the file cannot be looked through.
int64_t scan_data_ahead(const file_source& src, int64_t enough) {
  look_ahead in(src);
  if (!in.usable()) return 0;
  int64_t count = 0;
  bool in_scan = true;
  for (int c = in.get(); c >= 0 && count < enough;) {
    if (c != 0xFF) {
      count += in_scan;
      c = in.get();
      continue;
    }
    do c = in.get();
    while (c == 0xFF);
    if (c < 0 || c == marker_end) break;
    count += in_scan ? 2 : 0;
    // A stuffed zero or a restart marker: the scan goes on (and between
    // segments libjpeg skips both).
    if (c == 0x00 || (c >= marker_restart_0 && c <= marker_restart_0 + 7)) {
      c = in.get();
      continue;
    }
    // A marker: segments other than a scan header hold no scan data.
    in_scan = false;
    if (c != marker_temporary && c != marker_start) {
      const int high = in.get(), low = in.get();
      if (low < 0 || (high << 8 | low) < 2) break;
      in.skip((high << 8 | low) - 2);
      in_scan = c == marker_scan;
    }
    c = in.get();
  }
  return count;
}

// An arithmetic-coded scan may end before its blocks do without a warning:
// the standard has the decoder go on from zero bits, and an encoder drops the
// zero bytes at the end of its data, so that a plain picture is coded in next
// to nothing. Blocks decoded from nothing can be anything, though, so such a
// file pays for the picture it fills: every 64 × 64 square of it that is not
// one colour takes a quarter of a byte of the scan data read so far, beyond the
// first two thousand squares. One-colour squares cost a reader's tiles next
// to nothing; any real picture pays many bytes for each square it varies in.
constexpr int64_t unpaid_squares = 2048;
constexpr int64_t squares_per_byte = 4;

// The 64 × 64 squares of a band (rows of width B, G, R pixels, row_bytes
// apart) that are not one colour.
int64_t varied_squares(const uint8_t* band, size_t row_bytes, int rows, int width) {
  int64_t varied = 0;
  for (int x0 = 0; x0 < width; x0 += 64) {
    const size_t first = size_t(x0) * 3, bytes = size_t(std::min(width - x0, 64)) * 3;
    const uint8_t* p = band + first;
    bool one = true;
    for (int y = 0; y < rows && one; y++) {
      const uint8_t* row = band + size_t(y) * row_bytes + first;
      for (size_t i = 0; i < bytes; i += 3)
        if (row[i] != p[0] || row[i + 1] != p[1] || row[i + 2] != p[2]) {
          one = false;
          break;
        }
    }
    varied += !one;
  }
  return varied;
}

}  // namespace

image_read decode_jpeg(std::FILE* f, c_image_rows& out) {
  jpeg_decompress_struct cinfo;
  jpeg_error_trap trap;
  jpeg_progress_mgr progress;
  std::memset(&cinfo, 0, sizeof cinfo);
  install(trap);
  trap.rows = &out;
  cinfo.err = &trap.mgr;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return trap.stopped ? image_read::stopped : image_read::failed;
  }
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = on_progress;
  cinfo.progress = &progress;
  file_source* src = use_file_source(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  // Only the scans' own data can pay for the blocks, whatever else the file
  // holds and whichever scans it lacks: counted before anything is made.
  const int64_t least = least_scan_bytes(cinfo);
  if (cinfo.image_width < 1 || cinfo.image_height < 1 || cinfo.image_width > JDIMENSION(image_max_side) ||
      cinfo.image_height > JDIMENSION(image_max_side) || (least > 0 && scan_data_ahead(*src, least) < least)) {
    jpeg_destroy_decompress(&cinfo);
    return image_read::failed;
  }
  trap.source = src;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  cinfo.mem->max_memory_to_use = 1L << 30;
  // A file of several scans (every progressive one) has them all read here,
  // before the first row. libjpeg warns of no scan that never came: what
  // the scans decoded must pay, not bytes it skipped inside them.
  jpeg_start_decompress(&cinfo);
  if (jpeg_has_multiple_scans(&cinfo) && !scan_data_pays(&cinfo, *src)) {
    jpeg_destroy_decompress(&cinfo);
    return image_read::failed;
  }
  const int width = int(cinfo.output_width), height = int(cinfo.output_height);
  if (!out.start(width, height, false)) {
    jpeg_destroy_decompress(&cinfo);
    return image_read::stopped;
  }
  // One band of rows in one block, and its row pointers; CMYK rows (four
  // bytes a pixel) come through a scratch row first.
  const size_t row_bytes = size_t(width) * 3;
  auto* band = static_cast<JSAMPLE*>((*cinfo.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                                row_bytes * image_band_rows));
  auto* band_rows = static_cast<JSAMPROW*>((*cinfo.mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, sizeof(JSAMPROW) * image_band_rows));
  for (int i = 0; i < image_band_rows; i++) band_rows[i] = band + row_bytes * size_t(i);
  JSAMPARRAY scratch = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                        cinfo.output_width * 4, 1)
                            : nullptr;
  int64_t varied = 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y0 = int(cinfo.output_scanline);
    const int count = std::min(image_band_rows, height - y0);
    for (int i = 0; i < count;) {
      if (!cmyk) {
        i += int(jpeg_read_scanlines(&cinfo, band_rows + i, JDIMENSION(count - i)));
        continue;
      }
      if (jpeg_read_scanlines(&cinfo, scratch, 1) != 1) continue;
      const uint8_t* s = scratch[0];
      uint8_t* row = band_rows[i++];
      // Adobe writes CMYK inverted: each byte is 255 minus the ink.
      for (int x = 0; x < width; ++x, s += 4) {
        const int k = s[3];
        row[3 * x] = uint8_t(s[2] * k / 255);
        row[3 * x + 1] = uint8_t(s[1] * k / 255);
        row[3 * x + 2] = uint8_t(s[0] * k / 255);
      }
    }
    if (cinfo.arith_code) {
      varied += varied_squares(band, row_bytes, count, width);
      count_taken(*src);
      if (varied > unpaid_squares + squares_per_byte * src->scan_bytes) {
        jpeg_destroy_decompress(&cinfo);
        return image_read::failed;
      }
    }
    if (!out.rows(y0, count, band, std::ptrdiff_t(row_bytes), nullptr, 0)) {
      jpeg_destroy_decompress(&cinfo);
      return image_read::stopped;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return image_read::decoded;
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
