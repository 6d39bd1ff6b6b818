#include "platform/gui/vcl/dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <cstdio>

#include "platform/gui/gui_internal.h"
#include "platform/gui/loop.h"
#include "platform/gui/modal.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/window.h"
#include "platform/gui/window_styles.h"

namespace paint::vcl {
namespace {

bool has_screen() {
  return gui_is_running() && QGuiApplication::platformName() != QStringLiteral("offscreen") &&
         QGuiApplication::platformName() != QStringLiteral("minimal");
}

int fallback_answer(UINT flags) {
  switch (flags & 0x0F) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
  }
}

// A shown top-level window of ours that a box may stand over.
QWidget* owner_candidate(HWND h, const QWidget* box) {
  gui::window_rec* w = gui::find_window(GetAncestor(h, GA_ROOT));
  QWidget* widget = w ? w->widget.data() : nullptr;
  return widget && widget != box && widget->isVisible() && widget->windowHandle() ? widget : nullptr;
}

// The window a box or dialog belongs to: the active one; else the one with
// the focus; else (nothing is active yet, as at start-up before the window
// system has activated anything) the front-most ordinary window, no tool
// window. Made the box's transient parent, the box stays above it whatever
// raises it (the window system keeps a transient window over its parent).
void stand_over_owner(QWidget* box) {
  QWidget* owner = owner_candidate(gui::hwnd_of_widget(QApplication::activeWindow()), box);
  if (!owner) owner = owner_candidate(GetFocus(), box);
  if (!owner) {
    struct search {
      const QWidget* box;
      QWidget* found;
    } front{box, nullptr};
    // Top-level windows come front first.
    EnumWindows(
        [](HWND h, LPARAM l) -> BOOL {
          auto* s = reinterpret_cast<search*>(l);
          gui::window_rec* w = gui::find_window(h);
          if (!w || (w->ex_style & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) || !w->enabled) return TRUE;
          s->found = owner_candidate(h, s->box);
          return s->found ? FALSE : TRUE;
        },
        reinterpret_cast<LPARAM>(&front));
    owner = front.found;
  }
  if (!owner) return;
  box->winId();  // the box's own window, to be given its parent
  if (QWindow* window = box->windowHandle()) window->setTransientParent(owner->windowHandle());
}

// Runs the loop without idle until the dialog closes.
void track(QWidget* w) {
  QPointer<QWidget> p(w);
  paint::run_message_loop([&] { return p && p->isVisible(); }, false);
}

// The '|'-separated fields of a filter text: name, patterns, name, patterns…
std::vector<std::string> split_bars(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

// A file dialog's list drawn from the entries' names alone. The toolkit's own
// icons and type texts read a file's first bytes to guess its type, and a
// read can block for good (/proc/kmsg, a device, a file on a hung network
// share): the dialog then never comes back.
class names_only_icons : public QFileIconProvider {
public:
  QIcon icon(const QFileInfo& info) const override {
    if (QDir(info.absoluteFilePath()).isRoot()) return QFileIconProvider::icon(Drive);
    return QFileIconProvider::icon(info.isDir() ? Folder : File);
  }
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QStringLiteral("Folder");
    return info.suffix().isEmpty() ? QStringLiteral("File") : info.suffix() + QStringLiteral(" File");
  }
};

// The toolkit's dialog lists a folder while it is being made, before the
// names-only icons can be set: the folder it was given and the last one it
// showed, which it keeps in its settings, shared with every program on the
// toolkit. For as long as the dialog lives, those settings are read from and
// written to an empty folder of its own, and that folder is the one it is
// given: it starts with nothing to read and leaves no folder to come back to.
class dialog_start_folder {
public:
  dialog_start_folder() {
    if (empty_.isValid()) QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, empty_.path());
  }
  ~dialog_start_folder() {
    if (empty_.isValid())
      QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                         QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  }
  dialog_start_folder(const dialog_start_folder&) = delete;
  dialog_start_folder& operator=(const dialog_start_folder&) = delete;
  QString path() const { return empty_.isValid() ? empty_.path() : QString(); }

private:
  QTemporaryDir empty_;
};

// The folder a dialog shows first: the one asked for, or, where that is none
// or no longer there, the working folder (the toolkit's own choice when it is
// given none), else the home folder.
QString first_folder(const std::string& asked) {
  for (const QString& d : {QString::fromStdString(asked), QDir::currentPath(), QDir::homePath()})
    if (!d.isEmpty() && QFileInfo(d).isDir()) return QFileInfo(d).absoluteFilePath();
  return QDir::rootPath();
}

}  // namespace

int message_box(const std::string& text, const std::string& caption, UINT flags) {
  const paint::modal_scope modal;
  // A box shown as the program ends (a settings file that cannot be written)
  // would be closed unseen by the quit already queued: the quit waits until
  // the box is answered.
  struct held_quit {
    int code = 0;
    bool held = paint::gui::take_queued_quit(&code);
    ~held_quit() {
      if (held) PostQuitMessage(code);
    }
  } quit;
  message_box_call call{text, caption, flags};
  paint::test_hooks().message_box_log.push_back(call);
  if (const auto& hook = paint::test_hooks().message_box) return hook(call);
  if (!has_screen()) {
    std::fprintf(stderr, "message box (not shown): %s: %s\n", caption.c_str(), text.c_str());
    return fallback_answer(flags);
  }
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(QString::fromStdString(text));
  switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct choice {
    QMessageBox::StandardButton button;
    int id;
  };
  std::vector<choice> choices;
  switch (flags & 0x0F) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNOCANCEL:
      choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons buttons;
  for (const choice& c : choices) buttons |= c.button;
  box.setStandardButtons(buttons);
  box.setWindowModality(Qt::ApplicationModal);
  stand_over_owner(&box);
  box.open();
  track(&box);
  QAbstractButton* clicked = box.clickedButton();
  for (const choice& c : choices)
    if (clicked && clicked == box.button(c.button)) return c.id;
  return fallback_answer(flags);
}

