#pragma once

#include <functional>
#include <string>

#include "engine/Routine.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkManager.h"
#include "flow/network/MV_NetworkPlayer.h"

class MV_NetworkMigrationManager;

// The battle's session manager: the network layer's manager, with one behaviour added. When the
// host loses its client in the middle of a battle, it tells the backend and a bot takes the lost
// player's place, identity and scores, so that the battle goes on from where it was. The host
// migration uses the same substitution for the former host.
//
// Outside a running battle (match making, a cancel, its time-outs, after the last round) a lost
// peer gets only the layer's default handling: the states have their own way out.
class MV_NetworkManager : public engine::net::NetworkManager {
 public:
  using EndAction = std::function<void(const engine::net::ConnectionPtr&)>;

  // The bot template, for solo battles and substitutions.
  std::string bootPrefab = MV_NetworkPlayer::BOT_TEMPLATE;

  // The device's manager when it is the game's, or null.
  static MV_NetworkManager* Current();

  // Spawns a bot through this device's host-side player (retrying each frame until it can),
  // makes it take over the battle's player 1, then calls endAction. A battle reset meanwhile
  // ends it without a bot.
  engine::Routine SubstitudePlayerByBot(engine::net::ConnectionPtr conn, EndAction endAction);

  // The migration component, found on this object or made; attached whenever a session starts.
  MV_NetworkMigrationManager& migration();
  // The end of a battle: the migration is detached first, so that nothing takes this stop for
  // a lost host; then the session and the match maker stop.
  void StopBattleSession();

  void OnServerDisconnect(const engine::net::ConnectionPtr& conn) override;
  void OnStartClient() override;
};
