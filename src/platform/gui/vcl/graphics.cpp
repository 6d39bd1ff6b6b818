/*
 * Wraps GDI drawing in pen, brush, font, canvas and bitmap objects, and decodes BMP and PNG data
 * into 32-bit bitmaps. Pens, brushes and fonts create their GDI handle on first request and drop
 * it when a property it depends on changes. Their OnChange then clears a flag in the owning
 * canvas, so the next drawing call that needs the object selects the new handle. A bitmap keeps
 * top-down rows of four bytes per pixel, open both to direct access by row and to drawing through
 * its canvas. Replacing those pixels requires the canvas to release its device context first.
 */
#include "platform/gui/vcl/graphics.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/gui/blit.h"
#include "platform/core/gdi.h"
#include "platform/gui/font.h"
#include "platform/gui/vcl/resources.h"

namespace {

// Entry n belongs to the pen mode whose enumerator value is n, so the table must follow the order
// of TPenMode. Masking with 15 keeps the index inside the 16 entries.
int rop_of(TPenMode m) {
  static const int table[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,       R2_COPYPEN,  R2_NOTCOPYPEN,
                              R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                              R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  return table[int(m) & 15];
}

}  // namespace

// A non-negative value is already a colour and keeps its low 24 bits. A negative one has the top
// bit set and names a system colour by its low byte: 0x8000000F selects case 0x0F and gives
// RGB(240, 240, 240). The colours are fixed here and not asked of the system, so drawing doesn't
// vary with the desktop theme.
COLORREF ColorToRGB(TColor c) {
  if (c >= 0) return COLORREF(c) & 0xFFFFFF;
  switch (std::uint32_t(c) & 0xFF) {
    case 0x04: return RGB(240, 240, 240);  // menu
    case 0x05: return RGB(255, 255, 255);  // window
    case 0x08: return RGB(0, 0, 0);        // window text
    case 0x0D: return RGB(0, 120, 215);    // highlight
    case 0x0E: return RGB(255, 255, 255);  // highlight text
    case 0x0F: return RGB(240, 240, 240);  // button face
    case 0x10: return RGB(160, 160, 160);  // button shadow
    case 0x11: return RGB(109, 109, 109);  // grey text
    case 0x12: return RGB(0, 0, 0);        // button text
    case 0x14: return RGB(255, 255, 255);  // button highlight
    case 0x15: return RGB(105, 105, 105);  // 3D dark shadow
    case 0x16: return RGB(227, 227, 227);  // 3D light
    case 0x18: return RGB(255, 255, 225);  // info background
    default: return RGB(240, 240, 240);
  }
}

// Setters call this last, when the field is stored and any outdated handle is gone, so a listener
// that asks for Handle() gets one built from the new values.
void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// --- TPen ---------------------------------------------------------------------

TPen::~TPen() { Reset(); }

// Forgets the cached handle; the next Handle() call builds another from the current fields.
void TPen::Reset() {
  if (handle_) DeleteObject(handle_);
  handle_ = nullptr;
}

void TPen::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Reset();
  Changed();
}

// The mode isn't part of the HPEN, so the handle stays. RequirePen passes the mode to the device
// context before each pen drawing.
void TPen::SetMode(TPenMode m) {
  if (m == mode_) return;
  mode_ = m;
  Changed();
}

void TPen::SetWidth(int w) {
  if (w == width_) return;
  width_ = w;
  Reset();
  Changed();
}

void TPen::SetStyle(TPenStyle s) {
  if (s == style_) return;
  style_ = s;
  Reset();
  Changed();
}

// Copies the properties but not the handle: each pen owns and deletes its own, and sharing one
// would delete it twice. OnChange isn't copied either, so a canvas stays attached to its own pen.
void TPen::Assign(const TPen& p) {
  color_ = p.color_;
  mode_ = p.mode_;
  width_ = p.width_;
  style_ = p.style_;
  Reset();
  Changed();
}

