// Colours, bitmaps and canvases, the drawing helpers, the clipboard, key
// preview and the page control.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTabBar>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/vcl/clipboard.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "platform/gui/vcl/stdctrls.h"
#include "vcl_test_util.h"

namespace {

// Checks the class library by driving its real objects and comparing exact pixels, bytes, event
// orders and positions. Bitmap tests build BMP or PNG bytes in memory, load them and read pixels
// or scan lines back. Control tests build a form, show it, run the message queue with pump() and
// then look at what handlers recorded. The order matters there: posted messages and pending layout
// take effect only once the queue has run. Tests that create a form delete it before they end,
// after their handlers have finished with the local variables they capture by reference.
class GraphicsTest : public kvtest::vcl_fixture {
protected:
  // A 156 x 305 form filled by a page control with one tab per caption.
  struct tabbed_form {
    TForm* form;
    TPageControl* pc;
    std::vector<TTabSheet*> sheets;
  };
  // Builds the form without showing it, so the caller can attach handlers before Show() and
  // pump(). The sheets come back in caption order, so sheets[i] belongs to captions[i]. The caller
  // has to delete the form.
  static tabbed_form make_tabbed_form(const std::vector<const char*>& captions, bool multi_line) {
    tabbed_form t{new TForm(Application), nullptr, {}};
    t.form->SetClientWidth(156);
    t.form->SetClientHeight(305);
    t.pc = new TPageControl(t.form);
    t.pc->MultiLine = multi_line;
    t.pc->SetParent(t.form);
    t.pc->SetAlign(alClient);
    for (const char* c : captions) {
      t.sheets.push_back(new TTabSheet(t.form));
      t.sheets.back()->SetPageControl(t.pc);
      t.sheets.back()->SetCaption(c);
    }
    return t;
  }
};

// A BMP file: 14-byte file header, 40-byte info header, palette, rows.
std::vector<unsigned char> bmp(int w, int h, int bpp, const std::vector<unsigned char>& palette,
                               const std::vector<unsigned char>& rows) {
  // The vector starts out all zero, so header fields not written below, such as the compression,
  // stay 0. The caller must pass rows already padded to a multiple of 4 bytes: three 24-bit pixels
  // take 9 bytes and need 12.
  std::vector<unsigned char> d(54 + palette.size() + rows.size());
  std::copy(palette.begin(), palette.end(), d.begin() + 54);
  std::copy(rows.begin(), rows.end(), d.begin() + 54 + std::ptrdiff_t(palette.size()));
  // Writes a value low byte first, as BMP headers store it: 272 (0x110) becomes 10 01 00 00 in
  // hex.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
  };
  d[0] = 'B';
  d[1] = 'M';
  // Offset from the start of the file to the first row. It moves with the palette: 54 without one,
  // 62 with two entries of 4 bytes.
  put32(10, std::uint32_t(54 + palette.size()));
  put32(14, 40);
  put32(18, std::uint32_t(w));
  // A positive height marks the rows as bottom-up, so the caller's first row is the lowest one in
  // the picture.
  put32(22, std::uint32_t(h));
  d[26] = 1;
  d[28] = std::uint8_t(bpp);
  put32(46, std::uint32_t(palette.size() / 4));
  // The file size sits at offset 2, between the "BM" mark and the pixel offset at 10.
  put32(2, std::uint32_t(d.size()));
  return d;
}

TEST_F(GraphicsTest, SystemColoursMapToTheFixedTable) {
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
  EXPECT_EQ(ColorToRGB(clWindow), RGB(255, 255, 255));
  EXPECT_EQ(ColorToRGB(clGray), COLORREF(0x808080));
  // A value that names no system colour passes through unchanged. The low byte is red, so 0x123456
  // is red 0x56, green 0x34 and blue 0x12.
  EXPECT_EQ(ColorToRGB(TColor(0x123456)), COLORREF(0x123456));
}

