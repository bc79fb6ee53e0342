/*
 * Follows components and objects from creation to destruction and checks which hooks run, when and
 * in which order. Probe components write their hooks into the fixture's journal, and Take hands
 * over what has gathered since the last call, so a check sees just the effect of the latest
 * actions. Frames are run by hand with Step, which is also what carries out deferred destruction.
 * The later tests cover scene loading, lookup by name and type, and moving objects between
 * parents.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "tests/testing/Testing.h"

namespace {

using Journal = std::vector<std::string>;

// Notes each hook it overrides as "tag.hook", except Update, which only counts; a frame that does
// nothing but update leaves the journal empty.
class Probe : public engine::Component {
 public:
  Probe(Journal& journal, std::string tag) : m_journal(journal), m_tag(std::move(tag)) {}
  int updates = 0;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update() override { ++updates; }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* hook) { m_journal.push_back(m_tag + "." + hook); }
  Journal& m_journal;
  std::string m_tag;
};

class LifecycleTest : public testing_support::DeviceTest {
 protected:
  Journal journal;
  // Hands over the journal and leaves it empty for the next action.
  Journal Take() { return std::exchange(journal, {}); }
};

// One scenario, step by step: what each action must call, in order.
TEST_F(LifecycleTest, HooksRunInEngineOrderAcrossTheWholeLife) {
  auto& parent = scene().CreateObject("parent");
  auto& child = scene().CreateObject("child", &parent.transform());
  Probe* a = nullptr;
  Probe* b = nullptr;

  struct Case {
    const char* action;
    std::function<void()> act;
    Journal expected;
  };
  // The cases share one scene and each starts from the state the one before left, so they cannot
  // be reordered or run alone; b, for example, is null until the third action. In the last case
  // the whole tree is disabled before the first OnDestroy runs.
  std::vector<Case> cases = {
      {"add to active object", [&] { a = &parent.AddComponent<Probe>(journal, "a"); }, {"a.Awake", "a.OnEnable"}},
      {"deactivate before add", [&] { parent.SetActive(false); }, {"a.OnDisable"}},
      {"add to inactive object", [&] { b = &child.AddComponent<Probe>(journal, "b"); }, {}},
      {"frame while inactive", [&] { Step(); }, {}},
      {"activate: parent first, b wakes", [&] { parent.SetActive(true); }, {"a.OnEnable", "b.Awake", "b.OnEnable"}},
      {"first frame starts both", [&] { Step(); }, {"a.Start", "b.Start"}},
      {"second frame starts nothing", [&] { Step(); }, {}},
      {"disable component", [&] { b->SetEnabled(false); }, {"b.OnDisable"}},
      {"disable again is silent", [&] { b->SetEnabled(false); }, {}},
      {"enable component", [&] { b->SetEnabled(true); }, {"b.OnEnable"}},
      {"destroy is deferred", [&] { scene().Destroy(parent); }, {}},
      {"end of frame destroys the tree", [&] { Step(); }, {"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}},
  };
  for (auto& c : cases) {
    c.act();
    EXPECT_EQ(Take(), c.expected) << c.action;
  }
}

TEST_F(LifecycleTest, StartWaitsForEnableAndUpdateRunsOnlyWhileActiveAndEnabled) {
  auto& go = scene().CreateObject("go");
  auto& p = go.AddComponent<Probe>(journal, "p");
  // Awake and OnEnable have already run inside AddComponent, so disabling here holds back only
  // Start, and the frame that follows does not call it.
  p.SetEnabled(false);
  Step();
  EXPECT_EQ(Take(), (Journal{"p.Awake", "p.OnEnable", "p.OnDisable"}));
  p.SetEnabled(true);
  // Two frames give two updates, so the first Update comes in the same frame as Start.
  Step(2);
  EXPECT_EQ(p.updates, 2);
  go.SetActive(false);
  Step(3);
  EXPECT_EQ(p.updates, 2);
}

TEST_F(LifecycleTest, InactiveInstantiateWakesOnFirstActivationBeforeCallerSetUp) {
  journal.clear();
  device().catalogue().RegisterPrefab("probe",
                                      [this](engine::GameObject& root) { root.AddComponent<Probe>(journal, "clone"); });
  // With false as the last argument the copy is built inactive, and its components do not wake
  // while the prefab function adds them.
  engine::GameObject* clone = scene().Instantiate("probe", nullptr, false);
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(Take().empty());
  // The hooks run inside SetActive, before it returns, so they come ahead of the caller's own
  // entry.
  clone->SetActive(true);
  journal.push_back("caller set-up");
  EXPECT_EQ(Take(), (Journal{"clone.Awake", "clone.OnEnable", "caller set-up"}));
  EXPECT_EQ(clone->name(), "probe");
  // An unknown prefab name gives null and one logged error, not an exception.
  EXPECT_EQ(scene().Instantiate("missing"), nullptr);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "missing"), 1u);
}

TEST_F(LifecycleTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
  struct Thrower : engine::Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  scene().CreateObject("bad").AddComponent<Thrower>();
  auto& good = scene().CreateObject("good").AddComponent<Probe>(journal, "g");
  Step(2);
  EXPECT_EQ(good.updates, 2);
  // The throwing component is not switched off: it is called again in the second frame, which
  // makes two entries.
  EXPECT_EQ(CountLogged(engine::LogType::Exception, "boom"), 2u);
}

TEST_F(LifecycleTest, LoadSceneKeepsOnlyMarkedRoots) {
  device().catalogue().RegisterScene("Next", [](engine::Scene& s) { s.CreateObject("fromNext"); });
  auto& kept = scene().CreateObject("kept");
  // The child is not marked itself; it survives because its root is.
  scene().CreateObject("child", &kept.transform());
  kept.DontDestroyOnLoad();
  engine::Ref<engine::GameObject> dropped(scene().CreateObject("dropped"));
  ASSERT_TRUE(scene().LoadScene("Next"));
  // The dropped object is gone as soon as LoadScene returns, with no frame in between.
  EXPECT_FALSE(dropped);
  EXPECT_NE(scene().Find("kept"), nullptr);
  EXPECT_NE(scene().Find("child"), nullptr);
  EXPECT_NE(scene().Find("fromNext"), nullptr);
  // A scene name that is not registered fails and leaves the current scene as it was.
  EXPECT_FALSE(scene().LoadScene("Nowhere"));
  EXPECT_NE(scene().Find("kept"), nullptr);
}

TEST_F(LifecycleTest, FindAndHierarchyFollowSceneOrder) {
  auto& first = scene().CreateObject("first");
  auto& second = scene().CreateObject("second");
  auto& inner = scene().CreateObject("inner", &second.transform());
  // The deeper object gets its component first, so a search that went by the time of adding would
  // find the wrong one.
  inner.AddComponent<Probe>(journal, "i");
  first.AddComponent<Probe>(journal, "f");
  EXPECT_EQ(&scene().FindObjectOfType<Probe>()->gameObject(), &first);
  first.SetActive(false);
  EXPECT_EQ(&scene().FindObjectOfType<Probe>()->gameObject(), &inner);
  EXPECT_EQ(scene().Find("first"), nullptr);  // inactive objects are not found by name
  // The true argument includes inactive objects, so the first root is found again.
  EXPECT_EQ(&scene().FindObjectOfType<Probe>(true)->gameObject(), &first);

  second.transform().SetSiblingIndex(0);
  EXPECT_EQ(scene().roots().front(), &second);
  EXPECT_EQ(second.transform().Find("inner"), &inner.transform());
}

TEST_F(LifecycleTest, ReparentKeepsWorldPlacementAndRefusesCycles) {
  auto& a = scene().CreateObject("a");
  a.transform().SetLocalPosition({10, 0, 0});
  a.transform().SetLocalScale({2, 2, 2});
  a.transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, 90));
  auto& b = scene().CreateObject("b");
  b.transform().SetLocalPosition({10, 4, 0});
  b.transform().SetParent(&a.transform());
  const auto p = b.transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 4, 1e-4);
  EXPECT_NEAR(b.transform().localPosition().x, 2, 1e-4);  // 4 up, rotated back by 90 and halved
  // A world scale of 1 under a parent scaled by 2 needs a local 0.5.
  EXPECT_NEAR(b.transform().localScale().x, 0.5, 1e-5);

  // b is already a child of a, so this would close a circle; the call logs an error and a stays a
  // root.
  a.transform().SetParent(&b.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "descendant"), 1u);

  // With false the local values are kept and the world ones change: x was 10 in the world and is
  // now the local 2.
  b.transform().SetParent(nullptr, false);
  EXPECT_NEAR(b.transform().position().x, 2, 1e-4);  // local values kept as they were
}

TEST_F(LifecycleTest, ReparentUnderInactiveParentDisables) {
  auto& off = scene().CreateObject("off");
  off.SetActive(false);
  auto& go = scene().CreateObject("go");
  go.AddComponent<Probe>(journal, "p");
  // Drops the Awake and OnEnable of the set-up, so that the next check sees only what the move
  // causes.
  Take();
  go.transform().SetParent(&off.transform());
  EXPECT_EQ(Take(), (Journal{"p.OnDisable"}));
}

}  // namespace
