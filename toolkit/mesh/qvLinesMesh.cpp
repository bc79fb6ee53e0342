/*
 * Builds one mesh from a list of line segments, each a quad of four vertices and two triangles, so
 * segment i owns vertices 4i to 4i + 3. Adding, inserting and removing segments edit just the
 * list; ApplyLines then rebuilds the mesh through SetArray, and the position setters call it
 * themselves. During a build each quad is made on its own and then joined to the previous one by
 * LinesBuild, which may move vertices already written. Corners are ordered start side 0, start
 * side 1, stop side 0, stop side 1, and the joins, texture coordinates and triangles all depend on
 * that order.
 */
#include "toolkit/mesh/qvLinesMesh.h"

#include <stdexcept>
#include <string>

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

Vector2 XY(Vector3 v) { return {v.x, v.y}; }
Vector3 WithXY(Vector2 xy, float z) { return {xy.x, xy.y, z}; }

// In corner order, so u runs along the segment and v across it.
const std::array<Vector2, 4> kDefaultUvs = {Vector2{0, 0}, Vector2{0, 1}, Vector2{1, 0}, Vector2{1, 1}};
constexpr Vector3 kDefaultNormal{0, 0, -1};

// Crossings of two pairs of lines, one per side; nothing unless both exist.
using SideLines = std::array<std::array<Vector3, 4>, 2>;
std::optional<std::array<Vector2, 2>> CrossBothSides(const SideLines& sides) {
  std::array<Vector2, 2> crossings;
  for (int k = 0; k < 2; ++k) {
    const auto& p = sides[k];
    if (!qvLinesMesh::LineIntersection(XY(p[0]), XY(p[1]), XY(p[2]), XY(p[3]), crossings[k])) return std::nullopt;
  }
  return crossings;
}

// One build: the vertex array being filled and the joins between a segment and what came before.
struct LinesBuild {
  std::vector<Vector3> vertices;

  // Corner join: both sides of this quad and of the previous one meet at their crossings.
  void JoinCorners(qvLinesMesh::Quad& quad, std::size_t l) {
    // Side k of a quad is the edge from corner k to corner 2 + k. For width 2 without border or
    // offset, (0,0) to (10,0) followed by (10,0) to (10,10) has side 0 on y = -1 and x = 11,
    // meeting at (11,-1), and side 1 on y = 1 and x = 9, meeting at (9,1).
    const SideLines sides = {
        {{vertices[l - 4], vertices[l - 2], quad[0], quad[2]}, {vertices[l - 3], vertices[l - 1], quad[1], quad[3]}}};
    const auto crossings = CrossBothSides(sides);
    // Parallel sides have no crossing; both quads then keep the corners they were made with.
    if (!crossings) return;
    for (std::size_t k = 0; k < 2; ++k) {
      quad[k] = WithXY((*crossings)[k], quad[k].z);
      vertices[l - 2 + k] = quad[k];
    }
    // The join folded the previous quad: pull its side 0 back to where it meets the one before.
    if (l < 8 || !qvLinesMesh::TestTriangleFacesOrientation(vertices, static_cast<int>(l - 4))) return;
    Vector2 x;
    if (!qvLinesMesh::LineIntersection(XY(vertices[l - 8]), XY(vertices[l - 6]), XY(quad[0]), XY(quad[2]), x)) return;
    // The side 0 corners from the end of the quad before the previous one to the start of this one
    // collapse into a single point, which leaves the previous quad a triangle.
    vertices[l - 6] = vertices[l - 4] = vertices[l - 2] = quad[0] = WithXY(x, 0);
  }

