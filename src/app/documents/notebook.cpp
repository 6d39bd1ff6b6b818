/*
 * Keeps a notebook's pages as pictures on disk and turns between them. Page turns meet in
 * notebook_go_to_page, which saves the page being left if it was modified, opens or creates the
 * target's picture and closes the old page's views last. open_notebook puts the previous notebook
 * away through that same function before it builds the next one. The HTML functions build their
 * lines from the note alone, and small writers save them. picture_closed makes the pages drop
 * their pointer to a picture that has gone.
 */
#include "app/documents/notebook.h"

#include <algorithm>

#include "app/app_access.h"
#include "app/documents/document_save.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "base/text/html_text.h"
#include "base/settings/param_registry.h"
#include "base/text/string_list.h"
#include "base/settings/tool_params.h"
#include "platform/core/debug.h"
#include "platform/core/paths.h"
#include "formats/image_export.h"
#include "picture/pic.h"
#include "platform/core/files.h"
#include "sgui/dialogs/file_dialogs.h"
#include "sgui/ui_mgr.h"

namespace paint {

namespace {

constexpr int kHtmlScaleParam = 30409;  // percent
constexpr int kPageWidthParam = 30410, kPageHeightParam = 30411, kPageResolutionParam = 30418;

std::string page_file_name(const c_note& note, int page) { return note.name + "_" + page_number_text(page); }

void save_lines(const std::vector<std::string>& lines, const std::string& path) {
  c_string_list list;
  for (const std::string& line : lines) list.add(line);
  list.save_to_file(path);
}

// The two folders are made first because the JPEG files and the page file go into them.
void save_page(c_paint_app* app, const c_note& note, int page, Pic* picture) {
  ForceDirectories(note.folder + "/html");
  ForceDirectories(note.folder + "/thumbnail");
  save_picture_by_extension(app, picture, note.page_psd_path(page));
  // The parameter is a percentage and the result is cut to whole pixels: a width of 1001 at 50
  // percent gives 500.
  const double scale = get_param_double(kHtmlScaleParam);
  save_picture_image(note.page_jpeg_path(page), picture, int(picture->width * scale * 0.01),
                     int(picture->height * scale * 0.01), 90);
  save_picture_image(note.page_thumbnail_path(page), picture, picture->width / 8, picture->height / 8, 90);
  // The whole list is rewritten, with one entry for each page from 0 to last_page.
  write_thumbnail_list_html(note);
  write_page_html(note, page);
}

Pic* new_page_picture(c_paint_app* app, const c_note& note, int page) {
  Pic* picture = new_canvas(get_param_int(kPageWidthParam), get_param_int(kPageHeightParam),
                            get_param_int(kPageResolutionParam), app->new_form.name);
  if (picture) save_picture_by_extension(app, picture, note.page_psd_path(page));
  return picture;
}

// Through the window manager when the view sits in one of its windows (which
// takes its tab out), else straight to the application.
void close_page_view(c_paint_app* app, c_view* view) {
  c_ui_mgr* ui = get_ui_mgr();
  if (ui && ui->find_form_of_view(view)) {
    ui->close_view(view);
    return;
  }
  // Cleared before the close, so that the view is no longer the active one while it goes away.
  if (app->active_view == view) app->set_active_view(nullptr);
  app->close_view(view);
}

}  // namespace

// Only addresses are compared; the picture itself is not read, so it may already be on its way
// out.
void c_note::forget_picture(const Pic* picture) {
  for (const std::unique_ptr<c_page>& page : pages)
    if (page->picture == picture) page->picture = nullptr;
}

void c_paint_app::picture_closed(Pic* picture) {
  if (note) note->forget_picture(picture);
}

std::string c_note::page_psd_path(int page) const { return folder + "/" + page_file_name(*this, page) + ".psd"; }
std::string c_note::page_jpeg_path(int page) const {
  return folder + "/html/" + page_file_name(*this, page) + ".jpg";
}
std::string c_note::page_thumbnail_path(int page) const {
  return folder + "/thumbnail/" + page_file_name(*this, page) + "s.jpg";
}
std::string c_note::page_html_path(int page) const {
  return folder + "/html/" + page_file_name(*this, page) + ".html";
}

// The size test also guards the unsigned subtraction: for "1000", the next link of page 999, 3 - 4
// would wrap to a huge count.
std::string page_number_text(int page) {
  std::string text = std::to_string(page);
  if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
  return text;
}

// Links carry the escaped name while the files on disk carry the raw one; a browser undoes the
// escaping, so "A&amp;B" in a link still finds the file of "A&B".
std::vector<std::string> page_html_lines(const c_note& note, int page) {
  const std::string name = html_escape(note.name);
  std::vector<std::string> lines = {"<html><head><meta charset=\"utf-8\"><title></title></head><body>"};
  if (page > 0) lines.push_back("<a href=\"" + name + "_" + page_number_text(page - 1) + ".html\">prev</a>");
  // The last page links on too, to a page that is never written.
  lines.push_back("<a href=\"" + name + "_" + page_number_text(page + 1) + ".html\">next</a><br>");
  lines.push_back("<img src=\"" + name + "_" + page_number_text(page) + ".jpg\">");
  lines.push_back("</body></html>");
  return lines;
}

std::vector<std::string> thumbnail_list_html_lines(const c_note& note) {
  const std::string name = html_escape(note.name);
  std::vector<std::string> lines = {"<html><head><meta charset=\"utf-8\"><title>" + name + "</title></head><body>"};
  for (int i = 0; i <= note.last_page; i++) {
    const std::string file = name + "_" + page_number_text(i);
    lines.push_back("<a href=\"html/" + file + ".html\" target=\"main\">");
    lines.push_back("<img src=\"thumbnail/" + file + "s.jpg\"></a>");
  }
  lines.push_back("</body></html>");
  return lines;
}

// The frame name "main" must match the target of the links in the thumbnail list, or a clicked
// thumbnail would not open in the right-hand frame.
std::vector<std::string> notebook_index_html_lines(const c_note& note) {
  const std::string name = html_escape(note.name);
  return {
      "<html><head><meta charset=\"utf-8\"><title>" + name + "</title></head>",
      "<frameset cols=\"20%,80%\">",
      "<frame name=\"thumbnail\" src=\"" + name + ".html\" scrolling=\"AUTO\">",
      "<frame name=\"main\" src=\"html/" + name + "_000.html\">",
      "</frameset></html>",
  };
}

void write_page_html(const c_note& note, int page) { save_lines(page_html_lines(note, page), note.page_html_path(page)); }

void write_thumbnail_list_html(const c_note& note) {
  save_lines(thumbnail_list_html_lines(note), note.folder + "/" + note.name + ".html");
}

void write_notebook_index_html(const c_note& note) {
  save_lines(notebook_index_html_lines(note), note.folder + "/index.html");
}

// "." and ".." are refused by name because they would resolve to the program folder itself or to
// its parent.
bool is_valid_notebook_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && is_valid_file_name(name);
}

