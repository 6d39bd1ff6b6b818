// The body of the layer panel: the breadcrumbs over a scrolling tree of the
// active picture's layers, from the top of the stack down. A folder is a
// framed block: its header row, its contents indented below it, a thin
// footer. Rows show the visibility button, the clipping mark, the layer and
// mask thumbnails and the name.
//
// One tree per picture that was active while the panel was open; the others
// stay hidden with their rows and scroll position. A tree caches its rows and
// folder blocks by id: a rebuild (layers added, removed or moved) only
// detaches and re-attaches them, and a folder opened or closed only relays
// the tree out. Everything else each control asks the program for.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "plugin/listeners.h"
#include "plugin/toolkit/l_container.h"
#include "plugin/toolkit/l_layouts.h"
#include "plugin/toolkit/l_scroll.h"

namespace kvplus {

class LBitmap;
class LayerBreadcrumbs;
class LayerMaskThumbnail;
class LayerThumbnail;
class LayerTitle;
class LayerVisibleButton;
class FolderFooter;

class LayerTreeView : public LScrollBox, public KV1Listener {
public:
  // The clipping mark: a hook with an arrowhead pointing at the layer below.
  class LayerGroupPrev : public LControl {
  public:
    void draw(LGraphics* g) override;
  };

  // Opens or closes a folder through the program.
  class LayerFolderButton : public LControl {
  public:
    explicit LayerFolderButton(int folder) : folder(folder) {}
    void left_button_down(LMouseEvent* e) override;
    void draw(LGraphics* g) override;

    std::shared_ptr<LBitmap> open_icon, closed_icon;
    int folder;
  };

  // The row of one layer; it follows the thumbnail-size setting and the
  // layer's mask at idle.
  class Layer : public LContainer, public KV1Listener, public IdleHandlerLow {
  public:
    explicit Layer(int layer) : layer(layer) {}
    void draw_background(LGraphics*) override {}
    void layout(LLayoutContext* c) override { dock_layout(c); }
    float inset_left() override { return 5; }
    void on_current_layer_changed(int now, int before) override;
    void on_sub_current_layer_changed(int now, int before) override { on_current_layer_changed(now, before); }
    void on_layer_changed(const LayerChange* change) override;
    void on_idle(int64_t deadline) override;

    std::shared_ptr<LayerVisibleButton> visible_button;
    std::shared_ptr<LayerGroupPrev> group_mark;
    std::shared_ptr<LayerTitle> title;
    std::shared_ptr<LayerThumbnail> thumbnail;
    std::shared_ptr<LayerMaskThumbnail> mask_thumbnail;
    int layer;
    float thumbnail_size = 40;
  };

  // The header row of a folder.
  class Folder_ : public LContainer, public KV1Listener {
  public:
    explicit Folder_(int folder) : folder(folder) {}
    void on_current_layer_changed(int now, int before) override;
    void on_sub_current_layer_changed(int now, int before) override { on_current_layer_changed(now, before); }
    // The clipping mark follows the program; the title redraws on a new name.
    void on_layer_changed(const LayerChange* change) override;

    std::shared_ptr<LayerVisibleButton> visible_button;
    std::shared_ptr<LayerGroupPrev> group_mark;
    std::shared_ptr<LayerTitle> title;
    std::shared_ptr<LayerFolderButton> folder_button;
    int folder;
  };

  // The block of one folder: header, contents and footer. Children added to
  // the block go into its contents.
  class Folder : public LControl {
  public:
    class Items : public LItemContainer {};

    explicit Folder(int folder) : folder(folder) {}
    // Open: header, contents indented by 12 and narrowed by 17, footer;
    // closed: the header alone (41 high).
    void set_width(LLayoutContext* c, float width) override;
    // The frame of an open folder.
    void draw_background(LGraphics* g) override;
    std::shared_ptr<LControl> get_content() override { return items; }

    std::shared_ptr<Folder_> header;
    std::shared_ptr<Items> items;
    std::shared_ptr<FolderFooter> footer;
    int folder;
  };

  explicit LayerTreeView(int pic);
  ~LayerTreeView() override;

  // Empties the tree and every cached block's contents; the rows and blocks
  // stay cached.
  void clear_children() override;
  // From the program's layer list: rows and blocks from the caches (made on
  // first use), children into their folders.
  void rebuild();
  // Scrolls so that the layer's row or block comes to the top (as near as
  // the content allows), laying the tree out first when that is pending.
  void scroll_to_layer(int layer);
  void on_layers_changed(int pic) override;
  // Relayout only: the blocks show or hide their contents.
  void on_folder_state_changed(int layer) override;

  // The cached row or block of a layer, made when missing.
  std::shared_ptr<Layer> row_of(int layer);
  std::shared_ptr<Folder> folder_of(int folder);

  int pic;
  std::unordered_map<int, std::shared_ptr<Folder>> folder_cache;
  std::unordered_map<int, std::shared_ptr<Layer>> row_cache;

private:
  std::shared_ptr<LControl> build_entry(int& index, int stop);
  std::shared_ptr<LControl> build_folder(int& index, int stop);
  void layout_now();
};

// The breadcrumbs over the tree of the active picture.
class ActivePic_LayerTreeView : public LContainer, public KV1Listener {
public:
  // Shows the active picture's tree, when the program has one.
  ActivePic_LayerTreeView();
  ~ActivePic_LayerTreeView() override;
  // Hides the tree shown and shows (making it on first use) the picture's.
  void set_pic(int pic);
  void on_active_pic_changed(int pic) override { set_pic(pic); }

  int pic = -1;
  LayerTreeView* shown = nullptr;
  std::vector<LayerTreeView*> trees;  // each also a child, which owns it
  std::shared_ptr<LayerBreadcrumbs> breadcrumbs;
};

std::shared_ptr<LayerTreeView::Layer> make_layer_row(int layer);
std::shared_ptr<LayerTreeView::Folder> make_folder_block(int folder);
std::shared_ptr<LayerTreeView::Folder_> make_folder_header(int folder);
std::shared_ptr<LayerTreeView::LayerGroupPrev> make_group_mark();
std::shared_ptr<LayerThumbnail> make_layer_thumbnail(int layer);
std::shared_ptr<LayerMaskThumbnail> make_mask_thumbnail(int layer);
std::shared_ptr<LayerTitle> make_layer_title(int layer);
// A tree of the picture, already built.
std::shared_ptr<LayerTreeView> make_layer_tree_view(int pic);

}  // namespace kvplus