// The pen keeps ownership of the returned handle. Callers must not delete it or hold it across a
// change of colour, width or style, since those discard it.
HPEN TPen::Handle() {
  if (!handle_) handle_ = CreatePen(style_ == psClear ? PS_NULL : PS_SOLID, width_, ColorToRGB(color_));
  return handle_;
}

// --- TBrush -------------------------------------------------------------------

TBrush::~TBrush() { Reset(); }

void TBrush::Reset() {
  if (handle_) DeleteObject(handle_);
  handle_ = nullptr;
}

void TBrush::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  // A new colour turns a clear brush solid, as a clear brush would paint nothing with it.
  if (style_ == bsClear) style_ = bsSolid;
  Reset();
  Changed();
}

void TBrush::SetStyle(TBrushStyle s) {
  if (s == style_) return;
  style_ = s;
  Reset();
  Changed();
}

void TBrush::Assign(const TBrush& b) {
  color_ = b.color_;
  style_ = b.style_;
  Reset();
  Changed();
}

HBRUSH TBrush::Handle() {
  if (!handle_) {
    // A clear brush becomes a null brush, so shapes drawn with it get an outline and no interior.
    LOGBRUSH lb{style_ == bsClear ? UINT(BS_NULL) : UINT(BS_SOLID), ColorToRGB(color_), 0};
    handle_ = CreateBrushIndirect(&lb);
  }
  return handle_;
}

// --- TFont --------------------------------------------------------------------

TFont::TFont() : name_("MSゴシック") {}

TFont::~TFont() { Reset(); }

void TFont::Reset() {
  if (handle_) DeleteObject(handle_);
  handle_ = nullptr;
}

void TFont::SetName(const std::string& n) {
  if (n == name_) return;
  name_ = n;
  Reset();
  Changed();
}

// Converts pixels to points at 96 dots per inch, where a point is 1/72 inch. Integer division cuts
// towards zero, so 48, half the divisor, is added in the direction of the sign to round. Height
// -12 gives (864 + 48) / 96 = 9. A negative height yields a positive size.
int TFont::Size() const { return -(height_ * 72 - (height_ < 0 ? 48 : -48)) / 96; }

// The inverse of Size for positive point sizes: 9 gives -(864 + 36) / 72 = -12, and Size turns -12
// back into 9. The negative result asks GDI for a character height, without the internal leading,
// and not for a cell height.
void TFont::SetSize(int points) { SetHeight(-(points * 96 + 36) / 72); }

void TFont::SetHeight(int h) {
  if (h == height_) return;
  height_ = h;
  Reset();
  Changed();
}

// An HFONT carries no colour, so the handle is kept; RequireFont sets the text colour on the
// device context.
void TFont::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Changed();
}

void TFont::SetStyle(TFontStyles s) {
  if (s == style_) return;
  style_ = s;
  Reset();
  Changed();
}

void TFont::Assign(const TFont& f) {
  name_ = f.name_;
  height_ = f.height_;
  color_ = f.color_;
  style_ = f.style_;
  Reset();
  Changed();
}

// Style bits are tested one by one, so bold, italic, underline and strike-out combine freely in
// one handle.
HFONT TFont::Handle() {
  if (!handle_)
    handle_ = CreateFontA(height_, 0, 0, 0, (style_ & fsBold) ? FW_BOLD : FW_NORMAL, (style_ & fsItalic) != 0,
                          (style_ & fsUnderline) != 0, (style_ & fsStrikeOut) != 0, DEFAULT_CHARSET, 0, 0, 0,
                          DEFAULT_PITCH, name_.c_str());
  return handle_;
}

// --- TCanvas ------------------------------------------------------------------

TCanvasPixels::Column::Ref::operator TColor() const { return canvas_->GetPixel(x_, y_); }

TCanvasPixels::Column::Ref& TCanvasPixels::Column::Ref::operator=(TColor c) {
  canvas_->SetPixel(x_, y_, c);
  return *this;
}

