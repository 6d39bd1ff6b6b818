/*
 * Implements the standard controls, some over a hosted Qt widget and some by painting on their own
 * canvas. A control with a widget keeps its own copy of the state, so its properties work before
 * CreateWnd makes the widget, and setters copy that state to the widget without letting it echo
 * back as a user action. What the user does takes the other path: the widget's signal updates the
 * stored state and posts CM_NOTIFY, and Dispatch fires the event later from the message loop. The
 * lambdas connected to widgets carry a guard, as a control can be gone when a signal arrives.
 */
#include "platform/gui/vcl/stdctrls.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>
#include <map>

#include "platform/gui/font.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/vcl_internal.h"

using namespace paint::vcl;

namespace {

// Posts a user notification to the control's window; it runs from the loop,
// outside the widget's own signal.
void post_notify(TWinControl* c, WPARAM code) {
  if (c->HandleAllocated()) PostMessageA(c->Handle(), CM_NOTIFY, code, 0);
}

// Gives null when the hosted widget is not a W. Callers test for it, as setters also run before
// CreateWnd.
template <class W>
W* widget_as(const TWinControl* c) {
  return qobject_cast<W*>(hosted_widget(c));
}

// The tab strip of a multi-line page control: tabs fill rows left to right,
// a new row starting where the next tab would not fit, so every tab stays
// reachable however narrow the control is. The rows turn like a drum so that
// the current tab's row is the one next to the page; the others keep their
// cyclic order above it.
class multi_row_tabs : public QWidget {
public:
  explicit multi_row_tabs(QWidget* parent) : QWidget(parent) {}

  std::function<void(int)> on_select;  // a press chose another tab

  // Neither this nor set_current calls on_select, which is kept for presses by the user.
  void set_tabs(const std::vector<std::string>& captions, int current) {
    captions_ = captions;
    current_ = current;
    update();
  }
  void set_current(int index) {
    current_ = index;
    update();
  }
  // A tab's size as the style draws it.
  QSize tab_size(const std::string& caption) const {
    QStyleOptionTab option;
    option.initFrom(this);
    option.text = QString::fromStdString(caption);
    option.shape = QTabBar::RoundedNorth;
    // The room the style keeps around a tab's text, as a tab bar asks it.
    const int h_space = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int v_space = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QSize text(fontMetrics().horizontalAdvance(option.text) + h_space, fontMetrics().height() + v_space);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, text, this);
  }
  // The height depends on the font and the style, so one sample letter stands for all captions.
  int row_height() const { return tab_size("X").height(); }
  // The tabs' rectangles for a strip this wide.
  std::vector<QRect> tab_rects(int width) const {
    // Works in two passes: the first finds each tab's x and row, the second its y, which needs the
    // total number of rows. At width 100, tabs of 40, 50 and 30 give x 0 and 40 in row 0, then 90
    // + 30 is too wide and the third starts row 1.
    std::vector<QRect> rects;
    std::vector<int> rows;
    int x = 0, row = 0;
    for (const std::string& c : captions_) {
      // A tab wider than the strip is cut to its width. With the x > 0 test below it gets a row of
      // its own and leaves no empty row before it.
      const int w = std::min(width, tab_size(c).width());
      if (x > 0 && x + w > width) {
        x = 0;
        ++row;
      }
      rects.emplace_back(x, 0, w, 0);
      rows.push_back(row);
      x += w;
    }
    const int count = row + 1;
    // With no current tab the last row counts as the current one, which leaves the rows in their
    // natural order.
    const int current_row = current_ >= 0 && current_ < int(rows.size()) ? rows[std::size_t(current_)] : row;
    const int h = row_height();
    for (std::size_t i = 0; i < rects.size(); ++i) {
      // Turns the rows so that the current one comes last. With 3 rows and the current tab in row
      // 0, row 0 is shown at (0 + 2 - 0) % 3 = 2, row 1 at 0 and row 2 at 1. Adding count - 1
      // keeps the value from going negative.
      const int shown = (rows[i] + count - 1 - current_row) % count;
      rects[i].setRect(rects[i].x(), shown * h, rects[i].width(), h);
    }
    return rects;
  }
  int strip_height(int width) const {
    const std::vector<QRect> rects = tab_rects(width);
    // QRect's bottom() is the last pixel inside, hence the - 1 here and the + 1 at the end. A
    // strip without tabs is still one row high.
    int bottom = row_height() - 1;
    for (const QRect& r : rects) bottom = std::max(bottom, r.bottom());
    return bottom + 1;
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    const std::vector<QRect> rects = tab_rects(width());
    for (std::size_t i = 0; i < rects.size(); ++i) {
      QStyleOptionTab option;
      option.initFrom(this);
      option.rect = rects[i];
      option.text = QString::fromStdString(captions_[i]);
      option.shape = QTabBar::RoundedNorth;
      if (int(i) == current_) option.state |= QStyle::State_Selected;
      painter.drawControl(QStyle::CE_TabBarTab, option);
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    // The same rectangles as in paintEvent, so a press hits the tab that is seen there.
    const std::vector<QRect> rects = tab_rects(width());
    for (std::size_t i = 0; i < rects.size(); ++i)
      if (rects[i].contains(e->position().toPoint()) && int(i) != current_) {
        // Set before on_select, so the callback finds the new tab current. The loop must end here:
        // the rows may have turned, and rects describes the old places.
        current_ = int(i);
        update();
        if (on_select) on_select(current_);
        return;
      }
  }

private:
  std::vector<std::string> captions_;
  int current_ = -1;
};

// A dynamic_cast, because the class has no Q_OBJECT macro and qobject_cast could not tell it from
// a plain QWidget.
multi_row_tabs* tab_rows_of(const TWinControl* c) { return dynamic_cast<multi_row_tabs*>(hosted_widget(c)); }

}  // namespace

