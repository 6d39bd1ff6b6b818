// Copy, cut and paste through the clipboard. The program's own clip object
// goes back whole on a paste while the clipboard still holds what the program
// put there; other programs get (and give) device-independent bitmaps, whose
// blocks are read only through parse_packed_dib, since any program may have
// written them.
#include <cstring>
#include <type_traits>

#include "app/main_form.h"
#include "app/paint_app.h"
#include "base/dib/dib.h"
#include "base/dib/packed_dib.h"
#include "picture/layer.h"
#include "picture/selection/layer_transfer.h"
#include "picture/pic.h"
#include "platform/core/errors.h"
#include "platform/gui/gdi.h"
#include "platform/gui/vcl/clipboard.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "picture/image_object.h"
#include "raster/tiles/tile_bounds.h"
#include "raster/tiles/tile_transfer.h"

namespace paint {

namespace {

HWND clipboard_window() {
  TMainForm* form = get_main_form();
  return form ? form->Handle() : nullptr;
}

enum class clip_kind { copy, copy_alpha, cut };

// The clip's opaque bounds in a bottom-up DIB block of the depth, on the open
// clipboard.
template <class View>
bool render_clip(ClipObject* clip, int bits) {
  if (!clip) return false;
  const Tiles& grid = *clip->tiles;
  const int left = content_left(grid);
  if (left == -1) return false;
  const int top = content_top(grid), right = content_right(grid), bottom = content_bottom(grid);
  if (top == -1 || right == -1 || bottom == -1) throw_error();
  const int w = right - left + 1, h = bottom - top + 1;
  const size_t stride = (size_t(w) * size_t(bits / 8) + 3) & ~size_t(3);
  const size_t size = sizeof(BITMAPINFOHEADER) + stride * size_t(h);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!block) return false;
  {
    c_global_lock lock(block);
    auto* info = static_cast<BITMAPINFO*>(lock.ptr());
    if (!info) {
      GlobalFree(block);
      return false;
    }
    BITMAPINFOHEADER& hd = info->bmiHeader;
    hd.biSize = sizeof(BITMAPINFOHEADER);
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = uint16_t(bits);
    hd.biCompression = BI_RGB;
    View view;
    view.attach(info, reinterpret_cast<uint8_t*>(info) + sizeof(BITMAPINFOHEADER));
    if constexpr (std::is_same_v<View, c_dib32b_base>)
      tiles_to_dib32(view, 0, 0, w, h, grid, left, top);
    else
      tiles_to_dib24(view, 0, 0, w, h, grid, left, top);
  }
  SetClipboardData(CF_DIB, block);
  return true;
}

void put_on_clipboard(c_app1& app, Pic* picture, clip_kind kind) {
  if (!picture) return;
  app.clip_object.reset();
  c_clipboard clipboard;
  if (!clipboard.open(clipboard_window())) return;
  EmptyClipboard();
  app.clip_object.reset(kind == clip_kind::cut ? picture->cut_selection() : picture->copy_selection());
  if (kind == clip_kind::copy_alpha)
    app.render_clip_dib32();
  else
    app.render_clip_dib24();
}

// Fills the layer from the packed image by its depth; other depths leave it
// empty. An 8-bit image's indices go through its colour table.
void fill_layer(TileMgr* mgr, Layer* layer, const c_packed_dib& dib, bool with_alpha) {
  c_packed_dib_view source(dib);
  const int w = dib.width, h = dib.height;
  if (dib.bits_per_pixel == 32) {
    c_dib32b_base view;
    source.attach(view);
    paste_dib32_into_layer(mgr, layer, 0, 0, w, h, view, 0, 0, with_alpha);
  } else if (dib.bits_per_pixel == 24) {
    c_dib24_base view;
    source.attach(view);
    paste_dib24_into_layer(mgr, layer, 0, 0, w, h, view, 0, 0);
  } else if (dib.bits_per_pixel == 8) {
    c_dib8b_base indices;
    source.attach(indices);
    c_dib24 colours;
    if (!colours.create(w, h)) return;
    const RGBQUAD* table = indices.palette();
    for (int y = 0; y < h; y++) {
      const uint8_t* in = indices.get_ptr(0, y);
      uint8_t* out = colours.get_ptr(0, y);
      for (int x = 0; x < w; x++, out += 3) {
        const RGBQUAD& c = table[in[x]];
        out[0] = c.rgbBlue, out[1] = c.rgbGreen, out[2] = c.rgbRed;
      }
    }
    paste_dib24_into_layer(mgr, layer, 0, 0, w, h, colours, 0, 0);
  }
}

// The clipboard's image block, locked while the object lives, and its layout;
// ok is false when there is none the paste can read. The clipboard must be
// open, and the block is valid until it closes.
struct clipboard_image {
  clipboard_image() : data(GetClipboardData(CF_DIB)), lock(data) {
    ok = data && parse_packed_dib(lock.ptr(), GlobalSize(data), dib);
  }
  HANDLE data;
  c_global_lock lock;
  c_packed_dib dib;
  bool ok = false;
};

}  // namespace

void c_app1::copy(Pic* picture) { put_on_clipboard(*this, picture, clip_kind::copy); }
void c_app1::copy_with_alpha(Pic* picture) { put_on_clipboard(*this, picture, clip_kind::copy_alpha); }
void c_app1::cut(Pic* picture) { put_on_clipboard(*this, picture, clip_kind::cut); }

bool c_app1::render_clip_dib24() { return render_clip<c_dib24_base>(clip_object.get(), 24); }
bool c_app1::render_clip_dib32() { return render_clip<c_dib32b_base>(clip_object.get(), 32); }

Layer* c_app1::paste(Pic* picture, bool with_alpha) {
  if (!picture) return nullptr;
  const HWND window = clipboard_window();
  if (clip_object && window && GetClipboardOwner() == window) return picture->paste_as_layer(clip_object.get());
  if (!IsClipboardFormatAvailable(CF_DIB)) return nullptr;
  c_clipboard clipboard;
  if (!clipboard.open(window)) return nullptr;
  clipboard_image image;
  Layer* current = picture->get_current_layer();
  if (!image.ok || !current) return nullptr;
  auto* layer = dynamic_cast<Layer*>(picture->new_clayer(picture->index_of_layer(current) + 1));
  if (!layer) return nullptr;
  fill_layer(picture->tile_mgr, layer, image.dib, with_alpha);
  picture->refresh_layer_tiles(layer);
  picture->set_current_clayer(layer);
  return layer;
}

bool clipboard_has_image() { return IsClipboardFormatAvailable(CF_DIB); }

void get_clipboard_image_size(int& width, int& height) {
  width = height = 0;
  if (!IsClipboardFormatAvailable(CF_DIB)) return;
  c_clipboard clipboard;
  if (!clipboard.open(clipboard_window())) return;
  clipboard_image image;
  const int bits = image.dib.bits_per_pixel;
  if (!image.ok || (bits != 8 && bits != 24 && bits != 32)) return;
  width = image.dib.width;
  height = image.dib.height;
}

}  // namespace paint
