#pragma once

#include <memory>
#include <utility>

#include "engine/Context.h"

namespace engine {

// One replaceable platform service of a device (HTTP, adverts, store, social network ...): its
// default is made on first use, and a test or the application may install another at any time.
template <class Service>
class DeviceService {
 public:
  template <class MakeDefault>
  static Service& Of(Context& device, MakeDefault makeDefault) {
    auto& slot = device.registry().Get<Slot>();
    if (!slot.service) slot.service = makeDefault();
    return *slot.service;
  }

  static void Install(Context& device, std::unique_ptr<Service> service) {
    device.registry().Get<Slot>().service = std::move(service);
  }

 private:
  struct Slot {
    std::unique_ptr<Service> service;
  };
};

// A narrow interface that a lower library declares and a higher one implements for one device
// (the game's root, the backend client's host): the lower one reaches up only through it. Held
// weakly, so the seam lives exactly as long as its implementer. Derive as
// `class IGameRoot : public engine::DeviceSeam<IGameRoot>`.
template <class Interface>
class DeviceSeam {
 public:
  // The current device's implementer, or null.
  static std::shared_ptr<Interface> Current() { return Slot().implementer.lock(); }
  static void Register(const std::shared_ptr<Interface>& implementer) { Slot().implementer = implementer; }

 private:
  struct SeamSlot {
    std::weak_ptr<Interface> implementer;
  };
  static SeamSlot& Slot() { return Context::Require().registry().Get<SeamSlot>(); }
};

}  // namespace engine
