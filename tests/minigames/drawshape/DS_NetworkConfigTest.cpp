#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "minigames/drawshape/DS_NetworkConfig.h"
#include "tests/testing/Testing.h"
#include "toolkit/TwRndHandler.h"

// The shapes that both devices make from the host's seeds.
namespace {

using Config = DS_NetworkConfig;
using Data = DS_DrawShapeTypes::DrawShapeData;
using Shape = DS_DrawShapeTypes::Shape;

Data Record(engine::Vector2 vPoints, int nColumns = 3, int nRows = 4) {
  Data data;
  data.pointsCount = vPoints;
  data.nGridColumnCount = nColumns;
  data.nGridRowCount = nRows;
  return data;
}

// The scene's drawing rectangle: centre (0, 857), 700 by 900.
engine::GameObject& Rect(engine::Context& device) {
  engine::GameObject& rect = device.scene().CreateObject("ModelPlaneRect");
  rect.transform().SetPosition({0, 857, 0});
  rect.transform().SetLocalScale({700, 900, 1});
  return rect;
}

Config& MakeConfig(engine::Context& device, const Data& data) {
  engine::ContextScope scope(device);
  auto& config = device.scene().CreateObject("DS_NetworkConfig").AddComponent<Config>();
  config.Init(data, 0, &Rect(device));
  return config;
}

// Generator steps from one state to another (the Park-Miller step, counted).
int StepsBetween(std::uint32_t nFrom, std::uint32_t nTo) {
  std::uint64_t n = nFrom;
  for (int nSteps = 0; nSteps < 100000; ++nSteps) {
    if (n == nTo) return nSteps;
    n = n * 16807 % 2147483647;
  }
  return -1;
}

// Every coordinate of every point, bit for bit, in order.
std::uint64_t Digest(const std::vector<Shape>& shapes) {
  std::uint64_t nHash = 1469598103934665603ull;
  auto add = [&](const void* p, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) nHash = (nHash ^ bytes[i]) * 1099511628211ull;
  };
  for (const Shape& shape : shapes) {
    const std::size_t nCount = shape.size();
    add(&nCount, sizeof nCount);
    for (const engine::Vector2& p : shape) {
      add(&p.x, sizeof p.x);
      add(&p.y, sizeof p.y);
    }
  }
  return nHash;
}

// The cell a point lies in, numbered as the bag numbers them (row by row from the bottom left).
int CellOf(engine::Vector2 p, const Data& data) {
  const float w = 700.0f / static_cast<float>(data.nGridColumnCount);
  const float h = 900.0f / static_cast<float>(data.nGridRowCount);
  const int c = static_cast<int>((p.x + 350) / w);
  const int r = static_cast<int>((p.y - 407) / h);
  return r * data.nGridColumnCount + c;
}

class DS_NetworkConfigTest : public testing_support::DeviceTest {
 protected:
  Config& config(const Data& data = Record({4, 4})) { return MakeConfig(device(), data); }
  // The shape of one seed, and the generator's steps it took.
  Shape Generate(Config& c, std::uint32_t nSeed, int* pSteps = nullptr) {
    const engine::GameObject* rect = device().scene().Find("ModelPlaneRect");
    c.GenerateShape(rect, nSeed, false);
    if (pSteps != nullptr) *pSteps = StepsBetween(nSeed, TwRndHandler::GetSeed());
    return c.shapeList().back();
  }
};

