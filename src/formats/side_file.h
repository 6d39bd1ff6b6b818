// The side file that keeps a picture's rulers beside a PSD document, which
// has no place for them: <folder>/kvdata/<file name>ex.
//
// Layout: "kvex", a version (int32, 1), sections, and an empty string as the
// end mark. A section is its name (string), its length (int32, the bytes that
// follow) and its body; the one known section, "ruler", holds a count (int32)
// and per ruler its name, its ruler text and a reserved string (empty).
// int32 values are big-endian; a string is a 4-byte little-endian length and
// its bytes. A version above 1 reads nothing; unknown sections are passed
// over by their length; every count and length is checked against the bytes
// left before it is used.
#pragma once

#include <string>

namespace paint {

class CPicture;
class Pic;
class c_read_stream;
class c_write_stream;

// The folder of the document with "kvdata/" added, and the side file in it.
std::string side_file_folder(const std::string& document);
std::string side_file_path(const std::string& document);

// True when the side file exists already or the picture has a ruler; false
// for a null picture.
bool side_file_needed(CPicture* picture, const std::string& document);

// Writes the side file (after a PSD save) when it is needed, creating the
// kvdata folder, through a temporary file that replaces the old one. Never
// throws: a failure shows "追加データ保存エラー" and leaves the document alone.
void save_side_file(CPicture* picture, const std::string& document);
// Reads the side file (after a PSD document was opened) when it exists. Never
// throws: a failure shows "追加データ読み込みエラー"; rulers read before it stay.
void load_side_file(CPicture* picture, const std::string& document);

// False for a null picture or stream; else writes the whole file.
bool write_side_file(CPicture* picture, c_write_stream* stream);
void write_side_file_body(Pic* picture, c_write_stream* stream);
void write_ruler_section(Pic* picture, c_write_stream* stream);
// Throw "error" for data that does not fit the bytes left.
void read_side_file_body(Pic* picture, c_read_stream* stream);
void read_ruler_section(Pic* picture, c_read_stream* stream);
void skip_side_section(c_read_stream* stream);

}  // namespace paint
