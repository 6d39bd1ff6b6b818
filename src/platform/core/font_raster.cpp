#include "platform/core/font_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <vector>

#include "platform/core/text.h"

namespace paint {

namespace {

// The Japanese Gothic faces the program's Windows face names stand for, in the
// order they are preferred.
constexpr const char* cjk_families[] = {"IPAGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP"};
constexpr FcChar32 hiragana_a = 0x3042;

// One font file as fontconfig found it.
struct font_file {
  std::string path;
  int index = 0;
  std::vector<std::string> families;
};

// Adds the style a caller asks for; fontconfig picks the closest file.
void add_style(FcPattern* p, bool bold, bool italic) {
  FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
}

// The best match for the pattern (which it takes over); with need ≠ 0 only a
// font that has that character counts.
bool match(FcConfig* config, FcPattern* pattern, FcChar32 need, font_file& out) {
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* m = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!m) return false;
  bool ok = true;
  FcChar8* s = nullptr;
  if (FcPatternGetString(m, FC_FILE, 0, &s) == FcResultMatch && s)
    out.path = reinterpret_cast<const char*>(s);
  else
    ok = false;
  int index = 0;
  out.index = FcPatternGetInteger(m, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
  for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &s) == FcResultMatch; ++i)
    out.families.emplace_back(reinterpret_cast<const char*>(s));
  if (need) {
    FcCharSet* cs = nullptr;
    ok = ok && FcPatternGetCharSet(m, FC_CHARSET, 0, &cs) == FcResultMatch && FcCharSetHasChar(cs, need);
  }
  FcPatternDestroy(m);
  return ok;
}

bool find_named(FcConfig* config, const std::string& face, bool bold, bool italic, font_file& out) {
  FcPattern* p = FcPatternCreate();
  if (!p) return false;
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  add_style(p, bold, italic);
  if (!match(config, p, 0, out)) return false;
  // fontconfig always answers with some font; only the face itself counts.
  for (const std::string& f : out.families)
    if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(f.c_str()),
                                    reinterpret_cast<const FcChar8*>(face.c_str())) == 0)
      return true;
  return false;
}

bool find_cjk(FcConfig* config, bool bold, bool italic, font_file& out) {
  FcPattern* p = FcPatternCreate();
  if (!p) return false;
  for (const char* f : cjk_families) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(f));
  FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  add_style(p, bold, italic);
  return match(config, p, hiragana_a, out);
}

bool find_for_char(FcConfig* config, FcChar32 c, bool bold, bool italic, font_file& out) {
  FcPattern* p = FcPatternCreate();
  FcCharSet* cs = FcCharSetCreate();
  if (!p || !cs) {
    if (p) FcPatternDestroy(p);
    if (cs) FcCharSetDestroy(cs);
    return false;
  }
  FcCharSetAddChar(cs, c);
  FcPatternAddCharSet(p, FC_CHARSET, cs);
  FcCharSetDestroy(cs);
  add_style(p, bold, italic);
  return match(config, p, c, out);
}

bool find_any(FcConfig* config, bool bold, bool italic, font_file& out) {
  FcPattern* p = FcPatternCreate();
  if (!p) return false;
  add_style(p, bold, italic);
  return match(config, p, 0, out);
}

// The code point of a whole UTF-8 character of len bytes, or −1 when malformed.
long decode_utf8(const unsigned char* p, int len) {
  if (len == 1) return p[0] < 0x80 ? p[0] : -1;
  long c = p[0] & (0x7F >> len);
  for (int i = 1; i < len; ++i) c = (c << 6) | (p[i] & 0x3F);
  return c;
}

}  // namespace

struct c_font_raster::impl {
  struct face {
    std::string path;
    int index = 0;
    std::string family;
    FT_Face ft = nullptr;
    bool embolden = false;  // bold asked for, the font has none
    bool oblique = false;   // italic asked for, the font has none
  };

  // A configuration of its own: the process's default one is never set up
  // (and so never left behind), and no other user of fontconfig is disturbed.
  FcConfig* config = nullptr;
  FT_Library library = nullptr;
  bool bold = false, italic = false;
  std::vector<std::unique_ptr<face>> faces;  // every file opened
  face* primary = nullptr;
  face* cjk = nullptr;
  bool cjk_tried = false;
  std::vector<FcChar32> missing;  // characters no installed font has
  std::string no_family;

  ~impl() {
    for (auto& f : faces)
      if (f->ft) FT_Done_Face(f->ft);
    if (library) FT_Done_FreeType(library);
    if (config) FcConfigDestroy(config);
  }