TEST_F(DS_NetworkConfigTest, AFixedSeedGivesTheSamePointsInTheirCells) {
  Config& c = config();
  int nSteps = 0;
  const Shape shape = Generate(c, 12345, &nSteps);
  // The count, then per point its cell, x and y.
  EXPECT_EQ(nSteps, 13);
  ASSERT_EQ(shape.size(), 4u);
  // Cells 10, 0, 6 and 3 of the 3 x 4 grid, worked out by hand from the generator's states.
  const Shape golden = {
      {104.463928f, 1090.07275f}, {-338.063782f, 579.302124f}, {-136.702988f, 1033.3551f}, {-304.473602f, 692.119507f}};
  for (std::size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(shape[i], golden[i]) << "point " << i;
  std::set<int> cells;
  for (const engine::Vector2& p : shape) cells.insert(CellOf(p, Record({4, 4})));
  EXPECT_EQ(cells.size(), 4u) << "one point a cell";
}

// Draws the count, then per point a cell (none when one cell is left in the bag) and two offsets:
// the steps over a shape tell whether a draw was added or lost.
TEST_F(DS_NetworkConfigTest, AShapeTakesOneStepForItsCountAndThreePerPoint) {
  struct Case {
    Data data;
    int nSteps;
  };
  const Case cases[] = {
      {Record({4, 4}), 13},        // 1 + 4 x 3
      {Record({4, 5}), 13},        // the maximum is excluded: always 4
      {Record({3, 4}, 1, 1), 7},   // one cell: the bag never draws, 1 + 3 x 2
      {Record({4, 5}, 2, 1), 11},  // two cells: a draw, none for the last, again after the restart
  };
  for (const Case& k : cases) {
    Config& c = config(k.data);
    for (std::uint32_t nSeed : {1u, 77u, 2147483646u}) {
      int nSteps = 0;
      Generate(c, nSeed, &nSteps);
      EXPECT_EQ(nSteps, k.nSteps) << "seed " << nSeed;
    }
  }
}

TEST_F(DS_NetworkConfigTest, ThePointCountStaysInItsRangeAndCellsRepeatOnlyOnceAllWereUsed) {
  Config& ranged = config(Record({3, 6}));
  std::set<std::size_t> counts;
  for (std::uint32_t nSeed = 1; nSeed <= 200; ++nSeed) counts.insert(Generate(ranged, nSeed * 7919).size());
  EXPECT_EQ(counts, (std::set<std::size_t>{3, 4, 5})) << "never 6";

  // Six points on a grid of four cells: the first four take every cell once, then the bag starts over.
  const Data small = Record({6, 7}, 2, 2);
  Config& c = config(small);
  for (std::uint32_t nSeed : {5u, 99u, 123456u}) {
    const Shape shape = Generate(c, nSeed);
    ASSERT_EQ(shape.size(), 6u);
    std::set<int> first, last;
    for (std::size_t i = 0; i < 4; ++i) first.insert(CellOf(shape[i], small));
    for (std::size_t i = 4; i < 6; ++i) last.insert(CellOf(shape[i], small));
    EXPECT_EQ(first, (std::set<int>{0, 1, 2, 3})) << "seed " << nSeed;
    EXPECT_EQ(last.size(), 2u) << "seed " << nSeed;
  }
}

// The host and its client, each with its own generator and clock, one of them busy with other
// draws in between, make the same shapes from the same seeds.
TEST_F(DS_NetworkConfigTest, BothDevicesMakeTheSameShapesOverManySeeds) {
  engine::Context& other = sim().AddDevice();
  const Data data = Record({4, 8});
  Config& host = config(data);
  Config& client = MakeConfig(other, data);
  std::vector<std::uint32_t> seeds;
  for (int i = 0; i < 500; ++i) seeds.push_back(TwRndHandler::DrawSeed());
  for (std::uint32_t nSeed : seeds) {
    Generate(host, nSeed);
    engine::ContextScope scope(other);
    // Whatever else the client drew does not matter: the seed comes first.
    TwRndHandler::RndSeed(4242);
    TwRndHandler::RndRange(0, 100);
    other.random().Range(0, 100);
    client.GenerateShape(other.scene().Find("ModelPlaneRect"), nSeed, false);
  }
  ASSERT_EQ(host.shapeList().size(), 500u);
  EXPECT_EQ(host.shapeList(), client.shapeList());
  EXPECT_EQ(Digest(host.shapeList()), Digest(client.shapeList()));
}

TEST_F(DS_NetworkConfigTest, WithoutItsRecordOrItsRectangleNothingIsMade) {
  auto& bare = scene().CreateObject("DS_NetworkConfig").AddComponent<Config>();
  EXPECT_FALSE(bare.bIsInitialized());
  bare.GenerateShape(&Rect(device()), 9, true);
  EXPECT_TRUE(bare.shapeList().empty());
  bare.Init(Record({4, 4}), 0, nullptr);
  EXPECT_TRUE(bare.bIsInitialized());
  bare.GenerateShape(nullptr, 9, true);
  EXPECT_TRUE(bare.shapeList().empty());
  EXPECT_EQ(CountLogged(engine::LogType::Error, "no drawing rectangle"), 1u);
}

// A stored shape is shown once, from the list; asking past the list on a device that is not the
// host sends a request (here there is no battle, so nothing goes) and shows nothing.
TEST_F(DS_NetworkConfigTest, TheNextShapeComesFromTheListWhenTheOtherDeviceMadeItFirst) {
  Config& c = config();
  std::vector<Shape> shown;
  c.onShapeGenerationRefresh([&](const Shape& s) { shown.push_back(s); });
  c.RpcSentShapeDatas(11, true);
  c.RpcSentShapeDatas(22, true);
  c.RpcSentShapeDatas(33, false);
  ASSERT_EQ(c.shapeList().size(), 3u);
  ASSERT_EQ(shown.size(), 1u) << "only the shape the player is on";
  EXPECT_EQ(shown[0], c.shapeList()[0]);
  EXPECT_EQ(c.GetNextShape(), c.shapeList()[1]);
  EXPECT_EQ(c.GetNextShape(), c.shapeList()[2]);
  EXPECT_EQ(c.nCurrentShape(), 2);
  EXPECT_EQ(c.GetNextShape(), std::nullopt);
  EXPECT_EQ(c.nCurrentShape(), 3);
  c.RpcSentShapeDatas(44, true);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], c.shapeList()[3]);
  EXPECT_EQ(c.nShownShape(), 3);
}

}  // namespace
