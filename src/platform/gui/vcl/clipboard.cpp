/*
 * Implements a clipboard session over Qt's clipboard. Between OpenClipboard and CloseClipboard,
 * SetClipboardData collects copies in g_pending, and the close hands them to Qt in one go. Reading
 * looks at Qt's clipboard, not at g_pending, so data set in a session cannot be read back before
 * that session closes. Blocks returned to readers are recorded in g_handed_out and freed at the
 * close. The owner window is remembered when the clipboard is emptied and reported only while
 * g_ours holds, which a change signal from Qt ends.
 */
#include "platform/gui/vcl/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>
#include <vector>

#include "platform/core/gdi.h"
#include "platform/gui/loop.h"
#include "platform/gui/window.h"

namespace {

const char* const kDibMime = "application/x-kv7-dib";

bool g_open = false;
HWND g_open_owner = nullptr;
HWND g_owner = nullptr;
// Data set since EmptyClipboard, put on the system clipboard at close.
QMimeData* g_pending = nullptr;
// Blocks handed out by GetClipboardData, freed at close.
std::vector<HGLOBAL> g_handed_out;

QClipboard* clipboard() { return gui_is_running() ? QGuiApplication::clipboard() : nullptr; }

HGLOBAL block_of(const void* data, std::size_t n) {
  // Empty data still gets a block of one byte, so that a null result means only that the
  // allocation failed.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
  if (!h) return nullptr;
  if (void* p = GlobalLock(h)) {
    if (n) std::memcpy(p, data, n);
    GlobalUnlock(h);
  }
  g_handed_out.push_back(h);
  return h;
}

// A DIB block (header, palette or masks, pixels) as an image; null when the
// header does not describe what the bytes hold.
QImage image_of_dib(const unsigned char* d, std::size_t n) {
  if (n < sizeof(BITMAPINFOHEADER)) return {};
  BITMAPINFOHEADER h;
  std::memcpy(&h, d, sizeof h);
  // Bounding both sides by 65536 keeps the row and size products below within a 64-bit size_t, and
  // rejecting a zero height leaves the sign free to tell the row order.
  if (h.biSize < sizeof h || h.biSize > n || h.biWidth <= 0 || h.biWidth > 65536 || h.biHeight == 0 ||
      h.biHeight < -65536 || h.biHeight > 65536)
    return {};
  int bpp = h.biBitCount;
  if (bpp != 24 && bpp != 32) return {};
  std::size_t off = h.biSize + (h.biCompression == BI_BITFIELDS ? 12 : 0);
  bool top_down = h.biHeight < 0;
  int w = h.biWidth, hh = top_down ? -h.biHeight : h.biHeight;
  // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits are 9 bytes, and (9 + 3) with
  // the low two bits cleared gives 12.
  std::size_t stride = ((std::size_t(w) * std::size_t(bpp) / 8) + 3) & ~std::size_t(3);
  // The offset is tested first because n - off is unsigned and would wrap to a huge value if the
  // header reached past the data.
  if (off > n || stride * std::size_t(hh) > n - off) return {};
  QImage img(w, hh, QImage::Format_ARGB32);
  for (int y = 0; y < hh; ++y) {
    const unsigned char* s = d + off + stride * std::size_t(top_down ? y : hh - 1 - y);
    auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = s + x * (bpp / 8);
      out[x] = qRgba(p[2], p[1], p[0], bpp == 32 ? p[3] : 255);
    }
  }
  return img;
}

std::vector<unsigned char> dib_of_image(const QImage& src) {
  QImage img = src.convertToFormat(QImage::Format_ARGB32);
  int w = img.width(), h = img.height();
  std::vector<unsigned char> out(sizeof(BITMAPINFOHEADER) + std::size_t(w) * 4 * std::size_t(h));
  BITMAPINFOHEADER hd{};
  hd.biSize = sizeof hd;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biPlanes = 1;
  hd.biBitCount = 32;
  hd.biCompression = BI_RGB;
  hd.biSizeImage = DWORD(std::size_t(w) * 4 * std::size_t(h));
  std::memcpy(out.data(), &hd, sizeof hd);
  unsigned char* px = out.data() + sizeof hd;
  for (int y = 0; y < h; ++y) {
    // A positive biHeight means bottom-up rows, so output row 0 is the image's last. At four bytes
    // a pixel the rows need no padding.
    const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(h - 1 - y));
    for (int x = 0; x < w; ++x) {
      unsigned char* p = px + (std::size_t(y) * w + x) * 4;
      p[0] = std::uint8_t(qBlue(in[x]));
      p[1] = std::uint8_t(qGreen(in[x]));
      p[2] = std::uint8_t(qRed(in[x]));
      p[3] = std::uint8_t(qAlpha(in[x]));
    }
  }
  return out;
}

