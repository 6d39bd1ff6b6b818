// The program's own layered format ".kvi": the magic "KVI0", two sections of
// named big-endian items ("kvi_header" with the canvas size and channel
// layout, "kvi_resources" with the current layer and the resolution), then a
// PSD layer and mask information section and the PSD merged image.
//
// Syntax: a section is "{", its name (a length byte and the bytes), its items
// and "}"; an integer item is "i", its name and a 32-bit value; a text item is
// "s", its name and the text (length byte and bytes).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "formats/psd_loader.h"
#include "formats/psd_saver.h"

namespace paint {

class KviSaver : public PsdSaver {
public:
  using PsdSaver::PsdSaver;
  ~KviSaver() override;

  // Writes "{" and the name when made, "}" when it ends.
  class Struct {
  public:
    Struct(KviSaver* saver, const std::string& name);
    Struct(const Struct&) = delete;
    Struct& operator=(const Struct&) = delete;
    ~Struct() noexcept(false);

  private:
    KviSaver* saver_;
    int uncaught_;
  };

  void begin_section(const std::string& name);
  void end_section();
  void write_int_item(const std::string& name, int value);
  void write_string_item(const std::string& name, const std::string& text);
  void write_kvi_header();
  void write_kvi_resources();
};

class KviLoader : public PsdLoader {
public:
  using PsdLoader::PsdLoader;
  ~KviLoader() override;

  std::string read_kvi_name();
  // Items of the header up to its "}"; then the limits are checked (width
  // and height 1 … 30000, depth 8, mode 1 or 3, else "error").
  void read_kvi_header();
  // Items of the resources up to their "}", kept for the picture.
  void read_kvi_resources();
  // At the layer section: checks the layout (check_layer_section), makes
  // the picture and gives it the resources read.
  void start_picture();

private:
  std::vector<std::pair<std::string, int32_t>> resources_;

  // Reads items up to "}", handing each integer to the function; an item of
  // another kind is "error".
  template <class F>
  void read_items(F&& take);
};

// Reads a .kvi document; throws "error" or "load error" (and the PSD
// reader's failures), after deleting the partial picture. The caller builds
// the folder tree.
Pic* load_kvi_picture(TileMgr* tile_mgr, c_read_stream* stream);
// The same in the caller's progress window, which stays up after it.
Pic* load_kvi_picture_with(TileMgr* tile_mgr, c_read_stream* stream, PsdForm& window);
// Writes the picture as .kvi; false for a null picture or one that is no Pic.
bool save_kvi_picture(CPicture* picture, c_write_stream* stream);
void write_kvi(Pic* picture, c_write_stream* stream);

}  // namespace paint