  // The open face of the file, opening it on first use; null when it cannot be read.
  face* open(const font_file& file) {
    for (auto& f : faces)
      if (f->path == file.path && f->index == file.index) return f->ft ? f.get() : nullptr;
    auto f = std::make_unique<face>();
    f->path = file.path;
    f->index = file.index;
    f->family = file.families.empty() ? std::string() : file.families.front();
    if (library && FT_New_Face(library, file.path.c_str(), file.index, &f->ft) != 0) f->ft = nullptr;
    if (f->ft) {
      FT_Select_Charmap(f->ft, FT_ENCODING_UNICODE);
      f->embolden = bold && !(f->ft->style_flags & FT_STYLE_FLAG_BOLD);
      f->oblique = italic && !(f->ft->style_flags & FT_STYLE_FLAG_ITALIC);
    }
    faces.push_back(std::move(f));
    return faces.back()->ft ? faces.back().get() : nullptr;
  }

  face* cjk_face() {
    if (!cjk_tried) {
      cjk_tried = true;
      font_file f;
      if (config && find_cjk(config, bold, italic, f)) cjk = open(f);
    }
    return cjk;
  }

  static bool has(face* f, FcChar32 c) { return f && FT_Get_Char_Index(f->ft, c) != 0; }

  // The face that draws c: the primary, the Japanese font, then any font with it.
  face* face_for(FcChar32 c) {
    if (has(primary, c)) return primary;
    if (has(cjk_face(), c)) return cjk;
    for (auto& f : faces)
      if (f->ft && has(f.get(), c)) return f.get();
    if (std::find(missing.begin(), missing.end(), c) != missing.end()) return nullptr;
    font_file file;
    if (config && find_for_char(config, c, bold, italic, file))
      if (face* f = open(file); has(f, c)) return f;
    missing.push_back(c);
    return nullptr;
  }
};

c_font_raster::c_font_raster(std::string_view face_name, bool bold, bool italic) : impl_(std::make_unique<impl>()) {
  impl_->bold = bold;
  impl_->italic = italic;
  if (FT_Init_FreeType(&impl_->library) != 0) {
    impl_->library = nullptr;
    return;
  }
  impl_->config = FcInitLoadConfigAndFonts();
  if (!impl_->config) return;
  font_file f;
  const std::string name(face_name);
  if (!name.empty() && find_named(impl_->config, name, bold, italic, f)) impl_->primary = impl_->open(f);
  if (!impl_->primary) impl_->primary = impl_->cjk_face();
  font_file any;
  if (!impl_->primary && find_any(impl_->config, bold, italic, any)) impl_->primary = impl_->open(any);
}

c_font_raster::~c_font_raster() = default;

const std::string& c_font_raster::family() const {
  return impl_->primary ? impl_->primary->family : impl_->no_family;
}

c_glyph_result c_font_raster::draw_char(std::string_view text, int height, int x, int y,
                                        const c_coverage_view& target) {
  c_glyph_result r;
  if (text.empty()) return r;
  r.bytes = char_len(text.data(), text.size());
  const long code = decode_utf8(reinterpret_cast<const unsigned char*>(text.data()), r.bytes);
  if (code < 0 || height < 1 || height > max_height || !impl_->library) return r;
  impl::face* f = impl_->face_for(FcChar32(code));
  if (!f) return r;

  FT_Face ft = f->ft;
  FT_Size_RequestRec req{};
  req.type = FT_SIZE_REQUEST_TYPE_CELL;  // ascent + descent = height, as a positive Windows height
  req.height = FT_Long(height) * 64;
  if (FT_Request_Size(ft, &req) != 0) return r;
  if (FT_Load_Glyph(ft, FT_Get_Char_Index(ft, FT_ULong(code)), FT_LOAD_NO_BITMAP) != 0) return r;
  FT_GlyphSlot slot = ft->glyph;
  if (f->embolden) FT_GlyphSlot_Embolden(slot);
  if (f->oblique) FT_GlyphSlot_Oblique(slot);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return r;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return r;
  r.drawn = true;
  r.family = f->family;
  if (!target.pixels) return r;

  const int ascent = int(ft->size->metrics.ascender >> 6);
  const int left = x + slot->bitmap_left, top = y + ascent - slot->bitmap_top;
  const int rows = int(bm.rows), width = int(bm.width);
  const int x0 = std::max(0, -left), x1 = std::min(width, target.width - left);
  const int y0 = std::max(0, -top), y1 = std::min(rows, target.height - top);
  const int max_gray = bm.pixel_mode == FT_PIXEL_MODE_GRAY ? std::max(1, int(bm.num_grays) - 1) : 1;
  for (int j = y0; j < y1; ++j) {
    const unsigned char* src = bm.buffer + (bm.pitch >= 0 ? j * bm.pitch : (rows - 1 - j) * -bm.pitch);
    uint8_t* dst = target.pixels + size_t(top + j) * size_t(target.stride) + left;
    for (int i = x0; i < x1; ++i) {
      int v = bm.pixel_mode == FT_PIXEL_MODE_GRAY ? src[i] * 255 / max_gray : ((src[i >> 3] >> (7 - (i & 7))) & 1) * 255;
      dst[i] = uint8_t(std::max<int>(dst[i], v));
    }
  }
  return r;
}

}  // namespace paint