// --- TButton ------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 75, 25);
  TabStop = true;
}

void TButton::CreateWnd() {
  TWinControl::CreateWnd();
  auto* b = new QPushButton(QString::fromStdString(Caption()));
  b->setFocusPolicy(Qt::StrongFocus);
  TObjectGuard g(this);
  // The click is only posted, so the OnClick handler may destroy the button without pulling it
  // away from under Qt's own signal code.
  QObject::connect(b, &QPushButton::clicked, [this, g] {
    if (g.Alive()) post_notify(this, NOTIFY_CLICK);
  });
  host_widget(this, b);
}

void TButton::TextChanged() {
  if (auto* b = widget_as<QPushButton>(this)) b->setText(QString::fromStdString(Caption()));
}

// The form gets the result before the handler runs, so the handler can still change it, for
// instance to keep a dialog open.
void TButton::Click() {
  if (ModalResult != 0)
    if (TForm* f = ParentForm()) f->ModalResult = ModalResult;
  TWinControl::Click();
}

void TButton::Dispatch(TMessage& m) {
  if (m.Msg == CM_NOTIFY && m.WParam == NOTIFY_CLICK) {
    Click();
    return;
  }
  TWinControl::Dispatch(m);
}

// --- TEdit --------------------------------------------------------------------------

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 121, 21);
  SetColor(clWindow);
  TabStop = true;
}

void TEdit::CreateWnd() {
  TWinControl::CreateWnd();
  auto* e = new QLineEdit(QString::fromStdString(TControl::Text()));
  TObjectGuard g(this);
  // textEdited reports typing only, not setText, so a text set by the program does not come back
  // through here.
  QObject::connect(e, &QLineEdit::textEdited, [this, g](const QString& t) {
    if (!g.Alive()) return;
    TControl::SetText(t.toStdString());
    post_notify(this, NOTIFY_CHANGE);
  });
  host_widget(this, e);
}

std::string TEdit::Text() const { return TControl::Text(); }

// A text equal to the stored one changes nothing and fires nothing. Otherwise OnChange fires
// before this returns, while for typing it is posted.
void TEdit::SetText(const std::string& s) {
  if (s == TControl::Text()) return;
  TControl::SetText(s);
  if (auto* e = widget_as<QLineEdit>(this)) {
    QSignalBlocker block(e);
    e->setText(QString::fromStdString(s));
  }
  Change();
}

void TEdit::Change() {
  FireEvent(OnChange, this);
}

void TEdit::Dispatch(TMessage& m) {
  if (m.Msg == CM_NOTIFY && m.WParam == NOTIFY_CHANGE) {
    Change();
    return;
  }
  TWinControl::Dispatch(m);
}

// --- TMemo --------------------------------------------------------------------------

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 185, 89);
  SetColor(clWindow);
  TabStop = true;
  lines_.OnChange = [this] { LinesChanged(); };
}

// The handler captures this, so it is taken off before the members go and a late change of the
// lines cannot reach a half-destroyed memo.
TMemo::~TMemo() { lines_.OnChange = nullptr; }

void TMemo::CreateWnd() {
  TWinControl::CreateWnd();
  auto* e = new QPlainTextEdit;
  // Filled before textChanged is connected, so the first text is not reported as a change by the
  // user.
  e->setPlainText(QString::fromStdString(lines_.Text()));
  e->setTabChangesFocus(!WantTabs);
  e->setReadOnly(ReadOnly);
  TObjectGuard g(this);
  QObject::connect(e, &QPlainTextEdit::textChanged, [this, g, e] {
    if (!g.Alive() || syncing_) return;
    // syncing_ breaks the circle between editor and lines: SetText below fires lines_.OnChange,
    // and LinesChanged returns at once instead of writing the text back and moving the user's
    // cursor.
    syncing_ = true;
    lines_.SetText(e->toPlainText().toStdString());
    syncing_ = false;
    post_notify(this, NOTIFY_CHANGE);
  });
  host_widget(this, e);
}

