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

}  // namespace engine