// The canvas learns of property changes through these three handlers. Replacing one of them on a
// pen, brush or font of a canvas would leave the old object selected after a change. They capture
// this, so the handlers are tied to the canvas's address.
TCanvas::TCanvas() {
  pen_.OnChange = [this](TObject*) { pen_ok_ = false; };
  brush_.OnChange = [this](TObject*) { brush_ok_ = false; };
  font_.OnChange = [this](TObject*) { font_ok_ = false; };
}

TCanvas::~TCanvas() { DeselectHandles(); }

// Creates the device context on first use through CreateHandle. That may fail and leave it null,
// which is why the drawing methods test the result.
HDC TCanvas::Handle() {
  if (!dc_) CreateHandle();
  return dc_;
}

void TCanvas::SetHandle(HDC dc) {
  if (dc == dc_) return;
  // Must run while dc_ is still the old context, because it puts that context's original objects
  // back. The old context itself isn't deleted here; that is left to whoever created it.
  DeselectHandles();
  dc_ = dc;
}

// Selects the context's original objects again so that ours are no longer in use there, then
// clears the flags so that the next drawing call selects ours afresh.
void TCanvas::DeselectHandles() {
  if (dc_) {
    if (old_pen_) SelectObject(dc_, old_pen_);
    if (old_brush_) SelectObject(dc_, old_brush_);
    if (old_font_) SelectObject(dc_, old_font_);
  }
  old_pen_ = old_brush_ = old_font_ = nullptr;
  pen_ok_ = brush_ok_ = font_ok_ = false;
}

void TCanvas::RequirePen() {
  HDC dc = Handle();
  if (!dc) return;
  if (!pen_ok_) {
    HGDIOBJ old = SelectObject(dc, pen_.Handle());
    // Only the first selection returns the object the context came with. Later ones return an
    // earlier pen of ours, which must not overwrite it, or DeselectHandles would restore the wrong
    // object.
    if (!old_pen_) old_pen_ = old;
    pen_ok_ = true;
  }
  SetROP2(dc, rop_of(pen_.Mode()));
}

void TCanvas::RequireBrush() {
  HDC dc = Handle();
  if (!dc || brush_ok_) return;
  HGDIOBJ old = SelectObject(dc, brush_.Handle());
  if (!old_brush_) old_brush_ = old;
  brush_ok_ = true;
}

// Colour and background are set on each call, even when the font is still selected, because they
// also depend on the brush. A clear brush leaves the background behind the letters alone; any
// other style fills it with the brush colour.
void TCanvas::RequireFont() {
  HDC dc = Handle();
  if (!dc) return;
  if (!font_ok_) {
    HGDIOBJ old = SelectObject(dc, font_.Handle());
    if (!old_font_) old_font_ = old;
    font_ok_ = true;
  }
  SetTextColor(dc, ColorToRGB(font_.Color()));
  if (brush_.Style() == bsClear) {
    SetBkMode(dc, TRANSPARENT);
  } else {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, ColorToRGB(brush_.Color()));
  }
}

void TCanvas::Touched() {
  if (OnChange) OnChange(this);
}

