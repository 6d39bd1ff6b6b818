// The Script menu of the running program as a click on its title opens it:
// its menu scripts, or, when the program folder has none, one greyed line
// saying so rather than an empty box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <filesystem>
#include <string>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/ui_mgr.h"

namespace {

using namespace paint;

class ScriptMenuProgramTest : public kvtest::program_test {};

// What the drop-down of window 0's Script menu shows, once a click on its
// title opened it: a line per item ("-" for a separator, "(grey)" after a
// greyed caption); the drop-down is closed again.
std::vector<std::string> script_menu_lines() {
  std::vector<std::string> lines;
  QWidget* main = kvtest::widget_of(get_active_main_form()->Handle());
  QMenuBar* bar = main ? main->findChild<QMenuBar*>() : nullptr;
  QAction* title = nullptr;
  for (QAction* a : bar ? bar->actions() : QList<QAction*>())
    if (a->text() == "ｽｸﾘﾌﾟﾄ") title = a;
  if (!title) return {"no Script menu"};
  const QPointF at = bar->actionGeometry(title).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &press);
  kvtest::pump();
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return {"nothing opened"};
  // Only what the drop-down lays out: a separator it collapses has no place.
  for (QAction* a : menu->actions()) {
    if (!a->isVisible() || menu->actionGeometry(a).isEmpty()) continue;
    if (a->isSeparator())
      lines.push_back("-");
    else
      lines.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (grey)"));
  }
  menu->close();
  kvtest::pump();
  return lines;
}

TEST_F(ScriptMenuProgramTest, AProgramFolderWithNoScriptsShowsAGreyedLine) {
  std::vector<std::string> first, again;
  run([&] {
    first = script_menu_lines();
    again = script_menu_lines();
  });
  EXPECT_EQ(first, std::vector<std::string>{"(空) (grey)"});
  EXPECT_EQ(again, first);
}

TEST_F(ScriptMenuProgramTest, MenuScriptsShowWithoutTheGreyedLine) {
  std::filesystem::create_directories(dir.file("script/menu"));
  kvtest::write_file(dir.file("script/menu/list.txt"), "draw.kas run #tools/draw\nhello.kas hello #hello\n");
  std::vector<std::string> lines;
  run([&] { lines = script_menu_lines(); });
  EXPECT_EQ(lines, (std::vector<std::string>{"tools", "hello"}));
}

}  // namespace
