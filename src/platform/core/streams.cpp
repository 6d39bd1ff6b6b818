/*
 * Reads, writes and seeks bytes through one interface, over a POSIX descriptor or over a heap
 * block that grows. The whole-buffer forms turn a short count from the virtual Read or Write into
 * an exception, and the memory stream loads and saves itself by using them on a temporary file
 * stream. A file's position lives in the kernel with the descriptor; the memory stream keeps its
 * own, along with a size that never exceeds its capacity.
 */
#include "platform/core/streams.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/errors.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/core/test_hooks.h"

// Measures by seeking to the end and back, so a stream that relies on this version must be
// seekable. Both streams below override it.
int64_t TStream::Size() {
  int64_t pos = Seek(0, soFromCurrent);
  int64_t end = Seek(0, soFromEnd);
  Seek(pos, soFromBeginning);
  return end;
}

// A count of 0 skips Read altogether, so an empty record may come with a null buffer.
void TStream::ReadBuffer(void* buffer, int count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

// ---- TFileStream -----------------------------------------------------------

TFileStream::TFileStream(const std::string& file_name, uint16_t mode) : file_name_(file_name) {
  // Must be tested before the masks below: the low two bits of 0xFFFF are 3, which would otherwise
  // fall through to read-only.
  if (mode == fmCreate) {
    const std::string path = paint::resolve_path(file_name);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
      throw EFCreateError("Cannot create file \"" + file_name + "\". " + std::strerror(errno));
    return;
  }
  int flags = O_RDONLY;
  if ((mode & 3) == fmOpenWrite) flags = O_WRONLY;
  if ((mode & 3) == fmOpenReadWrite) flags = O_RDWR;
  // Only a regular file: a named pipe would hold the open until a writer
  // came, and a device never ends.
  fd_ = paint::open_regular_file(file_name, flags);
  if (fd_ < 0)
    throw EFOpenError("Cannot open file \"" + file_name + "\". " +
                      (errno == EINVAL ? std::string("It is not a regular file.") : std::strerror(errno)));
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

// One read(2) may deliver less than asked, so this loops until the count is met, the file ends or
// an error occurs. With 10 bytes asked and 6 left, the first pass gets 6, the next gets 0, and 6
// is returned.
int TFileStream::Read(void* buffer, int count) {
  if (count <= 0) return 0;
  auto* p = static_cast<char*>(buffer);
  int done = 0;
  while (done < count) {
    ssize_t n = ::read(fd_, p + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += int(n);
  }
  return done;
}

int TFileStream::Write(const void* buffer, int count) {
  if (count <= 0) return 0;
  // An injected failure writes nothing and returns 0, so WriteBuffer raises just as it would for a
  // failing disk.
  if (paint::file_step_fails(paint::file_step::write, file_name_)) {
    errno = EIO;
    return 0;
  }
  auto* p = static_cast<const char*>(buffer);
  int done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, p + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += int(n);
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, int origin) {
  int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
  off_t r = ::lseek(fd_, off_t(offset), whence);
  return r < 0 ? -1 : int64_t(r);
}

bool TFileStream::Sync() {
  if (fd_ < 0) return false;
  if (paint::file_step_fails(paint::file_step::sync, file_name_)) return false;
  while (::fsync(fd_) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool TFileStream::Close() {
  if (fd_ < 0) return true;
  int fd = fd_;
  // Cleared before the close, so that a second Close or the destructor cannot close a number the
  // system has since given to another file.
  fd_ = -1;
  // After a failing close(2) the descriptor is gone all the same: no retry.
  return ::close(fd) == 0;
}

int64_t TFileStream::Size() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return 0;
  return int64_t(st.st_size);
}

// ---- TMemoryStream ---------------------------------------------------------

TMemoryStream::~TMemoryStream() { std::free(data_); }

// Grows by at least half, so many small writes cause few reallocations: from 256, a need of 257
// gives 384, while a need of 1000 gives 1000. The members change only after realloc succeeds, so
// on bad_alloc the old block is still owned and intact.
void TMemoryStream::reserve(int64_t capacity) {
  if (capacity <= capacity_) return;
  int64_t grown = capacity_ + capacity_ / 2;
  if (grown < capacity) grown = capacity;
  if (grown < 256) grown = 256;
  void* p = std::realloc(data_, size_t(grown));
  if (!p) throw std::bad_alloc();
  data_ = static_cast<uint8_t*>(p);
  capacity_ = grown;
}

int TMemoryStream::Read(void* buffer, int count) {
  if (count <= 0 || position_ >= size_) return 0;
  int64_t n = size_ - position_;
  if (n > count) n = count;
  std::memcpy(buffer, data_ + position_, size_t(n));
  position_ += n;
  return int(n);
}

int TMemoryStream::Write(const void* buffer, int count) {
  if (count <= 0) return 0;
  // Seek may have left the position past the end. With size 10 and position 15, writing 4 bytes
  // makes the end 19 and zeroes bytes 10 to 14, which realloc leaves undefined. A write that ends
  // inside the data keeps the size.
  int64_t end = position_ + count;
  if (end > size_) {
    reserve(end);
    if (position_ > size_) std::memset(data_ + size_, 0, size_t(position_ - size_));
    size_ = end;
  }
  std::memcpy(data_ + position_, buffer, size_t(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, int origin) {
  int64_t base = origin == soFromCurrent ? position_ : origin == soFromEnd ? size_ : 0;
  int64_t pos = base + offset;
  // A target before the start is refused and the position stays put; one past the end is accepted,
  // and memory is only reserved when something is written there.
  if (pos < 0) return -1;
  position_ = pos;
  return position_;
}

// Cutting keeps the capacity, so growing again within it needs no allocation; the regained bytes
// are zeroed, not restored.
void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) size = 0;
  reserve(size);
  if (size > size_) std::memset(data_ + size_, 0, size_t(size - size_));
  size_ = size;
  if (position_ > size_) position_ = size_;
}

void TMemoryStream::Clear() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& file_name) {
  // Opened before the old contents are touched, so a file that cannot be opened leaves the stream
  // as it was.
  TFileStream f(file_name, fmOpenRead);
  int64_t n = f.Size();
  // ReadBuffer counts in int, so 2^31 − 1 bytes is the most one load can take.
  if (n > 0x7FFFFFFF) throw EReadError("Stream read error");
  SetSize(n);
  f.ReadBuffer(data_, int(n));
  position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& file_name) {
  TFileStream f(file_name, fmCreate);
  f.WriteBuffer(data_, int(size_));
}
