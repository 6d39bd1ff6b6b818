// The notebook: a named series of 1000 pages, each page one picture kept as a
// PSD file in the notebook's folder (program folder + "/" + name). Leaving a
// modified page saves it, renders its web JPEG and thumbnail, and rewrites a
// small static site for browsing the notebook: index.html (a frame set), the
// thumbnail list <name>.html, and one page file html/<name>_nnn.html with
// previous and next links per drawing page. Going to a page that has no file
// yet makes a new blank picture for it.
//
// Files, nnn = page_number_text(page):
//   <name>_nnn.psd                 the page's picture
//   html/<name>_nnn.jpg            its composite at parameter 30409 percent
//   thumbnail/<name>_nnns.jpg      its composite at 1/8 of each side
//   html/<name>_nnn.html           the page file
//   <name>.html, index.html        the thumbnail list and the frame set
// The HTML files are UTF-8 text with CR LF line ends; names in them are
// escaped.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace paint {

class Pic;
class c_note;
class c_paint_app;

class c_page {
public:
  virtual ~c_page() = default;
  int index = -1;
  // The page's open picture, or null. The application owns the picture; the
  // page forgets it when its last view closes, so that it never takes for
  // its own a picture opened later at the same address.
  Pic* picture = nullptr;
  c_note* note = nullptr;
};

class c_note {
public:
  static constexpr int page_count = 1000;

  // The page records only; their pictures are the application's.
  virtual ~c_note() = default;

  int active_page = -1;  // -1 before a page was shown
  std::vector<std::unique_ptr<c_page>> pages;
  std::string name;
  std::string folder;  // program folder + "/" + name
  int last_page = -1;  // the highest page visited
  // A page turn is under way (notebook_go_to_page).
  bool turning = false;

  // The page that shows the picture forgets it (its last view closed).
  void forget_picture(const Pic* picture);

  // folder + "/" + name + "_" + nnn + ".psd", and the other files of a page.
  std::string page_psd_path(int page) const;
  std::string page_jpeg_path(int page) const;
  std::string page_thumbnail_path(int page) const;
  std::string page_html_path(int page) const;
};

// The page index padded with zeros to three digits ("007", "012"); 100 and
// above as they are ("1000").
std::string page_number_text(int page);

// The lines of the three HTML files, and their writers (a file that cannot be
// written raises the string list's file error).
std::vector<std::string> page_html_lines(const c_note& note, int page);
std::vector<std::string> thumbnail_list_html_lines(const c_note& note);
std::vector<std::string> notebook_index_html_lines(const c_note& note);
void write_page_html(const c_note& note, int page);
void write_thumbnail_list_html(const c_note& note);
void write_notebook_index_html(const c_note& note);

// Goes to page a of the application's notebook: nothing without a notebook
// or for a page outside 0 … 999. When the active page's picture is modified
// (and some picture is active) the page is saved with its web image,
// thumbnail, thumbnail list and page file; the new page's picture is opened
// from its file or made blank and saved at once; then every view of the old
// page's picture closes. Going to the active page thus saves it and closes
// its views. One turn at a time: a turn asked for while one is under way
// (a key handled while a page's file is read under its progress window) is
// dropped.
void notebook_go_to_page(c_paint_app* app, int page);

// Whether the text can name a notebook: a plain folder name, so that the
// notebook's files stay inside the program folder.
bool is_valid_notebook_name(const std::string& name);

}  // namespace paint
