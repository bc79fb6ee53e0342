/*
 * Builds and runs a panel of three tabs: the player's friends, a search by code and the social
 * network's friends. Build creates the objects and stores the references; Awake binds the buttons,
 * fills the lists from the data already held and subscribes to later changes. Friend updates,
 * search answers and social events all end in CreateCard and SetupCard, which make a player card
 * and fill it. Two maps keep the list cards by friend key, so a repeated event refreshes a card
 * instead of adding a second one. A duel asked from a card comes back to OnDuel, which closes the
 * popup and sends the request.
 */
#include "screens/friends/FriendPopup.h"

#include <array>
#include <exception>

#include "account/backend/NetworkBDDManager.h"
#include "account/social/FacebookManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudWidgets.h"
#include "flow/states/GameMatchMakingState.h"
#include "flow/states/GameStateMachine.h"
#include "flow/states/StateSupport.h"
#include "screens/friends/SocialScreens.h"
#include "screens/friends/SocialTexts.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/qvTools.h"

namespace {

using Mode = InboxFriendItem::friendItemMode;

// The search's error names, as the text ids spell them.
constexpr std::array<const char*, 6> kRequestFriendErrorNames = {"none",          "invalidCode",   "ownCode",
                                                                 "alreadyFriend", "youAlreadyAsk", "friendAlreadyAsk"};

// An entry without the "online" field counts as offline.
Mode FriendMode(const qvJsonObjectPtr& data) {
  return qvDicTools::GetValueBool(data, "online", false) ? Mode::online : Mode::offline;
}

}  // namespace

void FriendPopup::Awake() {
  // Set ahead of the base Awake, which then runs with the building already known.
  m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::friends;
  MainPlacePopup::Awake();
  // These paths repeat the object names given in Build; renaming a button there means changing its
  // path here.
  social_screens::BindButton(*this, "Panel/Tabs/FriendsTab", [this] { OnFriends(); });
  social_screens::BindButton(*this, "Panel/Tabs/SearchTab", [this] { OnSearch(); });
  social_screens::BindButton(*this, "Panel/Tabs/FacebookTab", [this] { OnFacebook(); });
  social_screens::BindButton(*this, m_researchButton.Get(), [this] { LaunchResearch(); });
  social_screens::BindButton(*this, "Panel/FacebookPage/LoggedOut/ConnectButton", [this] { OnFbConnect(); });
  social_screens::BindButton(*this, "Panel/FacebookPage/LoggedIn/ShareButton", [this] { OnFbShare(); });
  social_screens::BindButton(*this, "Panel/FacebookPage/LoggedIn/InviteButton", [this] { OnFbInvite(); });
  // Both tabs are filled from what is already known, as the events subscribed to only report later
  // changes.
  InitFriendTab();
  InitFacebookTab();
  PlayerData::instance()->m_onFriendUpdate.Add(*this,
                                               [this](const qvJsonObjectPtr& update) { OnFriendsUpdate(update); });
  // Build creates the three pages at the same place. This first selection leaves only the friends
  // page active, and makes no sound.
  SelectTab(inboxTabs::friends, true);
  if (m_playerIdText) {
    std::string sCode = qvLanguageManager::instance()->GetString("str_inbox_friendCode");
    qvTools::ReplaceAll(sCode, "%VALUE%", social_texts::Name(PlayerData::instance()->sFriendCode()));
    m_playerIdText->SetText(sCode);
  }
  if (NetworkBDDManager* backend = social_screens::Backend()) {
    // The callback holds a Ref and tests it, so an answer that comes after the popup is gone does
    // nothing. The raw error number is cast unchecked, and OnResearchResult does the range check.
    backend->onFriendResearch([self = engine::Ref<FriendPopup>(this)](int nError, const qvJsonObjectPtr& data) {
      if (self) self->OnResearchResult(static_cast<PlayerData::RequestFriendError>(nError), data);
    });
  }
}

void FriendPopup::OnDestroy() {
  // The search callback is a single slot that only this popup fills.
  if (NetworkBDDManager* backend = social_screens::Backend()) backend->onFriendResearch(nullptr);
}

// Null when the tab has no container, the prefab gives no object or the object has no
// InboxFriendItem. The new card is still blank: SetupCard must fill it.
InboxFriendItem* FriendPopup::CreateCard(inboxTabs tab) {
  engine::GameObject* container = m_tabContainer[tab].Get();
  if (container == nullptr) return nullptr;
  engine::GameObject* object = context().scene().Instantiate(m_friendItemPrefab, &container->transform());
  return object != nullptr ? object->GetComponent<InboxFriendItem>() : nullptr;
}