TEST_F(GraphicsTest, BitmapReadsBmpRowsBottomUpAndRejectsBrokenFiles) {
  // 3 x 2, 24 bits: bottom row blue, white, red; top row green, black, grey.
  std::vector<unsigned char> rows = {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 0,
                                     0, 255, 0, 0, 0, 0, 128, 128, 128, 0, 0, 0};
  auto file = bmp(3, 2, 24, {}, rows);
  TBitmap b;
  ASSERT_TRUE(b.LoadFromBytes(file.data(), file.size()));
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
  TCanvas* c = b.Canvas();
  // Pixels is indexed by x, then y, with y = 0 at the top. The file's second row, which starts
  // with the bytes 0, 255, 0, therefore supplies this pixel.
  EXPECT_EQ(COLORREF(c->Pixels[0][0]), RGB(0, 255, 0));
  EXPECT_EQ(COLORREF(c->Pixels[2][0]), RGB(128, 128, 128));
  EXPECT_EQ(COLORREF(c->Pixels[0][1]), RGB(0, 0, 255));
  EXPECT_EQ(COLORREF(c->Pixels[2][1]), RGB(255, 0, 0));
  EXPECT_EQ(COLORREF(b.TransparentColor()), RGB(0, 0, 255)) << "the bottom-left pixel";

  // 8 bits with a palette of two: index 1 is magenta.
  auto pal8 = bmp(2, 1, 8, {0, 0, 0, 0, 255, 0, 255, 0}, {1, 0, 0, 0});
  // The same bitmap is loaded again, so the new picture has to replace the size and pixels of the
  // 3 x 2 one.
  ASSERT_TRUE(b.LoadFromBytes(pal8.data(), pal8.size()));
  EXPECT_EQ(COLORREF(b.Canvas()->Pixels[0][0]), RGB(255, 0, 255));
  EXPECT_EQ(COLORREF(b.Canvas()->Pixels[1][0]), RGB(0, 0, 0));

  struct broken {
    const char* what;
    std::vector<unsigned char> data;
  };
  auto truncated = file;
  // The byte cut off is only padding at the end of the last row, so the reader has to insist on
  // complete rows and not just on complete pixels.
  truncated.resize(truncated.size() - 1);
  auto huge = file;
  // Byte 19 is the second byte of the width, which turns 3 into 0x7F03, or 32515.
  huge[19] = 0x7F;  // width beyond every limit
  auto offset = file;
  // The pixel offset goes from 54 to 240, while the whole file is 78 bytes long.
  offset[10] = 0xF0;  // pixels past the end
  auto colours = pal8;
  // The two bytes form 0x0110 in the colour count. An 8-bit index can address 256 entries at most.
  colours[46] = 0x10;
  colours[47] = 0x01;  // a palette of 272 entries
  for (const broken& x : std::vector<broken>{{"truncated", truncated},
                                             {"huge", huge},
                                             {"offset", offset},
                                             {"palette", colours},
                                             {"not a bmp", {'P', 'N', 'G'}}})
    EXPECT_FALSE(b.LoadFromBytes(x.data.data(), x.data.size())) << x.what;
  // A file that cannot be opened throws, whereas bytes that cannot be read as a picture make
  // LoadFromBytes return false.
  EXPECT_THROW(b.LoadFromFile("/nonexistent/glyph.bmp"), EFOpenError);
}

