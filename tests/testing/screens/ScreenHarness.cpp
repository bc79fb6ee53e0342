#include "tests/testing/screens/ScreenHarness.h"

#include <gtest/gtest.h>

#include "account/player/PlayerData.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "flow/FlowContent.h"
#include "flow/hud/IPopups.h"
#include "screens/ScreensContent.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvDicTools.h"

namespace screen_testing {

// Reads the current player at each call, so a change made by a test shows at the next one. It adds
// nothing to m_calls, so tests that compare the recorded list should not expect an entry for it.
IBackendClientHost::WornCustomisation ScreenBackendHost::GetWornCustomisation() {
  const auto player = PlayerData::instance();
  WornCustomisation worn{player->blasonId(), player->titleId(), {}};
  for (const auto& sId : player->emoticonesId()) worn.sEmoticones.push_back(sId);
  return worn;
}

qvJsonObjectPtr ScreenBackendHost::GetLoginParams() {
  m_calls.push_back("GetLoginParams");
  auto params = qvMakeJsonObject();
  // Fixed values keep the login request the same in every test. The device id repeats the one the
  // ScreenTest constructor gives the application, so change both together.
  params->Set("sVersion", "17");
  params->Set("sUniqueDeviceId", "device-A");
  params->Set("eSource", 1);
  params->Set("nUserId", -1);
  return params;
}

void ScreenBackendHost::ShowWaitingMask() {
  m_calls.push_back("ShowWaitingMask");
  HudManager::instance()->ShowWaitingMask();
}

void ScreenBackendHost::HideWaitingMask() {
  m_calls.push_back("HideWaitingMask");
  HudManager::instance()->HideWaitingMask();
}

void ScreenBackendHost::ShowErrorPopup(ErrorPopupType eType) {
  // The enum goes into the record as its number, so a type of value 2 is noted as
  // "ShowErrorPopup:2". Reordering the enum changes the strings tests compare. The note is made
  // first and stays even when no popup opens.
  m_calls.push_back("ShowErrorPopup:" + std::to_string(static_cast<int>(eType)));
  engine::GameObject* popup = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::ErrorPopup, false);
  if (auto* error = popup != nullptr ? popup->GetComponent<IErrorPopup>() : nullptr) error->Setup(eType);
}

void ScreenBackendHost::ShowInfoPopup(const std::string& sText) {
  m_calls.push_back("ShowInfoPopup:" + sText);
  engine::GameObject* popup = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false);
  if (auto* info = popup != nullptr ? popup->GetComponent<IInfoPopup>() : nullptr) info->SetupWithTxt(sText);
}

void ScreenBackendHost::ShowFacebookConfirmPopup(const qvJsonObjectPtr& userDatas) {
  m_calls.push_back("ShowFacebookConfirmPopup");
  // Passes true where the error and info popups pass false: this one is opened with the popup
  // root's animator.
  engine::GameObject* popup = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::facebookConfirm, true);
  if (auto* confirm = popup != nullptr ? popup->GetComponent<IFacebookConfirmPopup>() : nullptr)
    confirm->Setup(userDatas);
}

void LoadShippedTexts() {
  const auto languages = qvLanguageManager::instance();
  for (int n = 0; n < languages->nLanguageCount(); ++n) {
    const std::string& sCulture = languages->Item(n)->m_sLanguageCulture;
    // The culture serves as both of the first two arguments. The default language is selected
    // after the loop, once the files of all the languages have been added.
    languages->AddTextFile(sCulture, sCulture, "Texts");
  }
  languages->SetDefaultLanguage();
}

ScreenTest::ScreenTest()
    : m_http(engine::FakeHttpClient::InstallOn(device())),
      m_adverts(engine::ScriptedAdvertising::InstallOn(device())),
      m_store(engine::StoreSdkStandIn::InstallOn(device())),
      m_social(engine::SocialSdkStandIn::InstallOn(device())) {
  device().application().SetDeviceUniqueIdentifier("device-A");
  RegisterFlowContent(device().catalogue());
  RegisterScreensContent(device().catalogue());
  LoadShippedTexts();
  // Built last, when templates and texts are already in place. The pointer does not own the
  // manager, and Find and OpenPopup use it without a null check.
  m_hud = &HudManager::BuildCanvas(scene());
}

ScreenTest::~ScreenTest() = default;

NetworkBDDManager& ScreenTest::Backend() {
  if (m_backend == nullptr) {
    // The host is registered before the component is added, so the client has one from its first
    // callback. Later calls return the same client, and m_host keeps the host alive for the
    // fixture's lifetime.
    IBackendClientHost::Register(m_host);
    m_backend = &scene().CreateObject("GameSingleton").AddComponent<NetworkBDDManager>();
  }
  return *m_backend;
}

std::size_t ScreenTest::SoundsPlayed(const std::string& sPath) {
  std::size_t n = 0;
  for (const auto& shot : Sound().oneShots()) n += shot.path == sPath ? 1 : 0;
  return n;
}