  // Loop closing: the last quad's end corners and the first quad's start corners meet.
  void CloseLoop(qvLinesMesh::Quad& quad, std::size_t l) {
    const SideLines sides = {
        {{quad[0], quad[2], vertices[0], vertices[2]}, {quad[1], quad[3], vertices[1], vertices[3]}}};
    const auto crossings = CrossBothSides(sides);
    if (!crossings) return;
    // The first quad is already in the array and is changed there, while the closing quad is still
    // local and is copied in by SetArray afterwards.
    for (std::size_t k = 0; k < 2; ++k) {
      quad[2 + k] = WithXY((*crossings)[k], quad[2 + k].z);
      vertices[k] = quad[2 + k];
    }
    if (!qvLinesMesh::TestTriangleFacesOrientation(vertices, static_cast<int>(l - 4))) return;
    Vector2 x;
    if (!qvLinesMesh::LineIntersection(XY(vertices[l - 4]), XY(vertices[l - 2]), XY(vertices[0]), XY(vertices[2]), x))
      return;
    vertices[l - 2] = vertices[0] = quad[0] = quad[2] = WithXY(x, 0);
  }

  // Reusing the previous quad's end corners (and, closing the loop, the first quad's start).
  void ContinueFromLastPoints(qvLinesMesh::Quad& quad, std::size_t l, bool closing) {
    // Just x and y are taken over; each corner keeps its own z.
    for (std::size_t k = 0; k < 2; ++k) quad[k] = WithXY(XY(vertices[l - 2 + k]), quad[k].z);
    if (closing)
      for (std::size_t k = 0; k < 2; ++k) quad[2 + k] = WithXY(XY(vertices[k]), quad[2 + k].z);
  }
};

}  // namespace

// --- LineData -----------------------------------------------------------------------------------

qvLinesMesh::LineData::LineData(std::vector<Vector3> posArray, Color c, std::vector<Vector2> uv,
                                std::vector<Vector2> uv2, std::vector<Vector2> normal, bool bUsePrevious)
    : v3PosArray(std::move(posArray)),
      uvs(std::move(uv)),
      uv2s(std::move(uv2)),
      normals(std::move(normal)),
      color(c),
      bUsePreviousLinePoints(bUsePrevious) {}

qvLinesMesh::LineData::LineData(Vector3 start, Vector3 stop, Color c, float width, bool bUsePrevious)
    : v3Start(start), v3Stop(stop), color(c), fWidth(width), bUsePreviousLinePoints(bUsePrevious) {}

qvLinesMesh::LineData::LineData(Vector3 start, Vector3 stop, Color c, float width, std::vector<Vector2> uv,
                                std::vector<Vector2> uv2, std::vector<Vector2> normal, bool bUsePrevious)
    : v3Start(start),
      v3Stop(stop),
      uvs(std::move(uv)),
      uv2s(std::move(uv2)),
      normals(std::move(normal)),
      color(c),
      fWidth(width),
      bUsePreviousLinePoints(bUsePrevious) {}

float qvLinesMesh::LineData::ComputeLength() {
  // The stored length is that of the end points at this call; moving them later does not update
  // it.
  m_fLength = (v3Stop - v3Start).Magnitude();
  return m_fLength;
}

// --- Segment list -------------------------------------------------------------------------------

std::vector<qvLinesMesh::LineData>& qvLinesMesh::EnsureLines() {
  // The list is created on first use, because having no list and having an empty one mean
  // different things to ApplyLines and ChangeLinesColor.
  if (!m_lines) m_lines.emplace();
  return *m_lines;
}

void qvLinesMesh::AddLine() { EnsureLines().emplace_back(); }

void qvLinesMesh::AddLine(std::vector<Vector3> v3PosArray, Color color, std::vector<Vector2> uvs,
                          std::vector<Vector2> uv2s, std::vector<Vector2> normals, bool bUsePreviousLinePoints) {
  EnsureLines().emplace_back(std::move(v3PosArray), color, std::move(uvs), std::move(uv2s), std::move(normals),
                             bUsePreviousLinePoints);
}

void qvLinesMesh::AddLine(Vector3 v3Start, Vector3 v3Stop, Color color, float fWidth, bool bUsePreviousLinePoints) {
  EnsureLines().emplace_back(v3Start, v3Stop, color, fWidth, bUsePreviousLinePoints);
}

