// The strip over the layer tree: the path from the top level of the picture
// down to the current layer. A root button, then one item per enclosing
// folder from the outermost inwards, then the current layer. A click on a
// name makes it current; a ">" button lists the layers of that level in a
// popup, where picking an entry makes it current, opens every closed folder
// above it and scrolls the tree to it.
#pragma once

#include <memory>
#include <vector>

#include "plugin/listeners.h"
#include "plugin/toolkit/l_container.h"

namespace kvplus {

class LayerTreeView;
class LayerVisibleButton;

class LayerBreadcrumbs : public LControl, public KV1Listener {
public:
  // ">": the top-level layers.
  class RootPopupButton : public LControl {
  public:
    explicit RootPopupButton(LayerBreadcrumbs* owner) : owner(owner) {}
    void left_button_down(LMouseEvent* e) override;
    void draw(LGraphics* g) override;

    LayerBreadcrumbs* owner;
  };

  // One step of the path.
  class Item : public LControl {
  public:
    class Title : public LControl {
    public:
      explicit Title(int layer) : layer(layer) {}
      void left_button_down(LMouseEvent* e) override;
      void draw(LGraphics* g) override;

      int layer;
    };
    // ">" after a folder's name: its direct children.
    class PopupChildButton : public LControl {
    public:
      PopupChildButton(Item* item, int layer) : item(item), layer(layer) {}
      void left_button_down(LMouseEvent* e) override;
      void draw(LGraphics* g) override;

      Item* item;
      int layer;
    };

    Item(LayerBreadcrumbs* owner, int layer);
    void layout(LLayoutContext* c) override;

    LayerBreadcrumbs* owner;
    int layer;
    std::shared_ptr<Title> title;
    std::shared_ptr<PopupChildButton> popup_button;  // folders only
  };

  // One entry of a popup list: the layer's visibility button and its name.
  class PopupItem : public LControl {
  public:
    class Title : public LControl {
    public:
      Title(int layer, PopupItem* item) : layer(layer), item(item) {}
      void left_button_down(LMouseEvent* e) override;
      // Folders around the current layer are tinted, the current layer
      // highlighted, hidden layers faded.
      void draw(LGraphics* g) override;

      int layer;
      PopupItem* item;
    };

    PopupItem(LayerBreadcrumbs* owner, int layer);
    void layout(LLayoutContext* c) override;

    LayerBreadcrumbs* owner;
    std::shared_ptr<LayerVisibleButton> visible_button;
    int layer;
    std::shared_ptr<Title> title;
  };

  LayerBreadcrumbs();
  ~LayerBreadcrumbs() override;
  // The root button, then the items from the outermost folder inwards, each
  // as wide as its name plus 24.
  void layout(LLayoutContext* c) override;
  // Detaches the items; the root button stays.
  void clear_children() override;
  void on_active_pic_changed(int pic) override;
  void on_current_layer_changed(int now, int before) override;

  // The path of the layer (nothing for an id the program does not know).
  void set_layer(int id);
  void open_root_popup();
  // At the screen position (x, y).
  void open_children_popup(Item* item, float x, float y);

  int layer = -1;
  LayerTreeView* tree = nullptr;  // the tree the panel shows, if any
  std::shared_ptr<LContainer> popup_list;
  std::shared_ptr<RootPopupButton> root_button;
  std::vector<std::shared_ptr<Item>> items;  // innermost first

private:
  void show_list(const std::vector<int>& ids, float x, float y);
};

// Whether a name marks a dress-up layer (it holds "@" or "|"). UTF-8 never
// puts an ASCII byte inside a character, so a byte scan is exact.
bool is_dress_up_name(const std::string& name);

}  // namespace kvplus
