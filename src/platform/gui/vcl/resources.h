// The program's own named images, in place of resources linked into the
// program file.
#pragma once

#include <string>

class TBitmap;

namespace paint::vcl {

// Fills bmp with the named image ("folder_open", "folder_close"); false for an
// unknown name.
bool load_resource_bitmap(const std::string& name, TBitmap& bmp);

}  // namespace paint::vcl
