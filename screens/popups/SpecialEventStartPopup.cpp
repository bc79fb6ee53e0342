/*
 * Turns the current skin and party type into the pictures, colours, materials and texts of the
 * start announcement. Build lays out the widgets and fills lookup arrays indexed by the numeric
 * values of the two enums; OnEnable then hands the current values to Fill, which picks from those
 * arrays. For the banner and the picture the party type counts only when there is no skin, while
 * its title colour and title material win over a skin's. Awake finds the close button by path, so
 * that path and the names given in Build must agree.
 */
#include "screens/popups/SpecialEventStartPopup.h"

#include "account/design/Customisation.h"
#include "account/game/GameParams.h"
#include "account/party/EventInfo.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

std::string Text(const std::string& sKey) { return qvLanguageManager::instance()->GetString(sKey); }

// With no current event the result is empty, and the winter text then shows nothing where its date
// mark stood.
std::string EndDate() {
  const auto event = EventManager::instance()->GetCurrentEvent();
  return event ? event->GetEndDateString() : std::string();
}

}  // namespace

// The skin and type are read again on each enable, so a popup object shown a second time follows
// the values of that moment.
void SpecialEventStartPopup::OnEnable() { Fill(GameParams::GetGameSpecialEvent(), GameParams::GetGamePartyType()); }

void SpecialEventStartPopup::Fill(Skin eSkin, PartyType eType) {
  // Both values index fixed arrays, so eSkin must stay below kSkins (3) and eType below kTypes
  // (4). A new enum value needs a larger count here and an entry in each table that Build fills.
  const auto s = static_cast<std::size_t>(eSkin);
  const auto t = static_cast<std::size_t>(eType);
  // One flag is enough: winter with a maxPoints party shines because of the skin, while no skin
  // with maxPoints does not.
  if (m_fxShineObject) m_fxShineObject->SetActive(m_eventHasFxShine[s] || m_partyHasFxShine[t]);

  SpritePtr banner = m_bannerSprite[s];
  // A skin keeps its own banner whatever the party type: halloween with a gold party still shows
  // the halloween one. Entry 0 steps in when the choice so far has no sprite.
  if (eSkin == Skin::none && m_partyTypeBannerSprite[t]) banner = m_partyTypeBannerSprite[t];
  if (!banner) banner = m_bannerSprite[0];
  if (m_bannerImg) m_bannerImg->SetSprite(banner);

  SpritePtr picture = m_partyImgSprite[s];
  if (eSkin == Skin::none && m_partyTypeImgSprite[t]) picture = m_partyTypeImgSprite[t];
  if (m_partyImg) m_partyImg->SetSprite(picture);

  // Unlike the banner, the type's colour also wins under a skin, and its alpha tells whether it is
  // set: gold's 1 is above 0.1 and replaces the winter blue, champion's 0 is not and leaves it.
  engine::Color colour = m_titleTextBkgColor[s];
  if (m_partyTypeTitleTextBkgColor[t].a > kTypeColourMinAlpha) colour = m_partyTypeTitleTextBkgColor[t];
  if (m_titleTextBkg) m_titleTextBkg->SetColor(colour);

  // A skin without an icon hides the image and leaves its old sprite alone. That is the case with
  // no skin, as Build loads icons for entries 1 and 2 only.
  if (m_textDecoIconImg) {
    if (m_textDecoIcon[s]) m_textDecoIconImg->SetSprite(m_textDecoIcon[s]);
    m_textDecoIconImg->gameObject().SetActive(static_cast<bool>(m_textDecoIcon[s]));
  }

  // An empty string means that an entry has no say. A champion party therefore puts its own
  // material on the title under any skin, and the other types leave the skin's.
  std::string sMaterial = m_titleMaterial[s];
  if (!m_partyTypeMaterial[t].empty()) sMaterial = m_partyTypeMaterial[t];
  if (sMaterial.empty()) sMaterial = m_titleMaterial[0];
  if (m_eventTitle) m_eventTitle->SetMaterial(sMaterial);

  switch (eSkin) {
    case Skin::winter: {
      if (m_eventTitle) m_eventTitle->SetText(Text("str_winterEvent_Title"));
      if (m_header) m_header->SetMaterial(sMaterial);
      std::string sDesc = Text("str_winterEvent_Body");
      // Only the first mark is replaced, 6 being the length of %DATE%. A translation without the
      // mark is shown as it is.
      if (const auto n = sDesc.find("%DATE%"); n != std::string::npos) sDesc.replace(n, 6, EndDate());
      if (m_eventDesc) m_eventDesc->SetText(sDesc);
      break;
    }
    case Skin::halloween:
      if (m_header) m_header->SetText(Text("str_halloweenEvent_Begin"));
      if (m_eventTitle) m_eventTitle->SetText(Text("str_halloweenEvent_Title"));
      if (m_eventDesc) m_eventDesc->SetText(Text("str_halloweenEvent_Body"));
      break;
    case Skin::none: {
      // The type's name becomes the end of both string keys, so renaming an enum value also
      // changes which translations are looked up.
      const std::string sType(qvEnumName(eType));
      if (m_eventTitle) m_eventTitle->SetText(Text("str_specialEvent_BeginTitle_" + sType));
      if (m_eventDesc) m_eventDesc->SetText(Text("str_specialEvent_BeginDesc_" + sType));
      break;
    }
  }

  // Which champion widgets show depends on the type alone; the party only supplies their pictures,
  // and a parameter it lacks is passed on as an empty id.
  const auto party = PartyManager::instance()->GetCurrentParty();
  if (m_championEmoticone) {
    if (m_typeHasChampion[t] && party)
      m_championEmoticone->SetSprite(Customisation::GetEmoticone(party->GetParam("sEmoticoneId").value_or("")));
    m_championEmoticone->gameObject().SetActive(m_typeHasChampion[t]);
  }
  const SpritePtr championBanner =
      party ? Customisation::LoadChampionBannerSprite(party->GetParam("sChampionBanner").value_or("")) : nullptr;
  for (const auto& image : m_banners) {
    if (!image) continue;
    image->SetSprite(championBanner);
    image->gameObject().SetActive(m_typeHasChampionBanners[t]);
  }
}