// Runs when the program changes the lines. OnChange fires directly, and also when there is no
// widget yet.
void TMemo::LinesChanged() {
  if (syncing_) return;
  if (auto* e = widget_as<QPlainTextEdit>(this)) {
    syncing_ = true;
    std::string t = lines_.Text();
    // One line break per line; the last one is not shown as an empty line.
    if (t.size() >= 2) t.resize(t.size() - 2);
    // The editor's line break is a single '\n', so the '\r' of each pair is dropped. Lines "a" and
    // "b" are stored as "a\r\nb\r\n", lose the last pair above and are shown as "a\nb".
    std::string plain;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (t[i] != '\r') plain += t[i];
    e->setPlainText(QString::fromStdString(plain));
    syncing_ = false;
  }
  FireEvent(OnChange, this);
}

void TMemo::Dispatch(TMessage& m) {
  if (m.Msg == CM_NOTIFY && m.WParam == NOTIFY_CHANGE) {
    FireEvent(OnChange, this);
    return;
  }
  TWinControl::Dispatch(m);
}

// --- TComboBox ----------------------------------------------------------------------

namespace {

// Runs OnDropDown before the list opens, so a handler can fill the items in time to be seen. The
// guard is asked twice because the handler may free the combo box.
class kv_combo : public QComboBox {
public:
  explicit kv_combo(TComboBox* c) : combo_(c), guard_(c) {}
  void showPopup() override {
    if (guard_.Alive()) {
      TComboBox* c = combo_;
      guarded(c, [&] { c->DropDown(); });
    }
    if (guard_.Alive()) QComboBox::showPopup();
  }

private:
  TComboBox* combo_;
  TObjectGuard guard_;
};

}  // namespace

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 145, 21);
  SetColor(clWindow);
  TabStop = true;
  items_.OnChange = [this] { ItemsChanged(); };
}

TComboBox::~TComboBox() { items_.OnChange = nullptr; }

void TComboBox::SetStyle(TComboBoxStyle s) {
  if (s == style_) return;
  style_ = s;
  if (auto* c = widget_as<QComboBox>(this)) {
    QSignalBlocker block(c);
    c->setEditable(style_ != csDropDownList);
    SyncWidget();
  }
}

void TComboBox::CreateWnd() {
  TWinControl::CreateWnd();
  auto* c = new kv_combo(this);
  c->setEditable(style_ != csDropDownList);
  c->setMaxVisibleItems(std::max(1, DropDownCount));
  TObjectGuard g(this);
  // activated comes from a choice by the user, not from setCurrentIndex, so SyncWidget cannot set
  // off a notification here.
  QObject::connect(c, &QComboBox::activated, [this, g, c](int index) {
    if (!g.Alive()) return;
    item_index_ = index;
    TControl::SetText(c->currentText().toStdString());
    post_notify(this, NOTIFY_CHANGE);
  });
  host_widget(this, c);
  SyncWidget();
  // Only an editable combo box has a line edit. A typed text that equals an item selects it; any
  // other text gives index -1.
  if (QLineEdit* e = c->lineEdit())
    QObject::connect(e, &QLineEdit::textEdited, [this, g](const QString& t) {
      if (!g.Alive()) return;
      TControl::SetText(t.toStdString());
      item_index_ = items_.IndexOf(t.toStdString());
      post_notify(this, NOTIFY_CHANGE);
    });
}

// Rebuilds the widget from the stored items, index and text. The text goes last, as
// setCurrentIndex puts the item's text, or nothing for -1, into the edit field.
void TComboBox::SyncWidget() {
  auto* c = widget_as<QComboBox>(this);
  if (!c) return;
  QSignalBlocker block(c);
  c->clear();
  for (const std::string& s : items_.Lines()) c->addItem(QString::fromStdString(s));
  c->setCurrentIndex(item_index_);
  if (style_ != csDropDownList && c->lineEdit()) c->lineEdit()->setText(QString::fromStdString(TControl::Text()));
}

// The selection is kept by position, not by text. With index 2 selected and the list cut to two
// items, nothing is selected any more.
void TComboBox::ItemsChanged() {
  if (item_index_ >= items_.Count()) item_index_ = -1;
  SyncWidget();
}

int TComboBox::ItemIndex() const { return item_index_; }

// An index outside the list counts as -1, which clears the text in either style. OnChange does not
// fire.
void TComboBox::SetItemIndex(int i) {
  if (i < -1 || i >= items_.Count()) i = -1;
  item_index_ = i;
  TControl::SetText(i >= 0 ? items_.Strings(i) : (style_ == csDropDownList ? std::string() : TControl::Text()));
  if (i < 0 && style_ != csDropDownList) TControl::SetText("");
  SyncWidget();
}

std::string TComboBox::Text() const { return TControl::Text(); }