void TCanvas::MoveTo(int x, int y) {
  if (HDC dc = Handle()) MoveToEx(dc, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  RequirePen();
  if (HDC dc = Handle()) ::LineTo(dc, x, y);
  Touched();
}

void TCanvas::FillRect(const RECT& r) {
  RequireBrush();
  if (HDC dc = Handle(); dc && brush_.Style() != bsClear) ::FillRect(dc, &r, brush_.Handle());
  Touched();
}

// Draws the border with the brush, not the pen, as four filled strips one pixel thick. Right and
// bottom are exclusive: for (0, 0, 10, 5) the bottom strip covers row 4 and the right strip column
// 9. An empty or inverted rectangle draws nothing.
void TCanvas::FrameRect(const RECT& r) {
  HDC dc = Handle();
  if (!dc || r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = brush_.Handle();
  RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                   {r.left, r.bottom - 1, r.right, r.bottom},
                   {r.left, r.top, r.left + 1, r.bottom},
                   {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& e : edges) ::FillRect(dc, &e, b);
  Touched();
}

void TCanvas::Rectangle(int l, int t, int r, int b) {
  RequirePen();
  RequireBrush();
  if (HDC dc = Handle()) ::Rectangle(dc, l, t, r, b);
  Touched();
}

void TCanvas::RoundRect(int l, int t, int r, int b, int cw, int ch) {
  RequirePen();
  RequireBrush();
  if (HDC dc = Handle()) ::RoundRect(dc, l, t, r, b, cw, ch);
  Touched();
}

void TCanvas::Ellipse(int l, int t, int r, int b) {
  RequirePen();
  RequireBrush();
  if (HDC dc = Handle()) ::Ellipse(dc, l, t, r, b);
  Touched();
}

// Takes the index of the last point, not the number of points: a last_index of 3 passes four
// points to GDI.
void TCanvas::Polygon(const POINT* pts, int last_index) {
  RequirePen();
  RequireBrush();
  if (HDC dc = Handle(); dc && pts && last_index >= 0) ::Polygon(dc, pts, last_index + 1);
  Touched();
}

// Built from MoveTo and LineTo, so it leaves the pen position at the last point and fires OnChange
// once per segment. A single point only moves the position.
void TCanvas::Polyline(const POINT* pts, int last_index) {
  if (!pts || last_index < 0) return;
  MoveTo(pts[0].x, pts[0].y);
  for (int i = 1; i <= last_index; ++i) LineTo(pts[i].x, pts[i].y);
}

TColor TCanvas::GetPixel(int x, int y) {
  HDC dc = Handle();
  return dc ? TColor(::GetPixel(dc, x, y)) : clBlack;
}

void TCanvas::SetPixel(int x, int y, TColor c) {
  if (HDC dc = Handle()) ::SetPixel(dc, x, y, ColorToRGB(c));
  Touched();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  RequireFont();
  if (HDC dc = Handle()) TextOutA(dc, x, y, text.data(), int(text.size()));
  Touched();
}

void TCanvas::TextRect(const RECT& r, int x, int y, const std::string& text) {
  HDC dc = Handle();
  if (!dc) return;
  int saved = SaveDC(dc);
  // The clip is narrowed, not replaced, so both the fill and the text stay inside r and inside
  // whatever clip was already set.
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  if (brush_.Style() != bsClear) FillRect(r);
  RequireFont();
  TextOutA(dc, x, y, text.data(), int(text.size()));
  RestoreDC(dc, saved);
  // RestoreDC puts back the objects of the saved state: ours stay selected.
  Touched();
}

// Selects the font before measuring, since GDI measures with the font that is in the context.
// Without a context the result is 0 by 0.
SIZE TCanvas::TextExtent(const std::string& text) {
  SIZE s{0, 0};
  RequireFont();
  if (HDC dc = Handle()) GetTextExtentPoint32A(dc, text.data(), int(text.size()), &s);
  return s;
}

int TCanvas::TextWidth(const std::string& text) { return TextExtent(text).cx; }

int TCanvas::TextHeight(const std::string& text) { return TextExtent(text).cy; }

RECT TCanvas::ClipRect() {
  RECT r{0, 0, 0, 0};
  if (HDC dc = Handle()) GetClipBox(dc, &r);
  return r;
}

void TCanvas::Draw(int x, int y, TBitmap* bmp) {
  HDC dc = Handle();
  if (!dc || !bmp || bmp->Empty()) return;
  HDC src = bmp->Canvas()->Handle();
  if (!bmp->Transparent) {
    BitBlt(dc, x, y, bmp->Width(), bmp->Height(), src, 0, 0, SRCCOPY);
  } else {
    // The key is matched on colour alone, pixel by pixel, so each source pixel of exactly this
    // colour leaves the target as it was.
    COLORREF key = ColorToRGB(bmp->TransparentColor());
    for (int j = 0; j < bmp->Height(); ++j) {
      const std::uint8_t* row = bmp->ScanLine(j);
      for (int i = 0; i < bmp->Width(); ++i) {
        // Rows store blue, green, red, so the order is reversed here: bytes 10, 20, 30 become
        // RGB(30, 20, 10).
        COLORREF c = RGB(row[4 * i + 2], row[4 * i + 1], row[4 * i]);
        if (c != key) ::SetPixel(dc, x + i, y + j, c);
      }
    }
  }
  Touched();
}

void TCanvas::StretchDraw(const RECT& r, TBitmap* bmp) {
  HDC dc = Handle();
  if (!dc || !bmp || bmp->Empty()) return;
  StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, bmp->Canvas()->Handle(), 0, 0, bmp->Width(),
             bmp->Height(), SRCCOPY);
  Touched();
}

// The two rectangles may differ in size, in which case the pixels are stretched. CopyMode is
// passed on as the raster operation.
void TCanvas::CopyRect(const RECT& d, TCanvas* src, const RECT& s) {
  HDC dc = Handle();
  HDC sdc = src ? src->Handle() : nullptr;
  if (!dc || !sdc) return;
  StretchBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, sdc, s.left, s.top, s.right - s.left,
             s.bottom - s.top, DWORD(CopyMode));
  Touched();
}

