/*
 * Keeps a picture's rulers in a companion file and restores them when the document is opened
 * again. Saving runs from save_side_file through write_side_file and write_side_file_body to
 * write_ruler_section; loading runs from load_side_file to read_side_file_body, which reads or
 * passes over one section at a time until the end mark. The save and load entry points catch every
 * exception and show a message, so the functions beneath them can throw on bad data. Writers and
 * readers must keep the same field order.
 */
#include "formats/side_file.h"

#include <memory>

#include "base/files/atomic_file.h"
#include "base/debug_log.h"
#include "base/files/stream.h"
#include "base/text/text_helpers.h"
#include "formats/psd_form.h"
#include "formats/psd_saver.h"
#include "picture/pic.h"
#include "picture/ruler_set.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/files.h"
#include "platform/core/legacy_text.h"
#include "platform/core/streams.h"

namespace paint {

namespace {

// The smallest ruler: three empty strings.
constexpr int min_ruler_size = 12;

int read_int_be(c_read_stream* s) {
  // The leading bytes are widened to unsigned before shifting, so a first byte of 0x80 or more is
  // not shifted into an int's sign bit; bytes 00 00 01 02 give 258.
  uint8_t b[4];
  s->read(b, 4);
  return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
}

// A string whose length is checked: a negative one is as wrong as a long one.
std::string read_checked_string(c_read_stream* s) {
  int n = s->read_int();
  // Checked before the buffer is allocated, so a damaged length cannot request a huge string.
  s->check_count(n);
  std::string text(size_t(n), '\0');
  if (n) s->read(text.data(), n);
  return text;
}

}  // namespace

std::string side_file_folder(const std::string& document) {
  size_t slash = document.find_last_of("/\\");
  // A bare file name lies in the current folder.
  std::string folder = slash == std::string::npos ? std::string() : document.substr(0, slash + 1);
  return folder + "kvdata/";
}

std::string side_file_path(const std::string& document) {
  size_t slash = document.find_last_of("/\\");
  std::string name = slash == std::string::npos ? document : document.substr(slash + 1);
  // The extension stays in the name: "art/cat.psd" gives "art/kvdata/cat.psdex".
  return side_file_folder(document) + name + "ex";
}

bool side_file_needed(CPicture* picture, const std::string& document) {
  Pic* pic = dynamic_cast<Pic*>(picture);
  if (!pic) return false;
  // An existing file is rewritten even with no rulers left; otherwise deleted rulers would return
  // at the next load.
  return FileExists(side_file_path(document)) || pic->rulers.rulers.size() > 0;
}

void write_ruler_section(Pic* picture, c_write_stream* stream) {
  stream->write_string("ruler");
  // Stands after the name and before the count, because the section length covers only what
  // follows it.
  c_save_len_b length(stream);
  const ptrvector<RulerData>& rulers = picture->rulers.rulers;
  stream->write_int_be(rulers.size());
  for (int i = 0; i < rulers.size(); i++) {
    stream->write_string(rulers[i]->name);
    stream->write_string(rulers[i]->definition);
    // read_ruler_section reads three strings per ruler, so leaving this one out would shift
    // everything after it.
    stream->write_string(std::string());
  }
}

void write_side_file_body(Pic* picture, c_write_stream* stream) {
  stream->write("kvex", 4);
  stream->write_int_be(1);
  write_ruler_section(picture, stream);
  stream->write_string(std::string());
}

bool write_side_file(CPicture* picture, c_write_stream* stream) {
  Pic* pic = dynamic_cast<Pic*>(picture);
  if (!pic || !stream) return false;
  uint32_t start = timeGetTime();
  write_side_file_body(pic, stream);
  // Unsigned subtraction gives the right elapsed time even if the timer wraps in between.
  dputs("save time ex:" + int_to_text(int(timeGetTime() - start)));
  return true;
}

void skip_side_section(c_read_stream* stream) {
  int length = read_int_be(stream);
  stream->check_count(length);
  stream->skip(length);
}

void read_ruler_section(Pic* picture, c_read_stream* stream) {
  int length = read_int_be(stream);
  stream->check_count(length);
  int count = read_int_be(stream);
  // With 100 bytes left, at most 8 rulers of 12 bytes fit; a larger count fails before the loop.
  stream->check_count(count, min_ruler_size);
  for (int i = 0; i < count; i++) {
    std::string name = decode_legacy_text(read_checked_string(stream));
    std::string text = decode_legacy_text(read_checked_string(stream));
    read_checked_string(stream);  // reserved
    // The picture is new and not shown yet: no listener to tell.
    picture->rulers.rulers.push_back(new RulerData(std::move(name), std::move(text)));
  }
}

void read_side_file_body(Pic* picture, c_read_stream* stream) {
  char signature[4];
  stream->read(signature, 4);  // not compared
  if (read_int_be(stream) > 1) return;
  for (;;) {
    std::string name = read_checked_string(stream);
    if (name.empty()) break;
    if (name == "ruler")
      read_ruler_section(picture, stream);
    else
      skip_side_section(stream);
  }
}

void save_side_file(CPicture* picture, const std::string& document) {
  try {
    if (!side_file_needed(picture, document)) return;
    std::string folder = side_file_folder(document);
    // The throw lands in the handler below, so a folder that cannot be made is reported like a
    // failed write.
    if (!DirectoryExists(folder) && !CreateDirectory(folder)) throw_error();
    c_atomic_file file(side_file_path(document));
    write_side_file(picture, &file.stream());
    // Reached only when writing did not throw, so an incomplete file does not replace the old one.
    file.commit();
  } catch (...) {
    show_file_message("追加データ保存エラー", "");
  }
}

void load_side_file(CPicture* picture, const std::string& document) {
  try {
    Pic* pic = dynamic_cast<Pic*>(picture);
    std::string path = side_file_path(document);
    // A missing side file is an ordinary case and ends without a message.
    if (!pic || !FileExists(path)) return;
    c_read_stream stream(new TFileStream(path, fmOpenRead));
    read_side_file_body(pic, &stream);
  } catch (...) {
    show_file_message("追加データ読み込みエラー", "");
  }
}

}  // namespace paint
