#include "platform/gui/vcl/menu_rows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <map>

#include "platform/gui/gui_internal.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/menu_qt.h"

namespace paint::vcl {

using gui::send_toolkit_key;

namespace {

struct menu_rows {
  std::vector<QPointer<QMenuBar>> bars;  // top row first; the first is kept while the form has a menu
  std::vector<QPointer<QMenu>> menus;    // the drop-downs, in order
  int width = -1;                        // the client width the rows were laid out for
  int height = 0;                        // of all rows
  // The widget that had the keyboard before a row took it, which gets it back
  // when keyboard mode ends.
  QPointer<QWidget> focus_before;
  // Ends keyboard mode on a click anywhere but on the bar, while it lasts.
  QPointer<QObject> click_watch;
  // The menu changed while a drop-down was open: the bar is made again when
  // it closes.
  bool change_waiting = false;
};

std::map<const TForm*, menu_rows>& all_rows() {
  static auto* rows = new std::map<const TForm*, menu_rows>;
  return *rows;
}

menu_rows* rows_of(const TForm* f) {
  auto it = all_rows().find(f);
  return it == all_rows().end() ? nullptr : &it->second;
}

bool is_row(const menu_rows& m, const QObject* o) {
  return o && std::any_of(m.bars.begin(), m.bars.end(), [o](const QPointer<QMenuBar>& b) { return b == o; });
}

QMenuBar* row_holding(const menu_rows& m, QAction* a) {
  for (const auto& b : m.bars)
    if (b && b->actions().contains(a)) return b.data();
  return nullptr;
}

// The menu after (or before) `from` among the menus of all rows in order,
// wrapping at the ends and passing over hidden and disabled ones; null when
// `from` is none of them.
QAction* next_menu(const menu_rows& m, QAction* from, bool forward) {
  std::vector<QAction*> order;
  for (const auto& d : m.menus)
    if (d && d->menuAction()->isVisible()) order.push_back(d->menuAction());
  const auto at = std::find(order.begin(), order.end(), from);
  if (at == order.end()) return nullptr;
  const std::size_t n = order.size(), i = std::size_t(at - order.begin());
  for (std::size_t k = 1; k <= n; ++k) {
    QAction* a = order[forward ? (i + k) % n : (i + n - k) % n];
    if (a->isEnabled()) return a;
  }
  return nullptr;
}

// The menus of all rows in order that can be chosen now: shown and enabled.
std::vector<QAction*> choosable_menus(const menu_rows& m) {
  std::vector<QAction*> out;
  for (const auto& d : m.menus)
    if (d && d->menuAction()->isVisible() && d->menuAction()->isEnabled()) out.push_back(d->menuAction());
  return out;
}

// The access key of a title: the character after its "&" ("&&" is an "&").
QChar access_key(const QString& title) {
  for (qsizetype i = 0; i + 1 < title.size(); ++i) {
    if (title[i] != u'&') continue;
    if (title[i + 1] != u'&') return title[i + 1];
    ++i;
  }
  return {};
}

bool is_alt(const QEvent* e) {
  const int key = static_cast<const QKeyEvent*>(e)->key();
  return key == Qt::Key_Alt || key == Qt::Key_Meta;
}

// The row that has the keyboard, or null. A row has it only in keyboard
// mode: a menu of the bar highlighted, or a drop-down open from there.
QMenuBar* keyboard_row(const menu_rows& m) {
  QWidget* f = QApplication::focusWidget();
  return is_row(m, f) ? static_cast<QMenuBar*>(f) : nullptr;
}

// Ends keyboard mode: nothing highlighted, and the keyboard back where it
// was.
void end_keyboard_mode(menu_rows& m, QMenuBar* bar) {
  // Losing the keyboard, the row drops its highlight.
  QWidget* back = m.focus_before.data();
  if (!back || back->window() != bar->window()) back = bar->window();
  back->setFocus(Qt::MenuBarFocusReason);
}

// Keyboard mode on the menu: the row of the menu takes the keyboard and the
// menu is highlighted, as the pointer passing over it does, without opening.
QMenuBar* highlight_menu(menu_rows& m, QAction* menu) {
  QMenuBar* row = menu ? row_holding(m, menu) : nullptr;
  if (!row) return nullptr;
  // The row losing the keyboard drops its highlight.
  if (!row->hasFocus()) row->setFocus(Qt::MenuBarFocusReason);
  const QPoint at = row->actionGeometry(menu).center();
  QMouseEvent over(QEvent::MouseMove, QPointF(at), QPointF(row->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(row, &over);
  return row;
}

// The keys of a row in keyboard mode, and of the window it sits in.
//
// In the row: Esc, Alt and F10 end the mode; on a bar of several rows, Left
// and Right move the highlight through the menus of all rows, wrapping round.
// The rest is the row's own: Down or Enter opens the highlighted menu, an
// access key the menu of that key.
//
// In the window: the keys a row in keyboard mode does not use go no further
// (the menu has the keyboard), and Alt never starts the toolkit's own
// keyboard mode: Alt is the program's, and the bar is selected by the
// default handling of the key messages (F10, or Alt pressed alone where the
// program leaves it to that handling).
class row_keys : public QObject {
public:
  row_keys(const TForm* form, QMenuBar* bar) : QObject(bar), form_(form), bar_(bar) {}

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    menu_rows* m = rows_of(form_);
    if (!m) return false;
    if (watched != bar_) return window_event(*m, e);
    if (e->type() != QEvent::KeyPress || !bar_->hasFocus() || QApplication::activePopupWidget()) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Escape || key == Qt::Key_F10 || is_alt(e)) {
      end_keyboard_mode(*m, bar_);
      return true;
    }
    if (m->bars.size() < 2 || (key != Qt::Key_Left && key != Qt::Key_Right)) return false;
    return highlight_menu(*m, next_menu(*m, bar_->activeAction(), key == Qt::Key_Right)) != nullptr;
  }

private:
  bool window_event(const menu_rows& m, QEvent* e) {
    switch (e->type()) {
      case QEvent::ShortcutOverride:
        if (!is_alt(e)) return false;
        e->accept();
        return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return keyboard_row(m) != nullptr;
      default:
        return false;
    }
  }

  const TForm* form_;
  QMenuBar* bar_;
};

// A click anywhere but on the bar or a drop-down ends keyboard mode, as it
// ends the mode of the system's menus; the click itself goes on.
class click_watch : public QObject {
public:
  click_watch(const TForm* form, QObject* parent) : QObject(parent), form_(form) {}

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress || QApplication::activePopupWidget()) return false;
    menu_rows* m = rows_of(form_);
    if (!m || is_row(*m, watched)) return false;
    if (QMenuBar* row = keyboard_row(*m)) end_keyboard_mode(*m, row);
    return false;
  }

private:
  const TForm* form_;
};