// --- TBitmap ------------------------------------------------------------------

class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap* b) : bitmap_(b) {}
  ~TBitmapCanvas() override { Free(); }
  // Lets the bitmap go (before it is replaced).
  void Free() {
    // HandleAllocated is asked first because Handle() would create a context merely to delete it.
    HDC dc = HandleAllocated() ? Handle() : nullptr;
    if (!dc) return;
    // Order matters: this puts the original pen, brush and font back, then the original bitmap is
    // selected, and only then is the context deleted. Our bitmap is then no longer selected
    // anywhere here and can be deleted. The canvas object stays usable, as its next Handle() call
    // creates a new context.
    SetHandle(nullptr);
    if (old_bitmap_) SelectObject(dc, old_bitmap_);
    old_bitmap_ = nullptr;
    DeleteDC(dc);
  }

protected:
  void CreateHandle() override {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return;
    // A bitmap without pixels has no handle, so the context keeps the default bitmap it was
    // created with.
    if (bitmap_->Handle()) old_bitmap_ = SelectObject(dc, bitmap_->Handle());
    SetHandle(dc);
  }

private:
  TBitmap* bitmap_;
  HGDIOBJ old_bitmap_ = nullptr;
};

TBitmap::TBitmap() = default;

// The canvas goes first because its context may still have the bitmap selected.
TBitmap::~TBitmap() {
  delete canvas_;
  if (bitmap_) DeleteObject(bitmap_);
}

// The canvas is created once and belongs to the bitmap. The pointer survives a resize, but a
// device context taken from it earlier does not.
TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = new TBitmapCanvas(this);
  return canvas_;
}

void TBitmap::SetWidth(int w) { Resize(w, height_); }

void TBitmap::SetHeight(int h) { Resize(width_, h); }

void TBitmap::SetSize(int w, int h) { Resize(w, h); }

// Builds the new pixel block before touching the old one, so a failed allocation throws with the
// bitmap unchanged. The overlapping top-left part is copied and the rest is white: growing from 4
// by 2 to 6 by 3 copies two rows of 16 bytes into rows of 24. Negative sizes count as 0. Any real
// change of size invalidates the bitmap handle and earlier ScanLine pointers.
void TBitmap::Resize(int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  if (w == width_ && h == height_) return;
  HBITMAP next = nullptr;
  std::uint8_t* next_bits = nullptr;
  if (w > 0 && h > 0) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    next = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!next) throw EOutOfResources("Out of system resources");
    next_bits = static_cast<std::uint8_t*>(bits);
    std::memset(next_bits, 0xFF, std::size_t(w) * 4 * std::size_t(h));
    int cw = bits_ ? std::min(w, width_) : 0, ch = bits_ ? std::min(h, height_) : 0;
    for (int y = 0; y < ch; ++y) std::memcpy(next_bits + std::size_t(y) * w * 4, bits_ + std::size_t(y) * width_ * 4, std::size_t(cw) * 4);
  }
  // The canvas must let go of the old bitmap before it is deleted, as GDI won't delete a bitmap
  // that is selected into a context.
  if (canvas_) canvas_->Free();
  if (bitmap_) DeleteObject(bitmap_);
  // Width and height are kept also while one of them is 0 (width set first,
  // then height): the pixels exist once both are set.
  bitmap_ = next;
  bits_ = next_bits;
  width_ = w;
  height_ = h;
}