std::vector<std::string> qt_name_filters(const std::string& f) {
  const std::vector<std::string> parts = split_bars(f);
  std::vector<std::string> out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string patterns = parts[i + 1];
    for (char& c : patterns)
      if (c == ';') c = ' ';
    out.push_back(parts[i] + " (" + patterns + ")");
  }
  return out;
}

std::string filter_extension(const std::string& filter, int index) {
  if (index < 1) return {};
  // Entry i's patterns are field 2i − 1, counted from 0.
  const std::vector<std::string> parts = split_bars(filter);
  const std::size_t field = 2 * std::size_t(index) - 1;
  if (field >= parts.size()) return {};
  std::string pattern = parts[field].substr(0, parts[field].find(';'));
  const std::size_t first = pattern.find_first_not_of(' ');
  const std::size_t last = pattern.find_last_not_of(' ');
  pattern = first == std::string::npos ? std::string() : pattern.substr(first, last - first + 1);
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return {};
  std::string ext = pattern.substr(2);
  if (ext.find_first_of("*?./\\") != std::string::npos) return {};
  return ext;
}

std::string with_default_ext(const std::string& name, const std::string& ext) {
  if (ext.empty() || name.empty()) return name;
  std::size_t slash = name.find_last_of('/');
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name;
  return name + "." + (ext[0] == '.' ? ext.substr(1) : ext);
}

}  // namespace paint::vcl

using namespace paint::vcl;

int MessageBoxA(HWND, const char* text, const char* caption, UINT flags) {
  return message_box(text ? text : "", caption ? caption : "", flags);
}

HINSTANCE ShellExecuteA(HWND, const char* operation, const char* file, const char*, const char*, int) {
  std::string op = operation ? operation : "open";
  std::string path = file ? file : "";
  if (const auto& hook = paint::test_hooks().shell_execute) {
    hook(op, path);
  } else if (op == "open" && !path.empty() && gui_is_running()) {
    QUrl url = QUrl::fromUserInput(QString::fromStdString(path));
    QDesktopServices::openUrl(url);
  }
  return reinterpret_cast<HINSTANCE>(42);
}

bool TOpenDialog::Execute() {
  const paint::modal_scope modal;
  paint::file_dialog_call call{IsSave(), Title, Filter, FilterIndex, InitialDir, DefaultExt, FileName, Options};
  paint::test_hooks().file_dialog_log.push_back(call);
  std::string name = FileName;
  int index = FilterIndex;
  bool ok = false;
  if (const auto& hook = paint::test_hooks().file_dialog) {
    ok = hook(call, name, index);
  } else if (has_screen() || paint::test_hooks().file_dialog_open) {
    // Made and freed in this order: the dialog writes its settings as it goes.
    dialog_start_folder start;
    names_only_icons icons;
    QFileDialog dlg(nullptr, QString(), start.path());
    dlg.setIconProvider(&icons);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(IsSave() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(IsSave() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (IsSave() && !(Options & ofOverwritePrompt)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!Title.empty()) dlg.setWindowTitle(QString::fromStdString(Title));
    QStringList filters;
    for (const std::string& f : qt_name_filters(Filter)) filters << QString::fromStdString(f);
    if (!filters.isEmpty()) {
      dlg.setNameFilters(filters);
      int i = std::clamp(FilterIndex, 1, int(filters.size())) - 1;
      dlg.selectNameFilter(filters[i]);
    }
    const QString first = first_folder(InitialDir);
    dlg.setDirectory(first);
    // The empty folder it was made on stays first on its way back: arriving
    // there (Back, or the user's own steps) goes on to the first folder
    // shown, so the user never works in a folder that goes as the dialog
    // closes. Queued: the dialog is still walking its way back then.
    if (auto* model = dlg.findChild<QFileSystemModel*>())
      QObject::connect(
          model, &QFileSystemModel::rootPathChanged, &dlg,
          [&dlg, empty = QFileInfo(start.path()), first](const QString& path) {
            if (QFileInfo(path) == empty) dlg.setDirectory(first);
          },
          Qt::QueuedConnection);
    if (!FileName.empty()) dlg.selectFile(QString::fromStdString(FileName));
    dlg.setWindowModality(Qt::ApplicationModal);
    stand_over_owner(&dlg);
    dlg.open();
    if (const auto& hook = paint::test_hooks().file_dialog_open) QTimer::singleShot(0, &dlg, hook);
    QPointer<QFileDialog> p(&dlg);
    paint::run_message_loop([&] { return p && p->isVisible(); }, false);
    ok = dlg.result() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
    if (ok) {
      name = dlg.selectedFiles().first().toStdString();
      index = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
      if (index < 1) index = FilterIndex;
    }
  }
  if (!ok) return false;
  // As the system's dialog does: with a default extension set, a bare name
  // takes the extension of the type chosen under "Files of type", so the
  // file is what the user picked; a type without one falls back to the
  // default. A typed extension always stays.
  const std::string chosen = DefaultExt.empty() ? std::string() : filter_extension(Filter, index);
  FileName = with_default_ext(name, chosen.empty() ? DefaultExt : chosen);
  FilterIndex = index;
  return true;
}
