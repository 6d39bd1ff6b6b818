// A row of small text tabs above one page at a time.
//
// Each tab shows one page control; selecting a tab hides the page of the
// previous one and gives the new page the area below the tabs. Adding pages
// selects none. The current tab is framed red, the others black.
#pragma once

#include <string>

#include "base/ptrvector.h"
#include "sgui/graphic_control2.h"
#include "sgui/win_control2.h"

namespace paint {

class s_page_ctrl;

class s_tab : public sgui::TGraphicControl2 {
public:
  s_tab(s_page_ctrl* owner, const std::string& caption, TWinControl* page, int tab_width);

  int tab_width;
  TWinControl* page;
  std::string caption;
  s_page_ctrl* page_ctrl;

  void Draw() override;
  // A click selects the tab.
  void LButtonDown(int x, int y, int keys) override;
};

class s_page_ctrl : public sgui::TWinControl2 {
public:
  explicit s_page_ctrl(TComponent* owner);

  ptrvector<s_tab> tabs;  // child windows, not owned here
  s_tab* current = nullptr;
  int tab_height = 16;

  // Null and nothing for a null page. Otherwise the page moves onto this
  // control, hidden, behind a new tab at the end.
  s_tab* AddPage(const std::string& caption, TWinControl* page, int tab_width);
  void Select(s_tab* tab);
  // Tabs left to right along the top, then the current page below them.
  void Arrange();

  void Draw() override {}
  void Resized() override { Arrange(); }

private:
  void PlacePage();
};

}  // namespace paint
