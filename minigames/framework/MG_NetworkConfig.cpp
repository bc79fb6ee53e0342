#include "minigames/framework/MG_NetworkConfig.h"

#include "engine/Context.h"

void MG_NetworkConfig::ServerRefreshAsk(int) {}

float MG_NetworkConfig::EngineTime() const { return static_cast<float>(context().time().time()); }
