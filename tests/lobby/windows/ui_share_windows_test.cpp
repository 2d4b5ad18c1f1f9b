// The share-gift and download windows from their built-in templates: the count text, the
// reward cells and their flags, what a finished, cancelled or failed share leads to, the
// download link's share, the share-image routine before the QR image has loaded, and a
// share-gift window opened without data.
#include <gtest/gtest.h>

#include <string>

#include "content/resource_keys.h"
#include "engine/render/camera.h"
#include "engine/widgets/label.h"
#include "lobby/windows/lobby_fixture.h"
#include "lobby/windows/ui_qr_code_window.h"
#include "lobby/windows/ui_share_gift_window.h"
#include "support/scripted_host.h"

namespace qemo::test {
namespace {

// Plays both sides around the two share windows: the tests tap buttons on the built lobby, send
// the replies of the host app and the game server, and read the outcome from labels, window data
// and the recorded host calls. Every test enters the lobby before it opens a window. Host calls
// pile up until host->Take() hands them over, so a test empties them just before the step it looks
// at. Requests to the server pile up as well and are compared by their number before and after a
// step.
constexpr const char* GIFT = "UI Root/WindowController/ShareGiftWindow/";
// The two rewards differ on purpose: one brings its own shareTag of false, the other has none, so
// the window's 1 must both replace and add the flag. No maximum is given, so the window's own one
// applies.
constexpr const char* INFO =
    R"({"code": 200, "shareSwicth": 1, "shareTag": 1, "shareTimes": 0, "imgURL": "http://img/share.png",
        "rewardsConfig": [{"name": "房卡", "amount": 1, "shareTag": false}, {"name": "金币", "amount": 500}]})";

class UIShareWindowsTest : public LobbyTest {
 protected:
  // Returns null when the window did not open, so callers assert on the result before using it.
  UIShareGiftWindow* Gift(const std::string& info) {
    engine::GameObject* window = OpenWindow("ShareGiftWindow", JsonValue(ParseJsonObject(info)));
    return window ? window->GetComponent<UIShareGiftWindow>() : nullptr;
  }
  std::string Count() const { return Text(std::string(GIFT) + "Count"); }
  // The names the active reward cells show.
  std::string Cells() const {
    std::string text;
    engine::GameObject* rewards = Object(std::string(GIFT) + "Container/Rewards");
    for (engine::GameObject* cell : rewards ? rewards->Children() : std::vector<engine::GameObject*>{}) {
      // Inactive cells are skipped because the template's own cell stays in the container,
      // switched off and without a name.
      if (!cell->ActiveSelf()) continue;
      text += (text.empty() ? "" : ",") + cell->FindChild("Name")->GetComponent<engine::Label>()->Text();
    }
    return text;
  }
  bool ToastShown(const std::string& text) const {
    engine::GameObject* area = Object("UI Root/ToastArea");
    for (engine::Label* label : area ? area->GetComponentsInChildren<engine::Label>() : std::vector<engine::Label*>{}) {
      // The text alone is not enough: a label under a switched-off parent may still hold it, so
      // the whole chain up must be active.
      if (label->Text() == text && label->gameObject()->ActiveInHierarchy()) return true;
    }
    return false;
  }
};

TEST_F(UIShareWindowsTest, TheCountNeverPassesTheMostAndCellsNeedARewardArray) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  struct Case {
    int maxTimes;
    int shareTimes;
    const char* text;
  };
  UIShareGiftWindow* gift = Gift(INFO);
  ASSERT_NE(gift, nullptr);
  EXPECT_EQ(Count(), "(0/1)");
  EXPECT_EQ(Cells(), "房卡,金币");
  // Every reward takes the answer's flag as a bool.
  EXPECT_EQ(WriteJson(JsonValue(JsonUtil::GetArray(gift->Data(), "rewardsConfig"))),
            R"([{"name":"房卡","amount":1,"shareTag":true},{"name":"金币","amount":500,"shareTag":true}])");
  // Only the upper end is held: 3 shares of at most 1 read as (1/1), while -1 of 3 stays (-1/3).
  for (const Case& c : {Case{1, 3, "(1/1)"}, Case{5, 3, "(3/5)"}, Case{2, 0, "(0/2)"}, Case{3, -1, "(-1/3)"}}) {
    gift->MaxTimes = c.maxTimes;
    EXPECT_EQ(gift->CountText(c.shareTimes), c.text);
  }
  // No reward array: the count shows, no cells are bound.
  gift->gameObject()->GetComponent<UIWindow>()->HideWindow();
  // The hide needs some frames to finish; the next call must build a new window and not meet the
  // old one.
  Frames(8);
  UIShareGiftWindow* other = Gift(R"({"shareTimes": 4, "rewardsConfig": {"name": "x"}})");
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, gift);
  // Four shares are cut to the new window's own maximum of 1. The 3 set on the first window by the
  // last case does not carry over, or this would read (3/3).
  EXPECT_EQ(other->Text->Text(), "(1/1)");
  engine::GameObject* cell = other->gameObject()->FindChild("Container/Rewards/Cell");
  ASSERT_NE(cell, nullptr);
  // rewardsConfig is an object here, not an array, so the template's cell is left as it was: off
  // and with an empty name.
  EXPECT_FALSE(cell->ActiveSelf());
  EXPECT_EQ(cell->FindChild("Name")->GetComponent<engine::Label>()->Text(), "");
}

