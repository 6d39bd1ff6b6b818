/*
 * Keeps a table of cursors behind numeric handles and turns them into Qt cursors when a window or
 * the override needs one. Records come from standard shapes, from drawn lasso images or from
 * parsed .cur bytes, and all of them enter the table through add_cursor. Windows store just the
 * handle, which is looked up again each time it is applied, so a destroyed or unknown handle falls
 * back to no cursor of its own. The table and the override flag are plain globals without a lock.
 */
#include "platform/gui/cursor.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <cstring>
#include <map>
#include <optional>
#include <strings.h>

#include "platform/gui/gui_internal.h"

namespace paint::gui {
namespace {

// Either shape or image is set. A standard cursor has a null image and a zero hotspot, so
// cursor_info reports its size as 0 by 0.
struct cursor_rec {
  std::optional<Qt::CursorShape> shape;  // a standard cursor
  QImage image;                          // otherwise an image
  QPoint hotspot;
  bool standard = false;                 // never destroyed
};

std::map<std::uintptr_t, cursor_rec> g_cursors;
// Handles are counter values, not pointers. The counter only grows, so a destroyed handle is not
// given out again and a stale one is simply not found.
std::uintptr_t g_last_cursor = 0x80000;
// True while this code has an entry on Qt's stack of override cursors.
bool g_override = false;

HCURSOR add_cursor(cursor_rec c) {
  auto id = ++g_last_cursor;
  g_cursors.emplace(id, std::move(c));
  return reinterpret_cast<HCURSOR>(id);
}

// The pointer stays valid while other cursors are added, since map nodes do not move, but not
// after DestroyCursor erases this one.
const cursor_rec* find_cursor(HCURSOR c) {
  auto it = g_cursors.find(reinterpret_cast<std::uintptr_t>(c));
  return it == g_cursors.end() ? nullptr : &it->second;
}

std::optional<QCursor> qcursor_of(HCURSOR c) {
  const cursor_rec* r = find_cursor(c);
  if (!r) return std::nullopt;
  if (r->shape) return QCursor(*r->shape);
  if (r->image.isNull()) return std::nullopt;
  return QCursor(QPixmap::fromImage(r->image), r->hotspot.x(), r->hotspot.y());
}

// The program's own lasso cursors: a cross hair with a small lasso loop,
// a plus or minus sign, and for the fill variants a filled loop.
QImage draw_lasso_cursor(bool fill, bool plus) {
  QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
  img.fill(0);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  // Draws each figure twice, a wide white stroke under a thin black one, so that the cursor shows
  // on dark and light pictures alike.
  auto both = [&](auto draw) {
    p.setPen(QPen(Qt::white, 3));
    draw();
    p.setPen(QPen(Qt::black, 1));
    draw();
  };
  both([&] {
    p.drawLine(7, 1, 7, 13);
    p.drawLine(1, 7, 13, 7);
  });
  p.setBrush(fill ? QBrush(Qt::black) : QBrush());
  both([&] { p.drawEllipse(QRect(12, 12, 14, 9)); });
  p.setBrush(QBrush());
  both([&] {
    p.drawLine(22, 25, 29, 25);
    if (plus) p.drawLine(25, 22, 25, 28);
  });
  return img;
}

}  // namespace

// Reads the handle stored in the window, so w.cursor has to be set before the call. Without a
// usable cursor the widget goes back to the one it inherits.
void apply_window_cursor(window_rec& w) {
  if (!w.widget) return;
  if (auto c = qcursor_of(w.cursor)) w.widget->setCursor(*c);
  else w.widget->unsetCursor();
}

}  // namespace paint::gui

using namespace paint::gui;

HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
  auto value = reinterpret_cast<std::uintptr_t>(name);
  // A value below 0x10000 is a resource number in place of a string pointer. A null name also
  // lands here, matches no entry and gives null, so strcasecmp below never sees it.
  if (value < 0x10000) {
    static const struct {
      std::uintptr_t id;
      Qt::CursorShape shape;
    } standard[] = {{32512, Qt::ArrowCursor},   {32513, Qt::IBeamCursor},   {32514, Qt::WaitCursor},
                    {32515, Qt::CrossCursor},   {32646, Qt::SizeAllCursor}, {32648, Qt::ForbiddenCursor},
                    {32649, Qt::PointingHandCursor}, {32644, Qt::SizeHorCursor}, {32645, Qt::SizeVerCursor}};
    static std::map<std::uintptr_t, HCURSOR> loaded;
    for (const auto& s : standard)
      if (s.id == value) {
        // Each standard cursor is made once and its handle is handed out again on later calls. The
        // standard flag keeps DestroyCursor from erasing the record, which would leave a dead
        // handle in this map.
        HCURSOR& c = loaded[value];
        if (!c) c = add_cursor(cursor_rec{s.shape, {}, {}, true});
        return c;
      }
    return nullptr;
  }
  (void)instance;
  static const struct {
    const char* name;
    bool fill, plus;
  } own[] = {{"lasso_plus_cursor", false, true},
             {"lasso_minus_cursor", false, false},
             {"lasso_fill_plus_cursor", true, true},
             {"lasso_fill_minus_cursor", true, false}};
  // Every call by name adds a new record, which stays in the table until DestroyCursor. The
  // hotspot 7, 7 is where the two lines of the cross hair meet.
  for (const auto& o : own)
    if (strcasecmp(o.name, name) == 0) return add_cursor(cursor_rec{{}, draw_lasso_cursor(o.fill, o.plus), {7, 7}});
  return nullptr;
}

HCURSOR LoadCursorFromFileA(const char* path) {
  if (!path) return nullptr;
  QFile f(QString::fromUtf8(path));
  // A cursor file is small; anything large is not one.
  if (!f.open(QIODevice::ReadOnly) || f.size() > (1 << 20)) return nullptr;
  QByteArray data = f.readAll();
  return paint::cursor_from_cur_bytes(reinterpret_cast<const unsigned char*>(data.constData()),
                                      std::size_t(data.size()));
}

// A standard cursor reports TRUE but stays in the table, because other callers share its handle.
// FALSE means the handle is unknown or already destroyed.
BOOL DestroyCursor(HCURSOR c) {
  auto it = g_cursors.find(reinterpret_cast<std::uintptr_t>(c));
  if (it == g_cursors.end()) return FALSE;
  if (!it->second.standard) g_cursors.erase(it);
  return TRUE;
}

