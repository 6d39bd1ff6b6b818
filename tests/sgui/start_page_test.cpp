// The start page: its buttons from the last size and the preset file, their
// rows, their looks and what a click makes.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/files.h"
#include "sgui/pages/start_ctrl.h"
#include "ui_fixture.h"

namespace {

using namespace kvtest;
using sgui::TNewPicButton;
using sgui::TStartCtrl;

// Gives each test a program folder of its own for the preset file. Presets and parameters have to
// be written before make_page, as the page takes its buttons from them.
class StartPageTest : public ui_fixture {
protected:
  void SetUp() override {
    ui_fixture::SetUp();
    // The process id keeps test programs that run side by side out of each other's files.
    folder = "/tmp/kv_start_page_" + std::to_string(getpid());
    ForceDirectories(folder + "/config");
    paint::test_hooks().program_folder = folder;
    form = new TForm(Application);
    form->SetBounds(20, 20, 640, 420);
    form->Show();
  }
  void TearDown() override {
    delete form;
    // The file goes first, then the folders from the inside out, because a folder can only be
    // removed when empty. Tests that wrote no presets have no file, and that failure is ignored.
    std::remove((folder + "/config/preset_sizes.txt").c_str());
    std::remove((folder + "/config").c_str());
    std::remove(folder.c_str());
    ui_fixture::TearDown();
  }
  // The temporary stream closes at the end of the statement, so the text is complete on disk when
  // a page reads it. Binary mode keeps the \r\n line ends as given.
  void write_presets(const std::string& text) {
    std::ofstream(folder + "/config/preset_sizes.txt", std::ios::binary) << text;
  }
  TStartCtrl* make_page(int width) {
    auto* page = new TStartCtrl(form);
    page->SetParent(form);
    page->SetBounds(0, 0, width, 400);
    pump();
    return page;
  }
  struct size3 {
    int w, h, res;
    bool operator==(const size3&) const = default;
  };
  // Lists the buttons in panel order, or nothing when the page has no panel.
  static std::vector<size3> sizes(TStartCtrl* page) {
    std::vector<size3> out;
    if (page->panel)
      for (TNewPicButton* b : page->panel->buttons) out.push_back({b->canvas_width, b->canvas_height, b->resolution});
    return out;
  }

  std::string folder;
  TForm* form = nullptr;
};

TEST_F(StartPageTest, ButtonsFromTheLastSizeAndThePresetFile) {
  write_presets(
      "2480 x 3508\r\n"
      "1000 x 1000 x 350\r\n"
      "A4\r\n"                       // no numbers
      "640\r\n"                      // one number
      "99999999999 x 10\r\n"         // too long for 32 bits
      "0 x 480\r\n"                  // outside the sizes a picture may have
      "40000 x 10\r\n"
      "640 x 480\r\n");
  TStartCtrl* page = make_page(600);
  // The last size, 800 x 600, comes first and the usable lines follow in file order. A line
  // without a third number gets resolution 72.
  EXPECT_EQ(sizes(page), (std::vector<size3>{{800, 600, 72}, {2480, 3508, 72}, {1000, 1000, 350}, {640, 480, 72}}));
  const auto& b = page->panel->buttons;
  // The sizes fit a fortieth of the canvas plus 10 across and 20 down, but at least 100: 3508 / 40
  // = 87 and 87 + 20 = 107, while 640 x 480 stays at the minimum both ways.
  EXPECT_EQ(b[1]->Width(), 100);
  EXPECT_EQ(b[1]->Height(), 107);
  EXPECT_EQ(b[3]->Width(), 100);
  EXPECT_EQ(b[3]->Height(), 100);
}

TEST_F(StartPageTest, WithoutAPresetFileOnlyTheLastSize) {
  // These two parameters hold the width and height of the last size. 4400 / 40 + 20 gives the
  // button height of 130.
  registry->set_param_double(20001, 1200);
  registry->set_param_double(20002, 4400);
  TStartCtrl* page = make_page(600);
  ASSERT_EQ(sizes(page), (std::vector<size3>{{1200, 4400, 72}}));
  EXPECT_EQ(page->panel->buttons[0]->Width(), 100);
  EXPECT_EQ(page->panel->buttons[0]->Height(), 130);
}

TEST_F(StartPageTest, ButtonsFlowIntoRows) {
  write_presets("640 x 480\r\n640 x 4400\r\n8000 x 480\r\n");
  TStartCtrl* page = make_page(250);
  // 100 x 100, 100 x 130, then 210 x 100 does not fit: a second row. The
  // fourth starts the rows: 800 x 600 is the last size.
  const auto& b = page->panel->buttons;
  // Widths are 100, 100, 100 and 210 on a page of 250. The third button would end at 300, so it
  // opens a row at y 100; it is 130 high, and the fourth would end at 310, so it opens a row at
  // 230. The panel ends at 230 + 100 = 330.
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0]->Left(), 0);
  EXPECT_EQ(b[1]->Left(), 100);
  EXPECT_EQ(b[2]->Left(), 0);
  EXPECT_EQ(b[2]->Top(), 100);
  EXPECT_EQ(b[3]->Left(), 0);
  EXPECT_EQ(b[3]->Top(), 230);
  EXPECT_EQ(b[3]->Width(), 210);
  EXPECT_EQ(page->panel->Width(), 250);
  EXPECT_EQ(page->panel->Height(), 330);
  // A page narrower than a button: each stands alone at x = 0.
  page->SetWidth(90);
  pump();
  // b still refers to the same panel's list, so this relies on a new width moving the buttons
  // without replacing the panel.
  for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i]->Left(), 0);
  EXPECT_EQ(b[1]->Top(), 100);
}