void qvLinesMesh::AddLine(Vector3 v3Start, Vector3 v3Stop, Color color, float fWidth, std::vector<Vector2> uvs,
                          std::vector<Vector2> uv2s, std::vector<Vector2> normals, bool bUsePreviousLinePoints) {
  EnsureLines().emplace_back(v3Start, v3Stop, color, fWidth, std::move(uvs), std::move(uv2s), std::move(normals),
                             bUsePreviousLinePoints);
}

// The corners must come in quad order. The false flag keeps the quad apart from the previous
// segment unless m_bUseContinuousLines joins them all.
void qvLinesMesh::AddQuad(std::vector<Vector3> v3Quads, Color color, std::vector<Vector2> uvs) {
  EnsureLines().emplace_back(std::move(v3Quads), color, std::move(uvs), std::vector<Vector2>{}, std::vector<Vector2>{},
                             false);
}

void qvLinesMesh::InsertLine(int nIndex, Vector3 v3Start, Vector3 v3Stop, Color color, float fWidth,
                             bool bUsePreviousLinePoints) {
  auto& lines = EnsureLines();
  // An index equal to the count is allowed and appends.
  if (nIndex < 0 || nIndex > static_cast<int>(lines.size()))
    throw std::out_of_range("InsertLine: index " + std::to_string(nIndex) + " outside 0.." +
                            std::to_string(lines.size()));
  lines.emplace(lines.begin() + nIndex, v3Start, v3Stop, color, fWidth, bUsePreviousLinePoints);
}

void qvLinesMesh::RemoveLine(int nLineIdx) {
  if (IsValidIndex(nLineIdx)) m_lines->erase(m_lines->begin() + nLineIdx);
}

// Removes the first match and stops, so a duplicate stays. Direction counts: a segment running
// from v3Stop to v3Start does not match.
void qvLinesMesh::RemoveLine(Vector3 v3Start, Vector3 v3Stop) {
  if (!m_lines) return;
  for (auto it = m_lines->begin(); it != m_lines->end(); ++it) {
    if (SameVector(it->v3Start, v3Start) && SameVector(it->v3Stop, v3Stop)) {
      m_lines->erase(it);
      return;
    }
  }
}

int qvLinesMesh::GetLineCount() const { return m_lines ? static_cast<int>(m_lines->size()) : 0; }

// An invalid index gives the zero vector, which a caller cannot tell from a line that starts at
// the origin.
Vector3 qvLinesMesh::GetLineStartPos(int nLineIndex) const {
  return IsValidIndex(nLineIndex) ? (*m_lines)[nLineIndex].v3Start : Vector3{};
}

Vector3 qvLinesMesh::GetLineStopPos(int nLineIndex) const {
  return IsValidIndex(nLineIndex) ? (*m_lines)[nLineIndex].v3Stop : Vector3{};
}

void qvLinesMesh::SetVertexPosition(int nIndex, Vector3 vPos) {
  if (!IsValidIndex(nIndex)) return;
  // A vertex is the start of its own segment and the stop of the one before. Adding count keeps
  // the index from going negative: with four segments, vertex 0 also moves the stop of segment (0
  // + 4 - 1) % 4 = 3.
  const int count = GetLineCount();
  (*m_lines)[nIndex].v3Start = vPos;
  (*m_lines)[(nIndex + count - 1) % count].v3Stop = vPos;
  ApplyLines();
}

// Moves this one end alone, whereas SetVertexPosition also moves the neighbour's end at the same
// point.
void qvLinesMesh::SetLineVertexPosition(int nLineId, bool bStart, Vector3 vPos) {
  if (!IsValidIndex(nLineId)) return;
  LineData& line = (*m_lines)[nLineId];
  (bStart ? line.v3Start : line.v3Stop) = vPos;
  ApplyLines();
}

void qvLinesMesh::ChangeLineColor(int nLineIdx, Color color) {
  if (!IsValidIndex(nLineIdx)) return;
  (*m_lines)[nLineIdx].color = color;
  if (!m_mesh) return;
  std::vector<Color> colors = m_mesh->colors();
  const std::size_t first = static_cast<std::size_t>(nLineIdx) * 4;
  // A segment added since the last build has no vertices yet; its colour waits in the list until
  // ApplyLines.
  if (colors.size() >= first + 4)
    for (std::size_t v = first; v < first + 4; ++v) colors[v] = color;
  m_mesh->SetColors(std::move(colors));
}