// With items "A" and "B", setting "C" gives index -1 in both styles, but a drop-down list ends
// with an empty text while an editable box keeps "C". OnChange does not fire, unlike in TEdit.
void TComboBox::SetText(const std::string& s) {
  int i = items_.IndexOf(s);
  if (style_ == csDropDownList) {
    // A list only shows its items: a text that is none selects nothing.
    item_index_ = i;
    TControl::SetText(i >= 0 ? s : std::string());
  } else {
    item_index_ = i;
    TControl::SetText(s);
  }
  SyncWidget();
}

void TComboBox::DropDown() {
  FireEvent(OnDropDown, this);
}

void TComboBox::Dispatch(TMessage& m) {
  if (m.Msg == CM_NOTIFY && m.WParam == NOTIFY_CHANGE) {
    FireEvent(OnChange, this);
    return;
  }
  TWinControl::Dispatch(m);
}

// --- TLabel -------------------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 65, 17); }

void TLabel::SetTransparent(bool t) {
  transparent_ = t;
  Invalidate();
}

void TLabel::SetAutoSize(bool a) {
  auto_size_ = a;
  AdjustSize();
}

// Measures in a memory device context, so the label needs no window of its own, but the GUI must
// be running.
void TLabel::AdjustSize() {
  if (!auto_size_ || !gui_is_running()) return;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  SIZE s{0, 0};
  std::string t = Caption();
  // An empty caption is measured as one space: the label gets width 0 but keeps the height of a
  // line.
  GetTextExtentPoint32A(dc, t.empty() ? " " : t.c_str(), int(t.empty() ? 1 : t.size()), &s);
  // The old font goes back before the context is deleted, so the label's font is not left selected
  // in it.
  SelectObject(dc, old);
  DeleteDC(dc);
  SetBounds(Left(), Top(), t.empty() ? 0 : s.cx, s.cy);
}

void TLabel::TextChanged() {
  AdjustSize();
  Invalidate();
}

void TLabel::FontChanged() {
  AdjustSize();
  Invalidate();
}

void TLabel::Paint() {
  TCanvas* c = Canvas();
  if (!transparent_) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(RECT{0, 0, Width(), Height()});
  }
  c->Font()->Assign(*Font());
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  // A clear brush keeps the text from filling its own background, which would show on a
  // transparent label.
  c->Brush()->SetStyle(bsClear);
  int x = 0;
  if (Alignment != taLeftJustify) {
    int w = c->TextWidth(Caption());
    // For a label 100 wide and a text of 40, centred text starts at 30 and right-aligned text at
    // 60. A text wider than the label starts at a negative x.
    x = Alignment == taCenter ? (Width() - w) / 2 : Width() - w;
  }
  c->TextOut(x, 0, Caption());
}

// --- TPanel -------------------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 41); }

void TPanel::SetBevelInner(TBevelCut b) {
  inner_ = b;
  Realign();
  Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut b) {
  outer_ = b;
  Realign();
  Invalidate();
}

void TPanel::SetBevelWidth(int w) {
  bevel_width_ = std::max(1, w);
  Realign();
  Invalidate();
}

void TPanel::SetBorderWidth(int w) {
  border_width_ = std::max(0, w);
  Realign();
  Invalidate();
}

// Must take the same room as Paint draws. With a border of 3, bevels of 2 and only the outer one
// present, children lose 5 pixels on each side.
void TPanel::AdjustClientRect(RECT& r) {
  int inset = border_width_;
  if (outer_ != bvNone) inset += bevel_width_;
  if (inner_ != bvNone) inset += bevel_width_;
  r.left += inset;
  r.top += inset;
  r.right -= inset;
  r.bottom -= inset;
}

void TPanel::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(RECT{0, 0, Width(), Height()});
  RECT r{0, 0, Width(), Height()};
  // Each ring shrinks r by one pixel, so the next ring, the border and the inner bevel start
  // inside the last. A cut that is neither raised nor lowered draws nothing but still takes its
  // width.
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    for (int i = 0; i < bevel_width_; ++i) {
      if (cut == bvRaised) paint::draw_raised_frame(c, r.left, r.top, r.right, r.bottom);
      else if (cut == bvLowered) paint::draw_sunken_frame(c, r.left, r.top, r.right, r.bottom);
      r.left++, r.top++, r.right--, r.bottom--;
    }
  };
  bevel(outer_);
  r.left += border_width_, r.top += border_width_, r.right -= border_width_, r.bottom -= border_width_;
  bevel(inner_);
  if (ShowCaption && !Caption().empty()) {
    c->Font()->Assign(*Font());
    // Centred in the whole panel, not in what the bevels and the border leave.
    paint::draw_text_centered(c, RECT{0, 0, Width(), Height()}, Caption());
  }
}

// --- TGroupBox ----------------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 105); }