// The image as PNG bytes, written by the toolkit.
std::vector<unsigned char> png_of(const QImage& image) {
  QByteArray bytes;
  // The buffer writes straight into bytes, so bytes is declared first and outlives it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A fatal ASSERT only compiles in a function returning void, so this helper records the failure
  // and still returns.
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

TEST_F(GraphicsTest, BitmapReadsPngIntoTheLayoutOfABmp) {
  // The 3 x 2 picture of the BMP test, as 24-bit BMP and as PNG with alpha:
  // top row green, black, grey; bottom row blue, white, red.
  std::vector<unsigned char> rows = {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 0,
                                     0, 255, 0, 0, 0, 0, 128, 128, 128, 0, 0, 0};
  auto bmp_file = bmp(3, 2, 24, {}, rows);
  // This format keeps colour and alpha separate. A premultiplied one would scale 128 by the alpha
  // of 90 and lose the stored colour that the comparison below relies on.
  QImage image(3, 2, QImage::Format_ARGB32);
  const QRgb top[3] = {qRgba(0, 255, 0, 255), qRgba(0, 0, 0, 0), qRgba(128, 128, 128, 90)};
  const QRgb bottom[3] = {qRgba(0, 0, 255, 255), qRgba(255, 255, 255, 255), qRgba(255, 0, 0, 255)};
  for (int x = 0; x < 3; ++x) {
    image.setPixel(x, 0, top[x]);
    image.setPixel(x, 1, bottom[x]);
  }
  auto png_file = png_of(image);

  TBitmap from_bmp, from_png;
  ASSERT_TRUE(from_bmp.LoadFromBytes(bmp_file.data(), bmp_file.size()));
  // Set before loading, so that the check further down can show that reading left the flag alone.
  from_png.Transparent = true;
  ASSERT_TRUE(from_png.LoadFromBytes(png_file.data(), png_file.size()));
  ASSERT_EQ(from_png.Width(), 3);
  ASSERT_EQ(from_png.Height(), 2);
  // Byte for byte: B, G, R, 0, top row first; a half or fully transparent
  // pixel keeps its stored colour, as a 32-bit BMP's fourth byte is left out.
  for (int y = 0; y < 2; ++y)
    EXPECT_EQ(0, std::memcmp(from_png.ScanLine(y), from_bmp.ScanLine(y), 12)) << "row " << y;
  EXPECT_EQ(COLORREF(from_png.TransparentColor()), RGB(0, 0, 255)) << "the bottom-left pixel";
  EXPECT_TRUE(from_png.Transparent) << "reading changes the pixels only";

  // From a file, as button glyphs are read; a PNG the reader cannot finish
  // leaves the bitmap as it was.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("kv_glyph_" + std::to_string(::getpid()) + ".png")).string();
  {
    // The inner block closes the stream, so all bytes are on disk before LoadFromFile opens the
    // path.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png_file.data()), std::streamsize(png_file.size()));
  }
  TBitmap from_file;
  from_file.LoadFromFile(path);
  EXPECT_EQ(0, std::memcmp(from_file.ScanLine(1), from_bmp.ScanLine(1), 12));
  std::filesystem::remove(path);

  auto truncated = png_file;
  truncated.resize(truncated.size() / 2);
  // The first 8 bytes of a PNG are its signature, so this input passes for a PNG but has no chunk
  // at all.
  auto only_signature = std::vector<unsigned char>(png_file.begin(), png_file.begin() + 8);
  auto no_width = png_file;
  // The width starts at byte 16: 8 bytes of signature, 4 of chunk length and 4 of chunk type come
  // before it.
  std::fill(no_width.begin() + 16, no_width.begin() + 20, 0);  // IHDR width 0
  for (const auto& broken : {truncated, only_signature, no_width}) {
    // from_png still holds the picture loaded earlier, so comparing its first row after each
    // failure shows that a rejected load did not touch the pixels.
    EXPECT_FALSE(from_png.LoadFromBytes(broken.data(), broken.size()));
    EXPECT_EQ(0, std::memcmp(from_png.ScanLine(0), from_bmp.ScanLine(0), 12));
  }
}

TEST_F(GraphicsTest, BitmapKeepsWidthUntilHeightIsSetAndCanvasDrawsWithPenModes) {
  TBitmap b;
  paint::set_bitmap_size(&b, 20, 10);
  EXPECT_EQ(b.Width(), 20);
  EXPECT_EQ(b.Height(), 10);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(RECT{0, 0, 20, 10});
  c->Pen()->SetColor(clBlack);
  // In this mode the result depends on the pixel already there: the black pen turns white to black
  // on the first pass and black back to white on the second.
  c->Pen()->SetMode(pmMergePenNot);
  // Mode 6 twice restores the pixels: how rubber bands are erased.
  for (int pass = 0; pass < 2; ++pass) {
    // LineTo moves the pen position to its end point, so each pass has to go back to the start to
    // cover the same pixels.
    c->MoveTo(0, 5);
    c->LineTo(20, 5);
    EXPECT_EQ(COLORREF(c->Pixels[3][5]), pass == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255));
  }
  // The mode stays on the pen until it is changed. Going back to pmCopy makes later lines replace
  // pixels instead of combining with them.
  c->Pen()->SetMode(pmCopy);
  // The frame lies inside the given size: with 20 x 10 the light edges are column 19 and row 9.
  // Sunken means dark on the left and top; the raised frame below has its light edge on the left.
  paint::draw_sunken_frame(c, 0, 0, 20, 10);
  EXPECT_EQ(COLORREF(c->Pixels[0][5]), COLORREF(0x141414));
  EXPECT_EQ(COLORREF(c->Pixels[5][0]), COLORREF(0x141414));
  EXPECT_EQ(COLORREF(c->Pixels[19][5]), COLORREF(0xF0F0F0));
  EXPECT_EQ(COLORREF(c->Pixels[5][9]), COLORREF(0xF0F0F0));
  paint::draw_raised_frame(c, 0, 0, 20, 10);
  EXPECT_EQ(COLORREF(c->Pixels[0][5]), COLORREF(0xF0F0F0));
  // Growing keeps what was drawn.
  b.SetWidth(30);
  EXPECT_EQ(COLORREF(b.Canvas()->Pixels[0][5]), COLORREF(0xF0F0F0));
  // Column 25 lies beyond the old width of 20, so it shows that newly gained pixels start out
  // white.
  EXPECT_EQ(COLORREF(b.Canvas()->Pixels[25][5]), RGB(255, 255, 255));

  // The double buffer lands on its target when it goes.
  TBitmap target;
  target.SetSize(10, 10);
  {
    sgui::c_canvas_double_buffer buf(target.Canvas(), 2, 3, 4, 4);
    buf.canvas()->Brush()->SetColor(clRed);
    buf.canvas()->FillRect(RECT{0, 0, 4, 4});
    // The fill is still held in the buffer here, so the target stays white. The copy happens in
    // the buffer's destructor at the end of this block.
    EXPECT_EQ(COLORREF(target.Canvas()->Pixels[3][4]), RGB(255, 255, 255));
  }
  EXPECT_EQ(COLORREF(target.Canvas()->Pixels[3][4]), RGB(255, 0, 0));
  // Column 1 is left of the buffer's left edge at 2, so the copy must not reach it.
  EXPECT_EQ(COLORREF(target.Canvas()->Pixels[1][4]), RGB(255, 255, 255));
}