void qvLinesMesh::ChangeLinesColor(Color color) {
  // With no list there are no segments to recolour, so the existing mesh gets one colour for as
  // many vertices as it has colours.
  if (m_lines) {
    for (int i = 0; i < GetLineCount(); ++i) ChangeLineColor(i, color);
    ApplyLines();
  } else if (m_mesh) {
    m_mesh->SetColors(std::vector<Color>(m_mesh->colors().size(), color));
  }
}

void qvLinesMesh::CreatePoolOfLines(int nLineCount) {
  // Replaces the whole list, dropping segments added before. A negative count becomes zero, which
  // clears the mesh.
  m_lines.emplace(static_cast<std::size_t>(std::max(nLineCount, 0)));
  ApplyLines();
}

void qvLinesMesh::ApplyLines() {
  // Without a list the mesh is left as it is, whereas an empty list still reaches SetArray and
  // clears it.
  if (m_lines) SetArray(*m_lines);
}

// --- Geometry -----------------------------------------------------------------------------------

bool qvLinesMesh::SameVector(Vector3 a, Vector3 b) {
  const Vector3 d = a - b;
  // Both sides are squared, which spares a square root: points less than 0.00001 apart count as
  // the same.
  return d.x * d.x + d.y * d.y + d.z * d.z < 1e-5f * 1e-5f;
}

void qvLinesMesh::MakeQuad(Quad& v3Dest, Vector3 v3Start, Vector3 v3Stop, float fWidth, float fBorder) const {
  // The segment's direction turned a quarter clockwise in the plane.
  const Vector3 n = Vector3{v3Stop.y - v3Start.y, v3Start.x - v3Stop.x, v3Stop.z - v3Start.z}.Normalized();
  // n turned back by a quarter gives the segment's direction, so the border lengthens the line at
  // both ends without widening it.
  if (fBorder > 0) {
    const Vector3 along{-n.y, n.x, n.z};
    v3Start = v3Start - along * fBorder;
    v3Stop = v3Stop + along * fBorder;
  }
  // The offset shifts the quad sideways and keeps its width. From (0,0) to (10,0) with width 2 and
  // offset 0.5, n is (0,-1), so the start corners are (0,-1.5) and (0,0.5), still 2 apart.
  const float h = fWidth / 2;
  const float o = m_fOutlineOffset;
  v3Dest[0] = v3Start + n * (h + o);
  v3Dest[1] = v3Start - n * (h - o);
  v3Dest[2] = v3Stop + n * (h + o);
  v3Dest[3] = v3Stop - n * (h - o);
}

void qvLinesMesh::MakeQuad(Quad& v3Dest, std::span<const Vector3> vSrc) {
  // Points past the fourth are ignored, and with fewer the remaining corners stay as they were.
  for (std::size_t i = 0; i < v3Dest.size() && i < vSrc.size(); ++i) v3Dest[i] = vSrc[i];
}

// Treats both pairs as endless lines, so the crossing may lie beyond the given points, as outer
// corners need. For (0,-1), (10,-1) and (11,0), (11,10), d is 100 and u is 110, so the crossing
// lies 1.1 of the way along, at (11,-1). When d is 0 the output is left untouched.
bool qvLinesMesh::LineIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2& intersection) {
  const float d = (p2.y - p1.y) * (p3.x - p4.x) - (p2.x - p1.x) * (p3.y - p4.y);
  if (d == 0) return false;
  const float u = (p1.x - p3.x) * (p3.y - p4.y) - (p1.y - p3.y) * (p3.x - p4.x);
  intersection = p1 + (p2 - p1) * (u / d);
  return true;
}