// Whether the clipboard still holds what we put there: any later change (by
// another program, or by other code of ours) ends it.
bool g_ours = false;

void watch_changes() {
  static bool connected = false;
  if (connected || !clipboard()) return;
  connected = true;
  QObject::connect(clipboard(), &QClipboard::dataChanged, [] { g_ours = false; });
}

bool ours() { return g_ours && clipboard(); }

}  // namespace

BOOL OpenClipboard(HWND owner) {
  if (g_open || !clipboard()) return FALSE;
  g_open = true;
  g_open_owner = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  if (!g_open) return FALSE;
  g_open = false;
  if (g_pending) {
    watch_changes();
    clipboard()->setMimeData(g_pending);  // the clipboard takes it
    g_pending = nullptr;
    // Set after setMimeData, since a change signal raised inside that call clears the flag.
    g_ours = true;
  }
  for (HGLOBAL h : g_handed_out) GlobalFree(h);
  g_handed_out.clear();
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!g_open) return FALSE;
  delete g_pending;
  // A fresh object even if nothing is set later: CloseClipboard then still publishes it and marks
  // the content as ours.
  g_pending = new QMimeData;
  clipboard()->clear();
  g_owner = g_open_owner;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (!g_open || !data) return nullptr;
  if (!g_pending) g_pending = new QMimeData;
  std::size_t n = GlobalSize(data);
  const auto* p = static_cast<const unsigned char*>(GlobalLock(data));
  if (!p) return nullptr;
  if (format == CF_TEXT) {
    // The text ends at the first zero byte or at the end of the block, so an unterminated block is
    // not read past its size.
    std::size_t len = strnlen(reinterpret_cast<const char*>(p), n);
    g_pending->setText(QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(len)));
  } else if (format == CF_DIB) {
    g_pending->setData(kDibMime, QByteArray(reinterpret_cast<const char*>(p), qsizetype(n)));
    QImage img = image_of_dib(p, n);
    if (!img.isNull()) {
      QByteArray png;
      QBuffer buf(&png);
      buf.open(QIODevice::WriteOnly);
      img.save(&buf, "PNG");
      g_pending->setData("image/png", png);
    }
  }
  GlobalUnlock(data);
  // The contents are copied by now. The handle returned below only says that the block was taken;
  // it must not be used as memory again.
  GlobalFree(data);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (!g_open) return nullptr;
  const QMimeData* md = clipboard()->mimeData();
  if (!md) return nullptr;
  if (format == CF_TEXT) {
    if (!md->hasText()) return nullptr;
    QByteArray t = md->text().toUtf8();
    // The terminator is part of the block: "abc" gives 4 bytes.
    t.append('\0');
    return block_of(t.constData(), std::size_t(t.size()));
  }
  if (format == CF_DIB) {
    if (md->hasFormat(kDibMime)) {
      QByteArray b = md->data(kDibMime);
      return block_of(b.constData(), std::size_t(b.size()));
    }
    QImage img;
    if (md->hasImage()) img = qvariant_cast<QImage>(md->imageData());
    if (img.isNull() && md->hasFormat("image/png")) img.loadFromData(md->data("image/png"), "PNG");
    if (img.isNull()) return nullptr;
    std::vector<unsigned char> dib = dib_of_image(img);
    return block_of(dib.data(), dib.size());
  }
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  QClipboard* cb = clipboard();
  const QMimeData* md = cb ? cb->mimeData() : nullptr;
  if (!md) return FALSE;
  if (format == CF_TEXT) return md->hasText();
  if (format == CF_DIB) return md->hasFormat(kDibMime) || md->hasImage() || md->hasFormat("image/png");
  return FALSE;
}

HWND GetClipboardOwner() { return ours() && IsWindow(g_owner) ? g_owner : nullptr; }