// Row 0 is the top row. Rows are width * 4 bytes with no padding, and a bitmap without pixels
// throws for any index.
std::uint8_t* TBitmap::ScanLine(int y) {
  if (!bits_ || y < 0 || y >= height_) throw EInvalidGraphic("Scan line index out of range");
  return bits_ + std::size_t(y) * std::size_t(width_) * 4;
}

// Unless a colour was set, the bottom-left pixel decides, read from the current pixels at each
// call.
TColor TBitmap::TransparentColor() {
  if (transparent_color_ != clDefault) return transparent_color_;
  if (Empty()) return clBlack;
  const std::uint8_t* p = ScanLine(height_ - 1);
  return TColor(RGB(p[2], p[1], p[0]));
}

void TBitmap::Assign(const TBitmap* other) {
  if (!other || other == this) return;
  // Emptying first means the second Resize has no old pixels to copy over. The self-assignment
  // test above is needed because this line would otherwise wipe the source.
  Resize(0, 0);
  Resize(other->width_, other->height_);
  if (bits_) std::memcpy(bits_, other->bits_, std::size_t(width_) * 4 * std::size_t(height_));
  Transparent = other->Transparent;
  transparent_color_ = other->transparent_color_;
}

namespace {

// Reads little-endian whatever the machine's byte order or the alignment of p. The top byte is
// widened to unsigned before the shift, since shifting it as an int could reach the sign bit.
std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

namespace {

// The PNG part of LoadFromBytes: false unless the bytes are a PNG it read.
bool load_png_bytes(TBitmap& bmp, const unsigned char* d, std::size_t n) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The length is tested before the bytes are read, so empty data returns false without touching
  // d.
  if (n < sizeof signature || std::memcmp(d, signature, sizeof signature) != 0) return false;
  if (n > std::size_t(std::numeric_limits<int>::max())) return false;
  // Wraps the caller's bytes without copying them, so d must stay valid until the reader is done,
  // which is within this call.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(d), qsizetype(n));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  // The same size limits as a BMP, checked before any pixel is decoded.
  const QSize size = reader.size();
  if (size.width() <= 0 || size.width() > 32768 || size.height() <= 0 || size.height() > 32768) return false;
  QImage image;
  // The decoded size must equal the one checked above, because the copy loop below relies on it
  // for both images.
  if (!reader.read(&image) || image.size() != size) return false;
  // Straight colour, the alpha left out, as a 32-bit BMP's fourth byte is.
  image = image.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return false;
  // Reached only after decoding has succeeded, so each false return leaves the bitmap as it was.
  bmp.SetSize(0, 0);
  bmp.SetSize(size.width(), size.height());
  for (int y = 0; y < size.height(); ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    std::uint8_t* dst = bmp.ScanLine(y);
    for (int x = 0; x < size.width(); ++x) {
      dst[4 * x] = std::uint8_t(qBlue(src[x]));
      dst[4 * x + 1] = std::uint8_t(qGreen(src[x]));
      dst[4 * x + 2] = std::uint8_t(qRed(src[x]));
      dst[4 * x + 3] = 0;
    }
  }
  return true;
}

}  // namespace