TEST_F(GraphicsTest, FontIsMadeOnceForTheSameParameters) {
  paint::c_font f;
  f.set("MSゴシック", -12, 0, false, false);
  HFONT first = f.handle();
  ASSERT_NE(first, nullptr);
  f.set("MSゴシック", -12, 0, false, false);
  // Setting equal values again must keep the existing handle; setting bold afterwards only has to
  // leave a valid one.
  EXPECT_EQ(f.handle(), first);
  f.set("MSゴシック", -12, 0, true, false);
  EXPECT_EQ(f.bold, 1);
  EXPECT_NE(f.handle(), nullptr);
}

TEST_F(GraphicsTest, ClipboardCarriesTextAndDibBytesAndKnowsItsOwner) {
  auto* form = new TForm(Application);
  HWND owner = form->Handle();
  // Makes a movable global block, the kind SetClipboardData expects. Once that call succeeds the
  // clipboard owns the block, so the test does not free it.
  auto block = [](const void* p, std::size_t n) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), p, n);
    GlobalUnlock(h);
    return h;
  };
  // An 8-bit DIB with a palette goes through unchanged on our own type.
  std::vector<unsigned char> dib(40 + 8 + 4, 0);
  BITMAPINFOHEADER hd{};
  hd.biSize = 40;
  hd.biWidth = 2;
  hd.biHeight = 1;
  hd.biPlanes = 1;
  hd.biBitCount = 8;
  hd.biClrUsed = 2;
  std::memcpy(dib.data(), &hd, 40);
  // Skips the header, entry 0, and the blue and green bytes of entry 1. The pixels then start at
  // 48, where the first one gets index 1.
  dib[40 + 4 + 2] = 200;  // palette entry 1: red 200
  dib[48] = 1;
  {
    // The block ends the clipboard session, so that the clipboard can be opened again for reading
    // below.
    paint::c_clipboard cb;
    ASSERT_TRUE(cb.open(owner));
    EXPECT_FALSE(OpenClipboard(owner)) << "one opener at a time";
    // Emptying makes the opening window the owner, so it has to come before the data is set; it
    // would also discard anything set earlier.
    ASSERT_TRUE(EmptyClipboard());
    // The extra byte is the terminating zero, which readers of CF_TEXT use to find the end.
    SetClipboardData(CF_TEXT, block("レイヤー 1", std::strlen("レイヤー 1") + 1));
    SetClipboardData(CF_DIB, block(dib.data(), dib.size()));
  }
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(GetClipboardOwner(), owner) << "the window that emptied it, while the content is ours";
  paint::c_clipboard cb;
  ASSERT_TRUE(cb.open(nullptr));
  HANDLE t = GetClipboardData(CF_TEXT);
  ASSERT_NE(t, nullptr);
  paint::c_global_lock lt(t);
  EXPECT_STREQ(static_cast<const char*>(lt.ptr()), "レイヤー 1");
  HANDLE d = GetClipboardData(CF_DIB);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(GlobalSize(d), dib.size());
  paint::c_global_lock ld(d);
  EXPECT_EQ(std::memcmp(ld.ptr(), dib.data(), dib.size()), 0);
  (void)owner;
  delete form;
}

