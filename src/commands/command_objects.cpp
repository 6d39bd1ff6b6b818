// The 36 command objects. "Mouse up" is the left button not held on the
// active canvas view; the picture is the active one.
#include "app/app_access.h"
#include "app/views/canvas_link.h"
#include "app/paint_app.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "brush/engine/brush_engine.h"
#include "commands/app_operations.h"
#include "commands/command.h"
#include "commands/handlers/handler_terms.h"
#include "commands/handlers/layer_routines.h"
#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/tree/layer_tree.h"
#include "picture/edits/line_art.h"
#include "picture/pic.h"

namespace paint {

namespace {

// Registry id of the number UndoCmd raises by one.
constexpr int kUndoCountParam = 30430;
// Registry id of the flag SelectShowCmd reads before flipping it.
constexpr int kSelectShowParam = 30403;

using handlers::has_selection;
using handlers::layer_visible;
using handlers::mouse_up;
using handlers::pic;
// Also called with a null picture when none is active, so it relies on get_pic_current_layer
// accepting null.
Layer* layer_of(Pic* p) { return get_pic_current_layer(p); }
bool has_view() { return get_active_pic_view() != nullptr; }

// The picture and, when it has one, its current layer.
bool picture_and_layer(Pic*& p, Layer*& layer) {
  // Both outputs are written even when the result is false, so a caller may use them only after a
  // true result.
  p = pic();
  layer = layer_of(p);
  return p && layer;
}

class c_named_command : public Command {
public:
  // Keeps the pointer, not a copy of the text. The name must outlive the object, which the string
  // literals passed by the subclasses do.
  explicit c_named_command(const char* name) : name_(name) {}
  void name(std::string& out) const override { out = name_; }

private:
  const char* name_;
};

// File.

class NewCmd : public c_named_command {
public:
  NewCmd() : c_named_command("new") {}
  void execute() override {
    if (c_paint_app* app = get_app()) app->new_with_dialog();
  }
  // Asks for no view or picture, so a new canvas can be made while nothing is open.
  bool can_execute() override { return mouse_up(); }
};

class New2Cmd : public c_named_command {
public:
  New2Cmd() : c_named_command("new2") {}
  void execute() override { app_operations::new_with_last_size(); }
  bool can_execute() override { return mouse_up(); }
};

class OpenCmd : public c_named_command {
public:
  OpenCmd() : c_named_command("open") {}
  void execute() override { app_operations::open_with_dialog(); }
  bool can_execute() override { return mouse_up(); }
};

class SaveCmd : public c_named_command {
public:
  SaveCmd() : c_named_command("save") {}
  void execute() override {
    if (Pic* p = pic()) app_operations::save(p);
  }
  // The test asks for an active view, while execute fetches the picture itself and does nothing
  // without one.
  bool can_execute() override { return mouse_up() && has_view(); }
};

class SaveAsCmd : public c_named_command {
public:
  SaveAsCmd() : c_named_command("save as") {}
  void execute() override {
    if (Pic* p = pic()) app_operations::save_as(p);
  }
  bool can_execute() override { return mouse_up() && has_view(); }
};

class SaveWebAsCmd : public c_named_command {
public:
  SaveWebAsCmd() : c_named_command("save web as") {}
  void execute() override {
    c_paint_app* app = get_app();
    // Both the picture and the application are needed. This command calls the application directly
    // instead of going through app_operations, so it makes the check itself.
    if (Pic* p = pic(); p && app) app->save_for_web(p);
  }
  bool can_execute() override { return mouse_up() && has_view(); }
};

// The menu's exit item closes its window itself; run as a command (from a key
// or a plug-in) exit does nothing.
class ExitCmd : public c_named_command {
public:
  ExitCmd() : c_named_command("exit") {}
  void execute() override {}
  bool can_execute() override { return mouse_up(); }
};

// Edit.

class UndoCmd : public c_named_command {
public:
  UndoCmd() : c_named_command("undo") {}
  void execute() override {
    Pic* p = pic();
    if (!p) return;
    // The count goes up before the undo and whether or not there is a step to take back, for
    // example from 7 to 8. Without a registry the undo still runs, uncounted.
    if (c_param_registry* r = get_param_registry())
      r->set_param_double(kUndoCountParam, double(get_param_int(kUndoCountParam)) + 1);
    p->undo();
  }
  // The picture is tested before can_undo is called on it, so with no picture the answer is simply
  // false.
  bool can_execute() override {
    Pic* p = pic();
    return mouse_up() && p && p->can_undo();
  }
};

class RedoCmd : public c_named_command {
public:
  RedoCmd() : c_named_command("redo") {}
  void execute() override {
    if (Pic* p = pic()) p->redo();
  }
  bool can_execute() override {
    Pic* p = pic();
    return mouse_up() && p && p->can_redo();
  }
};

// Copy, copy with alpha, cut: the selection of the picture.
class c_clip_command : public c_named_command {
public:
  // The subclasses supply the operation as a plain function taking the picture. It is called
  // without a null test, so a function must always be given.
  c_clip_command(const char* name, void (*operation)(Pic*), bool needs_visible_layer)
      : c_named_command(name), operation_(operation), needs_visible_layer_(needs_visible_layer) {}
  void execute() override {
    if (Pic* p = pic()) operation_(p);
  }
  // The layer's visibility counts only when the flag is set: cut sets it, while the two copy
  // commands leave it off and so stay available on a hidden layer.
  bool can_execute() override {
    return mouse_up() && has_selection(pic()) && (!needs_visible_layer_ || layer_visible());
  }

private:
  void (*operation_)(Pic*);
  bool needs_visible_layer_;
};

class CopyClipboardCmd : public c_clip_command {
public:
  CopyClipboardCmd() : c_clip_command("copy clipboard", app_operations::copy, false) {}
};

class CopyClipboardWithAlphaCmd : public c_clip_command {
public:
  CopyClipboardWithAlphaCmd() : c_clip_command("copy clipboard with alpha", app_operations::copy_with_alpha, false) {}
};

class CutCmd : public c_clip_command {
public:
  CutCmd() : c_clip_command("cut", app_operations::cut, true) {}
};

class EraseCmd : public c_named_command {
public:
  EraseCmd() : c_named_command("erase") {}
  void execute() override {
    if (Pic* p = pic()) p->clear_selected_area();
  }
  // Has the same conditions as cut: a selection and a visible layer, with the mouse up.
  bool can_execute() override { return mouse_up() && has_selection(pic()) && layer_visible(); }
};

class c_paste_command : public c_named_command {
public:
  // The two paste commands differ only in this flag, which goes unchanged to the application.
  c_paste_command(const char* name, bool with_alpha) : c_named_command(name), with_alpha_(with_alpha) {}
  void execute() override {
    if (Pic* p = pic()) app_operations::paste(p, with_alpha_);
  }
  // The clipboard is queried last, so Windows is not asked while the mouse is down or no picture
  // is active. The answer can change between this test and execute.
  bool can_execute() override { return mouse_up() && pic() && app_operations::clipboard_has_dib(); }

private:
  bool with_alpha_;
};

class PasteClipboardCmd : public c_paste_command {
public:
  PasteClipboardCmd() : c_paste_command("paste clipboard", false) {}
};

class PasteClipboardWithAlphaCmd : public c_paste_command {
public:
  PasteClipboardWithAlphaCmd() : c_paste_command("paste clipboard with alpha", true) {}
};

class FillCmd : public c_named_command {
public:
  FillCmd() : c_named_command("fill") {}
  void execute() override {
    // Fetches the picture first and then asks for the application; with either one missing nothing
    // is filled.
    if (Pic* p = pic(); p && get_app()) app_operations::fill(p);
  }
  bool can_execute() override { return mouse_up() && layer_visible(); }
};

// Layer.

class NewLayerCmd : public c_named_command {
public:
  NewLayerCmd() : c_named_command("new layer") {}
  void execute() override {
    Pic* p;
    Layer* layer;
    // can_execute asks only for a picture, so the current layer has to be checked here before its
    // index is taken.
    if (!picture_and_layer(p, layer)) return;
    // The new layer goes in one index after the current one and becomes current itself: with the
    // current layer at index 2, the new one is requested at 3.
    p->set_current_layer(p->new_layer(p->index_of_layer(layer) + 1));
  }
  bool can_execute() override { return mouse_up() && pic(); }
};

class NewGroupCmd : public c_named_command {
public:
  NewGroupCmd() : c_named_command("new group") {}
  void execute() override {
    Pic* p;
    Layer* layer;
    if (!picture_and_layer(p, layer)) return;
    // Places the folder as NewLayerCmd places a layer, at the current index plus one, and makes it
    // current. The current layer's index is read before the insertion.
    p->set_current_layer(new_folder(p, p->index_of_layer(layer) + 1));
  }
  bool can_execute() override { return mouse_up() && pic(); }
};

class ClearLayerCmd : public c_named_command {
public:
  ClearLayerCmd() : c_named_command("clear layer") {}
  void execute() override {
    Pic* p;
    Layer* layer;
    if (!picture_and_layer(p, layer)) return;
    // A stroke still open (a script's, between its calls) ends first: the
    // clear is refused while the stroke's record is pending.
    p->finish_operation();
    p->push_layer_paint_undo(layer);
    // A brush type that keeps strokes of its own (the sketch brush) forgets
    // those of the cleared layer.
    if (BrushEngine* engine = get_brush_engine(); engine && engine->current_type)
      engine->current_type->layer_cleared(layer);
  }
  bool can_execute() override { return mouse_up() && layer_visible(); }
};

class DuplicateLayerCmd : public c_named_command {
public:
  DuplicateLayerCmd() : c_named_command("duplicate layer") {}
  void execute() override {
    Pic* p;
    Layer* layer;
    // The layer edit object is fetched only after a picture and a current layer are known to
    // exist.
    if (picture_and_layer(p, layer)) get_layer_edit(p)->duplicate_layer(layer);
  }
  bool can_execute() override { return mouse_up() && pic(); }
};

class c_duplicate_folder_command : public c_named_command {
public:
  // One class serves both folder commands; the flag is 0 for the whole folder and 1 for visible
  // layers only, and is passed on to duplicate_folder as it is.
  c_duplicate_folder_command(const char* name, int visible_only)
      : c_named_command(name), visible_only_(visible_only) {}
  void execute() override {
    Pic* p;
    Layer* layer;
    // The folder test is repeated here because execute does not call can_execute, and
    // duplicate_folder is meant for a folder.
    if (picture_and_layer(p, layer) && layer->is_folder())
      get_layer_edit(p)->duplicate_folder(layer, visible_only_);
  }
  // The layer may be null when there is no picture, so it is tested before is_folder is called on
  // it.
  bool can_execute() override {
    Layer* layer = layer_of(pic());
    return mouse_up() && layer && layer->is_folder();
  }

private:
  int visible_only_;
};

class DuplicateFolderCmd : public c_duplicate_folder_command {
public:
  DuplicateFolderCmd() : c_duplicate_folder_command("duplicate folder", 0) {}
};

class DuplicateFolderVisibleOnlyCmd : public c_duplicate_folder_command {
public:
  DuplicateFolderVisibleOnlyCmd() : c_duplicate_folder_command("duplicate folder visible", 1) {}
};

class DeleteLayerCmd : public c_named_command {
public:
  DeleteLayerCmd() : c_named_command("delete layer") {}
  void execute() override {
    Pic* p;
    Layer* layer;
    if (picture_and_layer(p, layer)) get_layer_edit(p)->delete_layer(layer);
  }
  // The decision on the layer itself is left to can_delete, which receives the current layer even
  // when that is null. A missing edit object makes the answer false.
  bool can_execute() override {
    Pic* p = pic();
    c_layer_edit* edit = get_layer_edit(p);
    return mouse_up() && edit && edit->can_delete(layer_of(p));
  }
};

// Merge down and dry are enabled together.
bool can_merge_current_down() {
  Pic* p = pic();
  c_layer_edit* edit = get_layer_edit(p);
  // The edit object is tested before can_merge_down is called on it; that call receives the
  // current layer, null included.
  return mouse_up() && edit && edit->can_merge_down(layer_of(p));
}

class MergeDownLayerCmd : public c_named_command {
public:
  MergeDownLayerCmd() : c_named_command("merge down layer") {}
  void execute() override {
    Pic* p;
    Layer* layer;
    if (picture_and_layer(p, layer)) get_layer_edit(p)->merge_down(layer);
  }
  bool can_execute() override { return can_merge_current_down(); }
};

class DryLayerCmd : public c_named_command {
public:
  DryLayerCmd() : c_named_command("dry layer") {}
  // Unlike the neighbouring layer commands, this passes neither picture nor layer: dry_layer has
  // to find its own target.
  void execute() override { dry_layer(); }
  bool can_execute() override { return can_merge_current_down(); }
};

class ExtractLineCmd : public c_named_command {
public:
  ExtractLineCmd() : c_named_command("extract line") {}
  void execute() override {
    Pic* p;
    Layer* layer;
    // Needs both a picture and a current layer, although can_execute asks only for the picture.
    if (picture_and_layer(p, layer)) extract_line(p, layer);
  }
  bool can_execute() override { return mouse_up() && pic(); }
};

// Mirroring a raster layer needs no idle mouse: it touches no stroke.
class c_reverse_layer_command : public c_named_command {
public:
  // Takes the mirroring routine as a function of picture and layer. Both subclasses pass such a
  // routine, and execute calls it without a null test.
  c_reverse_layer_command(const char* name, void (*reverse)(Pic*, Layer*))
      : c_named_command(name), reverse_(reverse) {}
  void execute() override {
    Pic* p;
    Layer* layer;
    if (picture_and_layer(p, layer)) reverse_(p, layer);
  }
  // Vector layers, vector stroke layers and folders are turned down. The layer is tested first, so
  // no picture or no current layer gives false.
  bool can_execute() override {
    Layer* layer = layer_of(pic());
    return layer && !layer->vector_layer && !layer->vector_stroke_layer && !layer->is_folder();
  }

private:
  void (*reverse_)(Pic*, Layer*);
};

class VReverseLayerCmd : public c_reverse_layer_command {
public:
  VReverseLayerCmd() : c_reverse_layer_command("v reverse layer", vreverse_layer) {}
};

class HReverseLayerCmd : public c_reverse_layer_command {
public:
  HReverseLayerCmd() : c_reverse_layer_command("h reverse layer", hreverse_layer) {}
};

// Select.

class SelectAllCmd : public c_named_command {
public:
  SelectAllCmd() : c_named_command("select all") {}
  void execute() override {
    if (Pic* p = pic()) p->select_all();
  }
  // Needs no existing selection, unlike the commands derived from c_selection_command.
  bool can_execute() override { return mouse_up() && pic(); }
};

// The selection commands that need a selection to act on.
class c_selection_command : public c_named_command {
public:
  // Takes a plain function pointer. The lambdas below convert to one because they capture nothing;
  // one that captured a variable would not compile here.
  c_selection_command(const char* name, void (*operation)(Pic*)) : c_named_command(name), operation_(operation) {}
  void execute() override {
    if (Pic* p = pic()) operation_(p);
  }
  // Shared by the subclasses, so deselect, invert, expand and contract are all disabled without a
  // selection.
  bool can_execute() override { return mouse_up() && has_selection(pic()); }

private:
  void (*operation_)(Pic*);
};

class DeselectCmd : public c_selection_command {
public:
  DeselectCmd() : c_selection_command("deselect", [](Pic* p) { p->deselect(); }) {}
};

class SelectInverseCmd : public c_selection_command {
public:
  SelectInverseCmd() : c_selection_command("select inverse", [](Pic* p) { p->invert_selection(); }) {}
};

class SelectModifyExpandCmd : public c_selection_command {
public:
  SelectModifyExpandCmd()
      : c_selection_command("select expand", [](Pic* p) {
          // The application serves both directions through one call: false here expands, and true
          // in SelectModifyContractCmd contracts. Without an application nothing happens.
          if (c_paint_app* app = get_app()) app->select_expand(p, false);
        }) {}
};

class SelectModifyContractCmd : public c_selection_command {
public:
  SelectModifyContractCmd()
      : c_selection_command("select contract", [](Pic* p) {
          if (c_paint_app* app = get_app()) app->select_expand(p, true);
        }) {}
};

class SelectModifyExpand1pxCmd : public c_selection_command {
public:
  // The one-pixel versions pass a fixed 1 straight to the picture, so they need no application.
  SelectModifyExpand1pxCmd() : c_selection_command("select expand 1px", [](Pic* p) { p->expand_selection(1); }) {}
};

class SelectModifyContract1pxCmd : public c_selection_command {
public:
  SelectModifyContract1pxCmd()
      : c_selection_command("select contract 1px", [](Pic* p) { p->contract_selection(1); }) {}
};

class SelectShowCmd : public c_named_command {
public:
  SelectShowCmd() : c_named_command("show select") {}
  // Reads the present setting and hands over its opposite, so running the command twice returns to
  // the first state.
  void execute() override { set_select_show(!get_param_bool(kSelectShowParam)); }
  // The flag is a setting, not part of a picture, so neither a picture nor a selection is asked
  // for.
  bool can_execute() override { return mouse_up(); }
};

// emplace leaves an existing entry alone: if an id were registered twice, the first object would
// stay and the second would be dropped without notice.
template <class C>
void add(AppCommandSet& set, int id) {
  set.commands.emplace(id, std::make_unique<C>());
}

}  // namespace

// Ties each class to its id. A new command needs a class above and a line here, or find returns
// null for its id. The order of the lines has no effect on lookup, since the map sorts by id.
AppCommandSet::AppCommandSet() {
  add<NewCmd>(*this, cmd::file_new);
  add<New2Cmd>(*this, cmd::file_new_with_last_size);
  add<OpenCmd>(*this, cmd::file_open);
  add<SaveCmd>(*this, cmd::file_save);
  add<SaveAsCmd>(*this, cmd::file_save_as);
  add<SaveWebAsCmd>(*this, cmd::file_save_web_as);
  add<ExitCmd>(*this, cmd::file_exit);
  add<UndoCmd>(*this, cmd::edit_undo);
  add<RedoCmd>(*this, cmd::edit_redo);
  add<CopyClipboardCmd>(*this, cmd::edit_copy);
  add<CopyClipboardWithAlphaCmd>(*this, cmd::edit_copy_with_alpha);
  add<CutCmd>(*this, cmd::edit_cut);
  add<EraseCmd>(*this, cmd::edit_erase);
  add<PasteClipboardCmd>(*this, cmd::edit_paste);
  add<PasteClipboardWithAlphaCmd>(*this, cmd::edit_paste_with_alpha);
  add<FillCmd>(*this, cmd::edit_fill);
  add<NewLayerCmd>(*this, cmd::layer_new);
  add<NewGroupCmd>(*this, cmd::layer_new_folder);
  add<ClearLayerCmd>(*this, cmd::layer_clear);
  add<DuplicateLayerCmd>(*this, cmd::layer_duplicate);
  add<DuplicateFolderCmd>(*this, cmd::layer_duplicate_folder);
  add<DuplicateFolderVisibleOnlyCmd>(*this, cmd::layer_duplicate_folder_visible);
  add<DeleteLayerCmd>(*this, cmd::layer_delete);
  add<MergeDownLayerCmd>(*this, cmd::layer_merge_down);
  add<DryLayerCmd>(*this, cmd::layer_dry);
  add<ExtractLineCmd>(*this, cmd::layer_extract_line);
  add<VReverseLayerCmd>(*this, cmd::layer_vreverse);
  add<HReverseLayerCmd>(*this, cmd::layer_hreverse);
  add<SelectAllCmd>(*this, cmd::select_all);
  add<DeselectCmd>(*this, cmd::select_deselect);
  add<SelectInverseCmd>(*this, cmd::select_invert);
  add<SelectModifyExpandCmd>(*this, cmd::select_modify_expand);
  add<SelectModifyContractCmd>(*this, cmd::select_modify_contract);
  add<SelectModifyExpand1pxCmd>(*this, cmd::select_modify_expand_1px);
  add<SelectModifyContract1pxCmd>(*this, cmd::select_modify_contract_1px);
  add<SelectShowCmd>(*this, cmd::select_show);
}

// Does not insert anything for an unknown id, as the map's operator[] would. The set keeps
// ownership of the object returned.
Command* AppCommandSet::find(int id) const {
  auto it = commands.find(id);
  return it == commands.end() ? nullptr : it->second.get();
}

// The set is built during the first call, and the language guarantees that this happens once even
// if threads arrive together. Callers must not delete what they get back.
Command* find_command_object(int id) {
  // Kept for the life of the process: the objects hold no state, and callers
  // may look ids up until the very end.
  static AppCommandSet* set = new AppCommandSet;
  return set->find(id);
}

}  // namespace paint
