/*
 * Turns the tree of menu items into Qt menus and carries choices back to the items. make_qmenu and
 * fill_qmenu call each other to build the nested levels, and a level is filled again each time its
 * menu is about to show. A chosen item does not run its handler inside Qt's signal: post_click
 * files it under a number, the number travels in a CM_MENU_CLICK message, and run_menu_click looks
 * it up. In the other direction a changed item climbs to its root in Changed, and the main menu
 * found there tells the forms that show it.
 */
#include "platform/gui/vcl/menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <map>

#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/menu_qt.h"
#include "platform/gui/vcl/vcl_internal.h"

namespace paint::vcl {
namespace {

// The item can be destroyed between the choice and the run, so the pointer is used only after the
// guard says it is alive.
struct pending_click {
  TMenuItem* item;
  TObjectGuard guard;
};
// Allocated and never freed, so no destructor at program exit can take the map away while it is
// still in use.
std::map<WPARAM, pending_click>& g_clicks = *new std::map<WPARAM, pending_click>;
WPARAM g_last_click_id = 0;
// Counts nested Popup calls. Clicks made while it is above 0 wait in g_deferred until the
// outermost Popup ends.
int g_popup_depth = 0;
// Inside the OnClick that runs as a drop-down opens.
int g_opening = 0;
std::vector<WPARAM>& g_deferred = *new std::vector<WPARAM>;

void post_click(TMenuItem* item) {
  WPARAM id = ++g_last_click_id;
  g_clicks.emplace(id, pending_click{item, TObjectGuard(item)});
  if (g_popup_depth > 0) g_deferred.push_back(id);
  else PostMessageA(Application->Handle(), CM_MENU_CLICK, id, 0);
}

QString caption_text(const TMenuItem* item) {
  QString s = QString::fromStdString(item->Caption());
  if (!item->ShortCutText().empty()) s += "\t" + QString::fromStdString(item->ShortCutText());
  return s;
}

}  // namespace

bool menu_opening() { return g_opening > 0; }

// The entry is copied and erased before Click runs, so an id runs at most once, even when the
// handler throws or runs a message loop. An unknown id does nothing.
void run_menu_click(WPARAM id) {
  auto it = g_clicks.find(id);
  if (it == g_clicks.end()) return;
  pending_click c = it->second;
  g_clicks.erase(it);
  if (c.guard.Alive()) c.item->Click();
}

// Rebuilds one level from the items as they are now; hidden items leave no trace. An item with
// sub-items gets no triggered connection: its OnClick runs from make_qmenu as the submenu opens.
void fill_qmenu(QMenu* menu, TMenuItem* item) {
  menu->clear();
  TObjectGuard alive(item);
  for (int i = 0; alive.Alive() && i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    if (!child->Visible()) continue;
    if (child->IsLine()) {
      menu->addSeparator();
      continue;
    }
    if (child->Count() > 0) {
      QMenu* sub = make_qmenu(child, menu);
      sub->setTitle(caption_text(child));
      QAction* a = menu->addMenu(sub);
      a->setEnabled(child->Enabled());
      continue;
    }
    QAction* a = menu->addAction(caption_text(child));
    a->setEnabled(child->Enabled());
    if (child->Checked()) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    TObjectGuard g(child);
    QObject::connect(a, &QAction::triggered, [child, g] {
      if (g.Alive()) post_click(child);
    });
  }
}

QMenu* make_qmenu(TMenuItem* item, QWidget* parent) {
  auto* menu = new QMenu(parent);
  TObjectGuard g(item);
  // The item's OnClick runs as its submenu opens, then the submenu shows the
  // items as they are now.
  QObject::connect(menu, &QMenu::aboutToShow, [menu, item, g] {
    if (!g.Alive()) return;
    // menu_opening() answers true just while this handler runs. The handler may free the item,
    // hence the second guard test before the refill.
    ++g_opening;
    guarded(item, [&] { item->Click(); });
    --g_opening;
    if (g.Alive()) fill_qmenu(menu, item);
  });
  fill_qmenu(menu, item);
  return menu;
}

// Hidden items and lines are left out, so positions can differ from the item's index: with item 1
// hidden, item 2 is menus[1].
std::vector<QMenu*> make_menu_bar_menus(TMenuItem* root, QWidget* parent) {
  std::vector<QMenu*> menus;
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* top = root->Items(i);
    if (!top->Visible() || top->IsLine()) continue;
    QMenu* sub = make_qmenu(top, parent);
    sub->setTitle(caption_text(top));
    sub->menuAction()->setEnabled(top->Enabled());
    menus.push_back(sub);
  }
  return menus;
}

}  // namespace paint::vcl