// Tries PNG, then uncompressed BMP with 1, 4, 8, 24 or 32 bits per pixel. False is returned before
// the bitmap is changed. The 54-byte minimum is the 14-byte file header plus the smallest accepted
// info header, and it also keeps n - 14 from wrapping below.
bool TBitmap::LoadFromBytes(const unsigned char* d, std::size_t n) {
  if (load_png_bytes(*this, d, n)) return true;
  // Every size and offset is checked against the data before it is used.
  if (n < 14 + 40 || d[0] != 'B' || d[1] != 'M') return false;
  std::uint32_t off = le32(d + 10);
  std::uint32_t hsize = le32(d + 14);
  if (hsize < 40 || hsize > n - 14) return false;
  std::int32_t w = std::int32_t(le32(d + 18)), h = std::int32_t(le32(d + 22));
  int bpp = le16(d + 28);
  std::uint32_t comp = le32(d + 30), used = le32(d + 46);
  // A negative height marks rows stored top-down. The range test precedes the negation below, so
  // the lowest 32-bit value, which has no positive counterpart, never gets there.
  if (w <= 0 || w > 32768 || h == 0 || h < -32768 || h > 32768) return false;
  if (comp != BI_RGB || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) return false;
  bool top_down = h < 0;
  int ah = top_down ? -h : h;
  // Stored rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 +
  // 31) / 32 = 4 words, so 16 bytes for 15 of data.
  std::size_t stride = ((std::size_t(w) * std::size_t(bpp) + 31) / 32) * 4;
  std::vector<std::uint32_t> pal;
  if (bpp <= 8) {
    // A count of 0 in the header means a full palette, for example 16 entries at 4 bits per pixel.
    // The palette starts right after the info header, whatever that header's length.
    std::size_t count = used ? used : (1u << bpp);
    if (count > 256) return false;
    std::size_t pal_at = 14 + hsize;
    if (pal_at + count * 4 > n) return false;
    for (std::size_t i = 0; i < count; ++i) pal.push_back(le32(d + pal_at + 4 * i) & 0xFFFFFF);
  }
  // The offset is compared first so that n - off can't wrap around.
  if (off > n || stride * std::size_t(ah) > n - off) return false;
  Resize(0, 0);
  Resize(w, ah);
  for (int y = 0; y < ah; ++y) {
    // Bottom-up files store the last row first: with 3 rows, target row 0 reads stored row 2.
    const unsigned char* src = d + off + stride * std::size_t(top_down ? y : ah - 1 - y);
    std::uint8_t* dst = ScanLine(y);
    for (int x = 0; x < w; ++x) {
      std::uint32_t bgr;
      if (bpp == 24) bgr = src[3 * x] | (src[3 * x + 1] << 8) | (src[3 * x + 2] << 16);
      else if (bpp == 32) bgr = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16);
      else {
        int per = 8 / bpp;
        // The leftmost pixel sits in the highest bits of a byte. At 4 bits, pixel 3 is in byte 1
        // with shift (2 - 1 - 1) * 4 = 0, the low half; at 1 bit, pixel 10 is in byte 1 with shift
        // 5.
        int idx = (src[x / per] >> ((per - 1 - x % per) * bpp)) & ((1 << bpp) - 1);
        // A palette may hold fewer colours than the pixel bits can address; an index past its end
        // gives black.
        bgr = std::size_t(idx) < pal.size() ? pal[std::size_t(idx)] : 0;
      }
      dst[4 * x] = std::uint8_t(bgr);
      dst[4 * x + 1] = std::uint8_t(bgr >> 8);
      dst[4 * x + 2] = std::uint8_t(bgr >> 16);
      dst[4 * x + 3] = 0;
    }
  }
  return true;
}

// Throws EFOpenError if the file can't be opened and EInvalidGraphic if its content isn't
// accepted. An empty file ends in the latter, since both decoders test the length first.
void TBitmap::LoadFromFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw EFOpenError("Cannot open file \"" + path + "\".");
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (!LoadFromBytes(data.data(), data.size())) throw EInvalidGraphic("Bitmap image is not valid");
}

// The first argument is ignored; the resource is looked up by name alone, and a failed load throws
// EResNotFound.
void TBitmap::LoadFromResourceName(void*, const std::string& name) {
  if (!paint::vcl::load_resource_bitmap(name, *this)) throw EResNotFound("Resource " + name + " not found");
}