TEST_F(GraphicsTest, KeyPreviewLetsTheFormSeeKeysBeforeTheFocusedControl) {
  auto* form = new TForm(Application);
  form->KeyPreview = true;
  auto* child = new TPanel(form);
  child->SetParent(form);
  std::vector<std::string> seq;
  form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
    seq.push_back("form " + std::to_string(key));
    // Setting the key to 0 swallows it: 'Z' (90) reaches the form but not the child, while 'A'
    // (65) reaches both.
    if (key == 'Z') key = 0;
  };
  child->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { seq.push_back("child " + std::to_string(key)); };
  form->Show();
  // Focus is given after Show(), and the posted keys are then handled in pump(), with the form's
  // handler called ahead of the child's.
  child->SetFocus();
  EXPECT_EQ(form->ActiveControl(), child);
  PostMessageA(child->Handle(), WM_KEYDOWN, 'A', 0);
  PostMessageA(child->Handle(), WM_KEYDOWN, 'Z', 0);
  pump();
  EXPECT_EQ(seq, (std::vector<std::string>{"form 65", "child 65", "form 90"}));
  form->SetActiveControl(nullptr);
  EXPECT_EQ(form->ActiveControl(), nullptr);

  // Typed into a hosted field: the form hears the press and the release
  // (a held key's repeats as presses only), and the field still takes it.
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  form->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { seq.push_back("form up " + std::to_string(key)); };
  seq.clear();
  QWidget* field = paint::vcl::hosted_widget(edit);
  ASSERT_NE(field, nullptr);
  // The events copy a held key: press, automatic release, automatic press, real release. The form
  // should hear two presses and one release, because the automatic release is left out, and the
  // field receives "b" twice.
  for (auto [type, repeat] : {std::pair{QEvent::KeyPress, false}, std::pair{QEvent::KeyRelease, true},
                              std::pair{QEvent::KeyPress, true}, std::pair{QEvent::KeyRelease, false}}) {
    QKeyEvent e(type, Qt::Key_B, Qt::NoModifier, "b", repeat);
    QCoreApplication::sendEvent(field, &e);
  }
  pump();
  EXPECT_EQ(seq, (std::vector<std::string>{"form 66", "form 66", "form up 66"}));
  EXPECT_EQ(edit->Text(), "bb");
  delete form;
}

TEST_F(GraphicsTest, PageControlChangesOnlyForTheUsersTabChoice) {
  auto* form = new TForm(Application);
  auto* pc = new TPageControl(form);
  pc->SetParent(form);
  pc->SetAlign(alClient);
  TTabSheet* sheets[3];
  for (int i = 0; i < 3; ++i) {
    sheets[i] = new TTabSheet(form);
    sheets[i]->SetPageControl(pc);
    sheets[i]->SetCaption("page " + std::to_string(i));
  }
  int changes = 0;
  pc->OnChange = [&](TObject*) { ++changes; };
  form->Show();
  pump();
  EXPECT_EQ(pc->ActivePage(), sheets[0]);
  // Choosing the page in code swaps the visible sheet but must leave the counter at 0.
  pc->SetActivePage(sheets[2]);
  pump();
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(sheets[2]->Visible());
  EXPECT_FALSE(sheets[0]->Visible());
  auto* bar = qobject_cast<QTabBar*>(paint::vcl::hosted_widget(pc));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->count(), 3);
  EXPECT_EQ(bar->tabText(1).toStdString(), "page 1");
  bar->setCurrentIndex(1);  // as a click on the tab does
  pump();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(pc->ActivePage(), sheets[1]);
  EXPECT_GT(sheets[1]->Top(), 0) << "the pages sit below the tabs";
  // Deletes the sheet that is active at this moment, so the page control has to drop it from its
  // list and the count falls from 3 to 2.
  delete sheets[1];
  EXPECT_EQ(pc->PageCount(), 2);
  delete form;
}

