// The process-wide settings of the undo history: the undo limit (the
// preferences dialog edits it as "取り消し回数", 5 … 100, and the settings file
// keeps it) and the switch "圧縮 Undo" (tool parameter 30532) that lets idle
// time pack saved tiles.
#pragma once

#include <cstdint>

namespace paint {

class c_services;

// The application adds one to its services at start-up (tests add their own).
struct c_undo_settings {
  int32_t undo_limit = 10;
};

c_undo_settings* get_undo_settings();
// Adds the undo settings unless they are there: the settings owner adds them
// before it applies the stored limit, which comes before the other undo
// services at start-up.
c_undo_settings* add_undo_settings(c_services& services);
// Start-up: the undo settings (unless there) and the undo paging store
// (temp_files.h), which takes the tile managers of the raster services added
// before.
void add_undo_services(c_services& services);
// Records the undo stack keeps below a newly pushed one; 10 without settings.
int get_undo_limit();
// "圧縮 Undo", from the tool-parameter registry (on by default).
bool undo_compress_enabled();

inline constexpr int undo_compress_param = 30532;

}  // namespace paint