namespace paint {

namespace {
// Little-endian reads byte by byte, so the data needs no alignment. The caller checks the bounds.
unsigned u16(const unsigned char* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }
std::uint32_t u32(const unsigned char* p) { return std::uint32_t(u16(p)) | (std::uint32_t(u16(p + 2)) << 16); }
}  // namespace

HCURSOR cursor_from_cur_bytes(const unsigned char* data, std::size_t size) {
  // ICONDIR: reserved 0, type 2 (cursor), count; then 16-byte entries.
  if (!data || size < 6 + 16 || u16(data) != 0 || u16(data + 2) != 2 || u16(data + 4) == 0) return nullptr;
  const unsigned char* e = data + 6;
  // In a cursor entry the words at 4 and 6 hold the hotspot; the image's byte count and its offset
  // from the start of the file follow.
  QPoint hotspot(int(u16(e + 4)), int(u16(e + 6)));
  std::uint32_t bytes = u32(e + 8), offset = u32(e + 12);
  // Testing offset first keeps size - offset from wrapping below zero. The minimum of 8 bytes
  // covers the signature comparison that follows.
  if (offset > size || bytes > size - offset || bytes < 8) return nullptr;
  const unsigned char* img = data + offset;
  QImage out;
  static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::memcmp(img, png, 8) == 0) {
    if (!out.loadFromData(img, int(bytes), "PNG")) return nullptr;
    out = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  } else {
    // A DIB: header, palette, colour rows, then the 1-bit AND mask, bottom-up.
    if (bytes < 40 || u32(img) < 40) return nullptr;
    std::uint32_t header = u32(img);
    int w = int(std::int32_t(u32(img + 4))), h2 = int(std::int32_t(u32(img + 8)));
    int bpp = int(u16(img + 14));
    std::uint32_t compression = u32(img + 16), used = u32(img + 32);
    // The stored height counts the colour rows and the mask rows together, so it must be even: a
    // 32 by 32 cursor says 64. The limits also keep the size arithmetic below small.
    if (w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || h2 % 2 || compression != 0) return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
    int h = h2 / 2;
    // Zero, or a count too large for the depth, means the full palette: 16 colours at 4 bits.
    std::uint32_t colours = bpp <= 8 ? (used && used <= (1u << bpp) ? used : (1u << bpp)) : 0;
    // Both strides round up to 4 bytes. With w = 20 at 4 bits, the colour row has 80 bits and
    // takes 12 bytes, the mask row 20 bits and 4 bytes.
    std::size_t xor_stride = std::size_t((w * bpp + 31) / 32) * 4, and_stride = std::size_t((w + 31) / 32) * 4;
    std::size_t need = std::size_t(header) + colours * 4 + xor_stride * h + and_stride * h;
    if (header > bytes || need > bytes) return nullptr;
    const unsigned char* pal = img + header;
    const unsigned char* xor_bits = pal + colours * 4;
    const unsigned char* and_bits = xor_bits + xor_stride * h;
    // Some 32-bit cursors leave the alpha byte zero throughout and rely on the mask. One nonzero
    // alpha value anywhere makes alpha count for the whole image; otherwise the mask decides.
    bool has_alpha = false;
    if (bpp == 32)
      for (int y = 0; y < h && !has_alpha; ++y)
        for (int x = 0; x < w; ++x)
          if (xor_bits[xor_stride * y + std::size_t(x) * 4 + 3]) has_alpha = true;
    out = QImage(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
      const unsigned char* row = xor_bits + xor_stride * std::size_t(h - 1 - y);
      const unsigned char* mrow = and_bits + and_stride * std::size_t(h - 1 - y);
      for (int x = 0; x < w; ++x) {
        unsigned b = 0, g = 0, r = 0, a = 255;
        if (bpp <= 8) {
          int bit = x * bpp;
          // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and takes
          // the high half of the byte, x = 1 shifts by 0 and takes the low half.
          unsigned index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
          // An index beyond a shortened palette stays black instead of reading into the colour
          // rows.
          if (index < colours) {
            b = pal[index * 4];
            g = pal[index * 4 + 1];
            r = pal[index * 4 + 2];
          }
        } else {
          const unsigned char* p = row + std::size_t(x) * (bpp / 8);
          b = p[0];
          g = p[1];
          r = p[2];
          if (has_alpha) a = p[3];
        }
        // A set mask bit makes the pixel transparent.
        if (!has_alpha && ((mrow[x / 8] >> (7 - x % 8)) & 1)) a = 0;
        out.setPixel(x, y, qRgba(int(r), int(g), int(b), int(a)));
      }
    }
  }
  if (out.isNull()) return nullptr;
  return add_cursor(cursor_rec{{}, out, hotspot});
}

bool cursor_info(HCURSOR c, int* hot_x, int* hot_y, int* w, int* h) {
  const cursor_rec* r = find_cursor(c);
  if (!r) return false;
  if (hot_x) *hot_x = r->hotspot.x();
  if (hot_y) *hot_y = r->hotspot.y();
  if (w) *w = r->image.width();
  if (h) *h = r->image.height();
  return true;
}

// The handle is kept even when it names no cursor; the lookup happens in apply_window_cursor.
void SetWindowCursor(HWND h, HCURSOR c) {
  window_rec* w = find_window(h);
  if (!w) return;
  w->cursor = c;
  apply_window_cursor(*w);
}

HCURSOR GetWindowCursor(HWND h) {
  window_rec* w = find_window(h);
  return w ? w->cursor : nullptr;
}

void SetOverrideCursor(HCURSOR c) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  auto q = qcursor_of(c);
  // Null, an unknown handle and a record without a picture all remove the override.
  if (!q) {
    if (g_override) QGuiApplication::restoreOverrideCursor();
    g_override = false;
    return;
  }
  // Qt stacks override cursors. Changing the top entry instead of pushing another keeps one entry
  // from here, so a single restore is enough to remove it.
  if (g_override) QGuiApplication::changeOverrideCursor(*q);
  else QGuiApplication::setOverrideCursor(*q);
  g_override = true;
}

}  // namespace paint
