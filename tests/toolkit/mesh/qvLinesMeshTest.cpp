/*
 * Checks how a list of segments becomes a mesh of quads, four vertices and six indices per
 * segment, and how neighbouring quads are joined at corners. Edits change the segment list;
 * ApplyLines turns it into vertices, while some calls, such as moving a point or creating a pool,
 * rebuild the mesh themselves. Expected vertices are written out in segment order, with the start
 * corners before the stop corners and side 0 before side 1. The last tests cover list editing and
 * the static geometry functions.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "toolkit/mesh/qvLinesMesh.h"

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

constexpr Color kRed{1, 0, 0, 1};

// The ASSERT leaves only this helper, which keeps the loop within both lists; the calling test
// carries on afterwards.
void ExpectVertices(const engine::Mesh& mesh, const std::vector<Vector3>& expected, float tolerance = 1e-5f) {
  ASSERT_EQ(mesh.vertices().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(mesh.vertices()[i].x, expected[i].x, tolerance) << "vertex " << i;
    EXPECT_NEAR(mesh.vertices()[i].y, expected[i].y, tolerance) << "vertex " << i;
    EXPECT_NEAR(mesh.vertices()[i].z, expected[i].z, tolerance) << "vertex " << i;
  }
}

// Segments through the points, in order, width 1.
qvLinesMesh Polyline(const std::vector<Vector3>& points, bool continuous = true) {
  qvLinesMesh lines;
  lines.SetUseContinuousLines(continuous);
  // Writing i + 1 on the left avoids the unsigned wrap that size() - 1 would give for an empty
  // list. The final false asks for no join on the segment itself, so joins come from the
  // continuous setting alone.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) lines.AddLine(points[i], points[i + 1], kRed, 1, false);
  return lines;
}

TEST(qvLinesMeshTest, OneSegmentGivesOneQuadWithTheDefaultChannels) {
  qvLinesMesh lines;
  lines.AddLine({0, 0, 0}, {2, 0, 0}, kRed, 1, false);
  lines.ApplyLines();
  const engine::Mesh& mesh = *lines.mesh();
  // Width 1 puts the two sides half a unit from the line: side 0 at y = -0.5, side 1 at y = 0.5.
  ExpectVertices(mesh, {{0, -0.5f, 0}, {0, 0.5f, 0}, {2, -0.5f, 0}, {2, 0.5f, 0}});
  // Both triangles share the diagonal between vertices 1 and 2 and wind the same way, facing -z
  // like the default normals.
  EXPECT_EQ(mesh.triangles(), (std::vector<int>{0, 1, 2, 1, 3, 2}));
  EXPECT_EQ(mesh.uv(), (std::vector<Vector2>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  EXPECT_EQ(mesh.uv2(), mesh.uv());
  EXPECT_EQ(mesh.normals(), std::vector<Vector3>(4, Vector3{0, 0, -1}));
  EXPECT_EQ(mesh.colors(), std::vector<Color>(4, kRed));
}

TEST(qvLinesMeshTest, BorderExtendsAndOutlineOffsetShiftsTheQuad) {
  struct Case {
    float border, offset;
    std::vector<Vector3> vertices;
  } cases[] = {
      {0.5f, 0, {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {2.5f, -0.5f, 0}, {2.5f, 0.5f, 0}}},
      {0, 0.25f, {{0, -0.75f, 0}, {0, 0.25f, 0}, {2, -0.75f, 0}, {2, 0.25f, 0}}},
      {-1, 0, {{0, -0.5f, 0}, {0, 0.5f, 0}, {2, -0.5f, 0}, {2, 0.5f, 0}}},  // no negative border
  };
  // A border of 0.5 lengthens the quad at both ends, from [0, 2] to [-0.5, 2.5]. An offset of 0.25
  // moves both sides towards side 0, from y = -0.5 and 0.5 to -0.75 and 0.25, so the width stays
  // 1.
  for (const Case& c : cases) {
    qvLinesMesh lines;
    lines.SetBorderSize(c.border);
    lines.SetOutlineOffset(c.offset);
    lines.AddLine({0, 0, 0}, {2, 0, 0}, kRed, 1, false);
    lines.ApplyLines();
    ExpectVertices(*lines.mesh(), c.vertices);
  }
}

TEST(qvLinesMeshTest, CornerJoinMeetsBothSidesAtTheirCrossings) {
  qvLinesMesh lines = Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
  lines.ApplyLines();
  // Side 0 runs along y = -0.5 and then x = 2.5, side 1 along y = 0.5 and then x = 1.5. Their
  // crossings, (2.5, -0.5) and (1.5, 0.5), replace both the stop corners of the first quad and the
  // start corners of the second.
  ExpectVertices(*lines.mesh(), {{0, -0.5f, 0},
                                 {0, 0.5f, 0},
                                 {2.5f, -0.5f, 0},
                                 {1.5f, 0.5f, 0},
                                 {2.5f, -0.5f, 0},
                                 {1.5f, 0.5f, 0},
                                 {2.5f, 2, 0},
                                 {1.5f, 2, 0}});
}

TEST(qvLinesMeshTest, CornerJoinNeedsTheSegmentToStartWhereTheLastEnded) {
  qvLinesMesh lines;
  lines.SetUseContinuousLines(true);
  lines.AddLine({0, 0, 0}, {2, 0, 0}, kRed, 1, false);
  // Starts one unit above the previous stop. The side lines would still cross, but the gap rules
  // the join out, so both quads keep their square ends.
  lines.AddLine({2, 1, 0}, {2, 3, 0}, kRed, 1, false);
  lines.ApplyLines();
  EXPECT_NEAR(lines.mesh()->vertices()[2].x, 2, 1e-6);
  EXPECT_NEAR(lines.mesh()->vertices()[4].y, 1, 1e-6);
}

// The sides of segments in one direction are parallel and have no crossing to move to. The corners
// at x = 1 coincide anyway, as the widths are equal.
TEST(qvLinesMeshTest, CollinearSegmentsStayAsTheyAre) {
  qvLinesMesh lines = Polyline({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}});
  lines.ApplyLines();
  ExpectVertices(*lines.mesh(), {{0, -0.5f, 0},
                                 {0, 0.5f, 0},
                                 {1, -0.5f, 0},
                                 {1, 0.5f, 0},
                                 {1, -0.5f, 0},
                                 {1, 0.5f, 0},
                                 {3, -0.5f, 0},
                                 {3, 0.5f, 0}});
}

TEST(qvLinesMeshTest, AClosedSquareJoinsItsLastCornerToTheFirst) {
  // The first point is repeated to produce the fourth side; SetLoop then joins that side's end to
  // the first quad's start, which moves vertices 0 and 1 as well.
  qvLinesMesh lines = Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
  lines.SetLoop(true);
  lines.ApplyLines();
  // Side 0 is the outer square [-0.5, 2.5], side 1 the inner one [0.5, 1.5].
  ExpectVertices(*lines.mesh(), {{-0.5f, -0.5f, 0},
                                 {0.5f, 0.5f, 0},
                                 {2.5f, -0.5f, 0},
                                 {1.5f, 0.5f, 0},
                                 {2.5f, -0.5f, 0},
                                 {1.5f, 0.5f, 0},
                                 {2.5f, 2.5f, 0},
                                 {1.5f, 1.5f, 0},
                                 {2.5f, 2.5f, 0},
                                 {1.5f, 1.5f, 0},
                                 {-0.5f, 2.5f, 0},
                                 {0.5f, 1.5f, 0},
                                 {-0.5f, 2.5f, 0},
                                 {0.5f, 1.5f, 0},
                                 {-0.5f, -0.5f, 0},
                                 {0.5f, 0.5f, 0}});
  EXPECT_EQ(lines.mesh()->triangles().size(), 24u);
  // The fourth quad starts at vertex 12, so its indices are the pattern 0, 1, 2, 1, 3, 2 shifted
  // by 12.
  EXPECT_EQ(std::vector<int>(lines.mesh()->triangles().begin() + 18, lines.mesh()->triangles().end()),
            (std::vector<int>{12, 13, 14, 13, 15, 14}));
}

TEST(qvLinesMeshTest, AJoinThatFoldsTheMiddleQuadPullsItBack) {
  // A short step up, then back to the left and up: the corner join folds the short quad.
  qvLinesMesh lines = Polyline({{0, 0, 0}, {2, 0, 0}, {2, 0.2f, 0}, {0, 2.2f, 0}});
  // A plain join would take side 1 of the short step, at x = 1.5, from y = 0.5 down to about
  // -0.007 although the step goes up. That reversal is the fold.
  lines.ApplyLines();
  const auto& v = lines.mesh()->vertices();
  // Side 0 of the first segment (y = -0.5) meets side 0 of the third (y = 2.9071 - x).
  const Vector3 x{3.4071068f, -0.5f, 0};
  // These are the side 0 corners at the two joins: 2 and 4 at the first, 6 and 8 at the second.
  // All four end on one point, leaving the middle quad no length on that side.
  for (int i : {2, 4, 6, 8}) {
    EXPECT_NEAR(v[i].x, x.x, 1e-4) << "vertex " << i;
    EXPECT_NEAR(v[i].y, x.y, 1e-4) << "vertex " << i;
    EXPECT_EQ(v[i].z, 0);
  }
  // Vertex 8 begins the third quad, which must not be folded by the change.
  EXPECT_FALSE(qvLinesMesh::TestTriangleFacesOrientation(v, 8));
}

TEST(qvLinesMeshTest, UseLastPointsReusesThePreviousEndCorners) {
  qvLinesMesh lines = Polyline({{0, 0, 0}, {2, 0, 1}, {2, 2, 0}, {0, 0, 0}});
  lines.SetUseLastPoints(true);
  lines.SetLoop(true);
  lines.ApplyLines();
  const auto& v = lines.mesh()->vertices();
  // Vertices 4 and 8 open the second and third quads; l - 2 is the matching stop corner of the
  // quad before, and k selects the side.
  for (int l : {4, 8}) {
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(v[l + k].x, v[l - 2 + k].x);
      EXPECT_EQ(v[l + k].y, v[l - 2 + k].y);
    }
  }
  EXPECT_NE(v[4].z, v[2].z) << "z is not taken over";
  EXPECT_EQ(v[10].x, v[0].x) << "the loop ends on the first quad's start";
  EXPECT_EQ(v[11].y, v[1].y);
}

TEST(qvLinesMeshTest, JoinOnlyWherePreviousLinePointsAsks) {
  qvLinesMesh lines;
  lines.AddLine({0, 0, 0}, {2, 0, 0}, kRed, 1, false);
  lines.AddLine({2, 0, 0}, {2, 2, 0}, kRed, 1, false);
  // Only this segment passes true, so it alone is joined to its predecessor; the continuous
  // setting is never switched on here.
  lines.AddLine({2, 2, 0}, {0, 2, 0}, kRed, 1, true);
  lines.ApplyLines();
  const auto& v = lines.mesh()->vertices();
  EXPECT_NEAR(v[2].x, 2, 1e-6) << "segment 1 is not joined";
  EXPECT_NEAR(v[6].y, 2.5f, 1e-6) << "segment 2 is";
  EXPECT_NEAR(v[8].x, 2.5f, 1e-6);
}

TEST(qvLinesMeshTest, ExplicitCornersAndOwnChannels) {
  qvLinesMesh lines;
  const std::vector<Vector2> uvs{{0.1f, 0.1f}, {0.2f, 0.2f}, {0.3f, 0.3f}, {0.4f, 0.4f}};
  lines.AddQuad({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}, kRed, uvs);
  // Width 2 gives sides at y = -1 and 1. The single second coordinate is too few to be used, while
  // the four normals are taken, each with z = 0.
  lines.AddLine({5, 0, 0}, {6, 0, 0}, kRed, 2, uvs, {{1, 1}}, {{1, 0}, {0, 1}, {1, 1}, {0, 0}}, false);
  lines.ApplyLines();
  const engine::Mesh& mesh = *lines.mesh();
  ExpectVertices(mesh, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {5, -1, 0}, {5, 1, 0}, {6, -1, 0}, {6, 1, 0}});
  EXPECT_EQ(mesh.uv()[4], uvs[0]);
  EXPECT_EQ(mesh.uv2()[4], Vector2(0, 0)) << "fewer than four second coordinates: defaults";
  EXPECT_EQ(mesh.normals()[0], Vector3(0, 0, -1));
  EXPECT_EQ(mesh.normals()[5], Vector3(0, 1, 0));
}

TEST(qvLinesMeshTest, TheMeshIsReusedAndEveryBuildIsReported) {
  qvLinesMesh lines;
  std::vector<const engine::Mesh*> reported;
  // The callback stores addresses, so the checks can tell a reused mesh from a new one.
  lines.SetOnUpdateMesh([&](engine::Mesh& mesh) { reported.push_back(&mesh); });
  EXPECT_EQ(lines.mesh(), nullptr);
  // Builds the mesh at once, without ApplyLines: three segments with four vertices each make 12.
  lines.CreatePoolOfLines(3);
  const engine::Mesh* first = lines.mesh();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->vertexCount(), 12);
  // The false selects the stop point of segment 1. This rebuild accounts for the second report.
  lines.SetLineVertexPosition(1, false, {4, 4, 0});
  EXPECT_EQ(lines.GetLineStopPos(1), Vector3(4, 4, 0));
  EXPECT_EQ(lines.mesh(), first);
  EXPECT_EQ(reported, (std::vector<const engine::Mesh*>{first, first}));

  // An empty list clears the vertices but keeps the mesh object, so pointers held by users of the
  // mesh stay usable.
  lines.SetArray({});
  EXPECT_EQ(lines.mesh(), first);
  EXPECT_EQ(first->vertexCount(), 0);
  EXPECT_EQ(reported.size(), 2u) << "an empty build is not reported";
  lines.ClearLines();
  lines.ApplyLines();
  EXPECT_EQ(reported.size(), 2u);
  EXPECT_EQ(lines.GetLineCount(), 0);
}

TEST(qvLinesMeshTest, SetVertexPositionMovesTheSharedCornerOfAClosedPolyline) {
  qvLinesMesh lines = Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
  // Point 0 is both the start of segment 0 and the stop of segment 3; both must move or the
  // outline would open. Valid indices here are 0 to 3.
  lines.SetVertexPosition(0, {-1, -1, 0});
  EXPECT_EQ(lines.GetLineStartPos(0), Vector3(-1, -1, 0));
  EXPECT_EQ(lines.GetLineStopPos(3), Vector3(-1, -1, 0));
  EXPECT_EQ(lines.GetLineStopPos(0), Vector3(2, 0, 0));
  ASSERT_NE(lines.mesh(), nullptr) << "rebuilt";
  lines.SetVertexPosition(4, {9, 9, 9});  // out of range: nothing
  EXPECT_EQ(lines.GetLineStartPos(0), Vector3(-1, -1, 0));
}

TEST(qvLinesMeshTest, ColoursChangeInTheMeshAtOnce) {
  qvLinesMesh lines = Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  lines.ChangeLineColor(0, Color::White());  // no mesh yet: only the segment
  lines.ApplyLines();
  // The auto without a reference makes a copy, so the later comparison really shows that
  // recolouring left the vertices alone.
  const auto version = lines.mesh()->vertices();
  lines.ChangeLineColor(1, Color{0, 0, 1, 1});
  // Colours are stored per vertex: index 3 is the last of segment 0, index 4 the first of segment
  // 1.
  EXPECT_EQ(lines.mesh()->colors()[3], Color::White());
  EXPECT_EQ(lines.mesh()->colors()[4], (Color{0, 0, 1, 1}));
  EXPECT_EQ(lines.mesh()->vertices(), version);
  lines.ChangeLinesColor(kRed);
  EXPECT_EQ(lines.mesh()->colors(), std::vector<Color>(8, kRed));
  // Drops the segments but not the built mesh, whose eight vertices remain to be recoloured.
  lines.ClearLines();
  lines.ChangeLinesColor(Color::White());
  EXPECT_EQ(lines.mesh()->colors(), std::vector<Color>(8, Color::White())) << "no segments: the mesh alone";
}

TEST(qvLinesMeshTest, SegmentListEdits) {
  qvLinesMesh lines;
  EXPECT_EQ(lines.GetLineStartPos(0), Vector3{});
  lines.AddLine();
  lines.InsertLine(0, {1, 1, 0}, {2, 2, 0}, kRed, 1, false);
  // An index equal to the count appends. The list now holds the (1, 1) segment, the default one
  // and the (3, 3) one; an index beyond the count or below zero throws.
  lines.InsertLine(2, {3, 3, 0}, {4, 4, 0}, kRed, 1, false);
  EXPECT_THROW(lines.InsertLine(4, {}, {}, kRed, 1, false), std::out_of_range);
  EXPECT_THROW(lines.InsertLine(-1, {}, {}, kRed, 1, false), std::out_of_range);
  ASSERT_EQ(lines.GetLineCount(), 3);
  EXPECT_EQ(lines.lines()->at(1).fWidth, 1);
  EXPECT_EQ(lines.lines()->at(1).color, Color::Clear());
  lines.RemoveLine({1, 1.000001f, 0}, {2, 2, 0});  // equal within the engine's tolerance
  EXPECT_EQ(lines.GetLineStartPos(0), Vector3{});
  // An index past the end is ignored here, unlike in InsertLine. Removing index 0 then takes the
  // default segment and leaves the last one.
  lines.RemoveLine(7);
  lines.RemoveLine(0);
  EXPECT_EQ(lines.GetLineCount(), 1);
  EXPECT_EQ(lines.GetLineStopPos(0), Vector3(4, 4, 0));
  qvLinesMesh::LineData data({0, 0, 0}, {3, 4, 0}, kRed, 1, false);
  // The length reads -1 until ComputeLength has stored it; here it is sqrt(9 + 16) = 5.
  EXPECT_EQ(data.Length(), -1);
  EXPECT_EQ(data.ComputeLength(), 5);
  EXPECT_EQ(data.Length(), 5);
}

TEST(qvLinesMeshTest, GeometryHelpers) {
  Vector2 x{7, 7};
  EXPECT_FALSE(qvLinesMesh::LineIntersection({0, 0}, {1, 0}, {0, 1}, {2, 1}, x));
  EXPECT_EQ(x, Vector2(7, 7)) << "nothing written for parallel lines";
  ASSERT_TRUE(qvLinesMesh::LineIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0}, x));
  EXPECT_EQ(x, Vector2(1, 1));
  ASSERT_TRUE(qvLinesMesh::LineIntersection({0, 0}, {1, 0}, {5, -1}, {5, 1}, x));
  EXPECT_EQ(x, Vector2(5, 0)) << "the lines are infinite";

  const std::vector<Vector3> flat{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
  // Moving the fourth corner to (-1, -1) turns the second triangle to face +z while the first
  // still faces -z. That disagreement is what the function reports as true.
  const std::vector<Vector3> folded{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {-1, -1, 0}};
  EXPECT_FALSE(qvLinesMesh::TestTriangleFacesOrientation(flat, 0));
  EXPECT_TRUE(qvLinesMesh::TestTriangleFacesOrientation(folded, 0));
  // Starting at 1 would need vertices 1 to 4, but the list ends at 3.
  EXPECT_THROW(qvLinesMesh::TestTriangleFacesOrientation(flat, 1), std::out_of_range);
  EXPECT_THROW(qvLinesMesh::TestTriangleFacesOrientation(flat, -1), std::out_of_range);

  qvLinesMesh lines;
  qvLinesMesh::Quad quad{};
  // Start and stop are equal, so there is no direction to spread the width along and the corners
  // fall on the point itself.
  lines.MakeQuad(quad, {1, 1, 0}, {1, 1, 0}, 2, 0);
  EXPECT_EQ(quad[0], Vector3(1, 1, 0)) << "a zero-length segment gives a degenerate quad";
  qvLinesMesh::MakeQuad(quad, std::vector<Vector3>{{9, 9, 9}});
  EXPECT_EQ(quad[0], Vector3(9, 9, 9));
  EXPECT_EQ(quad[1], Vector3(1, 1, 0)) << "only the points given are copied";
}

}  // namespace