// On false the card's object has been destroyed, so the caller must neither use nor store the
// pointer. Without bDuel the card receives an empty duel action.
bool FriendPopup::SetupCard(InboxFriendItem& card, const qvJsonObjectPtr& data, Mode mode, bool bDuel) {
  try {
    InboxFriendItem::DuelAction duel;
    if (bDuel)
      duel = [self = engine::Ref<FriendPopup>(this)](int nId) {
        if (self) self->OnDuel(nId);
      };
    card.Setup(data, mode, std::move(duel));
    return true;
  } catch (const std::exception& error) {
    // One malformed player entry must not take the list down with it.
    engine::LogWarning(std::string("FriendPopup: player card not shown: ") + error.what());
    context().scene().Destroy(card.gameObject());
    return false;
  }
}

bool FriendPopup::ShowFriend(const std::string& sKey, const qvJsonObjectPtr& data) {
  const auto it = m_friendsDictionnary.find(sKey);
  // The key can outlive its card, since a refresh that fails in SetupCard destroys the card and
  // leaves the entry. The test on the Ref then sends such a key on to get a new card, which
  // replaces the dead entry below.
  if (it != m_friendsDictionnary.end() && it->second) {
    SetupCard(*it->second, data, FriendMode(data), true);
    // False means that no card was added, whether or not the refresh worked.
    return false;
  }
  InboxFriendItem* card = CreateCard(inboxTabs::friends);
  if (card == nullptr || !SetupCard(*card, data, FriendMode(data), true)) return false;
  // Stored only after a successful setup, so a malformed new entry never enters the map and is
  // tried again at the next update.
  m_friendsDictionnary[sKey] = card;
  return true;
}

InboxFriendItem* FriendPopup::friendCard(const std::string& sKey) const {
  const auto it = m_friendsDictionnary.find(sKey);
  return it != m_friendsDictionnary.end() ? it->second.Get() : nullptr;
}

InboxFriendItem* FriendPopup::fbFriendCard(const std::string& sFbId) const {
  // Looked up with find, as operator[] would insert an empty entry for each unknown id.
  const auto it = m_fbFriendsDictionnary.find(sFbId);
  return it != m_fbFriendsDictionnary.end() ? it->second.Get() : nullptr;
}

void FriendPopup::InitFriendTab() {
  // With the map empty, each entry that can be shown counts as added, so bAny tells whether the
  // list has at least one card. If all entries are malformed, the "no friend" text shows.
  m_friendsDictionnary.clear();
  bool bAny = false;
  // ShowFriend stands on the left of the || on purpose. With bAny first, the first card added
  // would short-circuit the rest, and of three friends only one would be shown.
  if (const qvJsonObjectPtr& friends = PlayerData::instance()->friendsDictionnary())
    for (const auto& [sKey, value] : *friends) bAny = ShowFriend(sKey, value.AsObject()) || bAny;
  if (m_noFriendText) m_noFriendText->gameObject().SetActive(!bAny);
}

void FriendPopup::InitFacebookTab() {
  m_fbFriendsDictionnary.clear();
  const auto social = FacebookManager::instance();
  // The present login state is applied by hand before subscribing, because m_onLogChange reports
  // changes only.
  RefreshFacebookRoot(social->isLoggin());
  RefreshFacebookFriends();
  social->m_onLogChange.Add(*this, [this](bool bLogin) { RefreshFacebookRoot(bLogin); });
  social->m_onFriendInfosGet.Add(*this, [this] { RefreshFacebookFriends(); });
}

// Does not check whether the tab is already open; the three button handlers do that, so touching
// the current tab neither plays the sound nor toggles pages.
void FriendPopup::SelectTab(inboxTabs tab, bool bFirst) {
  if (!bFirst) engine::CurrentSoundSystem().PlayOneShot(kSwitchTabSound);
  m_currentTabs = tab;
  // Goes through all the tabs, so the page left is switched off by the same loop that shows the
  // new one. A missing page is skipped.
  for (inboxTabs eTab : qvEnumValueList<inboxTabs>)
    if (engine::GameObject* page = m_tabTransform[eTab].Get()) page->SetActive(eTab == tab);
}

void FriendPopup::OnFriends() {
  if (m_currentTabs != inboxTabs::friends) SelectTab(inboxTabs::friends, false);
}

