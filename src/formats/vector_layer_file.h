// The vector-layer file (".kw"): the strokes of one vector layer, each with
// its points, colour, brush and bezier path, saved so that they can be loaded
// into a new vector layer of a picture of any size and painted again.
//
// Layout, little-endian: "kwec", version 1, the canvas width and height the
// strokes were drawn on, the stroke count, then per stroke its two point lists
// (x, y, pressure as floats and a flag byte per point), three 16-bit colour
// values (blue, green, red), the brush as the differences from the previous
// stroke's brush, and the path when there is one. Strings are an int byte
// count and UTF-8 bytes; legacy CP932 text is decoded when read.
//
// Loading scales positions by the ratio of the canvas sides and brush sizes
// by the square root of the ratio of the areas. A file is taken whole or not
// at all: the strokes are read aside first and reach the layer only when the
// whole file has been read.
#pragma once

#include <string>

namespace paint {

class CPicture;
class Layer;
class c_read_stream;
class c_write_stream;

// The magic as the one little-endian int it is read and written as.
constexpr int vector_layer_magic = 'k' | 'w' << 8 | 'e' << 16 | 'c' << 24;
constexpr int vector_layer_version = 1;

// Writes the picture's canvas size and the layer's strokes; returns 1.
int save_vector_layer(CPicture* picture, Layer* layer, c_write_stream* stream);

// Reads the strokes, scales them to the picture's canvas, appends them to the
// layer's stroke list and paints them again (replay_vector_strokes). The layer
// is meant to be a new, empty vector layer.
//  - A wrong magic, a saved width or height of 0 or less, or a non-finite
//    coordinate, pressure or path value: nothing changes (a debug line).
//  - A version above 1: the message "ファイルを読み込めません。新しいバージョンに
//    バージョンアップしてください。" and nothing changes; 0 and below read as 1.
//  - A file cut short or a count or length past its end: the message
//    "読み込みエラー" and nothing changes.
void load_vector_layer(CPicture* picture, Layer* layer, c_read_stream* stream);

// The file forms: the save writes a temporary file that replaces the target
// only once it is complete, keeping the previous file as the save options
// say (write_stream_temp.h), and returns 1, or 0 when the file could not be
// put in place; the load reads the named file. A file that cannot be created
// or opened throws from the file stream.
int save_vector_layer_file(const std::string& file_name, CPicture* picture, Layer* layer);
void load_vector_layer_file(const std::string& file_name, CPicture* picture, Layer* layer);

}  // namespace paint