TEST_F(GraphicsTest, AMultiLinePageControlKeepsEveryTabReachableInANarrowWindow) {
  int strip[2] = {0, 0};  // single-line, multi-line
  for (bool multi : {false, true}) {
    SCOPED_TRACE(multi);
    auto [form, pc, sheets] =
        make_tabbed_form({"main panel", "brush image", "texture", "navigator", "layer"}, multi);
    int changes = 0;
    pc->OnChange = [&](TObject*) { ++changes; };
    form->Show();
    pump();
    // The first sheet is active after showing, and its top edge equals the height of the tab
    // strip. The bool serves as index: 0 for single-line, 1 for multi-line.
    strip[multi] = sheets[0]->Top();
    QWidget* tabs = paint::vcl::hosted_widget(pc);
    ASSERT_NE(tabs, nullptr);
    if (multi) {
      // Pressing across the strip reaches every tab, each press once.
      std::vector<bool> reached(sheets.size(), false);
      int presses_that_changed = 0;
      // Sweeps the strip in a grid of 6 by 4 pixels. Tabs may change rows after a press, so the
      // test collects which pages were reached instead of predicting which tab lies under each
      // point.
      for (int y = 2; y < strip[1]; y += 4)
        for (int x = 2; x < 156; x += 6) {
          const int before = pc->ActivePageIndex();
          QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), tabs->mapToGlobal(QPointF(x, y)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
          QCoreApplication::sendEvent(tabs, &press);
          pump();
          reached[std::size_t(pc->ActivePageIndex())] = true;
          // Adds 1 only when the press moved to another page. The total must equal the change
          // events, so a press on the tab already active must not fire one.
          presses_that_changed += pc->ActivePageIndex() != before;
          EXPECT_TRUE(pc->ActivePage()->Visible());
        }
      EXPECT_EQ(std::count(reached.begin(), reached.end(), true), int(sheets.size()));
      EXPECT_EQ(changes, presses_that_changed);
      // Choosing a tab in code moves the strip's mark without a change event.
      pc->SetActivePage(sheets[0]);
      pump();
      EXPECT_EQ(changes, presses_that_changed);
    }
    delete form;
  }
  // Checked after both rounds, since it compares their strips. If one row were 22 pixels high, the
  // multi-line strip would have to be at least 40.
  EXPECT_GE(strip[1], 2 * strip[0] - 4) << "five tabs need at least two rows in 156 pixels";
}

