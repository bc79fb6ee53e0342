/*
 * Changes live scene objects: it destroys, reparents, replaces and rescales them, and switches
 * layers, renderers and particle emission. A null target, or a null parent where one is needed,
 * makes a call do nothing. Changes to a whole tree recurse from parent to children, while removal
 * first gathers its targets in a list and then hands them to the scene in reverse. The longer
 * SetParent overloads attach through the plain one before they place the child, because local
 * values are relative to the parent.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/Scene.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "toolkit/qvTools.h"

namespace {

// Equality within a relative tolerance of 1e-6, down to a few of the smallest subnormals.
bool Approximately(float a, float b) {
  // For 1000 and 1000.0005 the tolerance is about 0.001, so they count as equal. Against 0 the
  // relative part is always smaller than the difference, so only the tiny absolute floor can make
  // a value pass as zero.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_TRUE_MIN * 8);
}

void SetLayerDepthFirst(engine::GameObject& object, int nLayer) {
  object.SetLayer(nLayer);
  for (engine::Transform* child : object.transform().children()) SetLayerDepthFirst(child->gameObject(), nLayer);
}

void CopyRectangle(const engine::ui::RectTransform& from, engine::ui::RectTransform& to) {
  // Anchors and pivot first: the anchored position is measured from them.
  to.SetAnchors(from.anchorMin(), from.anchorMax());
  to.SetPivot(from.pivot());
  to.SetSizeDelta(from.sizeDelta());
  to.SetAnchoredPosition(from.anchoredPosition());
}

// dynamic_cast also accepts derived classes, so each kind of Graphic is kept without being named
// here.
bool IsDrawnByTheUI(const engine::Component& component) {
  return dynamic_cast<const engine::ui::Graphic*>(&component) != nullptr ||
         dynamic_cast<const engine::ui::RectTransform*>(&component) != nullptr ||
         dynamic_cast<const engine::ui::Canvas*>(&component) != nullptr;
}

}  // namespace

void qvTools::DestroyAllChildren(const engine::Ref<engine::GameObject>& obj) {
  if (!obj) return;
  // A copy of the list, so that changes to the parent's children during destruction can't upset
  // the loop.
  const std::vector<engine::Transform*> children = obj->transform().children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) obj->scene().Destroy((*it)->gameObject());
}

void qvTools::SetLayerRecursively(const engine::Ref<engine::GameObject>& rootObject, int nLayer) {
  if (rootObject) SetLayerDepthFirst(*rootObject, nLayer);
}

void qvTools::EnableRendererRecursively(engine::Transform* trParent, bool bEnabled) {
  if (trParent == nullptr) return;
  // Objects without a renderer are passed over, but their children are still visited.
  if (auto* renderer = trParent->gameObject().GetComponent<engine::Renderer>()) renderer->SetEnabled(bEnabled);
  for (engine::Transform* child : trParent->children()) EnableRendererRecursively(child, bEnabled);
}

void qvTools::EnableParticleSystemEmission(engine::ParticleSystem* ps, bool bEnable) {
  if (ps != nullptr) ps->SetEmissionEnabled(bEnable);
}

void qvTools::SetParent(engine::Transform* child, engine::Transform* parent) {
  if (child == nullptr || parent == nullptr) return;
  child->SetParent(parent, true);
}

void qvTools::SetParent(engine::Transform* child, engine::Transform* parent, engine::Vector3 vPos,
                        engine::Vector3 vScale) {
  if (child == nullptr || parent == nullptr) return;
  SetParent(child, parent);
  child->SetLocalScale(vScale);
  child->SetLocalPosition(vPos);
}

// The instance takes over the destination's parent, active flag, local transform, place among its
// siblings and, if both have one, its rectangle. Passing the same object twice must do nothing, or
// it would end up destroying itself.
void qvTools::ReplaceSceneObject(engine::Transform* instance, engine::Transform* destination) {
  if (instance == nullptr || destination == nullptr || instance == destination) return;
  engine::GameObject& target = destination->gameObject();
  // Attached first: the local values and the sibling index copied below only have meaning under
  // the new parent.
  instance->SetParent(destination->parent(), false);
  instance->gameObject().SetActive(target.activeSelf());
  instance->SetLocalPosition(destination->localPosition());
  instance->SetLocalScale(destination->localScale());
  instance->SetLocalRotation(destination->localRotation());
  instance->SetSiblingIndex(destination->GetSiblingIndex());
  const engine::ui::RectTransform* fromRect = engine::ui::RectTransform::Of(target);
  engine::ui::RectTransform* toRect = engine::ui::RectTransform::Of(instance->gameObject());
  if (fromRect != nullptr && toRect != nullptr) CopyRectangle(*fromRect, *toRect);
  // Comes last because the steps above still read from the target.
  target.scene().Destroy(target);
}

void qvTools::SetParent(engine::ui::RectTransform* child, engine::Transform* parent, engine::Vector2 vPos,
                        engine::Vector3 vScale) {
  if (child == nullptr || parent == nullptr) return;
  SetParent(&child->transform(), parent);
  child->transform().SetLocalScale(vScale);
  // A rectangle is placed by its anchored position, measured from its anchors, rather than by the
  // local position used for plain transforms.
  child->SetAnchoredPosition(vPos);
}

void qvTools::SetParent(engine::ui::RectTransform* child, engine::Transform* parent, engine::Vector3 vPos,
                        engine::Vector3 vScale) {
  if (child == nullptr || parent == nullptr) return;
  SetParent(&child->transform(), parent);
  child->transform().SetLocalScale(vScale);
  child->SetAnchoredPosition3D(vPos);
}

// Strips the object and all its descendants down to what the UI draws. Components are gathered in
// full before the first is destroyed, and removal runs backwards, so the object's own go last.
void qvTools::RemoveNoGraphicComponents(const engine::Ref<engine::GameObject>& obj) {
  if (!obj) return;
  std::vector<engine::Component*> components = obj->GetComponents<engine::Component>();
  for (engine::Transform* child : obj->transform().children())
    for (engine::Component* component : child->gameObject().GetComponentsInChildren<engine::Component>())
      components.push_back(component);
  for (auto it = components.rbegin(); it != components.rend(); ++it)
    if (!IsDrawnByTheUI(**it)) obj->scene().Destroy(**it);
}

// World scale can't be written directly, so each local axis is multiplied by wanted over current.
// With local 2 under a parent of scale 3 the world scale is 6; asking for 3 gives 2 * 3 / 6 = 1.
void qvTools::SetLossyScale(engine::Transform* tr, engine::Vector3 vScale) {
  if (tr == nullptr) return;
  const engine::Vector3 vWorld = tr->lossyScale();
  // A world scale of zero on one axis leaves nothing to divide by; all three local axes then
  // become zero and vScale isn't applied.
  if (Approximately(vWorld.x, 0) || Approximately(vWorld.y, 0) || Approximately(vWorld.z, 0)) {
    tr->SetLocalScale({0, 0, 0});
    return;
  }
  const engine::Vector3 vLocal = tr->localScale();
  tr->SetLocalScale({vLocal.x * vScale.x / vWorld.x, vLocal.y * vScale.y / vWorld.y, vLocal.z * vScale.z / vWorld.z});
}
