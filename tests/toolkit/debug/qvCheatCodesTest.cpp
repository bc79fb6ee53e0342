/*
 * Drives the cheat code component through simulated typing, touches and an on-screen keyboard, and
 * watches which callbacks fire. Typed text gathers over frames until it matches a listed code,
 * which reports its index, or goes stale. Special codes are a prefix plus an argument and need a
 * subscriber that accepts them. Holding a touch gesture opens the keyboard, whose submitted text
 * takes the same route. Input is read during a frame, so each change needs a step before its
 * effect shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/debug/DebugInput.h"
#include "tests/testing/Testing.h"
#include "toolkit/debug/qvCheatCodes.h"

namespace {

using engine::debug::DebugInput;
using engine::debug::Touch;

class qvCheatCodesTest : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    cheats = &scene().CreateObject("root").AddComponent<qvCheatCodes>();
    // The callback receives the position in this list: 0 for FPS, 1 for Size. The number beside a
    // special code is the total length, so "gems_" with 9 leaves four characters for the argument.
    cheats->SetCodeList({"FPS", "Size"});
    cheats->SetSpecialCodes({{"gems_", 9}, {"coins_", 8}});
    cheats->AddCheatCodeCbk([this](int nCode) { codes.push_back(nCode); });
    Step(2);  // started, and enabled for a whole frame
  }
  void Type(const std::string& text) {
    DebugInput::Current().Type(text);
    Step();
  }
  // Screen 1080x1920; y counts from the bottom.
  void HoldCorners() { DebugInput::Current().SetTouches({{0, {100, 100}}, {1, {1000, 1800}}}); }
  void Release() { DebugInput::Current().SetTouches({}); }

  qvCheatCodes* cheats = nullptr;
  std::vector<int> codes;
};

TEST_F(qvCheatCodesTest, ListedCodesMatchTypedTextInLowerCase) {
  EXPECT_EQ(cheats->codeList(), (std::vector<std::string>{"fps", "size"}));
  // The two halves arrive in separate frames and are joined to "size", index 1.
  Type("si");
  Type("ZE");
  EXPECT_EQ(codes, std::vector<int>{1});
  EXPECT_EQ(cheats->GetKeysLength(), 0) << "emptied after a match";
  EXPECT_TRUE(cheats->TestInputKeys("fps"));
  EXPECT_EQ(codes, (std::vector<int>{1, 0}));
  EXPECT_FALSE(cheats->TestInputKeys("FPS")) << "typed text is lower-cased before it gets here";
}

TEST_F(qvCheatCodesTest, SpecialCodesNeedTheirExactLengthAndASubscriber) {
  EXPECT_FALSE(cheats->TestInputKeys("gems_1234")) << "no subscriber: passed over";
  std::vector<std::pair<std::string, std::string>> calls;
  // Only records and always declines, so the calls list shows what was offered while the second
  // subscriber decides.
  cheats->AddSpecialCheatCodeCbk([&](const std::string& l, const std::string& r) {
    calls.emplace_back(l, r);
    return false;
  });
  const auto handler =
      cheats->AddSpecialCheatCodeCbk([&](const std::string&, const std::string& r) { return r == "1234"; });
  EXPECT_TRUE(cheats->TestInputKeys("gems_1234"));
  EXPECT_FALSE(cheats->TestInputKeys("gems_12"));
  EXPECT_FALSE(cheats->TestInputKeys("gems_9999")) << "every subscriber said no";
  EXPECT_FALSE(cheats->TestInputKeys("coins_1"));
  EXPECT_FALSE(cheats->TestInputKeys("coins_12")) << "matched, not handled";
  // "gems_12" and "coins_1" are missing because both have 7 characters, not 9 and 8: a wrong
  // length never reaches a subscriber.
  EXPECT_EQ(calls,
            (std::vector<std::pair<std::string, std::string>>{{"gems_", "1234"}, {"gems_", "9999"}, {"coins_", "12"}}));
  cheats->RemoveSpecialCheatCodeCbk(handler);
  EXPECT_FALSE(cheats->TestInputKeys("gems_1234"));
  EXPECT_FALSE(cheats->TestInputKeys("nothing"));
}

TEST_F(qvCheatCodesTest, WithoutSubscribersAListedCodeStillAnswers) {
  // Clears the fixture's own subscriber too, which is why codes stays empty although the code
  // matched.
  cheats->SetCheatCodeCbk(nullptr);
  EXPECT_TRUE(cheats->TestInputKeys("size"));
  EXPECT_TRUE(codes.empty());
  // The added 100 tells this subscriber from the fixture's: index 1 arrives as 101, once, because
  // it is removed before the second test.
  const auto token = cheats->AddCheatCodeCbk([this](int n) { codes.push_back(n + 100); });
  cheats->TestInputKeys("size");
  cheats->RemoveCheatCodeCbk(token);
  cheats->TestInputKeys("size");
  EXPECT_EQ(codes, std::vector<int>{101});
}

TEST_F(qvCheatCodesTest, TypedTextIsDroppedAfterMoreThanTheClearDelay) {
  Type("fp");
  EXPECT_EQ(cheats->GetKeysLength(), 2);
  // The waits of 0.9 and 1.1 seconds bracket the clear delay: after the first, "fp" can still
  // become "fps"; after the second, "si" is gone and "ze" alone matches nothing.
  sim().RunFor(0.9);
  Type("s");
  EXPECT_EQ(codes, std::vector<int>{0}) << "within the delay";
  Type("si");
  sim().RunFor(1.1);
  EXPECT_EQ(cheats->GetKeysLength(), 0);
  Type("ze");
  EXPECT_TRUE(codes.size() == 1) << "the start was dropped";
}

TEST_F(qvCheatCodesTest, HeldCornersOpenTheKeyboardOnceAndItsTextIsTested) {
  HoldCorners();
  sim().RunFor(0.9);
  EXPECT_EQ(DebugInput::Current().keyboardsOpened(), 0);
  Release();  // lifting a finger restarts the timer
  Step();
  HoldCorners();
  // The two holds add up to 1.8 seconds, so a timer that survived the release would have opened
  // the keyboard here. The further 0.3 brings this hold alone to 1.2, which is enough.
  sim().RunFor(0.9);
  EXPECT_EQ(DebugInput::Current().keyboardsOpened(), 0);
  sim().RunFor(0.3);
  EXPECT_EQ(DebugInput::Current().keyboardsOpened(), 1);
  sim().RunFor(2);
  EXPECT_EQ(DebugInput::Current().keyboardsOpened(), 1) << "not again while it is open";

  auto keyboard = DebugInput::Current().visibleKeyboard();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->text(), "");
  EXPECT_FALSE(keyboard->autocorrection());
  EXPECT_FALSE(keyboard->multiline());
  EXPECT_FALSE(keyboard->secure());
  keyboard->SetText("SIZE");
  keyboard->Submit();
  // The submitted text is picked up in the next frame, and it is lower-cased like typed text.
  Step();
  EXPECT_EQ(codes, std::vector<int>{1});
  EXPECT_FALSE(cheats->IsKeyboardOpen());
}

TEST_F(qvCheatCodesTest, ACancelledKeyboardLetsTheGestureOpenAnother) {
  cheats->SetTriggerMode(qvCheatCodes::TriggerMode::Touch3);
  DebugInput::Current().SetTouches({{0, {1, 1}}, {1, {2, 2}}, {2, {3, 3}}});
  sim().RunFor(1.2);
  ASSERT_EQ(DebugInput::Current().keyboardsOpened(), 1);
  DebugInput::Current().visibleKeyboard()->Cancel();
  // The three touches are still down, so the gesture can complete again without lifting a finger.
  // The cancelled keyboard reports no code.
  sim().RunFor(1.2);
  EXPECT_EQ(DebugInput::Current().keyboardsOpened(), 2);
  EXPECT_TRUE(codes.empty());
}

TEST_F(qvCheatCodesTest, GesturesNeedExactlyTheirTouches) {
  auto& input = DebugInput::Current();
  // Both corners are held, but a third finger spoils the two-touch gesture. The cases below move
  // one finger out of its corner at a time: x 500 is too far left for the top right, x 300 too far
  // right for the bottom left.
  input.SetTouches({{0, {100, 100}}, {1, {1000, 1800}}, {2, {500, 500}}});
  EXPECT_FALSE(cheats->IsMobileKeyboardTriggered());
  input.SetTouches({{0, {100, 100}}, {1, {500, 1800}}});
  EXPECT_TRUE(cheats->IsBottomLeftCornerTouched());
  EXPECT_FALSE(cheats->IsTopRightCornerTouched());
  input.SetTouches({{0, {300, 100}}, {1, {1000, 1800}}});
  EXPECT_FALSE(cheats->IsBottomLeftCornerTouched());
  EXPECT_TRUE(cheats->IsTopRightCornerTouched());
  cheats->SetTriggerMode(qvCheatCodes::TriggerMode::Touch3);
  input.SetTouches({{0, {1, 1}}, {1, {2, 2}}});
  EXPECT_FALSE(cheats->IsMobileKeyboardTriggered());
}

TEST_F(qvCheatCodesTest, ActsOnlyAfterAWholeFrameEnabled) {
  cheats->SetIsEnabled(false);
  // Text typed while disabled is ignored, and so is text in the first frame after enabling; only
  // the third attempt counts.
  Type("size");
  EXPECT_TRUE(codes.empty());
  cheats->SetIsEnabled(true);
  Type("size");
  EXPECT_TRUE(codes.empty()) << "the first frame enabled again only notes it";
  Type("size");
  EXPECT_EQ(codes, std::vector<int>{1});
}

}  // namespace
