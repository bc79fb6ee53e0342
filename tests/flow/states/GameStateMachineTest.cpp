/*
 * Drives a GameStateMachine with no game around it and checks the order in which states are
 * entered, updated and left. RecordingState appends its name and the call to a journal shared by
 * the states of one test, so a whole sequence is compared as one vector. States built on
 * GameStateOf take over where the reported type name or the query by type matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/states/GameStateMachine.h"

// At global scope, like the game's own states, so that the name carries no namespace.
class GameProbeState : public GameStateOf<GameProbeState> {};

namespace {

using Journal = std::vector<std::string>;

class RecordingState : public GameState {
 public:
  RecordingState(std::string sName, Journal& journal) : m_sName(std::move(sName)), m_journal(journal) {}
  void Enter() override { m_journal.push_back(m_sName + ".Enter"); }
  void Update() override { m_journal.push_back(m_sName + ".Update"); }
  void Exit() override { m_journal.push_back(m_sName + ".Exit"); }
  std::string_view GetTypeName() const override { return m_sName; }

 private:
  std::string m_sName;
  // Held by reference: each test declares its journal before the machine, so it outlives the
  // machine and the states still held there.
  Journal& m_journal;
};

class GameMainPlaceState : public GameStateOf<GameMainPlaceState> {};
class GameMatchMakingState : public GameStateOf<GameMatchMakingState> {};

TEST(GameStateMachineTest, ChangeExitsThenEntersInsideTheCallAndGoesBackToTheSameObject) {
  Journal journal;
  GameStateMachine machine;
  auto a = std::make_shared<RecordingState>("A", journal);
  machine.ChangeState(a);
  machine.ChangeState(std::make_shared<RecordingState>("B", journal));
  EXPECT_EQ(journal, (Journal{"A.Enter", "A.Exit", "B.Enter"}));
  EXPECT_EQ(machine.previousState(), a);
  machine.BackToPreviousState();
  EXPECT_EQ(machine.currentState(), a) << "the very object that was left";
  EXPECT_EQ(journal.back(), "A.Enter");
  machine.ChangeState(nullptr);
  EXPECT_EQ(journal.back(), "A.Exit");
  EXPECT_EQ(machine.GetTypeOfCurrentState(), "");
  machine.Update();  // nothing to update, nothing to crash
}

TEST(GameStateMachineTest, PauseStopsTheCurrentStateButNotTheGlobalOne) {
  Journal journal;
  GameStateMachine machine;
  machine.ChangeState(std::make_shared<RecordingState>("S", journal));
  machine.SetGlobalState(std::make_shared<RecordingState>("G", journal));
  // Drops the two states' entry records, so only updates are compared below.
  journal.clear();
  machine.Update();
  machine.SetPause(true);
  machine.Update();
  // The first update runs S and then G; the paused one adds G alone.
  EXPECT_EQ(journal, (Journal{"S.Update", "G.Update", "G.Update"}));
  EXPECT_FALSE(machine.HandleMessage("anything"));
}

TEST(GameStateMachineTest, StateNamesAreTheClassNamesSentToTheBackend) {
  GameStateMachine machine;
  machine.ChangeState(std::make_shared<GameProbeState>());
  EXPECT_EQ(machine.GetTypeOfCurrentState(), "GameProbeState");
}

TEST(GameStateMachineTest, ChangeFromInsideExitIsCarriedOutNested) {
  Journal journal;
  GameStateMachine machine;
  // Asks for another state while it is being left. Changing from A to B calls A.Exit, which enters
  // C before returning; the outer change then goes on, exits C and enters B, so the outer request
  // has the last word.
  struct Redirecting : RecordingState {
    using RecordingState::RecordingState;
    GameStateMachine* machine = nullptr;
    std::shared_ptr<GameState> next;
    void Exit() override {
      RecordingState::Exit();
      // Empties next before the nested call, so a further Exit could not redirect again.
      if (next) machine->ChangeState(std::exchange(next, nullptr));
    }
  };
  auto a = std::make_shared<Redirecting>("A", journal);
  a->machine = &machine;
  a->next = std::make_shared<RecordingState>("C", journal);
  machine.ChangeState(a);
  machine.ChangeState(std::make_shared<RecordingState>("B", journal));
  EXPECT_EQ(journal, (Journal{"A.Enter", "A.Exit", "C.Enter", "C.Exit", "B.Enter"}));
  EXPECT_EQ(machine.GetTypeOfCurrentState(), "B");
}

TEST(GameStateMachineTest, IsCurrentTellsALeftStateApart) {
  GameStateMachine machine;
  auto first = std::make_shared<GameMatchMakingState>();
  machine.ChangeState(first);
  // The test keeps its own pointer to the first state, so that object's address cannot be reused
  // by the state that replaces it.
  EXPECT_TRUE(machine.IsCurrent(first.get()));
  EXPECT_TRUE(machine.IsCurrentStateOfType<GameMatchMakingState>());
  machine.ChangeState(std::make_shared<GameMainPlaceState>());
  EXPECT_FALSE(machine.IsCurrent(first.get()));
  EXPECT_FALSE(machine.IsCurrentStateOfType<GameMatchMakingState>());
}

}  // namespace