void SpecialEventStartPopup::Close() {
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::specialEventStart, true);
}

void SpecialEventStartPopup::Awake() {
  if (auto* button = gameObject().transform().Find("Panel/CloseButton"))
    if (auto* press = button->gameObject().GetComponent<engine::ui::Button>())
      press->onClick().Add(*this, [this] { Close(); });
}

void SpecialEventStartPopup::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {0, 0}, {940, 1300});
  hud_widgets::AddImage(panel);
  auto& popup = root.AddComponent<SpecialEventStartPopup>();
  engine::GameObject& shine = hud_widgets::Child(panel, "Shine", {0, 300}, {900, 900});
  hud_widgets::AddImage(shine, engine::Color{1, 1, 0.8f, 0.5f}).SetRaycastTarget(false);
  popup.m_fxShineObject = &shine;
  popup.m_bannerImg = &hud_widgets::AddImage(hud_widgets::Child(panel, "Banner", {0, 560}, {900, 200}));
  popup.m_partyImg = &hud_widgets::AddImage(hud_widgets::Child(panel, "Picture", {0, 250}, {600, 400}));
  popup.m_titleTextBkg = &hud_widgets::AddImage(hud_widgets::Child(panel, "TitleBackground", {0, -20}, {860, 130}));
  popup.m_header = &hud_widgets::AddRichLabel(panel, "Header", {0, 460}, {800, 80});
  // This text stays for winter and for a party without a skin; Fill puts another in its place for
  // halloween.
  popup.m_header->SetText(Text("str_specialEvent_BeginHeader"));
  popup.m_eventTitle = &hud_widgets::AddRichLabel(panel, "Title", {0, -20}, {820, 110});
  popup.m_textDecoIconImg = &hud_widgets::AddImage(hud_widgets::Child(panel, "TextDeco", {-380, -20}, {90, 90}));
  popup.m_eventDesc = &hud_widgets::AddRichLabel(panel, "Description", {0, -260}, {820, 300});
  popup.m_championEmoticone =
      &hud_widgets::AddImage(hud_widgets::Child(panel, "ChampionEmote", {300, 250}, {160, 160}));
  // One banner on each side of the picture: n = 0 sits at x = -380 and n = 1 at x = 380.
  for (int n = 0; n < 2; ++n)
    popup.m_banners.emplace_back(&hud_widgets::AddImage(
        hud_widgets::Child(panel, "ChampionBanner" + std::to_string(n), {n == 0 ? -380.f : 380.f, 250}, {120, 360})));
  // These images are decoration only, so they must not catch taps.
  for (auto* image : {popup.m_bannerImg.Get(), popup.m_partyImg.Get(), popup.m_titleTextBkg.Get(),
                      popup.m_textDecoIconImg.Get(), popup.m_championEmoticone.Get()})
    image->SetRaycastTarget(false);
  hud_widgets::AddButton(panel, "CloseButton", {400, 580}, {120, 120});

  using shop_views::LoadSprite;
  // The order of both name lists must match the enum values, because the loop index is also the
  // index Fill uses: Banner_winter has to land in entry 2.
  const char* sSkins[] = {"none", "halloween", "winter"};
  const char* sTypes[] = {"none", "champion", "gold", "maxPoints"};
  for (std::size_t s = 0; s < kSkins; ++s) {
    popup.m_bannerSprite[s] = LoadSprite(std::string("SpecialEventStart/Banner_") + sSkins[s], 256);
    popup.m_partyImgSprite[s] = LoadSprite(std::string("SpecialEventStart/Picture_") + sSkins[s], 256);
  }
  popup.m_textDecoIcon[1] = LoadSprite("SpecialEventStart/Deco_halloween", 64);
  popup.m_textDecoIcon[2] = LoadSprite("SpecialEventStart/Deco_winter", 64);
  popup.m_eventHasFxShine = {false, true, true};
  // Starts at 1 because the type none has no sprites of its own; without a skin Fill then stays
  // with the skin's entry 0.
  for (std::size_t t = 1; t < kTypes; ++t) {
    popup.m_partyTypeBannerSprite[t] = LoadSprite(std::string("SpecialEventStart/Banner_") + sTypes[t], 256);
    popup.m_partyTypeImgSprite[t] = LoadSprite(std::string("SpecialEventStart/Picture_") + sTypes[t], 256);
  }
  popup.m_titleTextBkgColor = {engine::Color{0.35f, 0.2f, 0.1f, 1}, engine::Color{0.4f, 0.1f, 0.5f, 1},
                               engine::Color{0.3f, 0.5f, 0.8f, 1}};
  // Only the gold party paints its own title band; the others leave the skin's.
  popup.m_partyTypeTitleTextBkgColor = {engine::Color{0, 0, 0, 0}, engine::Color{0, 0, 0, 0},
                                        engine::Color{0.85f, 0.65f, 0.1f, 1}, engine::Color{0, 0, 0, 0}};
  popup.m_typeHasChampion = {false, true, false, false};
  popup.m_typeHasChampionBanners = {false, true, false, false};
  popup.m_partyHasFxShine = {false, true, true, false};
  popup.m_titleMaterial = {"CurseCasual_shadowBrown", "CurseCasual_shadowPurple", "CurseCasual_shadowBlue"};
  popup.m_partyTypeMaterial = {"", "MorrisRoman_brownShadow", "", ""};
}

// Gathers the name of each unset reference instead of stopping at the first, so one check reports
// them all.
std::vector<std::string> SpecialEventStartPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_championEmoticone", m_championEmoticone);
  if (m_banners.empty()) missing.emplace_back("m_banners");
  RequireField(missing, "m_header", m_header);
  RequireField(missing, "m_eventTitle", m_eventTitle);
  RequireField(missing, "m_eventDesc", m_eventDesc);
  RequireField(missing, "m_fxShineObject", m_fxShineObject);
  RequireField(missing, "m_bannerImg", m_bannerImg);
  RequireField(missing, "m_partyImg", m_partyImg);
  RequireField(missing, "m_titleTextBkg", m_titleTextBkg);
  RequireField(missing, "m_textDecoIconImg", m_textDecoIconImg);
  return missing;
}