void TGroupBox::AdjustClientRect(RECT& r) {
  // A font height may be negative, which in GDI means the height of the characters without the
  // inner leading, so its size is taken.
  int th = std::abs(Font()->Height()) + 2;
  r.left += 2;
  r.top += th;
  r.right -= 2;
  r.bottom -= 2;
}

void TGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(RECT{0, 0, Width(), Height()});
  c->Font()->Assign(*Font());
  int th = c->TextHeight("0");
  // The frame starts at half the caption's height, so its top line runs through the middle of the
  // text. The two frames one pixel apart look like a groove; with a text height of 16 they start
  // at 8 and 9.
  paint::draw_sunken_frame(c, 0, th / 2, Width(), Height());
  paint::draw_raised_frame(c, 1, th / 2 + 1, Width() - 1, Height() - 1);
  if (!Caption().empty()) {
    // The caption is drawn last and on a solid background, which breaks the frame's top line
    // behind it.
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->TextOut(8, 0, Caption());
  }
}

// --- TScrollBox ---------------------------------------------------------------------

namespace {
// The bar is a child of the window's widget and goes when that does. The QPointer then turns null
// and bar_of answers as if there were no bar.
std::map<const TScrollBox*, QPointer<QScrollBar>>& g_scroll_bars = *new std::map<const TScrollBox*, QPointer<QScrollBar>>;

QScrollBar* bar_of(const TScrollBox* b) {
  auto it = g_scroll_bars.find(b);
  return it == g_scroll_bars.end() ? nullptr : it->second.data();
}
}  // namespace

TScrollBox::TScrollBox(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 41); }

int TScrollBox::ClientWidth() { return std::max(0, Width() - (bar_shown_ ? kBarWidth : 0)); }

// Scrolling moves the children themselves, so scroll_y_ is added back. A child of height 50 placed
// at 100 has Top 70 after scrolling by 30, and 70 + 50 + 30 still gives 150.
int TScrollBox::ContentHeight() const {
  int bottom = 0;
  for (int i = 0; i < ControlCount(); ++i)
    if (TControl* c = Controls(i); c->Visible()) bottom = std::max(bottom, c->Top() + c->Height() + scroll_y_);
  return bottom;
}

void TScrollBox::SetScrollPosition(int y) {
  // With content of 300 in a box of 100 the position stays within 0 to 200; content that fits
  // allows only 0.
  y = std::clamp(y, 0, std::max(0, ContentHeight() - Height()));
  int dy = y - scroll_y_;
  if (dy == 0) return;
  scroll_y_ = y;
  // Halfway through the loop some children have moved and others have not, so ContentHeight would
  // be wrong. The flag keeps UpdateScrollBar out, and DisableAlign keeps the alignment from
  // running for each child.
  updating_ = true;
  DisableAlign();
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    c->SetBounds(c->Left(), c->Top() - dy, c->Width(), c->Height());
  }
  EnableAlign();
  updating_ = false;
  if (QScrollBar* bar = bar_of(this)) {
    // Without the block, setValue would call SetScrollPosition again through valueChanged.
    QSignalBlocker block(bar);
    bar->setValue(scroll_y_);
  }
  Invalidate();
}

void TScrollBox::CreateWnd() {
  TCustomControl::CreateWnd();
  QWidget* host = window_widget(Handle());
  if (!host) return;
  auto* bar = new QScrollBar(Qt::Vertical, host);
  bar->hide();
  TObjectGuard g(this);
  QObject::connect(bar, &QScrollBar::valueChanged, [this, g](int v) {
    if (g.Alive()) guarded(this, [&] { SetScrollPosition(v); });
  });
  g_scroll_bars[this] = bar;
  UpdateScrollBar();
}

void TScrollBox::ControlsAligned() { UpdateScrollBar(); }

// Fits the bar to the content and the box after either changed. Content that fits again is first
// scrolled back to 0, since without a bar the user could not drag it back.
void TScrollBox::UpdateScrollBar() {
  if (updating_ || Destroying()) return;
  int content = ContentHeight();
  bool show = content > Height();
  if (!show && scroll_y_ > 0) SetScrollPosition(0);
  bool changed = show != bar_shown_;
  // Must be set before Realign below, because ClientWidth reads it to leave room for the bar.
  bar_shown_ = show;
  if (QScrollBar* bar = bar_of(this)) {
    QSignalBlocker block(bar);
    bar->setGeometry(Width() - kBarWidth, 0, kBarWidth, Height());
    bar->setRange(0, std::max(0, content - Height()));
    bar->setPageStep(std::max(1, Height()));
    bar->setSingleStep(16);
    bar->setValue(scroll_y_);
    bar->setVisible(show);
    if (show) bar->raise();
  }
  // The client area narrowed or widened: aligned children follow.
  if (changed) Realign();
}

