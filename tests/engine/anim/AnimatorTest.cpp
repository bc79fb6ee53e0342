/*
 * Tests the animator as a state machine driven by the frame step of 1/32 s: calls such as Play and
 * SetTrigger only record a request, and the next frame enters states, plays clips, fires events
 * and writes tracks. A test builds an AnimatorController, hands it to the fixture's Animator and
 * counts frames until a handler is called or the state name changes. Clip lengths are given in
 * seconds, so expected frames are the length times 32, rounded up, and at least 1. Later tests
 * cover pooling, destruction from inside a handler, faulty content and animated properties.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/testing/Testing.h"

namespace {

using engine::AnimationEvent;
using engine::Animator;
using engine::AnimatorConditionMode;
using engine::AnimatorController;
using engine::Component;
using engine::LogType;

// The popup root: shown by playing its appearance, hidden by a trigger, each clip ending with the
// event the HUD manager waits for.
std::shared_ptr<AnimatorController> PopupRootController(float showLength, float hideLength) {
  auto c = std::make_shared<AnimatorController>();
  c->AddTrigger("disparition");
  // The state added first is the default one, entered on the first frame unless Play was called
  // before it.
  c->AddState("Empty");
  c->AddState("Popup_apparition", showLength).AddEvent(showLength, "OnPopupShown");
  c->AddState("Popup_idle", 1, true);
  c->AddState("Popup_disparition", hideLength).AddEvent(hideLength, "OnPopupHide");
  c->AddTransition("Popup_apparition", "Popup_idle").AtEnd();
  // Can be taken from whatever state is current, so the popup can be hidden while it is still
  // appearing.
  c->AddAnyStateTransition("Popup_disparition").When("disparition");
  c->AddTransition("Popup_disparition", "Empty").AtEnd();
  return c;
}

// Notes each event with the frame it ran in.
class Listener : public Component {
 public:
  std::vector<std::string> heard;
  void Listen(Animator& animator, const std::vector<std::string>& names) {
    // The handler copies the name, since it is called long after this loop and perhaps after the
    // caller's list is gone. Each entry reads like "OnPopupShown@12", which lets a test check the
    // event and its frame together.
    for (const std::string& name : names)
      animator.AddEventHandler(
          name, *this, [this, name] { heard.push_back(name + "@" + std::to_string(context().time().frameCount())); });
  }
};

class AnimatorTest : public testing_support::DeviceTest {
 protected:
  AnimatorTest()
      : object(scene().CreateObject("PopupRoot")),
        animator(object.AddComponent<Animator>()),
        listener(object.AddComponent<Listener>()) {
    // Handlers belong to the animator and not to the controller: they are registered once here and
    // still work after a test sets one controller after another.
    listener.Listen(animator, {"OnPopupShown", "OnPopupHide"});
  }

  void Use(std::shared_ptr<AnimatorController> controller) { animator.SetController(std::move(controller)); }

  // Keep this order: members are initialised as declared, and both the animator and the listener
  // are added to object.
  engine::GameObject& object;
  Animator& animator;
  Listener& listener;
};

TEST_F(AnimatorTest, EventsFireFromTheFrameStepAtTheirClipTimeNeverInsideTheCall) {
  struct Case {
    const char* name;
    float length;
    // Frame (1/32 s each) at which the end event of a clip of that length fires, counting the
    // frame that enters the state as 1.
    int framesToEvent;
  };
  // For 0.2 s the product is 6.4, so the event waits for frame 7; 0.25 s gives exactly 8. A clip
  // of no length still needs one frame, because only a frame step fires events.
  const std::vector<Case> cases = {
      {"zero-length clip", 0, 1},
      {"one frame", 1.0f / 32, 1},
      {"0.2 s", 0.2f, 7},  // 7/32 s is the first frame time at or past 0.2 s
      {"exactly 1/4 s", 0.25f, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(PopupRootController(c.length, c.length));
    Step();  // enters the default state
    listener.heard.clear();
    const auto start = device().time().frameCount();

    animator.Play("Popup_apparition");
    EXPECT_TRUE(listener.heard.empty()) << "Play fires nothing by itself";
    // Stops one frame short of the event. For the first two cases this is Step(0), and the next
    // step is the one that fires.
    Step(c.framesToEvent - 1);
    EXPECT_TRUE(listener.heard.empty()) << "not before the clip's end";
    Step();
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"OnPopupShown@" + std::to_string(start + c.framesToEvent)}));

    // Lets the popup pass from its appearance to idle, so that the hiding starts from a settled
    // state.
    Step(2);
    listener.heard.clear();
    animator.SetTrigger("disparition");
    EXPECT_TRUE(listener.heard.empty()) << "SetTrigger fires nothing by itself";
    // The frame that uses the trigger also plays the clip's first 1/32 s, so hiding takes as many
    // frames as showing.
    Step(c.framesToEvent);
    EXPECT_EQ(listener.heard.size(), 1u);
    // Longer than any clip here, so a repeated event would have time to show.
    Step(40);
    EXPECT_EQ(listener.heard.size(), 1u) << "an event fires once per pass";
    EXPECT_EQ(animator.currentStateName(), "Empty");
  }
}

TEST_F(AnimatorTest, TriggersAreConsumedByTheTransitionThatUsesThem) {
  Use(PopupRootController(0.1f, 0.1f));
  Step();
  animator.SetTrigger("disparition");
  Step();
  EXPECT_EQ(animator.currentStateName(), "Popup_disparition");
  EXPECT_FALSE(animator.GetBool("disparition"));
  // The 0.1 s clip needs 4 frames. A trigger still set after that would start the hiding again
  // from "Empty", as it applies to any state.
  Step(10);
  EXPECT_EQ(animator.currentStateName(), "Empty") << "the consumed trigger does not bring it back";
  animator.SetTrigger("disparition");
  // No frame runs between setting and resetting, so the transition never sees the trigger.
  animator.ResetTrigger("disparition");
  Step(2);
  EXPECT_EQ(animator.currentStateName(), "Empty");
}

TEST_F(AnimatorTest, ConditionsOnBoolsAndNumbersChooseTheTransition) {
  auto c = std::make_shared<AnimatorController>();
  c->AddBool("NewPlayer").AddInt("Rank").AddFloat("Speed");
  c->AddState("Idle");
  c->AddState("Fall");
  c->AddState("Podium");
  c->AddState("Run");
  c->AddTransition("Idle", "Fall").When("NewPlayer");
  c->AddTransition("Idle", "Podium").When("Rank", AnimatorConditionMode::Equals, 1);
  c->AddTransition("Idle", "Run").When("Speed", AnimatorConditionMode::Greater, 0.5f);
  // All three conditions must hold together. Each value that leads out of "Idle" also breaks one
  // of them: Rank 1 is not below 1 and Speed 0.75 is not below 0.5. Otherwise the new state would
  // be pulled straight back to "Idle".
  c->AddAnyStateTransition("Idle")
      .When("NewPlayer", AnimatorConditionMode::IfNot)
      .When("Rank", AnimatorConditionMode::Less, 1)
      .When("Speed", AnimatorConditionMode::Less, 0.5f);
  animator.SetController(c);
  Step();
  struct Case {
    const char* name;
    std::function<void()> set;
    const char* state;
  };
  const std::vector<Case> cases = {
      {"bool", [&] { animator.SetBool("NewPlayer", true); }, "Fall"},
      {"back", [&] { animator.SetBool("NewPlayer", false); }, "Idle"},
      {"int equals", [&] { animator.SetInteger("Rank", 1); }, "Podium"},
      {"back", [&] { animator.SetInteger("Rank", 0); }, "Idle"},
      {"float above", [&] { animator.SetFloat("Speed", 0.75f); }, "Run"},
  };
  // The cases build on each other: each "back" clears the value set before it, so their order
  // matters.
  for (const Case& k : cases) {
    k.set();
    Step();
    EXPECT_EQ(animator.currentStateName(), k.state) << k.name;
  }
}

TEST_F(AnimatorTest, DeactivatingTheObjectResetsItAndDisablingTheAnimatorPausesIt) {
  auto c = PopupRootController(0.5f, 0.5f);
  // A bool keeps its value until it is changed, unlike a trigger, so finding it false later can
  // only come from the reset.
  c->AddBool("Visible");
  Use(c);
  animator.SetBool("Visible", true);
  animator.Play("Popup_apparition");
  Step(4);
  animator.SetEnabled(false);
  // Far more frames than the clip has left, so the end event would come if the clip ran on while
  // disabled.
  Step(40);
  EXPECT_EQ(animator.currentStateName(), "Popup_apparition");
  EXPECT_TRUE(listener.heard.empty()) << "paused where it was";
  animator.SetEnabled(true);
  // Makes 4 + 11 = 15 frames played; the clip of 0.5 s needs 16.
  Step(11);
  EXPECT_TRUE(listener.heard.empty());
  Step();
  EXPECT_EQ(listener.heard.size(), 1u) << "and goes on from there: 16 frames of 1/32 s in all";

  // The reset happens inside SetActive: the bool and the state name are already cleared before
  // another frame runs.
  object.SetActive(false);
  EXPECT_FALSE(animator.GetBool("Visible"));
  EXPECT_EQ(animator.currentStateName(), "");
  object.SetActive(true);
  Step();
  EXPECT_EQ(animator.currentStateName(), "Empty") << "shown again, it starts from its default state";
}

TEST_F(AnimatorTest, RestartPlaysTheCurrentStateAgainFromItsStart) {
  Use(PopupRootController(0.25f, 0.25f));
  animator.Play("Popup_apparition");
  Step(4);
  animator.Restart();
  // Without the restart the event would come 4 frames from now. Counted afresh, the 8 frames of
  // 0.25 s end one step after these 7.
  Step(7);
  EXPECT_TRUE(listener.heard.empty());
  Step();
  EXPECT_EQ(listener.heard.size(), 1u);
}

TEST_F(AnimatorTest, LoopingClipsFireTheirEventsOnEveryCycle) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Bob", 0.25f, true).AddEvent(0, "Top").AddEvent(0.125f, "Bottom");
  animator.SetController(c);
  std::vector<std::string> heard;
  animator.AddEventHandler("Top", listener, [&] { heard.emplace_back("Top"); });
  animator.AddEventHandler("Bottom", listener, [&] { heard.emplace_back("Bottom"); });
  // A cycle is 8 frames. "Top" comes in frame 1, "Bottom" in frame 4, then "Top" in 8, "Bottom" in
  // 12 and "Top" in 16, so the frame that closes one cycle also fires the event at time 0 of the
  // next.
  Step(16);  // half a second: two cycles, and the start of a third
  EXPECT_EQ(heard, (std::vector<std::string>{"Top", "Bottom", "Top", "Bottom", "Top"}));
}

TEST_F(AnimatorTest, AHandlerMayHideOrDestroyItsObject) {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Idle");
  // Both events are due at the same moment, so "Later" follows "Act" in one pass and shows whether
  // the animator checks its object between two handlers.
  c->AddState("Show", 0).AddEvent(0, "Act").AddEvent(0, "Later");
  animator.SetController(c);
  int later = 0;
  // The registered handler calls through this variable, so the second half can swap the action
  // without registering again.
  std::function<void()> act = [&] { object.SetActive(false); };
  animator.AddEventHandler("Act", listener, [&] { act(); });
  animator.AddEventHandler("Later", listener, [&] { ++later; });
  animator.Play("Show");
  Step();
  EXPECT_EQ(later, 0) << "the hidden object's clip stops firing";

  object.SetActive(true);
  // Destroys the animator while it is in the middle of firing its own events. The references to
  // the object and its components must not be used after the next step.
  act = [&] { scene().DestroyImmediate(object); };
  animator.Play("Show");
  Step();
  EXPECT_EQ(later, 0);
  EXPECT_EQ(scene().Find("PopupRoot"), nullptr);
  // Runs on to show that the frames after the destruction still work.
  Step(3);
}

TEST_F(AnimatorTest, MistakesInTheContentAreReportedLoudly) {
  auto c = std::make_shared<AnimatorController>();
  c->AddTrigger("Go");
  c->AddState("A", 0).AddEvent(0, "OnNobodyListens");
  // The three transitions hold one fault each: a target state that does not exist, a parameter
  // that was never declared, and a number comparison on a trigger.
  c->AddTransition("A", "Missing").When("Go");
  c->AddTransition("A", "A").When("Gone");
  c->AddTransition("A", "A").When("Go", AnimatorConditionMode::Greater, 1);
  // The unheard event is not among the three, because a controller knows nothing of handlers; the
  // animator reports that one itself.
  EXPECT_EQ(c->Validate().size(), 3u);
  animator.SetController(c);
  EXPECT_EQ(CountLogged(LogType::Error, "unknown target state"), 1u);
  EXPECT_EQ(animator.MissingEventHandlers(), (std::vector<std::string>{"OnNobodyListens"}));
  // The clip has no length and its event sits at 0, so the first frame fires it and finds no
  // handler.
  Step();
  EXPECT_EQ(CountLogged(LogType::Error, "no handler for event 'OnNobodyListens'"), 1u);
  animator.Play("Nowhere");
  EXPECT_EQ(CountLogged(LogType::Error, "state 'Nowhere'"), 1u);
  animator.SetTrigger("Unknown");
  animator.SetBool("Go", true);  // a trigger set as a bool still counts
  EXPECT_EQ(CountLogged(LogType::Warning, "'Unknown', which does not exist"), 1u);
}

TEST_F(AnimatorTest, ItRecordsWhatItWasToldAndDid) {
  // With clips of no length each state is over in the frame that enters it, so three frames run
  // through the whole sequence.
  Use(PopupRootController(0, 0));
  animator.Play("Popup_apparition");
  animator.SetTrigger("disparition");
  Step(3);
  // The two calls come first because they only leave requests. "Popup_idle" is missing: the
  // waiting trigger wins over the transition at the clip's end. "Empty" is not entered at the
  // start, since Play came before the first frame.
  const std::vector<std::string> expected = {"Play Popup_apparition",
                                             "SetTrigger disparition",
                                             "Enter Popup_apparition",
                                             "Event OnPopupShown",
                                             "Enter Popup_disparition",
                                             "Event OnPopupHide",
                                             "Enter Empty"};
  EXPECT_EQ(animator.history(), expected);
}

// Runs the test's script in its Update, which comes before the frame's animate phase.
class Script : public Component {
 public:
  std::function<void(int frame)> onFrame;
  long start = 0;

 protected:
  void Update() override {
    // The first frame stepped after start was noted counts as 1. A script without onFrame does
    // nothing, which is how the one on the balloon is used.
    if (onFrame) onFrame(static_cast<int>(context().time().frameCount() - start));
  }
};

// A pooled balloon's explosion: its end event gives the balloon back, so it must come exactly
// once per explosion, a clip's length after it began, and never once the balloon is gone.
TEST_F(AnimatorTest, AClipEndEventComesOnceAfterItsLengthAndNeverAfterDestroyOrPooling) {
  auto explosion = std::make_shared<AnimatorController>();
  explosion->AddState("Idle");
  // 0.5 s is 16 frames, so a clip left alone fires in frame 16.
  explosion->AddState("Explosion", 0.5f).AddEvent(0.5f, "OnEndExplodeAnim");
  struct Case {
    const char* name;
    std::function<void(int frame, engine::GameObject& balloon, Animator& animator)> script;
    std::vector<int> fired;  // frames, the one that plays the clip counting as 1
  };
  const std::vector<Case> cases = {
      {"left alone", [](int, engine::GameObject&, Animator&) {}, {16}},
      {"destroyed before its end",
       [](int f, engine::GameObject& b, Animator&) {
         if (f == 8) b.scene().Destroy(b);
       },
       {}},
      {"destroyed in the frame it ends, before the animate phase",
       [](int f, engine::GameObject& b, Animator&) {
         // Update comes before the animate phase, so the event is still due in this frame when the
         // balloon is marked for destruction. It must not fire even though the object lasts until
         // the frame ends.
         if (f == 16) b.scene().Destroy(b);
       },
       {}},
      {"its parent destroyed in that frame",
       [](int f, engine::GameObject& b, Animator&) {
         // The balloon itself is never passed to Destroy here; it has to count as gone through its
         // parent.
         if (f == 16) b.scene().Destroy(b.transform().parent()->gameObject());
       },
       {}},
      {"pooled before its end and taken again",
       [](int f, engine::GameObject& b, Animator&) {
         if (f == 8) b.SetActive(false);
         // Coming back does not resume the explosion: deactivation reset the animator, which now
         // starts in "Idle".
         if (f == 12) b.SetActive(true);
       },
       {}},
      {"pooled, taken again and exploded anew",
       [](int f, engine::GameObject& b, Animator& a) {
         if (f == 8) b.SetActive(false);
         if (f == 12) {
           b.SetActive(true);
           // Play runs in the Update of frame 12, so that frame already counts as the clip's
           // first, and the end comes in frame 12 + 15 = 27.
           a.Play("Explosion");
         }
       },
       {27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& root = scene().CreateObject("BalloonRoot");
    auto& balloon = scene().CreateObject("Balloon", &root.transform());
    auto& a = balloon.AddComponent<Animator>();
    a.SetController(explosion);
    std::vector<int> fired;
    auto& script = balloon.AddComponent<Script>();
    const long start = static_cast<long>(device().time().frameCount());
    script.start = start;
    a.AddEventHandler("OnEndExplodeAnim", script,
                      [&] { fired.push_back(static_cast<int>(device().time().frameCount() - start)); });
    // The script also runs while the balloon is pooled, from an object that stays.
    auto& driver = root.AddComponent<Script>();
    driver.start = start;
    // The driver keeps running after the balloon is destroyed, so it goes through references that
    // turn false instead of touching a dead object.
    const engine::Ref<engine::GameObject> alive(balloon);
    const engine::Ref<Animator> animatorRef(a);
    driver.onFrame = [&](int f) {
      if (alive && animatorRef) c.script(f, *alive, *animatorRef);
    };
    a.Play("Explosion");
    // Four clip lengths, enough for a late or second event to be noticed.
    Step(64);
    EXPECT_EQ(fired, c.fired);
    // One case has already destroyed the root, hence the search. Where it is still there it must
    // go now: its driver holds references to locals of this loop pass, and the next case looks for
    // the same name.
    if (engine::GameObject* r = scene().Find("BalloonRoot")) scene().DestroyImmediate(*r);
  }
}

}  // namespace

// A badge shown while "Visible": its clips hide a child, fade the animator's own canvas group and
// slide a child, and the values hold at each clip's time.
TEST_F(AnimatorTest, TracksSetActiveAlphaAndPositionFromTheCurrentClipsTime) {
  using engine::AnimatedProperty;
  auto& group = object.AddComponent<engine::ui::CanvasGroup>();
  engine::GameObject& count = scene().CreateObject("Count", &object.transform());
  auto& rect = count.AddComponent<engine::ui::RectTransform>();
  engine::GameObject& text = scene().CreateObject("Text", &count.transform());
  auto& graphic = text.AddComponent<engine::ui::Image>();
  // Has no RectTransform, so its position track must act on the plain transform's local position.
  engine::GameObject& plain = scene().CreateObject("Plain", &object.transform());

  auto c = std::make_shared<AnimatorController>();
  c->AddBool("Visible");
  // An empty path means the animator's own object; other paths name children, with a slash between
  // levels.
  c->AddState("Hidden").Hold("Count", AnimatedProperty::Active, 0).Hold("", AnimatedProperty::Alpha, 0);
  c->AddState("Appear", 0.25f)
      .Hold("Count", AnimatedProperty::Active, 1)
      .Tween("", AnimatedProperty::Alpha, 0, 1)
      .Tween("Count", AnimatedProperty::PositionY, -100, 0)
      .Tween("Count/Text", AnimatedProperty::Alpha, 0.5f, 1)
      .Tween("Plain", AnimatedProperty::PositionX, 0, 8)
      .Hold("Missing/Child", AnimatedProperty::Alpha, 0);  // a path that leads nowhere is skipped
  c->AddState("Shown");
  c->AddTransition("Hidden", "Appear").When("Visible");
  c->AddTransition("Appear", "Shown").AtEnd();
  c->AddTransition("Shown", "Hidden").When("Visible", AnimatorConditionMode::IfNot);
  // The path that leads nowhere is no fault here, as the controller does not know which objects it
  // will drive.
  EXPECT_TRUE(c->Validate().empty());
  Use(c);

  Step();
  EXPECT_EQ(animator.currentStateName(), "Hidden");
  EXPECT_FALSE(count.activeSelf());
  EXPECT_FLOAT_EQ(group.alpha(), 0);
  EXPECT_FALSE(group.blocksRaycasts()) << "faded out, it lets taps through";

  animator.SetBool("Visible", true);
  Step();  // enters "Appear" and plays its first 1/32 s
  EXPECT_EQ(animator.currentStateName(), "Appear");
  EXPECT_TRUE(count.activeSelf());
  // One frame is 1/32 of 0.25 s, an eighth of the clip. Each tween is linear: alpha 0 + 1/8 =
  // 0.125, y -100 + 100/8 = -87.5, the image's alpha 0.5 + 0.5/8 = 0.5625 and x 8/8 = 1.
  EXPECT_NEAR(group.alpha(), 0.125f, 1e-4f);
  EXPECT_TRUE(group.blocksRaycasts());
  EXPECT_NEAR(rect.anchoredPosition().y, -87.5f, 1e-3f);
  // Alpha goes to the image's colour here, as this object has no canvas group.
  EXPECT_NEAR(graphic.color().a, 0.5625f, 1e-4f);
  EXPECT_NEAR(plain.transform().localPosition().x, 1, 1e-4f);
  Step(7);  // the clip's end: every value at its last key
  EXPECT_FLOAT_EQ(group.alpha(), 1);
  EXPECT_FLOAT_EQ(rect.anchoredPosition().y, 0);
  EXPECT_FLOAT_EQ(graphic.color().a, 1);

  // A clip without tracks leaves everything where the last one put it.
  Step(3);
  EXPECT_EQ(animator.currentStateName(), "Shown");
  EXPECT_FLOAT_EQ(group.alpha(), 1);
  EXPECT_TRUE(count.activeSelf());

  // "Shown" leaves when the bool is false, and "Hidden" writes its held values in the frame that
  // enters it.
  animator.SetBool("Visible", false);
  Step();
  EXPECT_EQ(animator.currentStateName(), "Hidden");
  EXPECT_FALSE(count.activeSelf());
  EXPECT_FLOAT_EQ(group.alpha(), 0);
}

TEST_F(AnimatorTest, AnActiveTrackOnTheAnimatorsOwnObjectIsAContentFault) {
  auto c = std::make_shared<AnimatorController>();
  // An animator that switched off its own object would stop running and be reset, and so could not
  // switch it on again.
  c->AddState("Hidden").Hold("", engine::AnimatedProperty::Active, 0);
  ASSERT_EQ(c->Validate().size(), 1u);
  Use(c);
  // The controller is still accepted and its state plays; only the faulty track has no effect.
  Step(2);
  EXPECT_TRUE(object.activeSelf()) << "the animator keeps running its own object";
}
