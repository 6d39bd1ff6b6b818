// Reading RIFF WAVE files: integer PCM, 8 or 16 bits, mono or stereo, any rate.
//
// Only the header is read when the file is opened; the samples are read in
// pieces while they play. Every size in the file is checked against the file's
// real length before it is used, and the sample data is cut to whole frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace paint {

struct wave_format {
  int channels = 0;         // 1 or 2
  int bits = 0;             // 8 (unsigned) or 16 (signed little-endian)
  std::uint32_t rate = 0;   // frames per second
  int frame_bytes() const { return channels * bits / 8; }
};

class wave_file {
public:
  wave_file() = default;
  ~wave_file();
  wave_file(wave_file&& other) noexcept;
  wave_file& operator=(wave_file&& other) noexcept;
  wave_file(const wave_file&) = delete;
  wave_file& operator=(const wave_file&) = delete;

  // Opens path and reads its header; false (and closed) when the file is
  // missing, not a WAVE file or in a format other than the ones above.
  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }

  const wave_format& format() const { return format_; }
  std::uint64_t frames() const { return frames_; }
  // Playing time in milliseconds, rounded up.
  std::uint64_t duration_ms() const;

  // Reads up to max_frames frames into buffer; returns the frames read (0 at
  // the end of the data or on a read error).
  std::size_t read(void* buffer, std::size_t max_frames);

private:
  void close();

  std::FILE* file_ = nullptr;
  wave_format format_;
  std::uint64_t frames_ = 0;
  std::uint64_t frames_left_ = 0;
};

}  // namespace paint
