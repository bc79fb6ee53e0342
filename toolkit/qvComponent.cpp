/*
 * Routes the engine's start and update calls to overridable hooks.
 */
#include "toolkit/qvComponent.h"

void qvComponent::Start() { OnStart(); }

void qvComponent::Update() { OnFrame(); }
