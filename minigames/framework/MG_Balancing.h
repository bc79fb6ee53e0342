#pragma once

#include <vector>

#include "engine/Component.h"

// A game's records: its bot set-ups and its level set-ups. Scene data of the game's template,
// read from its records file when the template is built; they never change afterwards.
template <class TBot, class TData>
class MG_Balancing : public engine::Component {
 public:
  using BotRecord = TBot;
  using DataRecord = TData;

  std::vector<TBot> m_bootDatas;
  std::vector<TData> m_datas;
};