void notebook_go_to_page(c_paint_app* app, int page) {
  c_note* note = app ? app->note.get() : nullptr;
  if (!note || page < 0 || page >= c_note::page_count) return;
  // Reading a page's file handles input under its progress window, and a
  // page key typed then would start a second turn inside this one: both
  // pages would stay open, and the page shown would not be the active one.
  if (note->turning) return;
  note->turning = true;
  // The destructor clears the flag on every way out, an exception while opening or saving
  // included; a flag left set would block all later turns.
  struct end_turn {
    c_note* note;
    ~end_turn() { note->turning = false; }
  } turn{note};
  // On the first turn active_page is -1, so there is no old page to save or close.
  const int old = note->active_page;
  c_page* old_page = old >= 0 ? note->pages[size_t(old)].get() : nullptr;
  Pic* old_picture = old_page ? old_page->picture : nullptr;
  if (old_picture && get_active_pic() && !is_picture_unmodified(old_picture)) save_page(app, *note, old, old_picture);

  // This comes after save_page, so the list just written ends at the earlier highest page: going
  // from 3 to a first visit of 4 lists 0 to 3, and 4 joins when a page is next saved.
  note->last_page = std::max(note->last_page, page);
  note->active_page = page;
  c_page* target = note->pages[size_t(page)].get();
  if (!target->picture) {
    const std::string psd = note->page_psd_path(page);
    target->picture = FileExists(psd) ? app->open_file(psd) : new_page_picture(app, *note, page);
  }

  // When the target is the active page, both pointers name the same record: its picture was kept
  // above, its views close here and it ends with no picture, so the next visit opens the file
  // again.
  if (old_page) {
    if (old_picture) {
      const std::vector<c_view*> views = app->views;  // closing changes the list
      for (c_view* view : views)
        if (c_view_picture(view) == old_picture) close_page_view(app, view);
    }
    old_page->picture = nullptr;
  }
}

void c_paint_app::open_notebook(const std::string& name, int page) {
  if (!is_valid_notebook_name(name)) {
    dputs("notebook name refused: " + name);
    return;
  }
  c_config_file* settings = get_config_file();
  if (note) {
    if (settings) {
      // The keys begin with the notebook's name, as in "book01.active_page", so each notebook
      // keeps its own position.
      settings->set_int(note->name + ".active_page", note->active_page);
      settings->set_int(note->name + ".last_page", note->last_page);
    }
    // A turn to the page already active saves it if modified and closes its views. It has to run
    // before the reset, which destroys the page records.
    notebook_go_to_page(this, note->active_page);
    note.reset();
  }
  auto opened = std::make_unique<c_note>();
  // -1 asks for the page stored at the last close.
  if (page == -1) page = config_get_int_in(settings, name + ".active_page", 0, 0, c_note::page_count - 1);
  opened->folder = get_kv_dir() + "/" + name;
  // The stored highest page bounds the thumbnail list: a value outside the
  // notebook (an edited settings file) would list pages that cannot exist.
  opened->last_page = std::clamp(config_get_int(settings, name + ".last_page", 0), 0, c_note::page_count - 1);
  if (!DirectoryExists(opened->folder)) ForceDirectories(opened->folder);
  opened->name = name;
  // All records are made up front, so any index that notebook_go_to_page accepts has an entry in
  // pages.
  for (int i = 0; i < c_note::page_count; i++) {
    auto record = std::make_unique<c_page>();
    record->index = i;
    record->note = opened.get();
    opened->pages.push_back(std::move(record));
  }
  // The note must be in place before the turn, which works on the application's notebook and not
  // on a local one.
  note = std::move(opened);
  notebook_go_to_page(this, page);
  write_notebook_index_html(*note);
}

// No bounds are checked here: from page 0 this asks for -1, which notebook_go_to_page ignores.
void c_paint_app::prev_page() {
  if (note) notebook_go_to_page(this, note->active_page - 1);
}

void c_paint_app::next_page() {
  if (note) notebook_go_to_page(this, note->active_page + 1);
}

// Without a settings file there is no stored page to resume, so page 0 is named outright.
void c_paint_app::open_start_notebook() {
  if (c_config_file* settings = get_config_file())
    open_notebook(settings->get_string("active_note", "book01"), -1);
  else
    open_notebook("book01", 0);
}

}  // namespace paint
