// Colours, pens, brushes, fonts, canvases and bitmaps of the class library,
// drawn through the window system's GDI.
//
// A TCanvas wraps a device context; its pen, brush and font are selected into
// the DC before each drawing call. TBitmap owns a 32-bit memory bitmap and a
// canvas on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/vcl/classes.h"

// 0x00BBGGRR, or a system colour: 0x80000000 | index.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clMenu = TColor(0x80000004u);
constexpr TColor clWindow = TColor(0x80000005u);
constexpr TColor clWindowText = TColor(0x80000008u);
constexpr TColor clHighlight = TColor(0x8000000Du);
constexpr TColor clHighlightText = TColor(0x8000000Eu);
constexpr TColor clBtnFace = TColor(0x8000000Fu);
constexpr TColor clBtnShadow = TColor(0x80000010u);
constexpr TColor clGrayText = TColor(0x80000011u);
constexpr TColor clBtnText = TColor(0x80000012u);
constexpr TColor clBtnHighlight = TColor(0x80000014u);
constexpr TColor cl3DDkShadow = TColor(0x80000015u);
constexpr TColor cl3DLight = TColor(0x80000016u);
constexpr TColor clInfoBk = TColor(0x80000018u);

// The RGB value of a colour; system colours come from our fixed table
// (clBtnFace is (240, 240, 240)).
COLORREF ColorToRGB(TColor c);

// In the class library's order: pmMergePenNot is 6.
enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

class TCanvas;

// Pens, brushes and fonts tell their canvas (or control) of changes.
class TGraphicsObject : public TObject {
public:
  TNotifyEvent OnChange;

protected:
  void Changed();
};

class TPen : public TGraphicsObject {
public:
  ~TPen() override;
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode m);
  int Width() const { return width_; }
  void SetWidth(int w);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle s);
  void Assign(const TPen& p);
  // The GDI pen for the current values, made on demand.
  HPEN Handle();

private:
  void Reset();
  TColor color_ = clBlack;
  TPenMode mode_ = pmCopy;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  HPEN handle_ = nullptr;
};

class TBrush : public TGraphicsObject {
public:
  ~TBrush() override;
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle s);
  void Assign(const TBrush& b);
  HBRUSH Handle();

private:
  void Reset();
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
  HBRUSH handle_ = nullptr;
};

class TFont : public TGraphicsObject {
public:
  TFont();
  ~TFont() override;
  std::string Name() const { return name_; }
  void SetName(const std::string& n);
  // Points at 96 pixels per inch; Height is in pixels (negative: character height).
  int Size() const;
  void SetSize(int points);
  int Height() const { return height_; }
  void SetHeight(int h);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles s);
  void Assign(const TFont& f);
  HFONT Handle();

private:
  void Reset();
  std::string name_;
  int height_ = -12;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  HFONT handle_ = nullptr;
};

// Pixels[x][y] through a proxy.
class TCanvasPixels {
public:
  class Column {
  public:
    Column(TCanvas* c, int x) : canvas_(c), x_(x) {}
    class Ref {
    public:
      Ref(TCanvas* c, int x, int y) : canvas_(c), x_(x), y_(y) {}
      operator TColor() const;
      Ref& operator=(TColor c);

    private:
      TCanvas* canvas_;
      int x_, y_;
    };
    Ref operator[](int y) { return Ref(canvas_, x_, y); }

  private:
    TCanvas* canvas_;
    int x_;
  };
  explicit TCanvasPixels(TCanvas* c) : canvas_(c) {}
  Column operator[](int x) { return Column(canvas_, x); }

private:
  TCanvas* canvas_;
};

class TCanvas : public TObject {
public:
  TCanvas();
  ~TCanvas() override;

