// A text dump of a built form or panel: one line per control in creation
// order, indented under its parent window, with its kind, the builder field
// that keeps it (its Name), its caption, bounds, alignment, a modal result, a
// font of its own (always for labels, which builders give fonts), combo-box
// items; then the items of every popup menu the root owns. Containers (forms, panels, group boxes) are entered;
// the program's compound controls are leaves, their inner parts being their
// own business.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

#include "platform/gui/vcl/controls.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"

namespace kvtest {

inline std::string kind_of(const TObject& o) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(o).name(), nullptr, nullptr, &status),
                                              std::free);
  std::string s = status == 0 ? name.get() : typeid(o).name();
  const auto colon = s.rfind("::");
  return colon == std::string::npos ? s : s.substr(colon + 2);
}

inline bool is_container(TControl* c) {
  return dynamic_cast<TForm*>(c) || dynamic_cast<TPanel*>(c) || dynamic_cast<TGroupBox*>(c);
}

inline void dump_control(std::ostringstream& out, TControl* c, int depth) {
  out << std::string(std::size_t(2 * depth), ' ') << kind_of(*c);
  if (!c->Name.empty()) out << ' ' << c->Name;
  if (!c->Caption().empty()) out << " \"" << c->Caption() << '"';
  out << " (" << c->Left() << ", " << c->Top() << ", " << c->Width() << ", " << c->Height() << ')';
  static const char* const aligns[] = {"", "top", "bottom", "left", "right", "client"};
  if (c->Align() != alNone) out << " align " << aligns[c->Align()];
  if (auto* b = dynamic_cast<TButton*>(c); b && b->ModalResult) out << " result " << b->ModalResult;
  if (auto* k = dynamic_cast<sgui::TKVCheckBox*>(c)) {
    const sgui::TKVCheckBox plain(nullptr);
    if (k->font_size != plain.font_size || k->font_name != plain.font_name)
      out << " font " << k->font_size << " \"" << k->font_name << '"';
  } else if (!c->ParentFont() || dynamic_cast<TLabel*>(c)) {
    out << " font " << c->Font()->Size() << " \"" << c->Font()->Name() << '"';
  }
  if (auto* combo = dynamic_cast<TComboBox*>(c))
    for (int i = 0; i < combo->Items()->Count(); ++i) out << (i ? ", " : " items ") << combo->Items()->Strings(i);
  out << '\n';
  auto* w = dynamic_cast<TWinControl*>(c);
  if (!w || !is_container(c)) return;
  for (int i = 0; i < w->ControlCount(); ++i) dump_control(out, w->Controls(i), depth + 1);
}

inline std::string dump_layout(TControl* root) {
  std::ostringstream out;
  dump_control(out, root, 0);
  for (int i = 0; i < root->ComponentCount(); ++i) {
    auto* menu = dynamic_cast<TPopupMenu*>(root->Components(i));
    if (!menu) continue;
    out << "  " << kind_of(*menu) << " owned by the root\n";
    for (int j = 0; j < menu->Items()->Count(); ++j) out << "    \"" << menu->Items()->Items(j)->Caption() << "\"\n";
  }
  return out.str();
}

}  // namespace kvtest