// The bar's look: the toolkit's style highlights a menu of the bar only while
// it is open, so a menu highlighted in keyboard mode is drawn as the open one
// is.
class keyboard_mode_style : public QProxyStyle {
public:
  keyboard_mode_style() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarItem && item && (item->state & State_Selected) && widget && widget->hasFocus()) {
      QStyleOptionMenuItem open = *item;
      open.state |= State_Sunken;
      QProxyStyle::drawControl(element, &open, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

// Left and Right in an open drop-down open the next menu of all rows, as in
// a bar of one row: each row's own bar would keep them inside that row.
class drop_down_keys : public QObject {
public:
  drop_down_keys(const TForm* form, QMenu* menu) : QObject(menu), form_(form) {}

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
    auto* menu = qobject_cast<QMenu*>(watched);
    menu_rows* m = rows_of(form_);
    if (!menu || !m || m->bars.size() < 2) return false;
    // Right on an item with a submenu opens that submenu.
    if (QAction* a = menu->activeAction(); key == Qt::Key_Right && a && a->menu() && a->isEnabled()) return false;
    QAction* next = next_menu(*m, menu->menuAction(), key == Qt::Key_Right);
    QMenuBar* bar = next ? row_holding(*m, next) : nullptr;
    if (!bar) return false;
    // From the loop: this drop-down is inside its own key event.
    QPointer<QMenu> from(menu);
    QPointer<QAction> to(next);
    QMetaObject::invokeMethod(
        bar,
        [bar, from, to] {
          if (from) from->close();
          if (to) bar->setActiveAction(to);
        },
        Qt::QueuedConnection);
    return true;
  }

private:
  const TForm* form_;
};

// One style for every row, made once, living as long as the application.
QStyle* row_style() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new keyboard_mode_style;
    style->setParent(qApp);
  }
  return style;
}

QMenuBar* new_row(const TForm* form, QWidget* window) {
  auto* bar = new QMenuBar(window);
  bar->setStyle(row_style());
  auto* keys = new row_keys(form, bar);
  bar->installEventFilter(keys);
  // In front of the bar's own watch of the window (the last filter set runs
  // first).
  window->installEventFilter(keys);
  // Its sizes as shown, before it first shows.
  bar->ensurePolished();
  return bar;
}