void FriendPopup::OnSearch() {
  if (m_currentTabs != inboxTabs::search) SelectTab(inboxTabs::search, false);
}

void FriendPopup::OnFacebook() {
  if (m_currentTabs != inboxTabs::facebook) SelectTab(inboxTabs::facebook, false);
}

void FriendPopup::LaunchResearch() {
  if (!m_researchField) return;
  if (NetworkBDDManager* backend = social_screens::Backend()) backend->SearchFriend(m_researchField->text());
  // Stays off until OnResearchResult turns it on again, which keeps the player from sending a
  // second search while one is pending.
  if (m_researchButton) m_researchButton->SetInteractable(false);
}

void FriendPopup::OnResearchResult(PlayerData::RequestFriendError requestError, const qvJsonObjectPtr& friendDico) {
  // Done before any of the early returns, so that an error or an empty answer also lets the player
  // search again.
  if (m_researchButton) m_researchButton->SetInteractable(true);
  // Used as an index into the error names: 2 gives "ownCode" and the text id
  // str_requestFriendErrorMsg_ownCode. A negative number becomes a huge unsigned one and so fails
  // the same bound check as a number that is too large.
  const auto nError = static_cast<std::size_t>(requestError);
  if (requestError != PlayerData::RequestFriendError::none) {
    // The card of an earlier search is hidden, not destroyed, and the next player found reuses it.
    if (m_researchFriendItem) m_researchFriendItem->gameObject().SetActive(false);
    // The backend client maps an unknown number to invalidCode; anything else still names one.
    const char* sName = nError < kRequestFriendErrorNames.size() ? kRequestFriendErrorNames[nError] : "invalidCode";
    if (m_errorText)
      m_errorText->SetText(qvLanguageManager::instance()->GetString(std::string("str_requestFriendErrorMsg_") + sName));
    return;
  }
  if (m_errorText) m_errorText->SetText("");
  if (!friendDico) return;
  // One card serves all searches. It is made at the first player found, and again if a failed
  // setup destroyed it.
  if (!m_researchFriendItem) m_researchFriendItem = CreateCard(inboxTabs::search);
  if (!m_researchFriendItem) return;
  // An error since the last result may have hidden the card.
  m_researchFriendItem->gameObject().SetActive(true);
  SetupCard(*m_researchFriendItem, friendDico, Mode::ask, true);
}

// The update is merged into the list: entries add or refresh cards, and a friend it does not
// mention keeps the card as it was.
void FriendPopup::OnFriendsUpdate(const qvJsonObjectPtr& friendsUpdate) {
  if (!friendsUpdate) return;
  bool bAdded = false;
  // As in InitFriendTab, the call comes before the || so that each entry is handled even after one
  // was added.
  for (const auto& [sKey, value] : *friendsUpdate) bAdded = ShowFriend(sKey, value.AsObject()) || bAdded;
  // The text is only ever hidden here. A mere refresh leaves it alone, since bAdded is then false.
  if (bAdded && m_noFriendText) m_noFriendText->gameObject().SetActive(false);
}

void FriendPopup::OnDuel(int nOpponentId) {
  const auto battle = BattleContext::instance();
  // One duel request at a time: the flag is raised below before anything is sent, so a second
  // touch on any card stops here.
  if (battle->isInDuelRequestProcess()) return;
  // A player already in match making cannot challenge a friend. Without a state machine this check
  // is passed over.
  if (const GameStateMachine* machine = CurrentStateMachine();
      machine != nullptr && machine->IsCurrentStateOfType<GameMatchMakingState>())
    return;
  battle->isInDuelRequestProcess(true);
  ClosePopup();
  if (NetworkBDDManager* backend = social_screens::Backend()) backend->RequestDuel(nOpponentId);
}

// The two roots always get opposite states, so the login offer and the friend list never show
// together.
void FriendPopup::RefreshFacebookRoot(bool bLogin) {
  if (engine::GameObject* root = m_fbRoot[fbMode::login].Get()) root->SetActive(bLogin);
  if (engine::GameObject* root = m_fbRoot[fbMode::logout].Get()) root->SetActive(!bLogin);
}