bool qvLinesMesh::TestTriangleFacesOrientation(std::span<const Vector3> v3Vertices, int nStartIdx) {
  if (nStartIdx < 0 || static_cast<std::size_t>(nStartIdx) + 4 > v3Vertices.size())
    throw std::out_of_range("TestTriangleFacesOrientation: no quad at vertex " + std::to_string(nStartIdx));
  const Vector3 a = v3Vertices[nStartIdx], b = v3Vertices[nStartIdx + 1];
  const Vector3 c = v3Vertices[nStartIdx + 2], d = v3Vertices[nStartIdx + 3];
  // Compares the winding of the quad's two triangles. A plain quad 10 long and 2 wide gives -20
  // for both; differing signs mean that its sides have crossed.
  const bool firstPositive = Vector3::Cross(b - a, c - b).z >= 0;
  const bool secondPositive = Vector3::Cross(c - b, b - d).z >= 0;
  return firstPositive != secondPositive;
}

// --- Building -----------------------------------------------------------------------------------

void qvLinesMesh::SetArray(std::span<const LineData> ldArray) {
  if (!m_mesh)
    m_mesh = std::make_unique<engine::Mesh>("qvLinesMesh");
  else
    m_mesh->Clear();
  const std::size_t n = ldArray.size();
  // An empty array leaves a cleared mesh and returns without calling m_onUpdateMesh.
  if (n == 0) return;

  LinesBuild build{std::vector<Vector3>(4 * n)};
  std::vector<Vector2> uvs(4 * n), uv2s(4 * n);
  std::vector<Vector3> normals(4 * n);
  std::vector<Color> colors(4 * n);
  std::vector<int> triangles;
  triangles.reserve(6 * n);
  Vector3 previousEnd{};

  for (std::size_t i = 0; i < n; ++i) {
    const LineData& line = ldArray[i];
    const std::size_t l = 4 * i;
    Quad quad{};
    if (line.v3PosArray)
      MakeQuad(quad, *line.v3PosArray);
    else
      MakeQuad(quad, line.v3Start, line.v3Stop, line.fWidth, m_fBorderSize);

    // The first segment has nothing to join. Closing requires joined, so a lone segment is not
    // closed onto itself.
    const bool joined = i > 0 && (m_bUseContinuousLines || line.bUsePreviousLinePoints);
    const bool closing = joined && i == n - 1 && m_bLoop;
    if (joined && m_bUseLastPointsToContinue) {
      build.ContinueFromLastPoints(quad, l, closing);
    } else if (joined) {
      // Corners are joined where this segment starts at the previous one's stop; otherwise the gap
      // between them stays. The loop is closed afterwards, since it works on the start corners
      // this join may have moved.
      if (SameVector(line.v3Start, previousEnd)) build.JoinCorners(quad, l);
      if (closing) build.CloseLoop(quad, l);
    }
    previousEnd = line.v3Stop;

    // A segment's own values are used when there are at least four; a shorter array is ignored as
    // a whole in favour of the defaults.
    const bool ownUvs = line.uvs.size() >= 4, ownUv2s = line.uv2s.size() >= 4, ownNormals = line.normals.size() >= 4;
    for (std::size_t k = 0; k < 4; ++k) {
      build.vertices[l + k] = quad[k];
      uvs[l + k] = ownUvs ? line.uvs[k] : kDefaultUvs[k];
      uv2s[l + k] = ownUv2s ? line.uv2s[k] : kDefaultUvs[k];
      normals[l + k] = ownNormals ? Vector3{line.normals[k].x, line.normals[k].y, 0} : kDefaultNormal;
      colors[l + k] = line.color;
    }
    const int first = static_cast<int>(l);
    // The two triangles share the diagonal from corner 1 to corner 2; segment 1 adds 4, 5, 6 and
    // 5, 7, 6.
    triangles.insert(triangles.end(), {first, first + 1, first + 2, first + 1, first + 3, first + 2});
  }

  m_mesh->SetVertices(std::move(build.vertices));
  m_mesh->SetTriangles(std::move(triangles));
  m_mesh->SetUV(std::move(uvs));
  m_mesh->SetUV2(std::move(uv2s));
  m_mesh->SetColors(std::move(colors));
  m_mesh->SetNormals(std::move(normals));
  // Called last, so the listener sees the mesh with all its arrays set.
  if (m_onUpdateMesh) m_onUpdateMesh(*m_mesh);
}