void lay_out(const TForm* form, menu_rows& m, QWidget* window, int width) {
  m.width = width;
  if (m.bars.empty()) {
    m.bars.push_back(new_row(form, window));
    m.click_watch = new click_watch(form, m.bars.front());
    // Whatever had the keyboard when a row took it gets it back; clicks are
    // watched while a row has it.
    QObject::connect(qApp, &QApplication::focusChanged, m.bars.front(), [form](QWidget* old, QWidget* now) {
      menu_rows* r = rows_of(form);
      if (!r) return;
      const bool was = is_row(*r, old), is = is_row(*r, now);
      if (is && !was) r->focus_before = old;
      if (is != was && r->click_watch) {
        if (is) qApp->installEventFilter(r->click_watch);
        else qApp->removeEventFilter(r->click_watch);
      }
    });
  }
  for (auto& bar : m.bars)
    for (QAction* a : bar->actions()) bar->removeAction(a);
  std::size_t row = 0;
  for (auto& menu : m.menus) {
    if (!menu) continue;
    QAction* a = menu->menuAction();
    m.bars[row]->addAction(a);
    if (width > 0 && m.bars[row]->actions().size() > 1 && m.bars[row]->sizeHint().width() > width) {
      m.bars[row]->removeAction(a);
      if (++row == m.bars.size()) m.bars.push_back(new_row(form, window));
      m.bars[row]->addAction(a);
    }
  }
  while (m.bars.size() > row + 1) {
    delete m.bars.back().data();
    m.bars.pop_back();
  }
  m.height = 0;
  for (auto& bar : m.bars) {
    // A menu wider than the window alone in its row is cut by the window's
    // edge rather than hidden behind an extension button.
    const QSize hint = bar->sizeHint();
    const int h = hint.height();
    bar->setGeometry(0, m.height, std::max(width, hint.width()), h);
    bar->show();
    m.height += h;
  }
}

void drop_menus(menu_rows& m) {
  // A drop-down may be open at the moment (its item changed the menu).
  for (auto& menu : m.menus)
    if (menu) menu->deleteLater();
  m.menus.clear();
}

}  // namespace

void set_menu_rows(const TForm* form, QWidget* window, const std::vector<QMenu*>& menus, int width) {
  menu_rows& m = all_rows()[form];
  drop_menus(m);
  m.change_waiting = false;
  for (QMenu* menu : menus) {
    menu->installEventFilter(new drop_down_keys(form, menu));
    m.menus.push_back(menu);
  }
  lay_out(form, m, window, width);
  // A change that waited for a drop-down is made once it has closed: from
  // the loop, as the drop-down is still closing then and the next may be
  // opening (Left and Right go from one to the next). The first row lives as
  // long as the form's menu does, and the calls go with it.
  QMenuBar* first = m.bars.front();
  for (QMenu* menu : menus)
    QObject::connect(menu, &QMenu::aboutToHide, first, [form, first] {
      QMetaObject::invokeMethod(
          first,
          [form] {
            menu_rows* r = rows_of(form);
            if (!r) return;
            // A drop-down that closed on a chosen item, or on a click
            // elsewhere, leaves nothing highlighted: keyboard mode is over.
            // (Esc leaves its menu highlighted, and the mode goes on.)
            QMenuBar* row = keyboard_row(*r);
            if (row && !QApplication::activePopupWidget() && !row->activeAction()) end_keyboard_mode(*r, row);
            if (r->change_waiting) const_cast<TForm*>(form)->MenuChanged();
          },
          Qt::QueuedConnection);
    });
}

void menu_bar_key(const TForm* form, int ch) {
  menu_rows* m = rows_of(form);
  // The window menu (Alt+Space) is not one of ours.
  if (!m || ch == ' ' || QApplication::activePopupWidget()) return;
  const std::vector<QAction*> menus = choosable_menus(*m);
  QAction* to = nullptr;
  if (ch == 0) {
    to = menus.empty() ? nullptr : menus.front();
  } else {
    const QChar typed = QChar(char16_t(ch)).toUpper();
    for (QAction* a : menus)
      if (access_key(a->text()).toUpper() == typed) {
        to = a;
        break;
      }
  }
  QMenuBar* row = highlight_menu(*m, to);
  // A menu opened from the keyboard shows with its first item chosen.
  if (row && ch != 0) send_toolkit_key(row, Qt::Key_Down);
}

bool defer_menu_change(const TForm* form) {
  menu_rows* m = rows_of(form);
  if (!m) return false;
  const bool open = menu_opening() || std::any_of(m->menus.begin(), m->menus.end(), [](const QPointer<QMenu>& d) {
                      return d && d->isVisible();
                    });
  if (open) m->change_waiting = true;
  return open;
}

int menu_rows_height(const TForm* form, QWidget* window, int width) {
  menu_rows* m = rows_of(form);
  if (!m) return 0;
  if (width != m->width && window) lay_out(form, *m, window, width);
  return m->height;
}

void drop_menu_rows(const TForm* form) {
  if (menu_rows* m = rows_of(form)) {
    drop_menus(*m);
    for (auto& bar : m->bars) delete bar.data();
  }
  all_rows().erase(form);
}

}  // namespace paint::vcl
