/*
 * Maps GDI logical fonts onto Qt fonts and draws and measures text with them. A font handle holds
 * only the LOGFONTA until first use; qfont_of then resolves it to a QFont and caches that in the
 * handle. Drawing, extents and metrics all go through this cache, so measured sizes agree with
 * what TextOutA paints. Without a GUI application nothing can be resolved and these calls fail.
 */
#include "platform/gui/font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/text.h"
#include "platform/gui/gdi_internal.h"
#include "platform/gui/gui_internal.h"

namespace paint::gui {

// The pointer returned points into the handle's cache. A null result is not cached, so a font used
// too early can still resolve once the application exists.
const QFont* qfont_of(HFONT__& f) {
  if (f.resolved) return &f.resolved->font;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  const LOGFONTA& lf = f.lf;
  QFont font;
  std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  if (!face.empty()) font.setFamily(QString::fromUtf8(face.c_str()));
  font.setWeight(lf.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  int height = lf.lfHeight;
  if (height < 0) {
    font.setPixelSize(std::max(1, -height));  // the character (em) height
  } else if (height > 0) {
    // A cell height: scale the em size so that ascent + descent comes close.
    font.setPixelSize(height);
    QFontMetrics fm(font);
    int cell = fm.ascent() + fm.descent();
    // Scales by the ratio of wanted to measured cell. For height 20, if a 20 pixel em gives a cell
    // of 24, the em becomes 20 * 20 / 24 = 16.7, rounded to 17.
    if (cell > 0) font.setPixelSize(std::max(1, int(std::lround(double(height) * height / cell))));
  } else {
    font.setPixelSize(12);
  }
  if (lf.lfWidth != 0) {
    QFontMetrics fm(font);
    int avg = fm.averageCharWidth();
    // Stretch is a percentage of the natural width: a wanted average of 6 against a measured 8
    // gives 75. This comes after the pixel size is set, since the average depends on it.
    if (avg > 0) font.setStretch(std::clamp(int(std::lround(100.0 * std::abs(lf.lfWidth) / avg)), 1, 4000));
  }
  f.resolved = std::make_unique<HFONT__::cache>(HFONT__::cache{font});
  return &f.resolved->font;
}

}  // namespace paint::gui

using namespace paint::gui;

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  auto* f = new HFONT__;
  f->lf = *lf;
  // The caller's face name may fill the whole array, so the copy is always terminated.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return f;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, const char* face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Comparing before the cast matters: a flag value of 256 would become 0 as a BYTE.
  lf.lfItalic = BYTE(italic != 0);
  lf.lfUnderline = BYTE(underline != 0);
  lf.lfStrikeOut = BYTE(strike != 0);
  lf.lfCharSet = BYTE(charset);
  lf.lfOutPrecision = BYTE(out_precision);
  lf.lfClipPrecision = BYTE(clip_precision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitch_and_family);
  if (face) {
    // The name is cut to leave the last byte of the zeroed array as terminator.
    std::string f = paint::cut_bytes(face, LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, f.data(), f.size());
  }
  return CreateFontIndirectA(&lf);
}

