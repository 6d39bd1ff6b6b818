/*
 * Buffers reads and writes over a TStream and converts numbers, strings and PackBits rows to and
 * from bytes. The typed methods all go through read or write, which alone move data through the
 * buffer. While reading, the underlying stream stands ahead of the caller by the unread bytes;
 * while writing, it lags behind by the buffered ones, so positions are corrected and seeks flush
 * or drop the buffer. The io_ methods let the same code load or save: a reader ignores the
 * argument and returns what it read, a writer stores the argument and returns it. Multi-byte
 * values are low byte first except in the _be methods.
 */
#include "base/files/stream.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/core/errors.h"

namespace paint {

namespace {

uint32_t get_le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_le32(unsigned char* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Runs the PackBits encoder over a row, handing each output piece to put.
// Runs of 3..127 equal bytes become (1 - run, byte); everything else collects in
// literals of at most 127 bytes, (length - 1, bytes...).
template <typename Put>
int packbits_encode(const unsigned char* data, int count, Put put) {
  // Counts output bytes, headers included, whatever put does with them. The bytes A A A B become
  // (-2, A) and (0, B), so 4 is returned.
  int written = 0;
  int lit_start = 0, lit_len = 0;
  auto flush_literal = [&] {
    if (lit_len == 0) return;
    unsigned char header = uint8_t(lit_len - 1);
    put(&header, 1);
    put(data + lit_start, lit_len);
    written += 1 + lit_len;
    lit_len = 0;
  };
  int i = 0;
  while (i < count) {
    int run = 1;
    while (run < 127 && i + run < count && data[i + run] == data[i]) ++run;
    // Pending literals must go out before a run to keep the order, and at 127 bytes to keep to the
    // length limit.
    if ((run >= 3 && lit_len > 0) || lit_len == 127) flush_literal();
    if (run < 3) {
      if (lit_len == 0) lit_start = i;
      // A pair also ends up here: one byte is taken and the next pass measures again from the
      // second.
      ++lit_len;
      ++i;
    } else {
      unsigned char item[2] = {uint8_t(int8_t(1 - run)), data[i]};
      put(item, 2);
      written += 2;
      i += run;
    }
  }
  flush_literal();
  return written;
}

}  // namespace

// ---- c_stream --------------------------------------------------------------

c_stream::c_stream(TStream* stream) : stream_(stream) {}

// An overriding destructor may not have a looser exception specification than its base, and
// c_write_stream's can throw when its last flush fails.
c_stream::~c_stream() noexcept(false) = default;

void c_stream::read(void* buffer, int count) {
  if (count < 0 || stream_->Read(buffer, count) != count) throw_error();
}

void c_stream::write(const void* buffer, int count) { stream_->WriteBuffer(buffer, count); }

void c_stream::skip(int count) { stream_->Seek(count, soFromCurrent); }

int c_stream::position() { return int(stream_->Position()); }

// The base class supports neither direction here; the reader and the writer override these four.
int c_stream::io_int(int) { throw_error("nop"); }
unsigned char c_stream::io_byte(unsigned char) { throw_error("nop"); }
bool c_stream::io_bool(bool) { throw_error("nop"); }
std::string c_stream::io_string(const std::string&) { throw_error("nop"); }

// ---- c_read_stream ---------------------------------------------------------

c_read_stream::c_read_stream(TStream* stream)
    : c_stream(stream), buffer_(new unsigned char[capacity_]) {}

c_read_stream::~c_read_stream() noexcept(false) = default;

// The underlying stream's position is asked for once and then tracked in at_; a negative value
// means it is not known.
int64_t c_read_stream::at() {
  if (at_ < 0) at_ = stream_->Position();
  return at_;
}

// Also asked once, so later growth of the stream goes unnoticed.
int64_t c_read_stream::size() {
  if (size_ < 0) size_ = stream_->Size();
  return size_;
}

void c_read_stream::read(void* buffer, int count) {
  if (count <= 0) {
    if (count < 0) throw_error();
    return;
  }
  auto* out = static_cast<unsigned char*>(buffer);
  int avail = end_ - offset_;
  if (count <= avail) {
    std::memcpy(out, buffer_.get() + offset_, size_t(count));
    offset_ += count;
    return;
  }
  if (avail > 0) std::memcpy(out, buffer_.get() + offset_, size_t(avail));
  // The buffer is now used up. It is marked empty before the stream is touched, so a failing read
  // leaves no old bytes to be served again.
  offset_ = end_ = 0;
  int rest = count - avail;
  out += avail;
  const int64_t from = at();
  // A rest of at least a full buffer goes straight to the caller's memory, saving a copy.
  if (rest >= capacity_) {
    const int got = stream_->Read(out, rest);
    // Advanced by what really arrived, even when short, so that position() stays right after the
    // throw.
    at_ = from + std::max(got, 0);
    if (got != rest) throw_error();
    return;
  }
  int64_t left = size() - from;
  // Never asks for more than the stream has left; a position past the end gives 0.
  int fill = left < capacity_ ? int(left < 0 ? 0 : left) : capacity_;
  end_ = std::max(stream_->Read(buffer_.get(), fill), 0);
  at_ = from + end_;
  if (end_ < rest) {
    offset_ = end_;  // the short read consumed what was there
    throw_error();
  }
  std::memcpy(out, buffer_.get(), size_t(rest));
  offset_ = rest;
}

void c_read_stream::write(const void*, int) { throw_error(); }

// Going through seek lets a short step stay inside the buffer.
void c_read_stream::skip(int count) { seek(position() + count); }

// With the stream at 1000 and 300 buffered bytes unread, the caller stands at 700.
int c_read_stream::position() { return int(at() - (end_ - offset_)); }

void c_read_stream::seek(int pos) {
  // Inside the buffer (a reader stepping over bytes it has not used, or back
  // to the start of a row): nothing to ask the stream.
  if (at_ >= 0 && pos >= at_ - end_ && pos <= at_) {
    // The buffer holds the bytes from at_ - end_ up to at_. With at_ 1000 and end_ 400 it starts
    // at 600, so a seek to 700 sets the offset to 100.
    offset_ = int(pos - (at_ - end_));
    return;
  }
  offset_ = end_ = 0;
  at_ = -1;  // asked again: the stream decides where a seek ends
  stream_->Seek(pos, soFromBeginning);
}

// Unread bytes in the buffer count as remaining, since the stream has already passed them.
int64_t c_read_stream::remaining() {
  int64_t left = size() - at() + (end_ - offset_);
  return left < 0 ? 0 : left;
}

// Lets a count read from the file be checked before memory is allocated for it. Dividing avoids
// the overflow a product could have: with 10 bytes remaining and elements of 4, at most 2 pass.
void c_read_stream::check_count(int64_t count, int64_t elem_size) {
  if (count < 0 || elem_size < 0) throw_error();
  if (elem_size > 0 && count > remaining() / elem_size) throw_error();
}

int c_read_stream::io_int(int) { return read_int(); }
unsigned char c_read_stream::io_byte(unsigned char) { return read_byte(); }
bool c_read_stream::io_bool(bool) { return read_bool(); }
std::string c_read_stream::io_string(const std::string&) { return read_string(); }

int c_read_stream::read_int() {
  unsigned char b[4];
  read(b, 4);
  return int32_t(get_le32(b));
}

int c_read_stream::read_long() { return read_int(); }

short c_read_stream::read_short() {
  unsigned char b[2];
  read(b, 2);
  return int16_t(uint16_t(b[0] | b[1] << 8));
}

signed char c_read_stream::read_char() { return int8_t(read_byte()); }
unsigned char c_read_stream::read_uchar() { return read_byte(); }

unsigned char c_read_stream::read_byte() {
  unsigned char b;
  read(&b, 1);
  return b;
}

bool c_read_stream::read_bool() { return read_byte() != 0; }

double c_read_stream::read_double() {
  unsigned char b[8];
  read(b, 8);
  uint64_t v = uint64_t(get_le32(b)) | uint64_t(get_le32(b + 4)) << 32;
  double d;
  // Copies the bit pattern, so the value comes back exactly as write_double stored it.
  std::memcpy(&d, &v, 8);
  return d;
}

float c_read_stream::read_float() {
  unsigned char b[4];
  read(b, 4);
  uint32_t v = get_le32(b);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

std::string c_read_stream::read_string() {
  int n = read_int();
  // A negative length reads as an empty string, like zero; a length beyond the remaining bytes
  // throws before the string is allocated.
  if (n <= 0) return std::string();
  check_count(n);
  std::string s(size_t(n), '\0');
  read(s.data(), n);
  return s;
}

// Expands pieces until packed_size bytes are consumed and returns the bytes produced, which may be
// fewer than dest_size. Each piece is checked against the room left before it is stored.
int c_read_stream::read_packbits(unsigned char* dest, int dest_size, int packed_size) {
  int consumed = 0, out = 0;
  while (consumed < packed_size) {
    int h = read_char();
    if (h >= 0) {
      // A header of 0 to 127 announces one more literal byte than its value; consumed also counts
      // the header.
      int n = h + 1;
      if (n > dest_size - out) throw_error();
      read(dest + out, n);
      out += n;
      consumed += h + 2;
    } else if (h != -128) {
      // A header of -1 to -127 repeats the next byte: -2 gives 3 copies. -128 produces nothing and
      // is skipped.
      int n = 1 - h;
      if (n > dest_size - out) throw_error();
      std::memset(dest + out, read_byte(), size_t(n));
      out += n;
      consumed += 2;
    } else {
      consumed += 1;
    }
  }
  return out;
}

// ---- c_write_stream --------------------------------------------------------

c_write_stream::c_write_stream(TStream* stream)
    : c_stream(stream),
      buffer_(new unsigned char[capacity_]),
      uncaught_at_start_(std::uncaught_exceptions()) {}

c_write_stream::~c_write_stream() noexcept(false) {
  // More exceptions in flight than at construction means this object is being destroyed by
  // unwinding, where a second exception leaving the destructor would end the program. Comparing
  // with the starting count keeps errors visible for a stream created and closed during someone
  // else's unwinding.
  if (std::uncaught_exceptions() > uncaught_at_start_) {
    try {
      flush();
    } catch (...) {
      // Already failing; the first exception is the one the caller sees.
    }
  } else {
    flush();
  }
}

void c_write_stream::flush() {
  if (buffered_ == 0) return;
  int n = buffered_;
  // Cleared before the write, so that after a failure the destructor does not try the same bytes
  // again.
  buffered_ = 0;
  stream_->WriteBuffer(buffer_.get(), n);
}

void c_write_stream::read(void*, int) { throw_error(); }

void c_write_stream::write(const void* buffer, int count) {
  if (count <= 0) return;
  if (buffered_ + count > capacity_) flush();
  // Data larger than the whole buffer is written directly; the flush above has already run in this
  // case, so the order holds.
  if (count > capacity_) {
    stream_->WriteBuffer(buffer, count);
    return;
  }
  std::memcpy(buffer_.get() + buffered_, buffer, size_t(count));
  buffered_ += count;
}

void c_write_stream::skip(int count) {
  // The seek is relative to the underlying stream, which only stands at the caller's position once
  // the buffer is out.
  flush();
  stream_->Seek(count, soFromCurrent);
}

int c_write_stream::position() { return int(stream_->Position() + buffered_); }

void c_write_stream::seek(int pos) {
  flush();
  stream_->Seek(pos, soFromBeginning);
}

int c_write_stream::io_int(int value) {
  write_int(value);
  return value;
}

unsigned char c_write_stream::io_byte(unsigned char value) {
  write_byte(value);
  return value;
}

bool c_write_stream::io_bool(bool value) {
  write_bool(value);
  return value;
}

std::string c_write_stream::io_string(const std::string& value) {
  write_string(value);
  return value;
}

void c_write_stream::write_int(int v) {
  unsigned char b[4];
  put_le32(b, uint32_t(v));
  write(b, 4);
}

void c_write_stream::write_long(int v) { write_int(v); }

void c_write_stream::write_short(short v) {
  unsigned char b[2] = {uint8_t(v), uint8_t(uint16_t(v) >> 8)};
  write(b, 2);
}

void c_write_stream::write_char(signed char v) { write_byte(uint8_t(v)); }
void c_write_stream::write_uchar(unsigned char v) { write_byte(v); }
void c_write_stream::write_byte(unsigned char v) { write(&v, 1); }
void c_write_stream::write_bool(bool v) { write_byte(v ? 1 : 0); }

void c_write_stream::write_double(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  unsigned char b[8];
  put_le32(b, uint32_t(u));
  put_le32(b + 4, uint32_t(u >> 32));
  write(b, 8);
}

void c_write_stream::write_float(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  unsigned char b[4];
  put_le32(b, u);
  write(b, 4);
}

void c_write_stream::write_string(const std::string& s) {
  // The length goes first as 4 bytes and no terminator follows, the form read_string expects.
  write_int(int(s.size()));
  write(s.data(), int(s.size()));
}

void c_write_stream::write_short_be(short v) { write_ushort_be(uint16_t(v)); }

// High byte first: 0x1234 is written as 0x12, 0x34.
void c_write_stream::write_ushort_be(unsigned short v) {
  unsigned char b[2] = {uint8_t(v >> 8), uint8_t(v)};
  write(b, 2);
}

void c_write_stream::write_int_be(int v) {
  uint32_t u = uint32_t(v);
  unsigned char b[4] = {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
  write(b, 4);
}

// Returns the packed length, which read_packbits needs as packed_size to find the end of the row.
int c_write_stream::write_packbits(const unsigned char* data, int count) {
  return packbits_encode(data, count, [this](const unsigned char* p, int n) { write(p, n); });
}

// Runs the same encoder with the output discarded, so the result matches what write_packbits would
// write for this row.
int packbits_size(const unsigned char* data, int count) {
  return packbits_encode(data, count, [](const unsigned char*, int) {});
}

}  // namespace paint
