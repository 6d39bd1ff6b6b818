// Buffered binary streams over a platform stream: typed little-endian values,
// length-prefixed strings, the big-endian writers of the PSD writer, PackBits rows,
// and exchange operations through which one routine loads or saves a record.
//
// A reader never hands back bytes it did not read: a read that the stream cannot
// satisfy in full throws "error", and so does a string length larger than what
// is left. Readers of counted structures check their counts with remaining().
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/streams.h"

namespace paint {

class c_stream {
public:
  // Takes ownership of the platform stream.
  explicit c_stream(TStream* stream);
  virtual ~c_stream() noexcept(false);
  c_stream(const c_stream&) = delete;
  c_stream& operator=(const c_stream&) = delete;

  virtual void read(void* buffer, int count);
  virtual void write(const void* buffer, int count);
  virtual void skip(int count);
  virtual int position();
  // Exchange operations: a reader reads and returns the value (ignoring the
  // argument), a writer writes the argument and returns it.
  virtual int io_int(int value);
  virtual unsigned char io_byte(unsigned char value);
  virtual bool io_bool(bool value);
  virtual std::string io_string(const std::string& value);

  TStream* vcl_stream() { return stream_.get(); }

protected:
  std::unique_ptr<TStream> stream_;
};

class c_read_stream : public c_stream {
public:
  explicit c_read_stream(TStream* stream);
  ~c_read_stream() noexcept(false) override;

  void read(void* buffer, int count) override;
  void write(const void* buffer, int count) override;  // throws "error"
  void skip(int count) override;
  int position() override;
  int io_int(int value) override;
  unsigned char io_byte(unsigned char value) override;
  bool io_bool(bool value) override;
  std::string io_string(const std::string& value) override;

  // Places the reader at an absolute position from the start (a place within
  // the buffered bytes is reached without the stream).
  void seek(int pos);
  // Bytes between the read position and the end of the stream.
  int64_t remaining();
  // Throws "error" unless count elements of elem_size bytes can still be read
  // (a negative count fails too).
  void check_count(int64_t count, int64_t elem_size = 1);

  int read_int();
  int read_long();
  short read_short();
  signed char read_char();
  unsigned char read_uchar();
  unsigned char read_byte();
  bool read_bool();
  double read_double();
  float read_float();
  std::string read_string();

  // Decodes PackBits items until packed_size input bytes are consumed; output
  // that would pass dest_size throws "error" before any of that item is written.
  // Returns the bytes written (the last item may read past packed_size).
  int read_packbits(unsigned char* dest, int dest_size, int packed_size);

private:
  // The underlying stream's position and size, asked once and then kept here
  // (asking a file costs a system call, and readers ask for every row).
  int64_t at();
  int64_t size();

  static constexpr int capacity_ = 64 * 1024;
  std::unique_ptr<unsigned char[]> buffer_;
  int offset_ = 0;  // next unread byte in the buffer
  int end_ = 0;     // valid bytes in the buffer
  int64_t at_ = -1;    // the underlying stream's position; −1 until asked
  int64_t size_ = -1;  // its size; −1 until asked
};

class c_write_stream : public c_stream {
public:
  explicit c_write_stream(TStream* stream);
  // Flushes; a failure to write is thrown unless another exception is already
  // unwinding the stack.
  ~c_write_stream() noexcept(false) override;

  void read(void* buffer, int count) override;  // throws "error"
  void write(const void* buffer, int count) override;
  void skip(int count) override;
  int position() override;
  int io_int(int value) override;
  unsigned char io_byte(unsigned char value) override;
  bool io_bool(bool value) override;
  std::string io_string(const std::string& value) override;
  virtual void seek(int pos);

  void flush();

  void write_int(int v);
  void write_long(int v);
  void write_short(short v);
  void write_char(signed char v);
  void write_uchar(unsigned char v);
  void write_byte(unsigned char v);
  void write_bool(bool v);
  void write_double(double v);
  void write_float(float v);
  void write_string(const std::string& s);
  void write_short_be(short v);
  void write_ushort_be(unsigned short v);
  void write_int_be(int v);

  // Writes one PackBits-encoded row; returns the bytes written.
  int write_packbits(const unsigned char* data, int count);

private:
  static constexpr int capacity_ = 1024;
  std::unique_ptr<unsigned char[]> buffer_;
  int buffered_ = 0;
  int uncaught_at_start_;
};

// The number of bytes write_packbits would write for the row.
int packbits_size(const unsigned char* data, int count);

}  // namespace paint
