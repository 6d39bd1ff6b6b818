/*
 * Checks the buffered stream classes by moving values through them and looking at the raw bytes
 * underneath. Writers run over a new TMemoryStream that contents flushes and copies; those bytes,
 * or hand-made ones, go through memory_of into a reader. The tests hand each new VCL stream to its
 * wrapper and do not delete it themselves. Buffering shapes most of the checks: what a stream
 * reports as its position differs from what the stream below has seen until a flush, a seek or the
 * destructor.
 */
#include "base/files/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/core/errors.h"
#include "../support/test_util.h"

using namespace paint;

namespace {

using bytes = std::vector<uint8_t>;

// The flush must come first, since small writes may still sit in the buffer. The cast holds only
// for a writer built over a TMemoryStream. The result is a copy, so it outlives the writer, and a
// null Memory gives an empty vector.
bytes contents(c_write_stream& w) {
  w.flush();
  auto* m = static_cast<TMemoryStream*>(w.vcl_stream());
  auto* p = static_cast<const uint8_t*>(m->Memory());
  return p ? bytes(p, p + m->Size()) : bytes();
}

// Rewinds after filling, because Write leaves the position at the end and a reader would find
// nothing there.
TMemoryStream* memory_of(const bytes& b) {
  auto* m = new TMemoryStream;
  if (!b.empty()) m->Write(b.data(), int(b.size()));
  m->SetPosition(0);
  return m;
}

// False both when f returns normally and when the message differs by even one character. An
// exception of another type is not caught and fails the calling test.
bool throws_text(const std::function<void()>& f, const std::string& text) {
  try {
    f();
  } catch (const kv_error& e) {
    return e.what() == text;
  }
  return false;
}

// The expected bytes are the whole stream, so a surplus byte fails a case as surely as a wrong
// one.
struct golden_case {
  const char* name;
  std::function<void(c_write_stream&)> write;
  bytes expected;
};

}  // namespace