TEST_F(GraphicsTest, ThePickedTabsRowMovesNextToThePageAndTheRowsKeepTheirOrder) {
  const std::vector<const char*> captions = {"main panel", "brush image", "texture", "navigator", "layer", "ruler"};
  auto [form, pc, sheets] = make_tabbed_form(captions, true);
  form->Show();
  pump();
  const int strip = sheets[0]->Top();
  // The rows as they fill, from the first tab's: tab -> row number.
  pc->SetActivePage(sheets.back());
  pump();
  const int row_height = pc->TabRect(0).bottom - pc->TabRect(0).top;
  ASSERT_GT(row_height, 0);
  std::vector<int> row_of;
  // Integer division turns a pixel position into a row number: with rows 20 pixels high, a top of
  // 20 is row 1.
  for (std::size_t i = 0; i < sheets.size(); ++i) row_of.push_back(pc->TabRect(int(i)).top / row_height);
  const int rows = row_of.back() + 1;
  ASSERT_GE(rows, 2) << "six tabs need two rows or more in 156 pixels";
  EXPECT_TRUE(std::is_sorted(row_of.begin(), row_of.end()));

  for (std::size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(captions[i]);
    pc->SetActivePage(sheets[i]);
    pump();
    EXPECT_EQ(sheets[i]->Top(), strip) << "the strip keeps its height";
    EXPECT_EQ(pc->TabRect(int(i)).bottom, strip) << "the picked tab's row touches the page";
    // Every row moved by the same turn, so their order is kept round the drum.
    const int turn = rows - 1 - row_of[i];
    for (std::size_t j = 0; j < sheets.size(); ++j)
      EXPECT_EQ(pc->TabRect(int(j)).top / row_height, (row_of[j] + turn) % rows) << captions[j];
  }
  // A press on a tab of the top row picks it and brings its row down.
  pc->SetActivePage(sheets.back());
  pump();
  const RECT first = pc->TabRect(0);
  ASSERT_EQ(first.top, 0);
  QWidget* tabs = paint::vcl::hosted_widget(pc);
  const QPointF at(first.left + 3, first.top + 3);
  QMouseEvent press(QEvent::MouseButtonPress, at, tabs->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(tabs, &press);
  pump();
  EXPECT_EQ(pc->ActivePage(), sheets[0]);
  EXPECT_EQ(pc->TabRect(0).bottom, strip);
  // The index is one past the last tab, for which TabRect has to return a rectangle of no width.
  const RECT none = pc->TabRect(int(sheets.size()));
  EXPECT_EQ(none.right - none.left, 0);
  delete form;
}

// The tab rows are a widget of their own over the page control's window: it
// must stay the strip's height, or it covers the page (and takes its presses).
TEST_F(GraphicsTest, TheTabRowsStayAboveThePageAfterAResizeOrAFontChange) {
  auto [form, pc, sheets] =
      make_tabbed_form({"main panel", "brush image", "texture", "navigator", "layer"}, true);
  form->Show();
  pump();
  QWidget* tabs = paint::vcl::hosted_widget(pc);
  ASSERT_NE(tabs, nullptr);
  // Runs after each layout change and reads the page's top afresh, because the strip's height may
  // differ by then. The tab widget must span the full width and end exactly at that top, with no
  // tab reaching below it.
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const int top = pc->ActivePage()->Top();
    EXPECT_GT(top, 0);
    EXPECT_EQ(tabs->geometry(), QRect(0, 0, pc->Width(), top)) << "the rows end where the page starts";
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      const RECT r = pc->TabRect(int(i));
      EXPECT_GT(r.right - r.left, 0) << i;
      EXPECT_LE(r.bottom, top) << "tab " << i << " lies under the page";
    }
  };
  check("shown");
  const int rows_before = pc->ActivePage()->Top();
  form->SetBounds(form->Left(), form->Top(), form->Width() + 10, form->Height() + 20);
  pump();
  check("resized");
  pc->Font()->SetHeight(-24);
  pump();
  check("larger font");
  EXPECT_GT(pc->ActivePage()->Top(), rows_before) << "larger tabs need a taller strip";
  delete form;
}

TEST_F(GraphicsTest, LabelSizesItselfToItsCaption) {
  auto* form = new TForm(Application);
  auto* l = new TLabel(form);
  l->SetParent(form);
  l->SetCaption("ab");
  int w2 = l->Width();
  l->SetCaption("abcdef");
  EXPECT_GT(l->Width(), w2);
  EXPECT_GT(l->Height(), 0);
  // With automatic sizing off, the shorter caption must leave the width measured for "abcdef". If
  // the label still resized itself, "a" would make it narrower than "ab" and the last check would
  // fail.
  l->SetAutoSize(false);
  l->SetCaption("a");
  EXPECT_GT(l->Width(), w2);
  delete form;
}

}  // namespace

namespace {

TEST_F(GraphicsTest, ForeignImagesArriveAsBottomUp32BitDibsWithAlpha) {
  QImage img(2, 2, QImage::Format_ARGB32);
  img.setPixel(0, 0, qRgba(10, 20, 30, 40));  // top-left
  img.setPixel(1, 0, qRgba(0, 0, 0, 255));
  img.setPixel(0, 1, qRgba(200, 100, 50, 255));  // bottom-left
  img.setPixel(1, 1, qRgba(0, 0, 0, 0));
  // Setting the image through the toolkit bypasses the clipboard calls of the class library, so
  // the content counts as coming from outside and has no owner window.
  QGuiApplication::clipboard()->setImage(img);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(GetClipboardOwner(), nullptr) << "another program's content has no owner of ours";
  paint::c_clipboard cb;
  ASSERT_TRUE(cb.open(nullptr));
  HANDLE d = GetClipboardData(CF_DIB);
  ASSERT_NE(d, nullptr);
  paint::c_global_lock l(d);
  const auto* p = static_cast<const unsigned char*>(l.ptr());
  BITMAPINFOHEADER h;
  std::memcpy(&h, p, sizeof h);
  EXPECT_EQ(h.biBitCount, 32);
  EXPECT_EQ(h.biHeight, 2) << "bottom-up";
  EXPECT_EQ(h.biCompression, BI_RGB);
  // The pixels follow the 40-byte header directly, as a 32-bit BI_RGB image has no palette.
  const unsigned char* px = p + 40;
  // Row 0 in memory is the bottom row: B, G, R, A.
  EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{50, 100, 200, 255}));
  // A row is two pixels of 4 bytes, so the top row starts at byte 8. Its first pixel, red 10,
  // green 20, blue 30, alpha 40, is stored as 30, 20, 10, 40.
  EXPECT_EQ(std::vector<int>(px + 8, px + 12), (std::vector<int>{30, 20, 10, 40}));
}

