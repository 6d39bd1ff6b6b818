#include "platform/gui/vcl/menu_rows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>
#include <map>

#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/menu_qt.h"

namespace paint::vcl {

namespace {

struct menu_rows {
  std::vector<QPointer<QMenuBar>> bars;  // top row first; the first is kept while the form has a menu
  std::vector<QPointer<QMenu>> menus;    // the drop-downs, in order
  int width = -1;                        // the client width the rows were laid out for
  int height = 0;                        // of all rows
  // Keyboard mode that the arrows carried into another row than the one it
  // started in: that row's bar. The toolkit's own mode stays with the row it
  // started in, so ending the mode there is left to us.
  QPointer<QMenuBar> moved_to;
  // The widget that had the keyboard before a row took it, which gets it back
  // when the mode ends.
  QPointer<QWidget> focus_before;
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

bool is_alt(const QEvent* e) {
  const int key = static_cast<const QKeyEvent*>(e)->key();
  return key == Qt::Key_Alt || key == Qt::Key_Meta;
}

// Ends keyboard mode in a row it was carried into: nothing highlighted, and
// the keyboard back where it was.
void end_keyboard_mode(menu_rows& m, QMenuBar* bar) {
  m.moved_to = nullptr;
  // Losing the keyboard, the row drops its highlight.
  QWidget* back = m.focus_before.data();
  if (!back || back->window() != bar->window()) back = bar->window();
  back->setFocus(Qt::MenuBarFocusReason);
}

// Keyboard mode on a bar of several rows. Left and Right move the highlight
// through the menus of all rows; the row that gets it takes the keyboard, and
// its highlighted menu opens with Down or Enter as in any row. Esc, Alt and
// F10 end the mode there.
class row_keys : public QObject {
public:
  row_keys(const TForm* form, QMenuBar* bar) : QObject(bar), form_(form) {}

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* bar = qobject_cast<QMenuBar*>(watched);
    menu_rows* m = rows_of(form_);
    if (!bar || !m || QApplication::activePopupWidget()) return false;
    // A bar that has become one row again keeps the mode it was carried into.
    const bool moved = m->moved_to == bar;
    if (m->bars.size() < 2 && !moved) return false;
    switch (e->type()) {
      case QEvent::ShortcutOverride:
        // Alt here is ours: left to the toolkit, it would start its mode
        // again in every row.
        if (!moved || !is_alt(e)) return false;
        e->accept();
        return true;
      case QEvent::KeyRelease:
        if (!moved || !is_alt(e)) return false;
        end_keyboard_mode(*m, bar);
        return true;
      case QEvent::KeyPress:
        break;
      default:
        return false;
    }
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (moved && (key == Qt::Key_Escape || key == Qt::Key_F10 || is_alt(e))) {
      if (!is_alt(e)) end_keyboard_mode(*m, bar);
      return true;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
    QAction* to = next_menu(*m, bar->activeAction(), key == Qt::Key_Right);
    QMenuBar* row = to ? row_holding(*m, to) : nullptr;
    if (!row) return false;
    if (row != bar) {
      // The row losing the keyboard drops its highlight.
      row->setFocus(Qt::MenuBarFocusReason);
      m->moved_to = row;
    }
    // The pointer passing over a menu highlights it without opening it.
    const QPoint at = row->actionGeometry(to).center();
    QMouseEvent over(QEvent::MouseMove, QPointF(at), QPointF(row->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(row, &over);
    return true;
  }

private:
  const TForm* form_;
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

QMenuBar* new_row(const TForm* form, QWidget* window) {
  auto* bar = new QMenuBar(window);
  bar->installEventFilter(new row_keys(form, bar));
  // Its sizes as shown, before it first shows.
  bar->ensurePolished();
  return bar;
}

void lay_out(const TForm* form, menu_rows& m, QWidget* window, int width) {
  m.width = width;
  if (m.bars.empty()) {
    m.bars.push_back(new_row(form, window));
    // Whatever had the keyboard when a row took it gets it back.
    QObject::connect(qApp, &QApplication::focusChanged, m.bars.front(), [form](QWidget* old, QWidget* now) {
      if (menu_rows* r = rows_of(form); r && is_row(*r, now) && old && !is_row(*r, old)) r->focus_before = old;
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
            if (r && r->change_waiting) const_cast<TForm*>(form)->MenuChanged();
          },
          Qt::QueuedConnection);
    });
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
