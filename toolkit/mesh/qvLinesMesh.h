#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/Math.h"
#include "engine/mesh/Mesh.h"

// Turns a list of line segments into one triangle mesh: each segment a quad of its own width and
// colour, neighbours optionally joined so that a polyline or a closed loop has no gaps. Geometry
// lies in the x/y plane; z is carried along. Vertices 4i..4i+3 belong to segment i: start corner
// on side 0 and side 1, then end corner on side 0 and side 1, side 0 being where the side
// direction points.
class qvLinesMesh {
 public:
  class LineData {
   public:
    LineData() = default;
    LineData(std::vector<engine::Vector3> v3PosArray, engine::Color color, std::vector<engine::Vector2> uvs,
             std::vector<engine::Vector2> uv2s, std::vector<engine::Vector2> normals, bool bUsePreviousLinePoints);
    LineData(engine::Vector3 v3Start, engine::Vector3 v3Stop, engine::Color color, float fWidth,
             bool bUsePreviousLinePoints);
    LineData(engine::Vector3 v3Start, engine::Vector3 v3Stop, engine::Color color, float fWidth,
             std::vector<engine::Vector2> uvs, std::vector<engine::Vector2> uv2s, std::vector<engine::Vector2> normals,
             bool bUsePreviousLinePoints);

    float Length() const { return m_fLength; }
    float ComputeLength();

    engine::Vector3 v3Start;
    engine::Vector3 v3Stop;
    // When set, the quad's corners are taken from here instead of being computed from the ends.
    std::optional<std::vector<engine::Vector3>> v3PosArray;
    // Used only when they hold at least four entries.
    std::vector<engine::Vector2> uvs;
    std::vector<engine::Vector2> uv2s;
    std::vector<engine::Vector2> normals;
    engine::Color color = engine::Color::Clear();
    float fWidth = 1;
    bool bUsePreviousLinePoints = false;
    float m_fLength = -1;
  };

  using OnUpdateMesh = std::function<void(engine::Mesh&)>;
  using Quad = std::array<engine::Vector3, 4>;

  // --- Segments ------------------------------------------------------------------------------
  void AddLine();
  void AddLine(std::vector<engine::Vector3> v3PosArray, engine::Color color, std::vector<engine::Vector2> uvs,
               std::vector<engine::Vector2> uv2s, std::vector<engine::Vector2> normals, bool bUsePreviousLinePoints);
  void AddLine(engine::Vector3 v3Start, engine::Vector3 v3Stop, engine::Color color, float fWidth,
               bool bUsePreviousLinePoints);
  void AddLine(engine::Vector3 v3Start, engine::Vector3 v3Stop, engine::Color color, float fWidth,
               std::vector<engine::Vector2> uvs, std::vector<engine::Vector2> uv2s,
               std::vector<engine::Vector2> normals, bool bUsePreviousLinePoints);
  void AddQuad(std::vector<engine::Vector3> v3Quads, engine::Color color, std::vector<engine::Vector2> uvs);
  // nIndex from 0 to the count; anything else raises std::out_of_range.
  void InsertLine(int nIndex, engine::Vector3 v3Start, engine::Vector3 v3Stop, engine::Color color, float fWidth,
                  bool bUsePreviousLinePoints);
  void RemoveLine(int nLineIdx);
  void RemoveLine(engine::Vector3 v3Start, engine::Vector3 v3Stop);
  int GetLineCount() const;
  engine::Vector3 GetLineStartPos(int nLineIndex) const;
  engine::Vector3 GetLineStopPos(int nLineIndex) const;
  // Moves the shared corner of a closed polyline: the start of segment nIndex and the end of the
  // segment before it (cyclically); then rebuilds.
  void SetVertexPosition(int nIndex, engine::Vector3 vPos);
  void SetLineVertexPosition(int nLineId, bool bStart, engine::Vector3 vPos);
  // Also recolours the segment's vertices in the built mesh at once, without a rebuild.
  void ChangeLineColor(int nLineIdx, engine::Color color);
  void ChangeLinesColor(engine::Color color);
  void CreatePoolOfLines(int nLineCount);
  // Drops the segments; the mesh stays as last built.
  void ClearLines() { m_lines.reset(); }
  void ApplyLines();
  void SetArray(std::span<const LineData> ldArray);
  void Destroy() { ClearLines(); }

  // --- Geometry ------------------------------------------------------------------------------
  void MakeQuad(Quad& v3Dest, engine::Vector3 v3Start, engine::Vector3 v3Stop, float fWidth, float fBorder) const;
  static void MakeQuad(Quad& v3Dest, std::span<const engine::Vector3> vSrc);
  // Crossing of the infinite lines p1-p2 and p3-p4 in the plane; false (nothing written) when
  // they are exactly parallel.
  static bool LineIntersection(engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p3, engine::Vector2 p4,
                               engine::Vector2& intersection);
  // Whether the quad's triangles (a, b, c) and (b, d, c) face opposite ways; raises
  // std::out_of_range when fewer than four vertices start at nStartIdx.
  static bool TestTriangleFacesOrientation(std::span<const engine::Vector3> v3Vertices, int nStartIdx);
  // Equality within a squared distance of 1e-10, as the engine compares vectors.
  static bool SameVector(engine::Vector3 a, engine::Vector3 b);

  // --- Properties ----------------------------------------------------------------------------
  float BorderSize() const { return m_fBorderSize; }
  void SetBorderSize(float fBorder) { m_fBorderSize = fBorder; }
  bool UseContinuousLines() const { return m_bUseContinuousLines; }
  void SetUseContinuousLines(bool bUse) { m_bUseContinuousLines = bUse; }
  bool UseLastPoints() const { return m_bUseLastPointsToContinue; }
  void SetUseLastPoints(bool bUse) { m_bUseLastPointsToContinue = bUse; }
  float outlineOffset() const { return m_fOutlineOffset; }
  void SetOutlineOffset(float fOffset) { m_fOutlineOffset = fOffset; }
  bool loop() const { return m_bLoop; }
  void SetLoop(bool bLoop) { m_bLoop = bLoop; }
  const std::optional<std::vector<LineData>>& lines() const { return m_lines; }
  std::optional<std::vector<LineData>>& lines() { return m_lines; }
  void SetLines(std::optional<std::vector<LineData>> lines) { m_lines = std::move(lines); }
  // Null before the first build; afterwards the same mesh, refilled by every build.
  engine::Mesh* mesh() const { return m_mesh.get(); }
  void SetOnUpdateMesh(OnUpdateMesh onUpdateMesh) { m_onUpdateMesh = std::move(onUpdateMesh); }

 private:
  bool IsValidIndex(int nIndex) const { return m_lines && nIndex >= 0 && nIndex < GetLineCount(); }
  std::vector<LineData>& EnsureLines();

  float m_fBorderSize = 0;
  bool m_bUseContinuousLines = false;
  bool m_bUseLastPointsToContinue = false;
  float m_fOutlineOffset = 0;
  bool m_bLoop = false;
  std::optional<std::vector<LineData>> m_lines;
  std::unique_ptr<engine::Mesh> m_mesh;
  OnUpdateMesh m_onUpdateMesh;
};