TEST_F(GraphicsTest, MemoLinesShowInItsWidgetAndChangesReport) {
  auto* form = new TForm(Application);
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  memo->SetAlign(alClient);
  int changes = 0;
  memo->OnChange = [&](TObject*) { ++changes; };
  form->Show();
  memo->Lines()->Add("first");
  memo->Lines()->Add("second");
  // Lines added in code do count as changes here, one for each Add, unlike a page chosen in code
  // on the page control.
  EXPECT_EQ(changes, 2);
  // The last line also ends with a line break, so the text is not just the lines joined together.
  EXPECT_EQ(memo->Text(), "first\r\nsecond\r\n");
  EXPECT_EQ(memo->Lines()->IndexOf("SECOND"), 1);  // the core list's rule: ASCII case folded
  EXPECT_EQ(memo->Width(), form->ClientWidth());
  delete form;
}

TEST_F(GraphicsTest, FormsFollowActivationAndChildrenTheirParentsFont) {
  auto* form = new TForm(Application);
  std::vector<std::string> seq;
  form->OnActivate = [&](TObject*) { seq.push_back("activate"); };
  form->OnDeactivate = [&](TObject*) { seq.push_back("deactivate"); };
  form->Show();
  // SendMessageA returns after the message has been handled, so the recorded order can be checked
  // without pump().
  SendMessageA(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  SendMessageA(form->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(seq, (std::vector<std::string>{"activate", "deactivate"}));
  // The form stays the screen's active form even after it was told that it is inactive.
  EXPECT_EQ(Screen->ActiveForm(), form);

  form->Font()->SetName("ＭＳ Ｐゴシック");
  form->Font()->SetHeight(-12);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  auto* label = new TLabel(form);
  label->SetParent(panel);
  // The label's parent is the panel, so the name set on the form has to pass through two levels.
  EXPECT_EQ(label->Font()->Name(), "ＭＳ Ｐゴシック");
  form->Font()->SetHeight(-16);
  EXPECT_EQ(label->Font()->Height(), -16);
  // Nine points are 12 pixels at 96 dots per inch (9 * 96 / 72), hence the height of -12. Changing
  // the label's font also clears ParentFont, so the form's later change to -20 no longer reaches
  // it.
  label->Font()->SetSize(9);  // its own font from now on
  EXPECT_FALSE(label->ParentFont());
  EXPECT_EQ(label->Font()->Height(), -12);
  form->Font()->SetHeight(-20);
  EXPECT_EQ(label->Font()->Height(), -12);
  delete form;
}

}  // namespace

namespace {

TEST_F(GraphicsTest, FormBoundsAreTheFrameAndTheWindowIsTheClientAreaInsideIt) {
  auto* form = new TForm(Application);
  form->SetBounds(10, -7, 300, 200);  // a negative Top is legal
  form->Show();
  EXPECT_EQ(form->Left(), 10);
  EXPECT_EQ(form->Top(), -7);
  EXPECT_EQ(form->Width(), 300);
  RECT r;
  GetWindowRect(form->Handle(), &r);
  // The frame spans 10 to 310 across and -7 to 193 down. The window only has to lie within it, so
  // the checks hold for any border thickness, including none.
  EXPECT_GE(r.left, 10);
  EXPECT_GE(r.top, -7);
  EXPECT_LE(r.right, 310);
  EXPECT_LE(r.bottom, 193);
  EXPECT_EQ(form->ClientWidth(), r.right - r.left);
  EXPECT_EQ(form->ClientHeight(), r.bottom - r.top);
  // This width applies to the inside, so the window itself measures exactly 250, whatever the
  // frame adds.
  form->SetClientWidth(250);
  GetWindowRect(form->Handle(), &r);
  EXPECT_EQ(r.right - r.left, 250);
  delete form;
}

}  // namespace
