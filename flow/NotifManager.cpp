/*
 * Works out when energy will be full and when the next party begins, and hands each moment to the
 * device's scheduler as a delay from now. Setup decides what is worth announcing and Send limits
 * the delay and builds the notification.
 */
#include "flow/NotifManager.h"

#include <algorithm>

#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/notifications/ILocalNotifications.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

void NotifManager::Init(bool /*bRegister*/) { CancelAll(); }

void NotifManager::CancelAll() { engine::ILocalNotifications::Of(engine::Context::Require()).CancelAll(); }

void NotifManager::Send(int /*nId*/, const std::string& sTitle, const std::string& sDescription, std::int64_t nTimeMs) {
  if (sTitle.empty()) return;
  engine::LocalNotification notification;
  // A delay of 30 days is 2,592,000,000 ms, beyond the limit of 2,147,483,647, and is cut to that
  // limit; negative delays become 0.
  notification.delayMs = std::clamp<std::int64_t>(nTimeMs, 0, kMaxDelayMs);
  notification.title = sTitle;
  notification.text = sDescription;
  notification.colour = engine::Color::White();
  notification.icon = engine::NotificationIcon::Mv;
  engine::ILocalNotifications::Of(engine::Context::Require()).Schedule(notification);
}

void NotifManager::Setup() {
  const auto player = PlayerData::instance();
  const auto languages = qvLanguageManager::instance();
  const std::int64_t nEnergySeconds = player->GetTimeBeforeEnergyFull();
  if (nEnergySeconds > 0)
    Send(static_cast<int>(NotifType::Energy), languages->GetString("str_notification_life_title"),
         languages->GetString("str_notification_life_desc"), nEnergySeconds * 1000);
  if (!player->sCurrentTutorial().empty()) return;
  const PartyManager::PartyInfoPtr party = PartyManager::instance()->GetCurrentParty();
  if (!party) return;
  const std::int64_t nBegin = party->m_dateBegin;
  const std::int64_t nNow = qvTools::GetTimeSinceUnixEpoch(false);
  // Both times are in seconds. A party starting in 3600 s is scheduled with 3,600,000 ms; one
  // starting in exactly 10 s, or already begun, gets nothing.
  if (nBegin > nNow && nBegin - nNow > kMinPartyLeadSeconds)
    Send(static_cast<int>(NotifType::Party), languages->GetString("str_notification_party_title"),
         languages->GetString("str_notification_party_desc"), (nBegin - nNow) * 1000);
}