TEST(WriteStream, PrimitivesWriteGoldenBytes) {
  // Plain numbers go low byte first: -2 is 0xFFFFFFFE and gives FE FF FF FF, while the _be forms
  // reverse that order. A string is a four-byte length and then its bytes, with no terminator, so
  // a zero inside it is kept. The io_ rows also check that a writer returns the value it was
  // given.
  const golden_case cases[] = {
      {"int 1", [](c_write_stream& w) { w.write_int(1); }, {1, 0, 0, 0}},
      {"int -2", [](c_write_stream& w) { w.write_int(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"long", [](c_write_stream& w) { w.write_long(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
      {"short", [](c_write_stream& w) { w.write_short(-3); }, {0xFD, 0xFF}},
      {"char", [](c_write_stream& w) { w.write_char(-1); }, {0xFF}},
      {"uchar", [](c_write_stream& w) { w.write_uchar(200); }, {200}},
      {"byte", [](c_write_stream& w) { w.write_byte(7); }, {7}},
      {"bool true", [](c_write_stream& w) { w.write_bool(true); }, {1}},
      {"bool false", [](c_write_stream& w) { w.write_bool(false); }, {0}},
      {"double 1.0", [](c_write_stream& w) { w.write_double(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"double -2.5", [](c_write_stream& w) { w.write_double(-2.5); }, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
      {"float 1.0", [](c_write_stream& w) { w.write_float(1.0f); }, {0, 0, 0x80, 0x3F}},
      {"string empty", [](c_write_stream& w) { w.write_string(""); }, {0, 0, 0, 0}},
      {"string ab\\0c", [](c_write_stream& w) { w.write_string(std::string("ab\0c", 4)); },
       {4, 0, 0, 0, 'a', 'b', 0, 'c'}},
      {"short_be", [](c_write_stream& w) { w.write_short_be(0x1234); }, {0x12, 0x34}},
      {"short_be -2", [](c_write_stream& w) { w.write_short_be(-2); }, {0xFF, 0xFE}},
      {"ushort_be", [](c_write_stream& w) { w.write_ushort_be(0xABCD); }, {0xAB, 0xCD}},
      {"int_be", [](c_write_stream& w) { w.write_int_be(1); }, {0, 0, 0, 1}},
      {"int_be -2", [](c_write_stream& w) { w.write_int_be(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
      {"io_int", [](c_write_stream& w) { EXPECT_EQ(w.io_int(5), 5); }, {5, 0, 0, 0}},
      {"io_byte", [](c_write_stream& w) { EXPECT_EQ(w.io_byte(9), 9); }, {9}},
      {"io_bool", [](c_write_stream& w) { EXPECT_TRUE(w.io_bool(true)); }, {1}},
      {"io_string", [](c_write_stream& w) { EXPECT_EQ(w.io_string("x"), "x"); }, {1, 0, 0, 0, 'x'}},
  };
  for (const auto& c : cases) {
    c_write_stream w(new TMemoryStream);
    c.write(w);
    EXPECT_EQ(contents(w), c.expected) << c.name;
  }
}

TEST(ReadStream, ReadsBackEveryPrimitive) {
  // The stream holds no type marks, so reads must follow the order and widths of the writes. These
  // values take 36 bytes, and remaining() being 0 at the end shows that no read took too few.
  c_write_stream w(new TMemoryStream);
  w.write_int(-123456);
  w.write_long(77);
  w.write_short(-300);
  w.write_char(-5);
  w.write_uchar(250);
  w.write_byte(3);
  w.write_bool(true);
  w.write_double(3.25);
  w.write_float(-0.5f);
  w.write_string("hello");
  w.write_byte(2);  // any non-zero byte reads as true
  c_read_stream r(memory_of(contents(w)));
  EXPECT_EQ(r.read_int(), -123456);
  EXPECT_EQ(r.read_long(), 77);
  EXPECT_EQ(r.read_short(), -300);
  EXPECT_EQ(r.read_char(), -5);
  // As a signed char this byte would come back as -6.
  EXPECT_EQ(r.read_uchar(), 250);
  EXPECT_EQ(r.read_byte(), 3);
  EXPECT_TRUE(r.read_bool());
  EXPECT_EQ(r.read_double(), 3.25);
  EXPECT_EQ(r.read_float(), -0.5f);
  EXPECT_EQ(r.read_string(), "hello");
  EXPECT_TRUE(r.read_bool());
  EXPECT_EQ(r.remaining(), 0);
}

TEST(ReadStream, StringsEmptyLongAndNegative) {
  // The length 300 needs more than one length byte, and the zero at 150 would cut the text short
  // if reading stopped at a terminator.
  std::string long_text(300, 'q');
  long_text[150] = '\0';
  c_write_stream w(new TMemoryStream);
  w.write_string("");
  w.write_string(long_text);
  w.write_int(-5);  // a negative length reads nothing and gives ""
  w.write_int(42);
  c_read_stream r(memory_of(contents(w)));
  EXPECT_EQ(r.read_string(), "");
  EXPECT_EQ(r.read_string(), long_text);
  EXPECT_EQ(r.read_string(), "");
  // Getting 42 here shows that the negative length used up just its own four bytes.
  EXPECT_EQ(r.read_int(), 42);
}

TEST(ReadStream, ShortReadsAndOversizedLengthsThrow) {
  // Each case: the bytes in the stream and a read that must not be satisfied.
  struct truncated_case {
    const char* name;
    bytes data;
    std::function<void(c_read_stream&)> read;
  };
  // Sizes are set against what is left: check_count(2, 8) needs 16 bytes and has 9. The length
  // 2^31-1 matters because adding it to a position in 32-bit arithmetic would overflow.
  const truncated_case cases[] = {
      {"int from 3 bytes", {1, 2, 3}, [](c_read_stream& r) { r.read_int(); }},
      {"double from 7 bytes", {1, 2, 3, 4, 5, 6, 7}, [](c_read_stream& r) { r.read_double(); }},
      {"byte from nothing", {}, [](c_read_stream& r) { r.read_byte(); }},
      {"string longer than the rest", {10, 0, 0, 0, 'a', 'b'}, [](c_read_stream& r) { r.read_string(); }},
      {"string length 2^31-1", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, [](c_read_stream& r) { r.read_string(); }},
      {"second int after the first", {1, 0, 0, 0, 2, 0},
       [](c_read_stream& r) {
         r.read_int();
         r.read_int();
       }},
      {"large block", bytes(1500, 1),
       [](c_read_stream& r) {
         std::vector<uint8_t> b(2000);
         r.read(b.data(), 2000);
       }},
      {"count of 8-byte items", {1, 2, 3, 4, 5, 6, 7, 8, 9}, [](c_read_stream& r) { r.check_count(2, 8); }},
      {"negative count", {1}, [](c_read_stream& r) { r.check_count(-1); }},
  };
  for (const auto& c : cases) {
    c_read_stream r(memory_of(c.data));
    EXPECT_TRUE(throws_text([&] { c.read(r); }, "error")) << c.name;
  }
  // The exact fit passes: 2 items of 8 bytes with 16 bytes left.
  c_read_stream ok(memory_of(bytes(16, 0)));
  EXPECT_NO_THROW(ok.check_count(2, 8));
}

TEST(ReadStream, PositionSkipAndSeekAccountForTheBuffer) {
  constexpr int kBuffer = 64 * 1024;  // what one fetch asks of the stream
  bytes data(3 * kBuffer);
  // Since 7 is odd, the pattern repeats only after 256 bytes, so a read off by a few bytes gives a
  // different value.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  c_read_stream r(memory_of(data));
  uint8_t b[10];
  r.read(b, 10);
  EXPECT_EQ(r.position(), 10);
  EXPECT_EQ(r.vcl_stream()->Position(), kBuffer);  // one buffer was fetched
  r.skip(100);
  EXPECT_EQ(r.position(), 110);
  EXPECT_EQ(r.read_byte(), uint8_t(110 * 7));
  r.seek(2 * kBuffer + 5);
  EXPECT_EQ(r.read_byte(), uint8_t((2 * kBuffer + 5) * 7));
  // One byte was read at 2 * kBuffer + 5, so 3 * kBuffer - (2 * kBuffer + 6) bytes are left.
  EXPECT_EQ(r.remaining(), kBuffer - 6);
  std::vector<uint8_t> big(kBuffer + 200);  // bigger than the buffer: read straight through
  // Goes back to an offset before the current one, so the large read must start from byte 1 and
  // not from data fetched later.
  r.seek(1);
  r.read(big.data(), int(big.size()));
  EXPECT_EQ(0, std::memcmp(big.data(), data.data() + 1, big.size()));
  EXPECT_EQ(r.position(), kBuffer + 201);
}

TEST(WriteStream, LargeBlocksBypassTheBufferAndSeekFlushes) {
  c_write_stream w(new TMemoryStream);
  bytes block(1500, 0xAB);
  w.write(block.data(), 1500);
  EXPECT_EQ(w.vcl_stream()->Size(), 1500);  // written through, nothing buffered
  EXPECT_EQ(w.position(), 1500);
  w.write_int(7);
  EXPECT_EQ(w.vcl_stream()->Size(), 1500);  // buffered
  EXPECT_EQ(w.position(), 1504);
  // The buffered 7 has to reach offset 1500 before the position moves, or it would land at the
  // start; out[1500] checks this.
  w.seek(0);
  w.write_int_be(0x01020304);
  // From 4 the skip leads to 2000, so the last byte makes the size 2001 and offsets 1504 to 1999
  // are the gap.
  w.skip(2000 - 4);  // past the end; the gap reads as zero
  w.write_byte(9);
  bytes out = contents(w);
  ASSERT_EQ(out.size(), 2001u);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[3], 4);
  EXPECT_EQ(out[4], 0xAB);
  EXPECT_EQ(out[1500], 7);
  EXPECT_EQ(out[1999], 0);
  EXPECT_EQ(out[2000], 9);
}

TEST(Stream, WrongDirectionAndBaseExchangesThrow) {
  c_read_stream r(memory_of({1, 2, 3, 4}));
  uint8_t b[2] = {0, 0};
  EXPECT_TRUE(throws_text([&] { r.write(b, 2); }, "error"));
  c_write_stream w(new TMemoryStream);
  EXPECT_TRUE(throws_text([&] { w.read(b, 2); }, "error"));
  // The base class has neither direction, and its exchanges report "nop" rather than "error".
  c_stream plain(new TMemoryStream);
  EXPECT_TRUE(throws_text([&] { plain.io_int(1); }, "nop"));
  EXPECT_TRUE(throws_text([&] { plain.io_byte(1); }, "nop"));
  EXPECT_TRUE(throws_text([&] { plain.io_bool(true); }, "nop"));
  EXPECT_TRUE(throws_text([&] { plain.io_string("a"); }, "nop"));
}

namespace {

struct record {
  int n = 0;
  unsigned char b = 0;
  bool f = false;
  std::string s;
  // One routine serves loading and saving.
  void exchange(c_stream& st) {
    // Assigning the result serves both directions: a writer hands the same value back, a reader
    // hands back the stored one. The order of these calls is the record's byte layout.
    n = st.io_int(n);
    b = st.io_byte(b);
    f = st.io_bool(f);
    s = st.io_string(s);
  }
};

// A stream whose writes fail, like a full disk.
class full_disk : public TMemoryStream {
public:
  // Reports zero bytes written and throws nothing itself, so the exception must come from the code
  // that checks the count.
  int Write(const void*, int) override { return 0; }
};

}  // namespace

TEST(Stream, ExchangeMovesARecordBothWays) {
  record out{-9, 200, true, "name"};
  c_write_stream w(new TMemoryStream);
  out.exchange(w);
  c_read_stream r(memory_of(contents(w)));
  record in;
  in.exchange(r);
  EXPECT_EQ(in.n, -9);
  EXPECT_EQ(in.b, 200);
  EXPECT_TRUE(in.f);
  EXPECT_EQ(in.s, "name");
}

TEST(WriteStream, DestructorFlushesAndReportsAFailedWrite) {
  kvtest::temp_dir dir;
  {
    // The inner scope ends the writer before the file is read back, with no explicit flush.
    c_write_stream w(new TFileStream(dir.file("a.bin"), fmCreate));
    w.write_int(0x04030201);
  }
  EXPECT_EQ(kvtest::read_file(dir.file("a.bin")), std::string("\x01\x02\x03\x04", 4));

  auto make_and_drop = [] {
    // The int stays in the buffer, so the first write to the disk happens in the destructor. That
    // destructor must be allowed to throw, as an exception leaving a noexcept one ends the
    // program.
    c_write_stream w(new full_disk);
    w.write_int(1);
  };
  EXPECT_THROW(make_and_drop(), EWriteError);
  // While another exception unwinds, the failed flush is swallowed, not fatal.
  auto fail_while_writing = [] {
    c_write_stream w(new full_disk);
    w.write_int(1);
    throw std::runtime_error("first");
  };
  EXPECT_THROW(fail_while_writing(), std::runtime_error);
}