qvJsonObjectPtr ScreenTest::PostedRequest(std::size_t nPost) const {
  // An index past the last post gives null, so a test may ask for a request that was never sent.
  if (nPost >= m_http.posts().size()) return nullptr;
  for (const auto& field : m_http.posts()[nPost].fields)
    if (field.name == "sRequest") return qvJSON::Deserialize(field.value).AsObject();
  return nullptr;
}

std::string ScreenTest::PostedMethod(std::size_t nPost) const {
  return qvDicTools::GetValueString(PostedRequest(nPost), "sMethod", "");
}

std::vector<std::string> ScreenTest::PostedMethods(std::size_t nFrom) const {
  std::vector<std::string> methods;
  // Each post takes one slot, even one without an envelope, so result i belongs to post nFrom + i:
  // with nFrom 2, the first entry is post 2. An nFrom beyond the last post gives an empty list.
  for (std::size_t n = nFrom; n < m_http.posts().size(); ++n) methods.push_back(PostedMethod(n));
  return methods;
}

void ScreenTest::Reply(const std::string& sMethod, int nError, const std::string& sParamsJson) {
  // The pieces are joined as plain text without escaping, so sParamsJson must itself be valid
  // JSON. Reply("X", 0) queues {"sMethod":"X","nError":0,"oParams":{}}.
  m_http.QueueBody(R"({"sMethod":")" + sMethod + R"(","nError":)" + std::to_string(nError) + R"(,"oParams":)" +
                   sParamsJson + "}");
  // The reply arrives in a Receive phase and its handler runs in the same frame.
  for (int n = 0; n < 8 && m_http.queuedReplies() > 0; ++n) Step();
  // Runs in every case, giving the scene one more frame after the reply was taken. If nothing
  // takes the reply, the loop stops after eight frames, so a call costs at most nine.
  Step();
}

namespace {
// The object whose path from a root is sPath; names may hold "/" themselves ("Popup/ErrorPopup"),
// so a child is followed whenever its name matches the path's next part.
engine::GameObject* FindUnder(engine::Transform& node, std::string_view sPath) {
  const std::string& sName = node.gameObject().name();
  // The name must be a prefix of the remaining path; a path shorter than the name fails here too.
  if (sPath.substr(0, sName.size()) != sName) return nullptr;
  if (sPath.size() == sName.size()) return &node.gameObject();
  // Stops a partial name from matching: for path "Popup" and an object "Pop" the next character is
  // "u", not a slash. The index is in range because equal lengths returned above.
  if (sPath[sName.size()] != '/') return nullptr;
  // Siblings are tried in order, depth first, and a dead end falls through to the next one. With
  // duplicate names the first complete match wins.
  for (engine::Transform* child : node.children())
    if (engine::GameObject* found = FindUnder(*child, sPath.substr(sName.size() + 1))) return found;
  return nullptr;
}
}  // namespace

engine::GameObject* ScreenTest::Find(const std::string& sPath) const {
  // The cast is needed because scene() is not const; the search changes nothing. Scene roots come
  // first, so a root hides a HUD child with the same path.
  for (engine::GameObject* root : const_cast<ScreenTest*>(this)->scene().roots())
    if (engine::GameObject* found = FindUnder(root->transform(), sPath)) return found;
  for (engine::Transform* child : m_hud->transform().children())
    if (engine::GameObject* found = FindUnder(*child, sPath)) return found;
  return nullptr;
}

engine::ui::TapResult ScreenTest::Tap(const std::string& sPath) {
  engine::GameObject* target = Find(sPath);
  if (target == nullptr) {
    // Records a failure without ending the test, so a result must still be returned; callers get
    // NotFound rather than a null dereference.
    ADD_FAILURE() << "nothing to tap at " << sPath;
    engine::ui::TapResult missing;
    missing.status = engine::ui::TapResult::Status::NotFound;
    missing.sWhy = sPath + " not found";
    return missing;
  }
  engine::ui::TapResult result = engine::ui::EventSystem::Current().Press(*target);
  EXPECT_TRUE(result) << sPath << ": " << result.sWhy;
  return result;
}

bool ScreenTest::FinishAnimations(int nMaxFrames) {
  // True while some enabled animator is inside a clip that will end. Animators without a
  // controller or in a state the controller does not know are passed over, and so are looping and
  // zero-length clips, which would otherwise hold the wait forever or for nothing.
  auto playing = [this] {
    for (engine::Animator* animator : scene().FindObjectsOfType<engine::Animator>()) {
      if (!animator->enabled() || animator->controller() == nullptr) continue;
      const int nState = animator->controller()->FindState(animator->currentStateName());
      if (nState < 0) continue;
      const auto& state = animator->controller()->states()[static_cast<std::size_t>(nState)];
      if (!state.clip.loop && state.clip.length > 0 && !animator->IsCurrentClipFinished()) return true;
    }
    return false;
  };
  for (int n = 0; n < nMaxFrames; ++n) {
    if (!playing()) {
      Step();  // the transitions at a clip's end are taken in the next animate phase
      // Asked again because that step may have entered a following state with its own clip; then
      // the wait goes on. Even with nothing playing, one frame is therefore stepped. A round that
      // finds such a follow-up clip steps twice, so nMaxFrames counts rounds.
      if (!playing()) return true;
    }
    Step();
  }
  return false;
}

}  // namespace screen_testing