void FriendPopup::RefreshFacebookFriends() {
  const auto& fbFriends = FacebookManager::instance()->fbFriends();
  if (!fbFriends) return;
  const qvJsonObjectPtr& gameFriends = PlayerData::instance()->friendsDictionnary();
  for (const auto& [sFbId, fbFriend] : *fbFriends) {
    // Entries with no m_mvData have nothing to fill a card with.
    if (!fbFriend.m_mvData) continue;
    const std::string sUserId = qvDicTools::GetValueString(fbFriend.m_mvData, "nFriendUserId", "");
    // The game's friends are keyed by user id in text form, so the id is read as a string and
    // looked up directly. Someone who is already a friend in the game gets no new card in this
    // tab.
    if (gameFriends && gameFriends->Contains(sUserId)) continue;
    // This runs at each friend-info event, so a known id refreshes its card. A card destroyed by a
    // failed setup comes back as null here and is made anew below.
    if (InboxFriendItem* card = fbFriendCard(sFbId)) {
      // Ask mode without a duel action: these players are not yet friends in the game. The search
      // result, also in ask mode, does get one.
      SetupCard(*card, fbFriend.m_mvData, Mode::ask, false);
      continue;
    }
    InboxFriendItem* card = CreateCard(inboxTabs::facebook);
    if (card != nullptr && SetupCard(*card, fbFriend.m_mvData, Mode::ask, false)) m_fbFriendsDictionnary[sFbId] = card;
  }
}

// The origin tells the login that it was started from this popup, where FacebookJoinPopup passes
// none.
void FriendPopup::OnFbConnect() { FacebookManager::instance()->LoginFB(FacebookManager::fbConnectionFrom::inboxPopup); }

void FriendPopup::OnFbShare() { FacebookManager::instance()->Share(""); }

// The social tab's third button logs out; it sends no invitation.
void FriendPopup::OnFbInvite() { FacebookManager::instance()->LogoutFB(); }

std::vector<std::string> FriendPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_playerIdText", m_playerIdText);
  // The same name is passed for each tab, so a reported field names the array and not the tab.
  for (inboxTabs eTab : qvEnumValueList<inboxTabs>) {
    RequireField(missing, "m_tabTransform", m_tabTransform[eTab]);
    RequireField(missing, "m_tabContainer", m_tabContainer[eTab]);
  }
  RequireField(missing, "m_noFriendText", m_noFriendText);
  RequireField(missing, "m_errorText", m_errorText);
  for (fbMode eMode : qvEnumValueList<fbMode>) RequireField(missing, "m_fbRoot", m_fbRoot[eMode]);
  RequireField(missing, "m_researchButton", m_researchButton);
  return missing;
}