void TScrollBox::Dispatch(TMessage& m) {
  if (m.Msg == WM_MOUSEWHEEL) {
    // One full wheel step is 120, so turning up by one scrolls back 32 pixels and turning down by
    // two goes on 64. SetScrollPosition stops at the ends.
    SetScrollPosition(scroll_y_ - GET_WHEEL_DELTA_WPARAM(m.WParam) / WHEEL_DELTA * 32);
    return;
  }
  TCustomControl::Dispatch(m);
  if (m.Msg == WM_WINDOWPOSCHANGED) UpdateScrollBar();
}

void TScrollBox::PaintWindow(HDC dc) {
  if (PaintBackground) TCustomControl::PaintWindow(dc);
}

// --- TSpeedButton -------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), glyph_(new TBitmap) {
  SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() { delete glyph_; }

// Assigns into the button's own bitmap, which the destructor frees; the pointer b is not kept.
void TSpeedButton::SetGlyph(TBitmap* b) {
  glyph_->Assign(b);
  Invalidate();
}

// A button of group 0 cannot stay down. In a group, raising the button is refused unless
// AllowAllUp is set, so a caller cannot count on SetDown(false).
void TSpeedButton::SetDown(bool d) {
  if (GroupIndex == 0) d = false;
  if (d == down_) return;
  // The group keeps one button down: only another button can take over.
  if (!d && !AllowAllUp) return;
  down_ = d;
  if (d) UpdateGroup();
  Invalidate();
}

void TSpeedButton::UpdateGroup() {
  if (!Parent() || GroupIndex == 0) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
        b && b != this && b->GroupIndex == GroupIndex && b->down_) {
      // Written directly, as SetDown(false) would refuse to raise the button when the group must
      // keep one down.
      b->down_ = false;
      b->Invalidate();
    }
}

void TSpeedButton::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
  if (b == mbLeft && Enabled()) {
    // pressed_ lasts only while the mouse button is held and changes just the look; down_ is the
    // lasting state of a grouped button.
    pressed_ = true;
    Invalidate();
  }
  TGraphicControl::MouseDown(b, s, x, y);
}

void TSpeedButton::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
  // Handlers run from the inherited MouseUp may free the button, so no member is touched before
  // the guard is asked.
  TObjectGuard alive(this);
  TGraphicControl::MouseUp(b, s, x, y);
  if (!alive.Alive() || b != mbLeft || !pressed_) return;
  pressed_ = false;
  Invalidate();
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  bool sunken = down_ || pressed_;
  // A button that stays down gets a lighter face, which tells it from one being pressed at the
  // moment.
  c->Brush()->SetColor(down_ && !pressed_ ? cl3DLight : clBtnFace);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(RECT{0, 0, Width(), Height()});
  if (!Flat || sunken) {
    if (sunken) paint::draw_sunken_frame(c, 0, 0, Width(), Height());
    else paint::draw_raised_frame(c, 0, 0, Width(), Height());
  }
  int off = sunken ? 1 : 0;
  int gw = glyph_->Empty() ? 0 : glyph_->Width();
  int tw = Caption().empty() ? 0 : c->TextWidth(Caption());
  // The 4 pixels between picture and text count only when both are there. A picture of 16 and a
  // text of 30 make 50, so in a raised button 80 wide the picture starts at 15.
  int total = gw + (gw && tw ? 4 : 0) + tw;
  int x = (Width() - total) / 2 + off;
  if (gw) {
    int y = (Height() - glyph_->Height()) / 2 + off;
    if (Enabled()) {
      glyph_->Transparent = true;
      c->Draw(x, y, glyph_);
    } else {
      // Greyed: the shape of the picture in the shadow colour.
      TColor key = glyph_->TransparentColor();
      COLORREF grey = ColorToRGB(clBtnShadow);
      for (int j = 0; j < glyph_->Height(); ++j) {
        const std::uint8_t* row = glyph_->ScanLine(j);
        // The row's bytes are blue, green, red, so they are taken in reverse for RGB. Pixels of
        // the transparent colour are skipped and the background stays.
        for (int i = 0; i < gw; ++i)
          if (TColor(RGB(row[4 * i + 2], row[4 * i + 1], row[4 * i])) != key) c->SetPixel(x + i, y + j, TColor(grey));
      }
    }
    x += gw + 4;
  }
  if (tw) {
    c->Font()->Assign(*Font());
    if (!Enabled()) c->Font()->SetColor(clGrayText);
    c->Brush()->SetStyle(bsClear);
    c->TextOut(x, (Height() - c->TextHeight(Caption())) / 2 + off, Caption());
  }
}

void TSpeedButton::Click() {
  // The group's state changes first; the handler sees the new Down.
  if (GroupIndex != 0) {
    if (!down_) SetDown(true);
    else if (AllowAllUp) SetDown(false);
  }
  TGraphicControl::Click();
}

// --- TProgressBar -------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 16); }