  // The device context; a canvas that has none asks CreateHandle for one.
  HDC Handle();
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return dc_ != nullptr; }

  TPen* Pen() { return &pen_; }
  TBrush* Brush() { return &brush_; }
  TFont* Font() { return &font_; }

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void FillRect(const RECT& r);
  void Rectangle(int l, int t, int r, int b);
  void Rectangle(const RECT& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  void RoundRect(int l, int t, int r, int b, int cw, int ch);
  void Ellipse(int l, int t, int r, int b);
  void Polygon(const POINT* pts, int last_index);
  void Polyline(const POINT* pts, int last_index);
  void FrameRect(const RECT& r);
  TCanvasPixels Pixels{this};
  TColor GetPixel(int x, int y);
  void SetPixel(int x, int y, TColor c);

  void TextOut(int x, int y, const std::string& text);
  void TextRect(const RECT& r, int x, int y, const std::string& text);
  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);
  SIZE TextExtent(const std::string& text);

  // The clip box in canvas coordinates.
  RECT ClipRect();
  // Draws a bitmap at (x, y); a transparent bitmap leaves its transparent colour out.
  void Draw(int x, int y, class TBitmap* bmp);
  void StretchDraw(const RECT& r, class TBitmap* bmp);
  void CopyRect(const RECT& dst, TCanvas* src, const RECT& s);
  int CopyMode = SRCCOPY;

  TNotifyEvent OnChange;

protected:
  virtual void CreateHandle() {}
  // Deselects our objects from the DC (before it goes away or changes).
  void DeselectHandles();

private:
  void RequirePen();
  void RequireBrush();
  void RequireFont();
  void Touched();

  HDC dc_ = nullptr;
  TPen pen_;
  TBrush brush_;
  TFont font_;
  HGDIOBJ old_pen_ = nullptr, old_brush_ = nullptr, old_font_ = nullptr;
  bool pen_ok_ = false, brush_ok_ = false, font_ok_ = false;
};

// A 32-bit bitmap with its own canvas.
class TBitmap : public TObject {
public:
  TBitmap();
  ~TBitmap() override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The content is kept where the sizes overlap; new pixels are white.
  void SetWidth(int w);
  void SetHeight(int h);
  void SetSize(int w, int h);
  bool Empty() const { return bitmap_ == nullptr; }
  TCanvas* Canvas();
  HBITMAP Handle() const { return bitmap_; }

  // Reads a BMP file (1, 4, 8, 24 or 32 bits, uncompressed) or a PNG file.
  // Throws EFOpenError when the file cannot be opened and EInvalidGraphic for
  // content it cannot read.
  void LoadFromFile(const std::string& path);
  // Reads BMP or PNG bytes; false when they are neither or cannot be read.
  // Either way the pixels are B, G, R, 0, top row first; a PNG's colours are
  // kept as stored and its alpha left out, as a 32-bit BMP's fourth byte is,
  // so a glyph still takes its transparent colour from the bottom-left pixel.
  bool LoadFromBytes(const unsigned char* data, std::size_t size);
  // Our own named images ("folder_open", "folder_close").
  void LoadFromResourceName(void* instance, const std::string& name);
  void Assign(const TBitmap* other);

  // With Transparent set, Draw leaves out pixels of TransparentColor; the
  // default colour is the bottom-left pixel.
  bool Transparent = false;
  TColor TransparentColor();
  void SetTransparentColor(TColor c) { transparent_color_ = c; }

  // Row access for code that fills the pixels directly: B, G, R, x; top-down.
  std::uint8_t* ScanLine(int y);

private:
  void Resize(int w, int h);
  int width_ = 0, height_ = 0;
  HBITMAP bitmap_ = nullptr;
  std::uint8_t* bits_ = nullptr;
  class TBitmapCanvas* canvas_ = nullptr;
  TColor transparent_color_ = clDefault;
};

class EInvalidGraphic : public Exception {
  using Exception::Exception;
};
class EOutOfResources : public Exception {
  using Exception::Exception;
};
class EResNotFound : public Exception {
  using Exception::Exception;
};
