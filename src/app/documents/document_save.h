// Saving documents by the file name's extension.
//
// The layered formats (.psd, .kvi, .apd) are written through a temporary file
// that replaces the target only once it is complete and synced, keeping the
// previous file as a backup when the save options ask for one
// (base/files/write_stream_temp.h, base/settings/save_options.h). Only a save that reached
// the target marks the picture saved, joins the recent files and, after a
// PSD save, writes the side file, the thumbnail and the preview. Flat images
// (.bmp, .jpg, .png) go through the same temporary name without a backup and
// leave the picture's saved state alone.
#pragma once

#include <string>

namespace paint {

class c_app0;
class Pic;

// False for a null picture, an extension no writer takes (".jpeg" included:
// it opens but is not saved), or any failure, which leaves an earlier file at
// the path as it was. A null application adds no recent-files entry.
bool save_picture_by_extension(c_app0* app, Pic* picture, const std::string& path);
// The message of a failed save: "ファイルの保存に失敗しました" with the error icon.
void show_save_failed();
// Some layer is clipped to the layer below; some layer is a folder. (The
// .apd format holds neither, so a picture with them stays changed.)
bool has_clipped_layer(Pic* picture);
bool has_layer_folder(Pic* picture);

// Where the thumbnail and the preview of a PSD document go: the path followed
// by ".jpg" (in the thumbnail folder when set), and the document's title
// followed by ".preview." and the format (in the preview folder when set,
// else the document's).
std::string thumbnail_path(const std::string& document);
std::string preview_path(const std::string& document);

}  // namespace paint