void FriendPopup::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(social_texts::kSocialData);
  const auto languages = qvLanguageManager::instance();
  // Has to come first: it makes the Panel child that the next line looks up and dereferences.
  MainPlacePopup::BuildPanel(root, IMainPlaceMenu::placeBatiment::friends);
  engine::GameObject& panel = root.transform().Find("Panel")->gameObject();
  auto& popup = root.AddComponent<FriendPopup>();
  const float fWidth = data.Float("FriendPopup.PageWidth", 900);
  const engine::Vector2 vPage{fWidth, data.Float("FriendPopup.PageHeight", 1000)};
  const float fPageY = data.Float("FriendPopup.PageY", -150);
  const float fSpacing = data.Float("FriendPopup.CardSpacing", 20);
  popup.m_playerIdText =
      &hud_widgets::AddRichLabel(panel, "FriendCode", {0, data.Float("FriendPopup.CodeY", 520)}, {fWidth, 70});

  engine::GameObject& tabs =
      hud_widgets::Child(panel, "Tabs", {0, data.Float("FriendPopup.TabsY", 420)}, {fWidth, 100});
  // Ties each tab to its button, page and title. The button and page names are part of the paths
  // that Awake binds.
  struct TabEntry {
    inboxTabs eTab;
    const char* sButton;
    const char* sPage;
    const char* sTitleKey;
  };
  const TabEntry entries[] = {{inboxTabs::friends, "FriendsTab", "FriendsPage", "str_friends_tab_friends"},
                              {inboxTabs::search, "SearchTab", "SearchPage", "str_friends_tab_search"},
                              {inboxTabs::facebook, "FacebookTab", "FacebookPage", "str_friends_tab_facebook"}};
  const float fTabWidth = fWidth / 3;
  for (const TabEntry& entry : entries) {
    // Relies on the enum values 0, 1 and 2. With a width of 900 each tab takes 300, so the centres
    // fall at -300, 0 and 300, and buttons 280 wide leave gaps of 20. A fourth tab would change
    // both the divisor and the - 1.
    const float fX = (static_cast<float>(static_cast<int>(entry.eTab)) - 1) * fTabWidth;
    auto& button = hud_widgets::AddButton(tabs, entry.sButton, {fX, 0}, {fTabWidth - 20, 100});
    hud_widgets::AddRichLabel(button.gameObject(), "Label", {}, {fTabWidth - 20, 100})
        .SetText(languages->GetString(entry.sTitleKey));
    popup.m_tabTransform[entry.eTab] = &hud_widgets::Child(panel, entry.sPage, {0, fPageY}, vPage);
  }
  engine::GameObject& friendsPage = *popup.m_tabTransform[inboxTabs::friends];
  popup.m_tabContainer[inboxTabs::friends] = &social_screens::ScrollList(friendsPage, fSpacing);
  popup.m_noFriendText = &hud_widgets::AddRichLabel(friendsPage, "NoFriend", {0, 0}, {fWidth, 200});
  popup.m_noFriendText->SetText(languages->GetString("str_friends_noFriend"));

  engine::GameObject& searchPage = *popup.m_tabTransform[inboxTabs::search];
  // Half the page height, so offsets count down from the top edge. A height of 1000 gives 500: the
  // search row is centred at 440, the error text at 330 and the result at 170, with none of them
  // overlapping.
  const float fTop = vPage.y / 2;
  engine::GameObject& field = hud_widgets::Child(searchPage, "SearchField", {-130, fTop - 60}, {600, 100});
  hud_widgets::AddImage(field);
  auto& input = field.AddComponent<engine::ui::InputField>();
  input.SetTextComponent(&hud_widgets::AddLabel(field, "Text", {0, 0}, {580, 90}));
  input.SetCharacterLimit(static_cast<int>(data.Float("FriendPopup.SearchMaxLength", 16)));
  popup.m_researchField = &input;
  popup.m_researchButton = &hud_widgets::AddButton(searchPage, "SearchButton", {320, fTop - 60}, {240, 100});
  hud_widgets::AddRichLabel(popup.m_researchButton->gameObject(), "Label", {}, {240, 100})
      .SetText(languages->GetString("str_friends_search"));
  popup.m_errorText = &hud_widgets::AddRichLabel(searchPage, "Error", {0, fTop - 170}, {fWidth, 80});
  // A plain child and not a scroll list, as this tab holds a single card.
  popup.m_tabContainer[inboxTabs::search] = &hud_widgets::Child(searchPage, "Result", {0, fTop - 330}, {fWidth, 220});

  engine::GameObject& fbPage = *popup.m_tabTransform[inboxTabs::facebook];
  // Both roots fill the whole page and lie over each other; RefreshFacebookRoot decides which one
  // is active.
  engine::GameObject& loggedIn = hud_widgets::StretchedChild(fbPage, "LoggedIn");
  engine::GameObject& loggedOut = hud_widgets::StretchedChild(fbPage, "LoggedOut");
  popup.m_fbRoot[fbMode::login] = &loggedIn;
  popup.m_fbRoot[fbMode::logout] = &loggedOut;
  auto labelled = [&](engine::GameObject& parent, const char* sName, engine::Vector2 vPos, const char* sKey) {
    auto& button = hud_widgets::AddButton(parent, sName, vPos, {400, 110});
    hud_widgets::AddRichLabel(button.gameObject(), "Label", {}, {400, 110}).SetText(languages->GetString(sKey));
  };
  labelled(loggedIn, "ShareButton", {-220, fTop - 60}, "str_friends_fbShare");
  // The object keeps the name that Awake binds to OnFbInvite, while its label is the logout text,
  // which is what that handler does.
  labelled(loggedIn, "InviteButton", {220, fTop - 60}, "str_friends_fbLogout");
  // Leaves room for the button row: on a page 1000 high the list is 860 high and centred at -70,
  // so it runs from -500 to 360, while the buttons start at 385.
  engine::GameObject& list = hud_widgets::Child(loggedIn, "Friends", {0, -70}, {fWidth, vPage.y - 140});
  popup.m_tabContainer[inboxTabs::facebook] = &social_screens::ScrollList(list, fSpacing);
  hud_widgets::AddRichLabel(loggedOut, "Text", {0, 120}, {fWidth, 200})
      .SetText(languages->GetString("str_friends_fbConnectDesc"));
  labelled(loggedOut, "ConnectButton", {0, -120}, "str_friends_fbConnect");
}
