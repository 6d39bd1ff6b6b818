// The notebook: pages opened and made, modified pages saved with their web
// image, thumbnail and HTML files when left, the frame set, bounds of paging,
// and the views of a page closed when it is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/app_impl.h"
#include "app/app_access.h"
#include "app/documents/notebook.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "base/settings/param_registry.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "commands/handlers/command_ui.h"
#include "codec/cx_image.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "raster/tiles/services.h"

namespace {

using namespace paint;
namespace fs = std::filesystem;

// CR LF after each line, as the files are written.
std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Runs notebooks inside a temporary program folder, where each notebook is a subfolder named after
// it. Paging goes through the application or command_ui(), and the tests then compare the c_note
// state with the files on disk.
class NotebookTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    // Collects message texts as well as answering OK, so a test can assert that nothing was
    // reported.
    test_hooks().message_box = [this](const message_box_call& c) {
      messages.push_back(c.text);
      return IDOK;
    };
    settings = services.add(std::make_unique<c_main_config>());
    c_param_registry* registry = services.add(std::make_unique<c_param_registry>());
    // The last argument is the size a new page gets, here 64 × 48. It divides evenly by 2 and by
    // 8, so the web image and the thumbnail have exact sizes to check.
    registry->add_i_param(30410, "page width", 10, 2000, 64);
    registry->add_i_param(30411, "page height", 10, 2000, 48);
    app = add_app_services(services);
    app->create_app_impl();
  }
  // The application goes first, so its views and pictures leave before the
  // tile managers they hold tiles of.
  void TearDown() override { services.remove<c_paint_app>(); }

  std::string book(const std::string& file) const { return dir.path() + "/book01/" + file; }
  // Needs an open notebook, since it dereferences app->note without a check.
  c_note& note() { return *app->note; }
  // Null when the page is not open. Paging closes pictures, so ask again after each move instead
  // of keeping the old pointer.
  Pic* page_picture(int page) { return note().pages[size_t(page)]->picture; }
  // An undoable edit, so the picture counts as modified.
  static void modify(Pic* picture) { picture->layer_edit.set_opacity(picture->get_layer(0), 100); }
  int views_of(Pic* picture) { return count_views_of_picture(picture); }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  c_main_config* settings = nullptr;
  c_paint_app* app = nullptr;
  std::vector<std::string> messages;
};

