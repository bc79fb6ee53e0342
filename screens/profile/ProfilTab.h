#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/design/CollectionData.h"
#include "account/player/GameItem.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

class ProfilTabItem;
class BlasonTabItem;
class TitleTabItem;
class EmoticoneTabItem;
class PlayerData;
namespace engine {
class GameObject;
class Transform;
namespace ui {
class Image;
class Sprite;
class TextGraphic;
}  // namespace ui
}  // namespace engine

// One tab of the profile: a grid of the owned pieces of one kind, in the order of their table,
// then empty places for the pieces still to collect, and the collection block (owned over
// total and the reward of the next step). The grid is built once; later only acquired pieces
// are inserted and the equipped marks move.
class ProfilTab : public engine::Component, public IScreenContract {
 public:
  using SpritePtr = std::shared_ptr<const engine::ui::Sprite>;

  virtual void Init();
  virtual void AddElement(GameItem::CustoType custoType, const std::string& sCustoId);
  virtual void SetSelected(bool bSelected);
  void Reset();
  void InitCollectionStats(int nCurrentStep, const CollectionData::StepList& steps, int nCount, int nTotal,
                           const std::string& sItemTxtId);
  void OpenCollectionInfos();

  int nOwnItemsCount() const { return m_nOwnItemsCount; }
  bool bTabSelected() const { return m_bTabSelected; }
  engine::Transform* itemContainer() const;
  // The cells in grid order.
  std::vector<ProfilTabItem*> Items() const;
  const engine::ui::Image* rewardImage() const { return m_rewardImage.Get(); }
  const engine::ui::TextGraphic* rewardValue() const { return m_rewardValue.Get(); }
  const engine::ui::TextGraphic* rewardDesc() const { return m_rewardDesc.Get(); }
  const engine::ui::TextGraphic* ratioTextDesc() const { return m_ratioTextDesc.Get(); }

  std::vector<std::string> MissingFields() const override;
  // The tab's page: the scrolling grid and the collection block; the tab component is the
  // caller's.
  static void BuildPage(engine::GameObject& root, ProfilTab& tab, const char* sItemTemplate, engine::Vector2 vCell);

 protected:
  // What each tab says of its kind of piece.
  virtual std::vector<std::string> TableIds() const = 0;
  virtual std::vector<std::string> OwnedIds() const = 0;
  // Empty places for a piece not owned; 0: the piece counts in no total either.
  virtual int EmptyCellsFor(const std::string& sId) const = 0;
  virtual void InitOwnedCell(ProfilTabItem& item, const std::string& sId) = 0;
  virtual void InitEmptyCell(ProfilTabItem& item) = 0;
  virtual void OnSelect(const std::string& sId) = 0;
  virtual void MarkEquipped() = 0;
  virtual CollectionData::CollectionType collectionType() const = 0;
  virtual const char* sItemTxtId() const = 0;
  virtual void OnOwnedCellsChanged() {}

 private:
  ProfilTabItem* NewCell();
  void RefreshCollectionStats();

  engine::Ref<engine::GameObject> m_itemContainer;
  std::string m_itemPrefab;
  engine::Ref<engine::ui::Image> m_rewardImage;
  std::vector<SpritePtr> m_rewardSprites;
  engine::Ref<engine::ui::TextGraphic> m_rewardValue;
  engine::Ref<engine::ui::TextGraphic> m_rewardDesc;
  engine::Ref<engine::ui::TextGraphic> m_ratioTextDesc;
  int m_nOwnItemsCount = 0;
  bool m_bTabSelected = false;
  std::vector<engine::Ref<ProfilTabItem>> m_items;
};

class BlasonTab : public ProfilTab {
 public:
  void OnBlasonSelect(const std::string& sBlasonId);
  void UpdateSelectedBlason(const std::string& sBlasonId);

  static void Build(engine::GameObject& root);

 protected:
  std::vector<std::string> TableIds() const override;
  std::vector<std::string> OwnedIds() const override;
  int EmptyCellsFor(const std::string&) const override { return 1; }
  void InitOwnedCell(ProfilTabItem& item, const std::string& sId) override;
  void InitEmptyCell(ProfilTabItem& item) override;
  void OnSelect(const std::string& sId) override { OnBlasonSelect(sId); }
  void MarkEquipped() override;
  CollectionData::CollectionType collectionType() const override { return CollectionData::CollectionType::blasons; }
  const char* sItemTxtId() const override { return "str_blasons"; }
};

class TitleTab : public ProfilTab {
 public:
  void OnTitleSelect(const std::string& sTitleId);
  void UpdateSelectedTitle(const std::string& sTitleId);

  static void Build(engine::GameObject& root);

 protected:
  std::vector<std::string> TableIds() const override;
  std::vector<std::string> OwnedIds() const override;
  // Titles bots may not wear are shown only once owned.
  int EmptyCellsFor(const std::string& sId) const override;
  void InitOwnedCell(ProfilTabItem& item, const std::string& sId) override;
  void InitEmptyCell(ProfilTabItem& item) override;
  void OnSelect(const std::string& sId) override { OnTitleSelect(sId); }
  void MarkEquipped() override;
  CollectionData::CollectionType collectionType() const override { return CollectionData::CollectionType::titles; }
  const char* sItemTxtId() const override { return "str_title"; }
};

class EmoticoneTab : public ProfilTab {
 public:
  void Init() override;
  void OnEmoticoneSelect(const std::string& sEmoticoneId);
  void SetEmoteSelected(const std::string& sEmoteId, bool bSelect);
  void InitPlayerEmoticones(const PlayerData& player);
  void OnEmotesAdded(const std::vector<std::string>& emotesAdded);

  const engine::GameObject* noEmoticoneRoot() const { return m_noEmoticoneRoot.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  std::vector<std::string> TableIds() const override;
  std::vector<std::string> OwnedIds() const override;
  int EmptyCellsFor(const std::string&) const override { return 2; }
  void InitOwnedCell(ProfilTabItem& item, const std::string& sId) override;
  void InitEmptyCell(ProfilTabItem& item) override;
  void OnSelect(const std::string& sId) override { OnEmoticoneSelect(sId); }
  void MarkEquipped() override;
  CollectionData::CollectionType collectionType() const override { return CollectionData::CollectionType::emotes; }
  const char* sItemTxtId() const override { return "str_emoticone"; }
  void OnOwnedCellsChanged() override;

 private:
  engine::Ref<engine::GameObject> m_noEmoticoneRoot;
};
