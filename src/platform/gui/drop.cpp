#include "platform/gui/drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <map>

#include "platform/core/text.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/window.h"

namespace paint::gui {
namespace {

std::map<std::uintptr_t, std::vector<std::string>> g_drops;
std::uintptr_t g_last_drop = 0x90000;

// A local file's name as the bytes the file system holds: the URL's path
// with its escapes undone byte for byte. toLocalFile would read the bytes as
// UTF-8, and a name in Shift-JIS or Latin-1 would come out with replacement
// characters in it: the name of nothing.
std::string local_file_name(const QUrl& url) {
  QByteArray name = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  // "localhost" is this machine; a file of another host is named as
  // toLocalFile names it.
  const QString host = url.host();
  if (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0)
    name = "//" + url.host(QUrl::FullyEncoded).toLatin1() + name;
  return name.toStdString();
}

std::vector<std::string> local_files(const QMimeData* data) {
  std::vector<std::string> out;
  if (!data || !data->hasUrls()) return out;
  for (const QUrl& u : data->urls()) {
    if (!u.isLocalFile()) continue;
    std::string name = local_file_name(u);
    // An escaped NUL (%00): no file has such a name, and the part before it
    // would name another file.
    if (name.find('\0') == std::string::npos) out.push_back(std::move(name));
  }
  return out;
}

}  // namespace

bool drop_event(kv_widget* receiver, QEvent* e) {
  HWND top = GetAncestor(receiver->hwnd(), GA_ROOT);
  window_rec* w = find_window(top);
  if (!w || !w->accept_files) return false;
  auto* d = static_cast<QDropEvent*>(e);
  std::vector<std::string> files = local_files(d->mimeData());
  if (files.empty()) {
    e->ignore();
    return true;
  }
  d->acceptProposedAction();
  if (e->type() == QEvent::Drop) {
    auto id = ++g_last_drop;
    g_drops.emplace(id, std::move(files));
    PostMessageA(top, WM_DROPFILES, WPARAM(id), 0);
  }
  return true;
}

}  // namespace paint::gui

using namespace paint::gui;

void DragAcceptFiles(HWND h, BOOL accept) {
  window_rec* w = find_window(GetAncestor(h, GA_ROOT));
  if (!w) return;
  w->accept_files = accept != 0;
  if (w->widget) w->widget->setAcceptDrops(w->accept_files);
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buf, UINT size) {
  auto it = g_drops.find(reinterpret_cast<std::uintptr_t>(drop));
  if (it == g_drops.end()) return 0;
  const auto& files = it->second;
  if (index == 0xFFFFFFFF) return UINT(files.size());
  if (index >= files.size()) return 0;
  const std::string& name = files[index];
  if (!buf) return UINT(name.size());
  if (size == 0) return 0;
  std::string cut = paint::cut_bytes(name, size - 1);
  std::memcpy(buf, cut.data(), cut.size());
  buf[cut.size()] = 0;
  return UINT(cut.size());
}

void DragFinish(HDROP drop) { g_drops.erase(reinterpret_cast<std::uintptr_t>(drop)); }
