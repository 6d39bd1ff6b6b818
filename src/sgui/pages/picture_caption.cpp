/*
 * Builds the texts that name a picture in two layers: the tab caption starts from the plain
 * caption and appends marks for what changes while the picture is open.
 */
#include "sgui/pages/picture_caption.h"

#include "base/math/geometry.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"

namespace paint {

namespace {

// Above this share of memory in use every tab warns.
constexpr unsigned kMemoryWarnPercent = 75;

}  // namespace

std::string get_picture_caption(CPicture* picture, bool with_folder) {
  if (!picture) return "";
  std::string text;
  if (picture->name.empty()) {
    const std::string n = std::to_string(picture->untitled_number);
    text = ui_language_english() ? "(untitled " + n + ")" : "(名前はまだない。 " + n + ")";
  } else {
    // The folder is joined as it stands, with no separator added.
    text = with_folder ? picture->folder + picture->name : picture->name;
  }
  return text + " w=" + std::to_string(picture->width) + " h=" + std::to_string(picture->height) + " " +
         std::to_string(picture->get_dpi()) + "dpi";
}

std::string get_tab_caption(CPicture* picture) {
  if (!picture) return "";
  std::string text = get_picture_caption(picture, false);
  if (!is_picture_unmodified(picture)) text += " *";
  MEMORYSTATUS status{};
  get_memory_status(status);
  // A load of 75 adds nothing, while 76 adds " memory_load 76".
  if (status.dwMemoryLoad > kMemoryWarnPercent) text += " memory_load " + std::to_string(status.dwMemoryLoad);
  return text;
}

}  // namespace paint
