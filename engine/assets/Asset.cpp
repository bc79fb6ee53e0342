/*
 * Enters an asset into the current device's list on construction and takes it out on destruction;
 * the asset holds the list's state weakly, so either one may be destroyed first.
 */
#include "engine/assets/Asset.h"

#include <algorithm>

#include "engine/Context.h"

namespace engine {

Asset::Asset(std::string name) : m_name(std::move(name)) {
  if (AssetList* list = AssetList::Current()) list->Add(*this);
}

Asset::~Asset() {
  if (auto state = m_list.lock()) std::erase(state->assets, this);
}

AssetList* AssetList::Current() {
  Context* context = Context::Current();
  return context != nullptr ? &context->registry().Get<AssetList>() : nullptr;
}

void AssetList::Add(Asset& asset) {
  asset.m_instanceId = m_state->nextId++;
  asset.m_list = m_state;
  m_state->assets.push_back(&asset);
}

}  // namespace engine