TEST_F(UIShareWindowsTest, AFinishedShareAsksForTheRewardAndACountedShareUpdatesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  UIShareGiftWindow* gift = Gift(INFO);
  ASSERT_NE(gift, nullptr);
  // Drops the calls made while entering and opening, so that the checks below see those of the
  // taps.
  host->Take();
  struct Case {
    const char* answer;
    const char* toast;
    bool rewardAsked;
  };
  // Codes -2 and -1 lead to the same toast and no request; only 0 goes on to ask the server for
  // the reward.
  for (const Case& c : {Case{R"({"code": -2})", "分享失败", false}, Case{R"({"code": -1, "error": "x"})", "分享失败", false},
                        Case{R"({"code": 0})", "分享成功", true}}) {
    SCOPED_TRACE(c.answer);
    // The sent requests add up over the loop, so each case looks at the growth and not at the
    // total.
    const size_t before = SentOn(UserController::SHARE_REWARDS_ROUTE).size();
    Tap(std::string(GIFT) + "Share");
    EXPECT_EQ(HostCalls("shareImageUrl"), R"(shareImageUrl("http://img/share.png"))");
    ScriptedHost::Send("OnShared", c.answer);
    Frames(2);
    EXPECT_TRUE(ToastShown(c.toast));
    EXPECT_EQ(SentOn(UserController::SHARE_REWARDS_ROUTE).size(), before + (c.rewardAsked ? 1 : 0));
    // The first two cases expect the same words, so a toast left over from one would satisfy the
    // check of the next.
    Frames(24);  // the toast goes
  }
  // Answers the request made by the last case, the only one that sent any.
  Answer(UserController::SHARE_REWARDS_ROUTE, R"({"code": 200, "shareTag": 0, "shareTimes": 1})");
  Frames(2);
  EXPECT_EQ(Count(), "(1/1)");
  // The window's own flag changes; the rewards keep theirs.
  EXPECT_EQ(WriteJson(gift->Data()->Get("shareTag")), "false");
  EXPECT_EQ(WriteJson(JsonValue(JsonUtil::GetArray(gift->Data(), "rewardsConfig"))),
            R"([{"name":"房卡","amount":1,"shareTag":true},{"name":"金币","amount":500,"shareTag":true}])");
  // A refused count without its members reads as no share counted.
  Store::Root()->Do(UserController::GOT_SHARE_REWARDS, MakeObject({{"code", 500}}));
  EXPECT_EQ(Count(), "(0/1)");
}

TEST_F(UIShareWindowsTest, AShareGiftWindowWithoutDataSharesAndCountsNothing) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  // As a "window" command without context opens it.
  engine::GameObject* window = OpenWindow("ShareGiftWindow", JsonValue());
  ASSERT_NE(window, nullptr);
  host->Take();
  Tap(std::string(GIFT) + "Share");
  EXPECT_EQ(HostCalls("shareImageUrl"), "");
  // With data this would count a share; without it the window must neither create data nor write
  // the label, which stays empty.
  Store::Root()->Do(UserController::GOT_SHARE_REWARDS, MakeObject({{"code", 200}, {"shareTimes", 1}}));
  EXPECT_EQ(window->GetComponent<UIShareGiftWindow>()->Data(), nullptr);
  EXPECT_EQ(Count(), "");
}

TEST_F(UIShareWindowsTest, TheDownloadWindowSharesTheLinkWithTheGamesIcon) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  // Each address is different, so the expected call shows which setting ends up in which place and
  // that the second icon is not taken.
  Store::Root()->Set(ResourceKeys::DOWNLOAD_URL_PATH, "http://dl");
  Store::Root()->Set(ResourceKeys::ICON_URL_PATH, "http://icon");
  Store::Root()->Set(ResourceKeys::SY_ICON_URL_PATH, "http://sy-icon");
  engine::GameObject* window = OpenWindow("QRCodeWindow");
  ASSERT_NE(window, nullptr);
  auto* qr = window->GetComponent<UIQRCodeWindow>();
  // No QR address: the load ends at once without an image.
  EXPECT_NE(qr->State(), OperationState::Processing);
  host->Take();
  Tap("UI Root/WindowController/QRCodeWindow/ShareLink");
  EXPECT_EQ(HostCalls("shareUrl"), std::string(R"(shareUrl(")") + UIQRCodeWindow::SHARE_TITLE + R"(",")" +
                                       UIQRCodeWindow::SHARE_TEXT + R"(","http://dl","http://icon"))");
}

TEST_F(UIShareWindowsTest, TheImageShareStartedBeforeTheLoadSharesAShotAtOnce) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby());
  runtime->CreateObject("Main Camera")->AddComponent<engine::Camera>();
  host->Take();
  // Starts with a value the test does not expect, so a callback that never ran would fail the
  // check for Pending.
  OperationState state = OperationState::Successful;
  // The share is started from the creation callback, before the window's load has begun. The
  // callback writes to locals of this test and has to run within this call, as the checks follow
  // directly.
  UIWindowController::CreateWindow("QRCodeWindow", UIWindowState::Show, {}, [&](UIWindow* window) {
    auto* qr = window->gameObject()->GetComponent<UIQRCodeWindow>();
    state = qr->State();
    qr->OnClickShareImage();
  });
  EXPECT_EQ(state, OperationState::Pending);
  // No frame is stepped in between, so finding the call here proves that the share did not wait
  // for the load.
  const std::string calls = host->Take();
  EXPECT_NE(calls.find("shareImage("), std::string::npos) << calls << "\n" << AllLog();
}

}  // namespace
}  // namespace qemo::test
