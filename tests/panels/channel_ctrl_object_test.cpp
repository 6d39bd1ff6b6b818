// The channel panel: its rows (newest channel on top, spare rows kept and
// hidden), what a row's button and title do, following the current picture,
// and leaving the pictures and the application when it goes.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "commands/execute_command.h"
#include "panels/channel/channel_ctrl1_object.h"
#include "panels/channel/channel_ctrls.h"
#include "platform/gui/vcl/stdctrls.h"
#include "raster/tiles/alpha_channel.h"

namespace {

using namespace paint;

class ChannelCtrlObjectTest : public kvtest::app_panel_fixture {
protected:
  void TearDown() override {
    object.reset();
    app_panel_fixture::TearDown();
  }
  TChannelCtrl1Object* make_panel() {
    object = std::make_unique<TChannelCtrl1Object>();
    object->panel->SetParent(form);
    object->panel->SetBounds(0, 0, 183, 393);
    return object.get();
  }
  // A picture with channels named as given, oldest first.
  Pic* open_with_channels(const std::vector<std::string>& names) {
    Pic* p = open_picture(64, 64);
    for (const std::string& n : names) p->new_channel()->name = n;
    return p;
  }
  // What each row shows, top to bottom: name, top, visible ("-" for none).
  static std::vector<std::string> rows(TChannelCtrls* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->rows.size(); ++i) {
      TChannelCtrl* r = list->rows[i];
      out.push_back((r->channel ? r->channel->name : "-") + "@" + std::to_string(r->Top()) +
                    (r->Visible() ? "" : " hidden"));
    }
    return out;
  }
  void idle() {
    bool done = true;
    app->idle(done);
  }
  std::unique_ptr<TChannelCtrl1Object> object;
};

TEST_F(ChannelCtrlObjectTest, RowsShowTheNewestChannelOnTopAndKeepSpareRows) {
  TChannelCtrl1Object* o = make_panel();
  Pic* p = open_with_channels({"A", "B", "C"});
  // The channels were added after the panel bound the picture: each addition
  // rebuilt the rows.
  EXPECT_EQ(o->picture, p);
  EXPECT_EQ(rows(o->channel_list), (std::vector<std::string>{"C@0", "B@20", "A@40"}));
  EXPECT_EQ(o->channel_list->rows[0]->Width(), o->channel_list->ClientWidth());

  Pic* q = open_with_channels({"only"});
  EXPECT_EQ(o->picture, q);
  EXPECT_EQ(rows(o->channel_list), (std::vector<std::string>{"only@0", "-@20 hidden", "-@40 hidden"}));

  o->channel_list->SetPicture(nullptr);
  EXPECT_EQ(rows(o->channel_list), (std::vector<std::string>{"-@0 hidden", "-@20 hidden", "-@40 hidden"}));

  // The old picture no longer reaches the panel.
  o->channel_list->SetPicture(q);
  p->new_channel()->name = "D";
  EXPECT_EQ(rows(o->channel_list), (std::vector<std::string>{"only@0", "-@20 hidden", "-@40 hidden"}));
  // A rename in the shown picture shows at once.
  q->rename_channel(q->channels[0], "renamed");
  EXPECT_EQ(o->channel_list->rows[0]->channel->name, "renamed");
}

TEST_F(ChannelCtrlObjectTest, TheRowButtonLoadsItsChannelWithoutMakingItCurrent) {
  TChannelCtrl1Object* o = make_panel();
  Pic* p = open_with_channels({"A", "B", "C"});
  AlphaChannel* a = p->channels[0];
  p->select_all();
  p->selection_to_channel(a);
  p->deselect();
  p->set_current_channel(p->channels[2]);
  ASSERT_EQ(p->selection_left(), -1);

  TChannelCtrl* row = o->channel_list->rows[2];
  ASSERT_EQ(row->channel, a);
  row->button->Click();
  EXPECT_EQ(p->selection_left(), 0);
  EXPECT_EQ(p->current_channel, p->channels[2]);

  // The title makes its channel current.
  row->title->LButtonDown(2, 2, 0);
  EXPECT_EQ(p->current_channel, a);
}

TEST_F(ChannelCtrlObjectTest, ButtonsFollowTheCommandsInTheIdleStep) {
  TChannelCtrl1Object* o = make_panel();
  o->UpdateState();
  EXPECT_FALSE(o->new_layer_button->Enabled());
  EXPECT_FALSE(o->to_selection_button->Enabled());
  Pic* p = open_picture(32, 32);
  idle();
  EXPECT_TRUE(o->new_layer_button->Enabled());
  EXPECT_FALSE(o->to_selection_button->Enabled());  // no current channel
  EXPECT_FALSE(o->delete_layer_button->Enabled());
  o->new_layer_button->Click();
  ASSERT_EQ(p->channels.size(), 1);
  EXPECT_EQ(o->channel_list->rows[0]->channel, p->channels[0]);
  EXPECT_TRUE(o->channel_list->rows[0]->Visible());
}

// Destroyed while its picture lives: it has left the picture's listeners,
// the application's and the idle handlers, so channel edits, a change of
// picture and the idle step reach nothing of it.
TEST_F(ChannelCtrlObjectTest, ADestroyedPanelHearsNothing) {
  c_app_listeners* app_listeners = get_app_listeners();
  ASSERT_NE(app_listeners, nullptr);
  const std::size_t app_before = app_listeners->size(), idle_before = app->idle_handlers.size();
  make_panel();
  Pic* p = open_with_channels({"A"});
  const PicListener* its = &object->picture_listener;
  EXPECT_TRUE(kvtest::listens(p, its));
  EXPECT_EQ(app_listeners->size(), app_before + 1);
  EXPECT_EQ(app->idle_handlers.size(), idle_before + 1);
  object.reset();
  ASSERT_FALSE(kvtest::listens(p, its));
  ASSERT_EQ(app_listeners->size(), app_before);
  ASSERT_EQ(app->idle_handlers.size(), idle_before);
  p->new_channel();
  p->rename_channel(p->channels[0], "x");
  p->set_current_channel(p->channels[1]);
  open_picture(16, 16);
  idle();
}

}  // namespace
