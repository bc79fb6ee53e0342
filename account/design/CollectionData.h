#pragma once

#include <string_view>
#include <vector>

#include "account/player/GameItem.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvEnumTraits.h"
#include "toolkit/qvSingleton.h"

class qvXmlReader;

// The reward steps of the three customisation collections (blasons, titles, emotes), read once
// per device from "GameDesign/Collections": owning enough pieces of a collection reaches a step.
class CollectionData : public qvSingleton<CollectionData> {
 public:
  enum class CollectionType : int { blasons = 0, titles = 1, emotes = 2 };
  static constexpr int COLLECTION_COUNT = 3;

  static constexpr std::string_view RESOURCE_PATH = "GameDesign/Collections";

  class StepModel {
   public:
    StepModel() = default;
    // A step as the backend sends it: "scoreValue" and "aItemsGet" (backend items). A value of
    // the wrong type raises, as the dictionary getters do.
    explicit StepModel(const qvJsonObjectPtr& dico);

    std::vector<GameItem> m_itemRewards;
    int m_nScoreValue = 0;  // owned pieces of the collection that reach the step
  };
  using StepList = std::vector<StepModel>;

  // Reads the resource into this device's table.
  static void Init();
  // The same from a text; the table is replaced only when the whole text reads.
  static void LoadXml(std::string_view sXml);

  // A collection the file does not provide has no steps.
  static const StepList& GetSteps(CollectionType collectionType);

  StepList m_stepsBlasons;
  StepList m_stepsTitles;
  StepList m_stepsEmotes;

 private:
  void ReadTable(qvXmlReader& xr);
  StepList* FindList(std::string_view sElement);
};

QV_ENUM_TRAITS(CollectionData::CollectionType, QV_ENUM_ENTRY(CollectionData::CollectionType, blasons),
               QV_ENUM_ENTRY(CollectionData::CollectionType, titles),
               QV_ENUM_ENTRY(CollectionData::CollectionType, emotes));