void TProgressBar::CreateWnd() {
  TWinControl::CreateWnd();
  auto* p = new QProgressBar;
  p->setTextVisible(false);
  host_widget(this, p);
  Sync();
}

// A maximum below the minimum counts as the minimum, since std::clamp needs its limits in order:
// with 10 and 5 the range is 10 to 10.
void TProgressBar::Sync() {
  if (auto* p = widget_as<QProgressBar>(this)) {
    p->setRange(min_, std::max(min_, max_));
    p->setValue(std::clamp(position_, min_, std::max(min_, max_)));
  }
}

void TProgressBar::SetMin(int v) {
  min_ = v;
  Sync();
}

void TProgressBar::SetMax(int v) {
  max_ = v;
  Sync();
}

// The stored value itself is limited to the range of the moment. In a range of 0 to 100, 150
// becomes 100, and a larger maximum set later does not bring 150 back, so the range should be set
// first.
void TProgressBar::SetPosition(int v) {
  position_ = std::clamp(v, min_, std::max(min_, max_));
  Sync();
}

// Paints at once instead of waiting for the message loop, so progress shows during work that does
// not return to the loop.
void TProgressBar::Repaint() {
  if (auto* p = widget_as<QProgressBar>(this)) p->repaint();
}

// --- TTabSheet and TPageControl -------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) { SetVisible(false); }

TTabSheet::~TTabSheet() {
  BeginDestroy();
  if (page_control_) page_control_->RemovePage(this);
}

// Null only takes the sheet out of its page control. RemovePage and AddPage set page_control_, so
// it is not set here.
void TTabSheet::SetPageControl(TPageControl* p) {
  if (p == page_control_) return;
  if (page_control_) page_control_->RemovePage(this);
  if (p) p->AddPage(this);
}

int TTabSheet::PageIndex() const {
  if (!page_control_) return -1;
  for (int i = 0; i < page_control_->PageCount(); ++i)
    if (page_control_->Pages(i) == this) return i;
  return -1;
}

void TTabSheet::TextChanged() {
  TWinControl::TextChanged();
  if (page_control_) page_control_->PagesChanged();
}

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 289, 193);
  TabStop = true;
}

TPageControl::~TPageControl() {
  BeginDestroy();
  // The sheets may outlive the control; with the pointer cleared their destructors do not call
  // back into it.
  for (TTabSheet* p : pages_) p->page_control_ = nullptr;
  pages_.clear();
}

void TPageControl::AddPage(TTabSheet* p) {
  pages_.push_back(p);
  p->page_control_ = this;
  p->SetParent(this);
  p->SetAlign(alClient);
  // The first page added becomes the active one. Later pages are hidden by ShowActive until they
  // are chosen.
  if (!active_) active_ = p;
  ShowActive();
  PagesChanged();
}

void TPageControl::RemovePage(TTabSheet* p) {
  auto it = std::find(pages_.begin(), pages_.end(), p);
  if (it == pages_.end()) return;
  int index = int(it - pages_.begin());
  pages_.erase(it);
  p->page_control_ = nullptr;
  // The page that moved into the freed place takes over, or the last one when there is none. Of
  // three pages, removing active page 1 activates the former page 2, and removing active page 2
  // activates page 1.
  if (active_ == p) active_ = pages_.empty() ? nullptr : pages_[std::size_t(std::min(index, PageCount() - 1))];
  if (!Destroying()) {
    ShowActive();
    PagesChanged();
  }
}

int TPageControl::ActivePageIndex() const {
  for (int i = 0; i < PageCount(); ++i)
    if (pages_[std::size_t(i)] == active_) return i;
  return -1;
}

void TPageControl::SetActivePageIndex(int i) { SetActivePage(i >= 0 && i < PageCount() ? Pages(i) : nullptr); }

// A sheet of another page control is refused; null is allowed and shows no page. The strip is
// updated without a notification, so OnChange is left to the user's choices.
void TPageControl::SetActivePage(TTabSheet* p) {
  if (p && p->page_control_ != this) return;
  active_ = p;
  ShowActive();
  if (auto* bar = widget_as<QTabBar>(this)) {
    QSignalBlocker block(bar);
    bar->setCurrentIndex(ActivePageIndex());
  }
  if (auto* rows = tab_rows_of(this)) rows->set_current(ActivePageIndex());
}

