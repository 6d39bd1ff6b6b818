/*
 * Implements Win32-style regions on top of QRegion, and scrolling of a window's retained surface.
 * Handles are resolved through region(), whose null result becomes the caller's failure value.
 * Rectangles have exclusive right and bottom edges at this interface and are converted on the way
 * in by qrect and on the way out by rect_of. ScrollWindowEx moves pixels and the pending update
 * region together, then reports what was uncovered as a region.
 */
#include "platform/gui/region.h"

#include <cstring>

#include "platform/gui/gdi_internal.h"
#include "platform/gui/gui_internal.h"

namespace {

using namespace paint::gui;

int type_of(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// An inverted rectangle is treated as empty and is not swapped round: left 10 and right 5 give no
// area.
QRect qrect(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return QRect();
  return QRect(left, top, right - left, bottom - top);
}

// QRect::right() is the last column inside, one less than RECT wants, so the edge is left + width:
// 0 + 10 = 10, where right() gives 9.
RECT rect_of(const QRect& r) {
  return r.isEmpty() ? RECT{0, 0, 0, 0} : RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRegion* region(HRGN h) { return h && h->area ? &h->area->rgn : nullptr; }

}  // namespace

HRGN__::HRGN__() : area(std::make_unique<data>()) {}
HRGN__::~HRGN__() = default;

// An empty rectangle still gives a valid handle, to an empty region.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto* r = new HRGN__;
  r->area->rgn = QRegion(qrect(left, top, right, bottom));
  return r;
}

HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }

BOOL SetRectRgn(HRGN h, int left, int top, int right, int bottom) {
  QRegion* r = region(h);
  if (!r) return FALSE;
  *r = QRegion(qrect(left, top, right, bottom));
  return TRUE;
}

// The result is computed before it is assigned, so dst may be the same region as a or b. On an
// error dst is left as it was. RGN_COPY ignores b, which may then be null.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  QRegion *d = region(dst), *ra = region(a), *rb = region(b);
  if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR_REGION;
  switch (mode) {
    case RGN_AND: *d = *ra & *rb; break;
    case RGN_OR: *d = *ra | *rb; break;
    case RGN_XOR: *d = *ra ^ *rb; break;
    case RGN_DIFF: *d = *ra - *rb; break;
    case RGN_COPY: *d = *ra; break;
    default: return ERROR_REGION;
  }
  return type_of(*d);
}

BOOL RectInRegion(HRGN h, const RECT* r) {
  QRegion* g = region(h);
  return g && r && g->intersects(qrect(r->left, r->top, r->right, r->bottom));
}

BOOL PtInRegion(HRGN h, int x, int y) {
  QRegion* g = region(h);
  return g && g->contains(QPoint(x, y));
}

int GetRgnBox(HRGN h, RECT* r) {
  QRegion* g = region(h);
  if (!g || !r) return ERROR_REGION;
  *r = rect_of(g->boundingRect());
  return type_of(*g);
}

int SelectClipRgn(HDC h, HRGN rgn) {
  if (!h) return ERROR_REGION;
  gui_dc& dc = state_of(h);
  // Null means no clip at all, while an empty region is stored as a clip that lets nothing
  // through.
  if (!rgn) {
    dc.st.clip.reset();
    return SIMPLEREGION;
  }
  QRegion* g = region(rgn);
  if (!g) return ERROR_REGION;
  dc.st.clip = *g;
  return type_of(*g);
}

int ScrollWindowEx(HWND h, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update_rgn, RECT* update_rect,
                   UINT flags) {
  window_rec* w = find_window(h);
  if (!w) return ERROR_REGION;
  QRect client(QPoint(0, 0), w->rect.size());
  QRect area = scroll ? qrect(scroll->left, scroll->top, scroll->right, scroll->bottom) & client : client;
  QRect limit = clip ? qrect(clip->left, clip->top, clip->right, clip->bottom) & client : client;
  // Pixels are written only inside scope, but may come from anywhere in area. With a 100 × 100
  // client and dy = -10, rows 0-89 are landed and rows 90-99 exposed.
  QRect scope = area & limit;
  // Where moved pixels land, and the uncovered rest.
  QRect landed = area.translated(dx, dy) & scope;
  QRegion exposed = QRegion(scope) - QRegion(landed);
  if (!landed.isEmpty() && !w->surface.isNull()) {
    pixel_view v = view_of(w->surface);
    int rows = landed.height(), bytes = landed.width() * 4;
    for (int i = 0; i < rows; ++i) {
      // Moving down, rows are copied from the bottom up; otherwise a row would be overwritten
      // before it was read as a source. Overlap within a row, when dy is 0, is left to memmove.
      int row = dy > 0 ? landed.bottom() - i : landed.top() + i;
      std::memmove(v.row(row) + std::size_t(landed.left()) * 4, v.row(row - dy) + std::size_t(landed.left() - dx) * 4,
                   std::size_t(bytes));
    }
  }
  // The pending update region moves with the pixels.
  QRegion inside = w->update & area;
  // Damage outside area stays put, and what is shifted out of area is dropped. Pending rows 50-59
  // become 40-49 for dy = -10.
  w->update = (w->update - area) | (inside.translated(dx, dy) & area);
  if (flags & SW_INVALIDATE) {
    w->update |= exposed;
    if (flags & SW_ERASE) w->erase = true;
  }
  flush_window(*w, scope);
  if (QRegion* g = region(update_rgn)) *g = exposed;
  if (update_rect) *update_rect = rect_of(exposed.boundingRect());
  return type_of(exposed);
}