TEST_F(StartPageTest, AButtonShowsTheCanvasShapeAndItsSize) {
  write_presets("2480 x 3508\r\n");
  TStartCtrl* page = make_page(600);
  pump();
  TNewPicButton* b = page->panel->buttons[1];
  HWND h = page->panel->Handle();
  // The canvas shape is 2480 / 40 = 62 wide, centred in a button 100 wide. It is 87 high, so its
  // last pixel is at (61, 86) from its corner.
  const int x0 = b->Left() + (100 - 62) / 2;
  const COLORREF grey = RGB(150, 150, 150);
  EXPECT_EQ(pixel(h, x0, 0), RGB(255, 255, 255));
  EXPECT_EQ(pixel(h, x0 + 61, 86), RGB(255, 255, 255));
  EXPECT_EQ(pixel(h, x0 - 1, 10), grey);
  EXPECT_EQ(pixel(h, x0 + 62, 10), grey);
  EXPECT_EQ(pixel(h, b->Left() + 2, 104), grey);  // beside and below the text
}

TEST_F(StartPageTest, ReleasingOnAButtonMakesAPictureOfItsSize) {
  write_presets("1000 x 1000 x 350\r\n");
  TStartCtrl* page = make_page(600);
  TNewPicButton* b = page->panel->buttons[1];
  HWND h = page->panel->Handle();
  const int x = b->Left();
  // Pressed on it, released outside (and on its edge): nothing.
  mouse(h, QEvent::MouseButtonPress, x + 50, 50, Qt::LeftButton, Qt::LeftButton);
  // The button is 100 wide, so x + 150 is past it. The second release, at x itself, shows that the
  // left edge column counts as outside.
  mouse(h, QEvent::MouseButtonRelease, x + 150, 50, Qt::LeftButton, Qt::NoButton);
  mouse(h, QEvent::MouseButtonPress, x + 50, 50, Qt::LeftButton, Qt::LeftButton);
  mouse(h, QEvent::MouseButtonRelease, x, 50, Qt::LeftButton, Qt::NoButton);
  pump();
  EXPECT_TRUE(host->commands.empty());
  // Still the old width: a release outside neither sends a command nor stores a size.
  EXPECT_EQ(paint::get_param_int(20001), 800);
  click(h, x + 50, 50);
  // Three presses, but just the last was released inside, so there is one command. The button's
  // size and resolution are in the parameters by then.
  EXPECT_EQ(host->commands, std::vector<int>{0x8205});
  EXPECT_EQ(paint::get_param_int(20001), 1000);
  EXPECT_EQ(paint::get_param_int(20002), 1000);
  EXPECT_EQ(paint::get_param_double(20003), 350);
}

}  // namespace