RECT TPageControl::TabRect(int index) const {
  QRect r;
  if (auto* rows = tab_rows_of(this)) {
    const std::vector<QRect> rects = rows->tab_rects(Width());
    if (index >= 0 && index < int(rects.size())) r = rects[std::size_t(index)];
  } else if (auto* bar = widget_as<QTabBar>(this)) {
    r = bar->tabRect(index);
  }
  if (r.isEmpty()) return RECT{0, 0, 0, 0};
  // QRect's right() and bottom() are the last pixels inside, while a RECT ends one past them: a
  // tab 50 wide at 0 has right() 49 and gives 50. An index without a tab gives an empty rectangle.
  return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void TPageControl::ShowActive() {
  for (TTabSheet* p : pages_) p->SetVisible(p == active_);
  Realign();
}

// Builds the whole strip again from pages_, for any added, removed or renamed page.
void TPageControl::PagesChanged() {
  if (auto* rows = tab_rows_of(this)) {
    std::vector<std::string> captions;
    for (TTabSheet* p : pages_) captions.push_back(p->Caption());
    rows->set_tabs(captions, ActivePageIndex());
    // A caption or a page more can change the number of rows.
    Realign();
    return;
  }
  auto* bar = widget_as<QTabBar>(this);
  if (!bar) return;
  // Removing and adding tabs changes the bar's current tab on the way. Unblocked, those signals
  // would switch active_ and post changes nobody made.
  QSignalBlocker block(bar);
  while (bar->count() > 0) bar->removeTab(0);
  for (TTabSheet* p : pages_) bar->addTab(QString::fromStdString(p->Caption()));
  bar->setCurrentIndex(ActivePageIndex());
}

void TPageControl::CreateWnd() {
  TWinControl::CreateWnd();
  // The tab strip sits at the top of the control's window; the pages fill
  // the rest.
  QWidget* host = window_widget(Handle());
  if (!host) return;
  TObjectGuard guard(this);
  // Serves both kinds of strip. QTabBar reports -1 when it has no current tab, so the index is
  // tested before it is used.
  auto select = [this, guard](int index) {
    if (!guard.Alive()) return;
    if (index >= 0 && index < PageCount()) {
      active_ = Pages(index);
      ShowActive();
    }
    post_notify(this, NOTIFY_CHANGE);
  };
  if (MultiLine) {
    auto* rows = new multi_row_tabs(host);
    rows->on_select = select;
    host_widget(this, rows);
    PagesChanged();
    Realign();
    return;
  }
  auto* bar = new QTabBar(host);
  bar->setExpanding(false);
  QObject::connect(bar, &QTabBar::currentChanged, select);
  host_widget(this, bar);
  // Pages added before the window existed reach the strip only now. The Realign after it replaces
  // a layout made with the fallback height of StripHeight.
  PagesChanged();
  Realign();
}

int TPageControl::StripHeight() const {
  if (auto* rows = tab_rows_of(this)) return rows->strip_height(Width());
  auto* bar = widget_as<QTabBar>(this);
  // Before CreateWnd there is no strip to ask, so a fixed height stands in.
  return bar ? bar->sizeHint().height() : 24;
}

RECT TPageControl::HostedWidgetRect() { return RECT{0, 0, Width(), StripHeight()}; }

// Besides taking the strip's height from the pages' area it places the strip, so the strip follows
// the control's width at each new layout.
void TPageControl::AdjustClientRect(RECT& r) {
  const int h = StripHeight();
  r.top += h;
  if (QWidget* w = hosted_widget(this)) w->setGeometry(0, 0, Width(), h);
}

void TPageControl::FontChanged() {
  TWinControl::FontChanged();
  // The rows' height, and with a multi-line strip their number, follow the
  // font: the pages move with the strip.
  Realign();
}

void TPageControl::Dispatch(TMessage& m) {
  if (m.Msg == CM_NOTIFY && m.WParam == NOTIFY_CHANGE) {
    FireEvent(OnChange, this);
    return;
  }
  TWinControl::Dispatch(m);
}

// --- TTimer -------------------------------------------------------------------------

namespace {
// The timer callback is static and gets only an id, so this map leads back to the object. An entry
// lives exactly as long as its timer runs.
std::map<UINT_PTR, TTimer*>& g_timer_objects = *new std::map<UINT_PTR, TTimer*>;
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { Update(); }

TTimer::~TTimer() {
  BeginDestroy();
  // With enabled_ off, Update only stops the timer and takes its entry out, so a later tick cannot
  // find the dead object.
  enabled_ = false;
  Update();
}

void TTimer::SetInterval(unsigned ms) {
  interval_ = ms;
  Update();
}

void TTimer::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  Update();
}

// Starts over on each change: the running timer is killed first, so a new interval counts from
// now. An interval of 0 leaves the timer stopped even when it is enabled.
void TTimer::Update() {
  if (id_) {
    KillTimer(nullptr, id_);
    g_timer_objects.erase(id_);
    id_ = 0;
  }
  if (!enabled_ || interval_ == 0) return;
  Application->Initialize();
  id_ = SetTimer(nullptr, 0, interval_, &TTimer::Tick);
  if (id_) g_timer_objects[id_] = this;
}

void TTimer::Tick(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = g_timer_objects.find(id);
  // A tick that was already on its way when its timer was killed finds no entry and is dropped.
  if (it == g_timer_objects.end()) return;
  TTimer* t = it->second;
  guarded(t, [&] { FireEvent(t->OnTimer, t); });
}
