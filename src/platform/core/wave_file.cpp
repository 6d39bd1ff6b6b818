/*
 * Opens a RIFF WAVE file, walks its chunks to find the format and the samples, then hands the
 * samples out in whole frames. A successful open leaves the stream at the first sample, and read
 * continues from there, counting frames_left_ down. The object owns the stream, and each failure
 * path in open goes through close, which also resets the format and counts.
 */
#include "platform/core/wave_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace paint {
namespace {

std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint32_t kMaxRate = 768000;

}  // namespace

wave_file::~wave_file() { close(); }

// The default member initialisers have already run, so the close inside the assignment finds a
// null file_.
wave_file::wave_file(wave_file&& other) noexcept { *this = std::move(other); }

wave_file& wave_file::operator=(wave_file&& other) noexcept {
  if (this != &other) {
    close();
    file_ = std::exchange(other.file_, nullptr);
    format_ = other.format_;
    frames_ = other.frames_;
    frames_left_ = other.frames_left_;
  }
  return *this;
}

void wave_file::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  frames_ = frames_left_ = 0;
  format_ = wave_format{};
}

bool wave_file::open(const std::string& path) {
  close();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  // Stored before any check, so that close releases the stream on every failure below.
  file_ = f;

  // The real length bounds every chunk; the RIFF size field is not trusted.
  if (std::fseek(f, 0, SEEK_END) != 0) return close(), false;
  const long end = std::ftell(f);
  if (end < 12 || std::fseek(f, 0, SEEK_SET) != 0) return close(), false;
  const std::uint64_t length = static_cast<std::uint64_t>(end);

  unsigned char head[12];
  if (std::fread(head, 1, 12, f) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return close(), false;

  bool have_format = false;
  std::uint64_t pos = 12;
  while (pos + 8 <= length) {
    unsigned char chunk[8];
    if (std::fseek(f, static_cast<long>(pos), SEEK_SET) != 0 || std::fread(chunk, 1, 8, f) != 8)
      return close(), false;
    const std::uint64_t size = le32(chunk + 4);
    const std::uint64_t body = pos + 8;
    // Cannot wrap, because the loop condition guarantees body <= length.
    const std::uint64_t available = length - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || available < 16 || std::fread(fmt, 1, 16, f) != 16) return close(), false;
      const std::uint16_t tag = le16(fmt);
      format_.channels = le16(fmt + 2);
      format_.rate = le32(fmt + 4);
      const std::uint16_t block = le16(fmt + 12);
      format_.bits = le16(fmt + 14);
      // The block size must agree with channels and bits: 16-bit stereo needs 4. These checks also
      // make frame_bytes nonzero for the division below.
      if (tag != kFormatPcm || (format_.channels != 1 && format_.channels != 2) ||
          (format_.bits != 8 && format_.bits != 16) || format_.rate == 0 ||
          format_.rate > kMaxRate || block != format_.frame_bytes())
        return close(), false;
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return close(), false;
      // A data size past the end of the file (a truncated or still-growing
      // file) plays what is there, in whole frames.
      frames_ = std::min(size, available) / static_cast<std::uint64_t>(format_.frame_bytes());
      frames_left_ = frames_;
      return true;  // the file position is at the first sample
    }
    // Computed in 64 bits, so a huge 32-bit size cannot wrap; it just ends the loop. A 5-byte
    // chunk at 12 has its body at 20 and the next chunk at 26. Seeking from pos also skips any
    // format bytes beyond the 16 read.
    pos = body + size + (size & 1);  // chunks are padded to even lengths
  }
  return close(), false;
}

std::uint64_t wave_file::duration_ms() const {
  if (format_.rate == 0) return 0;
  // Adding rate - 1 rounds up: one frame at 44100 gives 45099 / 44100 = 1 ms, not 0.
  return (frames_ * 1000 + format_.rate - 1) / format_.rate;
}

std::size_t wave_file::read(void* buffer, std::size_t max_frames) {
  if (file_ == nullptr || frames_left_ == 0) return 0;
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(max_frames, frames_left_));
  const std::size_t frame = static_cast<std::size_t>(format_.frame_bytes());
  const std::size_t got = std::fread(buffer, frame, want, file_);
  // A short read, from an error or a file that has shrunk, ends the stream for good: later calls
  // return 0 without touching the file.
  frames_left_ = got < want ? 0 : frames_left_ - got;
  return got;
}

}  // namespace paint