TEST_F(NotebookTest, FirstUseMakesTheFolderSavesPageZeroAndWritesTheFrameSet) {
  // Page -1 means the stored active page; with nothing stored the notebook starts at page 0.
  app->open_notebook("book01", -1);
  ASSERT_TRUE(app->note);
  EXPECT_EQ(note().active_page, 0);
  EXPECT_EQ(note().last_page, 0);
  // All page slots exist from the start, each knowing its own index, while a picture is there only
  // for an open page.
  EXPECT_EQ(note().pages.size(), 1000u);
  EXPECT_EQ(note().pages[999]->index, 999);
  Pic* page = page_picture(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(get_active_pic(), page);
  EXPECT_EQ(page->width, 64);
  EXPECT_EQ(page->height, 48);
  EXPECT_TRUE(fs::is_regular_file(book("book01_000.psd")));
  // A new page is saved as soon as it is made, so it counts as unmodified until someone edits it.
  EXPECT_TRUE(is_picture_unmodified(page));
  EXPECT_EQ(kvtest::read_file(book("index.html")),
            "<html><head><meta charset=\"utf-8\"><title>book01</title></head>\r\n"
            "<frameset cols=\"20%,80%\">\r\n"
            "<frame name=\"thumbnail\" src=\"book01.html\" scrolling=\"AUTO\">\r\n"
            "<frame name=\"main\" src=\"html/book01_000.html\">\r\n"
            "</frameset></html>\r\n");
  EXPECT_FALSE(fs::exists(book("html")));  // nothing was left yet
  EXPECT_EQ(command_ui().notebook_name(), "book01");
  EXPECT_EQ(command_ui().notebook_page(), 0);
}

TEST_F(NotebookTest, LeavingAModifiedPageWritesItsFilesAndClosesItsViews) {
  // A stored last page beyond the opened one must survive: opening page 3 and moving to 4 leaves
  // it at 5.
  settings->set_int("book01.last_page", 5);
  app->open_notebook("book01", 3);
  Pic* page3 = page_picture(3);
  ASSERT_NE(page3, nullptr);
  app->open_view(page3);  // a second view on the page
  // One view was opened by the notebook and one by the test; leaving the page has to close both.
  ASSERT_EQ(views_of(page3), 2);
  modify(page3);

  command_ui().next_page();
  EXPECT_EQ(note().active_page, 4);
  EXPECT_EQ(note().last_page, 5);
  EXPECT_EQ(views_of(page3), 0);
  EXPECT_EQ(page_picture(3), nullptr);
  ASSERT_NE(page_picture(4), nullptr);
  EXPECT_EQ(get_active_pic(), page_picture(4));

  EXPECT_EQ(kvtest::read_file(book("html/book01_003.html")),
            "<html><head><meta charset=\"utf-8\"><title></title></head><body>\r\n"
            "<a href=\"book01_002.html\">prev</a>\r\n"
            "<a href=\"book01_004.html\">next</a><br>\r\n"
            "<img src=\"book01_003.jpg\">\r\n"
            "</body></html>\r\n");
  // The list runs from 000 to the last page, 5, so it names pages that were never opened here.
  std::string list = "<html><head><meta charset=\"utf-8\"><title>book01</title></head><body>\r\n";
  for (const char* n : {"000", "001", "002", "003", "004", "005"})
    list += std::string("<a href=\"html/book01_") + n + ".html\" target=\"main\">\r\n<img src=\"thumbnail/book01_" + n +
            "s.jpg\"></a>\r\n";
  EXPECT_EQ(kvtest::read_file(book("book01.html")), list + "</body></html>\r\n");
  // The web image at the default 50 %, the thumbnail at 1/8.
  cx_image web, thumb;
  // The page is 64 × 48, so half size gives 32 × 24 and one eighth gives 8 × 6.
  ASSERT_TRUE(web.load(book("html/book01_003.jpg")));
  EXPECT_EQ(std::make_pair(web.width, web.height), std::make_pair(32, 24));
  ASSERT_TRUE(thumb.load(book("thumbnail/book01_003s.jpg")));
  EXPECT_EQ(std::make_pair(thumb.width, thumb.height), std::make_pair(8, 6));
  EXPECT_TRUE(fs::is_regular_file(book("book01_003.psd")));
  EXPECT_TRUE(fs::is_regular_file(book("book01_004.psd")));

  // Back to page 3: its file opens again.
  command_ui().prev_page();
  ASSERT_NE(page_picture(3), nullptr);
  // The opacity set before leaving went through the PSD file and back, which shows that the edit
  // was saved and not just kept in memory.
  EXPECT_EQ(page_picture(3)->get_layer(0)->opacity, 100);
  EXPECT_TRUE(messages.empty());
}

TEST_F(NotebookTest, LeavingAnUnchangedPageWritesNothing) {
  app->open_notebook("book01", -1);
  // Existence alone cannot show a needless save, because the file was already written when the
  // page was made; its time stamp is compared instead.
  const auto psd_time = fs::last_write_time(book("book01_000.psd"));
  command_ui().next_page();
  EXPECT_EQ(note().active_page, 1);
  EXPECT_FALSE(fs::exists(book("html")));
  EXPECT_FALSE(fs::exists(book("thumbnail")));
  EXPECT_FALSE(fs::exists(book("book01.html")));
  EXPECT_EQ(fs::last_write_time(book("book01_000.psd")), psd_time);
}

TEST_F(NotebookTest, PagingStopsAtTheFirstAndLastPage) {
  app->open_notebook("book01", 0);
  // The pointer is kept so that the check after paging proves the page stayed open, rather than
  // being closed and loaded again.
  Pic* first = page_picture(0);
  command_ui().prev_page();
  EXPECT_EQ(note().active_page, 0);
  EXPECT_EQ(page_picture(0), first);
  EXPECT_EQ(views_of(first), 1);

  app->open_notebook("book01", 999);
  Pic* last = page_picture(999);
  ASSERT_NE(last, nullptr);
  app->next_page();
  EXPECT_EQ(note().active_page, 999);
  EXPECT_EQ(page_picture(999), last);
  EXPECT_EQ(views_of(last), 1);
}

TEST_F(NotebookTest, ReopeningGoesBackToTheStoredPage) {
  app->open_notebook("book01", 2);
  modify(page_picture(2));
  // Opening another notebook leaves the current page just as paging does: its files are written,
  // its view closes and its keys go to the settings.
  app->open_notebook("sketches", -1);
  // The first notebook's page was saved and closed, its keys stored.
  EXPECT_EQ(settings->get_int("book01.active_page", -1), 2);
  EXPECT_EQ(settings->get_int("book01.last_page", -1), 2);
  EXPECT_TRUE(fs::is_regular_file(book("html/book01_002.html")));
  EXPECT_EQ(app->views.size(), 1u);
  EXPECT_TRUE(fs::is_regular_file(dir.path() + "/sketches/sketches_000.psd"));

  // With -1 the stored active page, 2, is used, and the edited opacity comes back from its file.
  app->open_notebook("book01", -1);
  EXPECT_EQ(note().active_page, 2);
  ASSERT_NE(page_picture(2), nullptr);
  EXPECT_EQ(page_picture(2)->get_layer(0)->opacity, 100);
}

TEST_F(NotebookTest, APageWhosePictureWasClosedIsLeftWithoutTouchingIt) {
  app->open_notebook("book01", -1);
  Pic* page = page_picture(0);
  modify(page);
  // The view is made inactive before it is closed, and closing only marks it: the picture goes
  // away in delete_closed_views.
  app->set_active_view(nullptr);
  app->close_view(app->views.front());
  app->delete_closed_views();  // the picture is freed
  app->next_page();
  EXPECT_EQ(note().active_page, 1);
  // The page had been modified, yet no web files appear, because the notebook must notice that the
  // picture is gone and skip saving it.
  EXPECT_FALSE(fs::exists(book("html")));
  EXPECT_NE(page_picture(1), nullptr);
}

TEST_F(NotebookTest, StartUpOpensTheStoredNotebookAtItsPage) {
  settings->set_string("active_note", "sketches");
  settings->set_int("sketches.active_page", 7);
  app->open_start_notebook();
  ASSERT_TRUE(app->note);
  EXPECT_EQ(note().name, "sketches");
  EXPECT_EQ(note().active_page, 7);
  // No last page was stored, so opening page 7 raises it to 7.
  EXPECT_EQ(note().last_page, 7);
  EXPECT_TRUE(fs::is_regular_file(dir.path() + "/sketches/sketches_007.psd"));

  // Without a main settings store: "book01" at page 0.
  app->note.reset();
  // The settings pointer of the fixture dangles from here on, so the rest of the test must not use
  // it.
  services.remove<c_main_config>();
  app->open_start_notebook();
  EXPECT_EQ(note().name, "book01");
  EXPECT_EQ(note().active_page, 0);
}

TEST_F(NotebookTest, AStoredLastPageOutsideTheNotebookIsKeptInsideIt) {
  // One value past each end: 2000000000 comes down to page_count - 1, which is 999, and -5 comes
  // up to 0.
  for (const auto& [stored, expected] : {std::pair{2000000000, c_note::page_count - 1}, std::pair{-5, 0}}) {
    SCOPED_TRACE(stored);
    // The notebook from the previous round is dropped before the key is set. Leaving it through
    // open_notebook would store its own last page over the value under test.
    app->note.reset();
    settings->set_int("book01.last_page", stored);
    app->open_notebook("book01", 0);
    ASSERT_TRUE(app->note);
    EXPECT_EQ(note().last_page, expected);
  }
}

TEST_F(NotebookTest, NamesThatLeaveTheProgramFolderOpenNothing) {
  // Covers an empty name, the parent folder itself, and names with a separator. Each must leave
  // both the notebook and the view list empty.
  for (const char* name : {"", "..", "a/b", "../up"}) {
    app->open_notebook(name, 0);
    EXPECT_FALSE(app->note) << name;
  }
  EXPECT_TRUE(app->views.empty());
}

// Needs no application or fixture: the HTML functions work from a plain c_note and return lines of
// text.
TEST(NotebookHtml, NumbersLinksAndEscapedNames) {
  // Numbers are padded to at least three digits and never cut, so 7 becomes 007 and 1000 keeps all
  // four.
  const std::pair<int, const char*> numbers[] = {{0, "000"}, {7, "007"},   {12, "012"},  {99, "099"},
                                                 {100, "100"}, {999, "999"}, {1000, "1000"}};
  for (const auto& [page, text] : numbers) EXPECT_EQ(page_number_text(page), text);

  c_note note;
  note.name = "a&b";
  note.last_page = 0;
  // Page 0 has no prev link, while the next link is written even though the last page is 0. The &
  // of the name is escaped in both the link and the image source.
  EXPECT_EQ(text_of(page_html_lines(note, 0)),
            "<html><head><meta charset=\"utf-8\"><title></title></head><body>\r\n"
            "<a href=\"a&amp;b_001.html\">next</a><br>\r\n"
            "<img src=\"a&amp;b_000.jpg\">\r\n"
            "</body></html>\r\n");
  // Index 2 is the next link here because a page above 0 has its prev link on the line before.
  EXPECT_EQ(page_html_lines(note, 999)[2], "<a href=\"a&amp;b_1000.html\">next</a><br>");
  EXPECT_EQ(thumbnail_list_html_lines(note)[0], "<html><head><meta charset=\"utf-8\"><title>a&amp;b</title></head><body>");
  EXPECT_EQ(notebook_index_html_lines(note)[3], "<frame name=\"main\" src=\"html/a&amp;b_000.html\">");
}

}  // namespace
