#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigames/framework/MiniGameDesignReading.h"
#include "toolkit/xml/qvXmlReader.h"

// The readers every mini-game's design table shares.
namespace {

// Each CURVE of the text, read where it starts, with the id it had there.
std::vector<std::pair<std::string, engine::AnimationCurve>> Curves(const std::string& sXml) {
  std::vector<std::pair<std::string, engine::AnimationCurve>> curves;
  qvXmlReader xr;
  EXPECT_TRUE(xr.Init(sXml));
  while (xr.Read())
    if (xr.IsNodeElement() && xr.Name() == "CURVE") {
      const std::string sId = xr.GetAttribute("id", "");
      curves.emplace_back(sId, mini_game_design::ReadCurve(xr));
    }
  return curves;
}

TEST(MiniGameDesignReadingTest, ACurveReadsItsOwnKeysOnly) {
  const auto curves = Curves(R"(<BOOT><CURVE id="a"><KEY time="0" value="1"/><KEY time="1" value="3"/></CURVE>)"
                             R"(<CURVE id="b"><KEY time="0" value="2"/></CURVE></BOOT>)");
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].first, "a");
  EXPECT_FLOAT_EQ(curves[0].second.Evaluate(0.5f), 2);
  EXPECT_EQ(curves[1].first, "b");
  EXPECT_FLOAT_EQ(curves[1].second.Evaluate(0.5f), 2);
}

// A curve that closes itself holds no key: reading on for its end tag would take the next
// curve's keys, or merge the next record into this one.
TEST(MiniGameDesignReadingTest, ASelfClosedCurveHasNoKeyAndLeavesTheNextOne) {
  const auto curves =
      Curves(R"(<T><BOOT><CURVE id="a"/></BOOT><BOOT><CURVE id="b"><KEY value="2"/></CURVE></BOOT></T>)");
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].first, "a");
  EXPECT_EQ(curves[0].second.length(), 0);
  EXPECT_EQ(curves[1].first, "b");
  EXPECT_FLOAT_EQ(curves[1].second.Evaluate(0), 2);
}

}  // namespace