using namespace paint::vcl;

// --- TMenuItem --------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

// BeginDestroy comes first so that Changed stays silent while the tree comes down. Each deleted
// child removes itself from items_ through its own parent_, which is what ends the loop.
TMenuItem::~TMenuItem() {
  BeginDestroy();
  while (!items_.empty()) delete items_.back();
  if (parent_) parent_->Remove(this);
}

void TMenuItem::SetCaption(const std::string& c) {
  if (c == caption_) return;
  caption_ = c;
  Changed();
}

void TMenuItem::SetChecked(bool c) {
  if (c == checked_) return;
  checked_ = c;
  Changed();
}

void TMenuItem::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  Changed();
}

void TMenuItem::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed();
}

void TMenuItem::SetShortCutText(const std::string& s) {
  if (s == shortcut_) return;
  shortcut_ = s;
  Changed();
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item || item == this) return;
  // An item has one parent at a time. The index counts after this removal: moving the first of
  // three items to 2 within the same parent leaves two, so it ends up last.
  if (item->parent_) item->parent_->Remove(item);
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  Changed();
}

// Only detaches the item; it is not freed, unlike in Clear.
void TMenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) throw EMenuError("Menu index out of range");
  Remove(items_[std::size_t(index)]);
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
  Changed();
}

void TMenuItem::Clear() {
  while (!items_.empty()) delete items_.back();
  Changed();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

void TMenuItem::Click() {
  FireEvent(OnClick, this);
}

// Only a root item has menu_ set, so a tree that belongs to no menu gives null and its changes are
// reported to nobody.
TMenu* TMenuItem::RootMenu() const {
  const TMenuItem* i = this;
  while (i->parent_) i = i->parent_;
  return i->menu_;
}

void TMenuItem::Changed() {
  if (Destroying()) return;
  if (TMenu* m = RootMenu(); m && !m->Destroying()) m->ItemsChanged(this);
}

// --- menus -------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }

TMenu::~TMenu() {
  BeginDestroy();
  delete items_;
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

TMainMenu::~TMainMenu() {
  BeginDestroy();
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Menu() == this) Screen->Forms(i)->SetMenu(nullptr);
}

void TMainMenu::ItemsChanged(TMenuItem* item) {
  if (item != Items() && item->Parent() != Items()) return;
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Menu() == this) Screen->Forms(i)->MenuChanged();
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Popup(int X, int Y) {
  TObjectGuard alive(this);
  FireEvent(OnPopup, this);
  if (!alive.Alive()) return;
  // Built after OnPopup, so the handler's changes show. The QPointer turns null if the menu is
  // destroyed during the loop, which ends the loop and makes the delete below harmless.
  QPointer<QMenu> menu = make_qmenu_root(Items());
  ++g_popup_depth;
  menu->popup(QPoint(X, Y));
  // A modal track without idle: timers and painting go on.
  try {
    paint::run_message_loop([&] { return menu && menu->isVisible(); }, false);
  } catch (...) {
    --g_popup_depth;
    delete menu.data();
    throw;
  }
  delete menu.data();
  if (--g_popup_depth == 0) {
    auto ids = std::move(g_deferred);
    g_deferred.clear();
    for (WPARAM id : ids) PostMessageA(Application->Handle(), CM_MENU_CLICK, id, 0);
  }
}

namespace paint::vcl {

// Unlike make_qmenu it connects nothing to aboutToShow, so the root item's OnClick does not run.
// The menu has no parent: the caller deletes it.
QMenu* make_qmenu_root(TMenuItem* root) {
  auto* menu = new QMenu();
  fill_qmenu(menu, root);
  return menu;
}

}  // namespace paint::vcl

// Caption and handler are set before Add, so the parent's menu hears of one change. Without a
// parent the item has no owner and the caller must free it.
TMenuItem* add_menu_item(TMenuItem* parent, const std::string& caption, const TNotifyEvent& on_click) {
  auto* item = new TMenuItem(parent ? parent->Owner() : nullptr);
  item->SetCaption(caption);
  item->OnClick = on_click;
  if (parent) parent->Add(item);
  return item;
}
