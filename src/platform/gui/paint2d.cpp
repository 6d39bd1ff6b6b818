/*
 * Draws shapes, text and bitmaps with a QPainter, either onto a window's retained surface or onto
 * a QImage in memory. A frame starts in begin_draw, which opens the painter on the surface, and
 * finishes in end_draw, which closes it and, for a window, flushes the surface to the screen. The
 * open painter is itself the mark of a running frame, and the drawing and clip calls test it
 * first. Text formats and bitmaps are built apart from the targets by factories that answer null
 * when they can't be made, and a draw call only reads them.
 */
#include "platform/gui/paint2d.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <exception>
#include <optional>

#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/loop.h"

namespace paint::draw2d {

namespace {

// Channels are clamped before Qt sees them, so 1.2 becomes 1.0 and -0.1 becomes 0.
QColor qcolor(color c) {
  auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  return QColor::fromRgbF(unit(c.r), unit(c.g), unit(c.b), unit(c.a));
}

// Built from two corner points, so the right and bottom edges are exclusive: left 10 and right 30
// give a width of 20.
QRectF qrect(rect r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }

// The length is passed along, so a zero unit inside the text does not end it.
QString qstring(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Flat caps stop a line exactly at its end points. Qt's default square cap would add half the
// width at each end: a line from 10 to 20 of width 4 would cover 8 to 22. Miter joins keep the
// corners of rectangles sharp.
QPen stroke(color c, float width) {
  QPen pen(qcolor(c), width);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

}  // namespace

// ---------------------------------------------------------------------------
// Text

struct text_format::impl {
  QFont font;
  bool wrap = true;
  text_alignment align = text_alignment::leading;
  paragraph_alignment paragraph = paragraph_alignment::near;
};

text_format::text_format() : p(std::make_unique<impl>()) {}
text_format::~text_format() = default;

std::unique_ptr<text_format> text_format::create(const std::string& face, int weight, float size) {
  if (!gui_is_running() || size <= 0) return nullptr;
  std::unique_ptr<text_format> f(new text_format);
  f->p->font = QFont(QString::fromStdString(face));
  // Rounds to the nearest whole pixel but never below 1: 12.5 gives 13, and 0.3 would round to 0
  // and gives 1.
  f->p->font.setPixelSize(std::max(1, int(size + 0.5f)));
  f->p->font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
  f->p->font.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

void text_format::set_word_wrapping(bool wrap) { p->wrap = wrap; }
void text_format::set_text_alignment(text_alignment a) { p->align = a; }
void text_format::set_paragraph_alignment(paragraph_alignment a) { p->paragraph = a; }
text_alignment text_format::get_text_alignment() const { return p->align; }
paragraph_alignment text_format::get_paragraph_alignment() const { return p->paragraph; }

// Without wrapping, or with no width to wrap in, the text counts as one line: its advance, which
// includes trailing spaces, by the font's height. Otherwise Qt lays it out in a box of max_width.
// The height of that box is no limit, so the result can be taller than max_height.
text_format::metrics text_format::measure(const std::u16string& text, float max_width, float max_height) const {
  QFontMetricsF fm(p->font);
  const QString s = qstring(text);
  if (!p->wrap || max_width <= 0) return {float(fm.horizontalAdvance(s)), float(fm.height())};
  QRectF box = fm.boundingRect(QRectF(0, 0, max_width, std::max(max_height, 1.0f)), Qt::TextWordWrap, s);
  return {float(box.width()), float(box.height())};
}

namespace {

// Combines one horizontal and one vertical alignment flag. Text larger than its layout rectangle
// runs over the edge, because TextDontClip is set in every case.
int qt_flags(const text_format& f) {
  int flags = Qt::TextDontClip;
  if (f.p->wrap) flags |= Qt::TextWordWrap;
  switch (f.p->align) {
    case text_alignment::leading: flags |= Qt::AlignLeft; break;
    case text_alignment::trailing: flags |= Qt::AlignRight; break;
    case text_alignment::center: flags |= Qt::AlignHCenter; break;
  }
  switch (f.p->paragraph) {
    case paragraph_alignment::near: flags |= Qt::AlignTop; break;
    case paragraph_alignment::far: flags |= Qt::AlignBottom; break;
    case paragraph_alignment::center: flags |= Qt::AlignVCenter; break;
  }
  return flags;
}

}  // namespace

std::u16string to_utf16(std::string_view text) {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // The cast is between two 16-bit unit types. The size counts units, so a character above U+FFFF
  // takes two.
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}

// ---------------------------------------------------------------------------
// Bitmaps

struct bitmap::impl {
  QImage image;  // Format_RGBA8888_Premultiplied
};

bitmap::bitmap() : p(std::make_unique<impl>()) {}
bitmap::~bitmap() = default;

std::shared_ptr<bitmap> bitmap::create(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
  // QImage reports a size it cannot allocate by being null, not by throwing. A fresh image holds
  // undefined pixels, hence the fill that follows.
  if (image.isNull()) return nullptr;
  image.fill(Qt::transparent);
  // 72 / 0.0254 = 2834.6, rounded up.
  image.setDotsPerMeterX(2835);  // 72 dots per inch
  image.setDotsPerMeterY(2835);
  std::shared_ptr<bitmap> b(new bitmap);
  b->p->image = std::move(image);
  return b;
}

int bitmap::width() const { return p->image.width(); }
int bitmap::height() const { return p->image.height(); }

// The source must hold pitch × (height - 1) + width × 4 bytes: a 3 × 2 bitmap with pitch 16 reads
// 16 + 12 = 28. The byte order already matches the image format, so rows are copied unconverted.
void bitmap::copy_from_memory(const std::uint8_t* pixels, int pitch) {
  if (!pixels) return;
  const int row_bytes = p->image.width() * 4;
  for (int y = 0; y < p->image.height(); ++y)
    std::copy_n(pixels + std::ptrdiff_t(pitch) * y, row_bytes, p->image.scanLine(y));
}

std::uint32_t bitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  const std::uint8_t* px = p->image.constScanLine(y) + x * 4;
  // The bytes lie in memory as R, G, B, A, so 10 20 30 FF (hex) gives 0xFF102030. A point outside
  // gives 0, the same as a transparent pixel.
  return std::uint32_t(px[3]) << 24 | std::uint32_t(px[0]) << 16 | std::uint32_t(px[1]) << 8 | px[2];
}

// Only a missing file gives null; failures after that check throw, so a caller can tell the two
// apart.
std::shared_ptr<bitmap> load_image_file(const std::string& path) {
  if (!FileExists(path)) return nullptr;
  QImageReader reader(QString::fromStdString(resolve_path(path)));
  reader.setAutoTransform(false);
  QImage image = reader.read();
  if (image.isNull()) throw std::exception();
  std::shared_ptr<bitmap> b = bitmap::create(image.width(), image.height());
  if (!b) throw std::exception();
  // Replaces the blank image from create. The conversion is needed because pixel() and
  // copy_from_memory rely on this byte layout.
  b->p->image = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  if (b->p->image.isNull()) throw std::exception();
  return b;
}

// ---------------------------------------------------------------------------
// Render targets

struct render_target::impl {
  HWND window = nullptr;  // null: a memory target
  QImage memory;          // Format_ARGB32_Premultiplied
  // Holds a value only during a frame.
  std::optional<QPainter> painter;
  // Painter states saved by push_clip and not yet restored.
  int clips = 0;

  // Looks the window up by its handle on each call, so no record pointer is kept that could
  // outlive the window. Null when the window is gone or has no surface yet.
  QImage* surface() {
    if (!window) return &memory;
    gui::window_rec* w = gui::find_window(window);
    return w && !w->surface.isNull() ? &w->surface : nullptr;
  }
};

render_target::render_target() : p(std::make_unique<impl>()) {}
render_target::~render_target() {
  // A target dropped in the middle of a frame closes its painter here, without the flush that
  // end_draw does.
  if (p->painter) p->painter->end();
}

std::unique_ptr<render_target> render_target::for_window(HWND window) {
  if (!gui::find_window(window)) return nullptr;
  std::unique_ptr<render_target> t(new render_target);
  t->p->window = window;
  return t;
}

std::unique_ptr<render_target> render_target::in_memory(int width, int height) {
  std::unique_ptr<render_target> t(new render_target);
  t->resize(width, height);
  return t;
}

HWND render_target::window() const { return p->window; }

void render_target::resize(int width, int height) {
  // The size can't change during a frame either, as the open painter is drawing on the image that
  // would be replaced.
  if (p->window || p->painter) return;  // a window's surface follows the window
  p->memory = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied);
  p->memory.fill(Qt::transparent);
}

// A second call within a frame changes nothing. When there is no surface, the painter stays empty,
// and the draw calls up to end_draw are skipped.
void render_target::begin_draw() {
  if (p->painter) return;
  QImage* surface = p->surface();
  if (!surface || surface->isNull()) return;
  p->painter.emplace(surface);
  p->painter->setRenderHint(QPainter::Antialiasing, true);
  p->painter->setRenderHint(QPainter::TextAntialiasing, true);
  p->painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  p->clips = 0;
}

bool render_target::end_draw() {
  // A frame that never opened counts as a success and uses up none of the forced failures.
  if (!p->painter) return true;
  while (p->clips > 0) pop_clip();
  // The clips are unwound first so that every save has its restore, and the painter is ended
  // before the surface is flushed.
  p->painter->end();
  p->painter.reset();
  // With failing_frames at 2, the next two opened frames answer false without reaching the screen,
  // and the third succeeds.
  int& failing = test_hooks().failing_frames;
  if (failing > 0) {
    --failing;
    return false;
  }
  if (p->window)
    if (gui::window_rec* w = gui::find_window(p->window)) gui::flush_window(*w, QRect(QPoint(0, 0), w->surface.size()));
  return true;
}

void render_target::push_clip(rect r) {
  if (!p->painter) return;
  // The state is saved before the clip is narrowed, so that restore brings back the outer clip.
  // Pen and font go back with it, which does not matter because the primitives set their own.
  p->painter->save();
  p->painter->setClipRect(qrect(r), Qt::IntersectClip);
  ++p->clips;
}

void render_target::pop_clip() {
  if (!p->painter || p->clips == 0) return;
  p->painter->restore();
  --p->clips;
}

int render_target::clip_depth() const { return p->clips; }

void render_target::fill_rectangle(rect r, color c) {
  if (p->painter) p->painter->fillRect(qrect(r), qcolor(c));
}

// The stroke is centred on the edge: with left at 10 and width 2 it covers 9 to 11.
void render_target::draw_rectangle(rect r, color c, float stroke_width) {
  if (!p->painter) return;
  p->painter->setPen(stroke(c, stroke_width));
  p->painter->setBrush(Qt::NoBrush);
  p->painter->drawRect(qrect(r));
}

// A line of width 1 at a whole coordinate spreads over two pixel rows or columns; at x + 0.5 it
// fills exactly one.
void render_target::draw_line(point a, point b, color c, float stroke_width) {
  if (!p->painter) return;
  p->painter->setPen(stroke(c, stroke_width));
  p->painter->drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
}

// The radii reach to the middle of the stroke, so the outline extends half the stroke width beyond
// them.
void render_target::draw_ellipse(point centre, float radius_x, float radius_y, color c, float stroke_width) {
  if (!p->painter) return;
  p->painter->setPen(stroke(c, stroke_width));
  p->painter->setBrush(Qt::NoBrush);
  p->painter->drawEllipse(QPointF(centre.x, centre.y), radius_x, radius_y);
}

void render_target::draw_text(const std::u16string& text, const text_format& format, rect layout, color c) {
  if (!p->painter) return;
  p->painter->setFont(format.p->font);
  p->painter->setPen(qcolor(c));
  p->painter->drawText(qrect(layout), qt_flags(format), qstring(text));
}

void render_target::draw_bitmap(const bitmap& b, rect destination, float opacity) {
  if (!p->painter) return;
  // Save and restore keep the opacity from carrying over to later primitives in the frame.
  p->painter->save();
  p->painter->setOpacity(std::clamp(opacity, 0.0f, 1.0f));
  p->painter->drawImage(qrect(destination), b.p->image, QRectF(b.p->image.rect()));
  p->painter->restore();
}

std::uint32_t render_target::pixel(int x, int y) const {
  QImage* surface = p->surface();
  if (!surface || x < 0 || y < 0 || x >= surface->width() || y >= surface->height()) return 0;
  return surface->pixel(x, y);
}

}  // namespace paint::draw2d
