// The texts that name a picture in tab captions and in the save prompt.
#pragma once

#include <string>

namespace paint {

class CPicture;

// The picture's file name (after its folder when with_folder is set), or the
// untitled text with its number ("(untitled 3)", "(名前はまだない。 3)"), then
// " w=" width " h=" height " " resolution "dpi". Empty for null.
std::string get_picture_caption(CPicture* picture, bool with_folder);

// A view tab's caption: the caption without folder, " *" while the picture has
// unsaved changes, and " memory_load " with the load while more than 75 percent
// of the system's memory is in use. Empty for null.
std::string get_tab_caption(CPicture* picture);

}  // namespace paint
