/*
 * Checks how SceneData reads named numbers from XML and what it gives when an entry, a value or
 * the whole file is bad or absent. Parse works on text directly, while Of loads a resource once
 * per device and returns that device's shared copy, which FlowHudValue reads as well. Each read
 * passes its own default, so a problem shows up as that default plus a log entry and does not stop
 * the caller.
 */
#include <gtest/gtest.h>

#include "flow/SceneData.h"
#include "tests/testing/Testing.h"

namespace {

using SceneDataTest = testing_support::DeviceTest;

TEST_F(SceneDataTest, ValuesReadAndDefaultsForTheRest) {
  const SceneData data = SceneData::Parse(R"(<?xml version="1.0"?>
<!-- a comment -->
<SCENEDATA>
  <VALUE id="A.In" value="0.4"/>
  <VALUE id="A.Pos" value="-330"/>
</SCENEDATA>)",
                                          "test");
  EXPECT_FLOAT_EQ(data.Float("A.In", 9), 0.4f);
  EXPECT_FLOAT_EQ(data.Float("A.Pos", 9), -330);
  EXPECT_FLOAT_EQ(data.Float("A.Missing", 9), 9);
  EXPECT_FLOAT_EQ(data.Duration("A.Pos", 0.5f), 0.5f) << "a negative length of time falls back";
  EXPECT_EQ(CountLogged(engine::LogType::Error, "A.Pos"), 1u);
}

TEST_F(SceneDataTest, BadInputIsReportedAndNeverStopsTheRead) {
  struct Case {
    const char* sWhat;
    const char* sXml;
    float fA;  // the value of "A" afterwards (default 7)
    bool bError;
  } cases[] = {
      {"empty text", "", 7, false},
      {"a value that is no number", R"(<SCENEDATA><VALUE id="A" value="fast"/></SCENEDATA>)", 7, true},
      {"a value that is not finite", R"(<SCENEDATA><VALUE id="A" value="1e999"/></SCENEDATA>)", 7, true},
      {"no value", R"(<SCENEDATA><VALUE id="A"/></SCENEDATA>)", 7, true},
      {"a later bad entry keeps the good ones",
       R"(<SCENEDATA><VALUE id="A" value="2"/><VALUE id="B" value="x"/></SCENEDATA>)", 2, true},
      {"a cut-off file", R"(<SCENEDATA><VALUE id="A" value="3"/><VALUE id=)", 3, true},
      {"not XML at all", "\x01\x02<<>>&&", 7, true},
  };
  for (const Case& c : cases) {
    // The history builds up over the rows, and bError is compared both ways, so an error left from
    // an earlier row would fail one that expects none.
    device().log().ClearHistory();
    const SceneData data = SceneData::Parse(c.sXml, "bad");
    EXPECT_FLOAT_EQ(data.Float("A", 7), c.fA) << c.sWhat;
    EXPECT_EQ(CountLogged(engine::LogType::Error) > 0, c.bError) << c.sWhat;
  }
}

TEST_F(SceneDataTest, AFileIsReadOncePerDeviceAndCanBeTunedThere) {
  SceneData& flow = SceneData::Of(kFlowHudsSceneData);
  EXPECT_EQ(&SceneData::Of(kFlowHudsSceneData), &flow);
  EXPECT_TRUE(flow.Has("GenericTransition.TransitionIn"));
  // Changes the device's shared copy, so the FlowHudValue call below sees 2 and not its default of
  // 0.4.
  flow.Set("GenericTransition.TransitionIn", 2);
  EXPECT_FLOAT_EQ(FlowHudValue("GenericTransition.TransitionIn", 0.4f), 2);
  // Another device reads its own copy.
  engine::Simulation other(1);
  engine::ContextScope scope(other.device(0));
  // The default passed here is 9, so 0.4 can come from the file alone, untouched by the 2 set on
  // the first device.
  EXPECT_FLOAT_EQ(FlowHudValue("GenericTransition.TransitionIn", 9), 0.4f);
}

TEST_F(SceneDataTest, AMissingFileGivesTheBuiltInValues) {
  SceneData& none = SceneData::Of("SceneData/NoSuchFile");
  EXPECT_FLOAT_EQ(none.Float("X", 1.5f), 1.5f);
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "SceneData/NoSuchFile"), 1u);
}

}  // namespace