BOOL TextOutA(HDC h, int x, int y, const char* text, int len) {
  if (!h || !text) return FALSE;
  // A negative length means the text is null-terminated.
  if (len < 0) len = int(std::strlen(text));
  const QFont* font = qfont_of(*dc_font(h));
  target t = target_of(h);
  if (!font || !t.ok) return FALSE;
  const gui_dc& g = state_of(h);
  QString s = QString::fromUtf8(text, len);
  QFontMetrics fm(*font);
  int ascent = fm.ascent(), cell_h = fm.ascent() + fm.descent(), width = fm.horizontalAdvance(s);
  QPoint o = QPoint(x, y) + t.org;
  QRect cell(o, QSize(width, cell_h));
  // The opaque background covers the text cell alone, not the padding for overhangs, and must go
  // down before the glyphs are blended over it.
  if (g.st.bk_mode == OPAQUE) fill_device_rect(t, cell, rgb_of(g.st.bk));
  // Glyphs are drawn into a transparent image with room for overhangs, then
  // blended onto the target with their coverage.
  int pad = cell_h / 2 + 2;
  QRect area = cell.adjusted(-pad, 0, pad, 0);
  if (area.isEmpty()) return TRUE;
  QImage glyphs(area.size(), QImage::Format_ARGB32_Premultiplied);
  glyphs.fill(0);
  {
    QPainter p(&glyphs);
    p.setFont(*font);
    // Only the alpha of this image is read later, so the pen colour does not matter; the text
    // colour comes in during blending.
    p.setPen(QColor(0, 0, 0));
    p.drawText(QPoint(pad, ascent), s);
  }
  std::uint32_t colour = rgb_of(g.st.text);
  // Intersecting with area keeps every x and y inside the glyph image as well as inside the clip.
  for (const QRect& r : t.clip.intersected(area))
    for (int yy = r.top(); yy <= r.bottom(); ++yy) {
      auto* line = reinterpret_cast<const QRgb*>(glyphs.constScanLine(yy - area.top()));
      for (int xx = r.left(); xx <= r.right(); ++xx) {
        int a = qAlpha(line[xx - area.left()]);
        if (!a) continue;
        std::uint32_t d = get_px(t.px, xx, yy), out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
          int c = int((colour >> shift) & 0xFF), b = int((d >> shift) & 0xFF);
          // Blends each 8-bit channel by coverage, with 127 added to round to nearest. Black text
          // over 255 at a = 128 gives (255 * 127 + 127) / 255 = 127.
          out |= std::uint32_t((c * a + b * (255 - a) + 127) / 255) << shift;
        }
        put_px(t.px, xx, yy, out);
      }
    }
  finish(t, area);
  return TRUE;
}

// The width is the advance, as in TextOutA, so overhanging parts of glyphs are not counted.
BOOL GetTextExtentPoint32A(HDC h, const char* text, int len, SIZE* size) {
  if (!h || !text || !size) return FALSE;
  if (len < 0) len = int(std::strlen(text));
  const QFont* font = qfont_of(*dc_font(h));
  if (!font) return FALSE;
  QFontMetrics fm(*font);
  size->cx = fm.horizontalAdvance(QString::fromUtf8(text, len));
  size->cy = fm.ascent() + fm.descent();
  return TRUE;
}

BOOL GetTextMetricsA(HDC h, TEXTMETRICA* tm) {
  if (!h || !tm) return FALSE;
  const QFont* font = qfont_of(*dc_font(h));
  if (!font) return FALSE;
  QFontMetrics fm(*font);
  tm->tmAscent = fm.ascent();
  tm->tmDescent = fm.descent();
  tm->tmHeight = fm.ascent() + fm.descent();
  // qfont_of sets a pixel size in every case, so pixelSize is valid here. A cell of 19 with an em
  // of 16 gives 3.
  tm->tmInternalLeading = std::max(0, tm->tmHeight - font->pixelSize());
  tm->tmExternalLeading = std::max(0, fm.leading());
  tm->tmAveCharWidth = fm.averageCharWidth();
  tm->tmMaxCharWidth = fm.maxWidth();
  tm->tmWeight = font->bold() ? FW_BOLD : FW_NORMAL;
  return TRUE;
}

// Returns the last value of the callback, whose 0 ends the enumeration, or 1 when no family
// matched. The metrics handed over are all zero.
int EnumFontFamiliesA(HDC, const char* family, FONTENUMPROCA proc, LPARAM l) {
  if (!proc || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
  int result = 1;
  for (const QString& name : QFontDatabase::families()) {
    std::string utf8 = name.toStdString();
    if (family && utf8 != family) continue;
    LOGFONTA lf{};
    std::string cut = paint::cut_bytes(utf8, LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, cut.data(), cut.size());
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = QFontDatabase::isFixedPitch(name) ? FIXED_PITCH : VARIABLE_PITCH;
    lf.lfWeight = FW_NORMAL;
    TEXTMETRICA tm{};
    result = proc(&lf, &tm, 4 /* TRUETYPE_FONTTYPE */, l);
    if (!result) break;
  }
  return result;
}
