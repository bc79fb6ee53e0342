#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Context.h"

// What the shop asks of the app store's purchase service: the products to offer and the start
// of a purchase. The service implements it and registers it on its device; until one is
// registered the shop keeps the products and cannot sell store offers.
class IStorePurchases {
 public:
  enum class ProductType : int { Consumable = 0, NonConsumable = 1, Subscription = 2 };
  struct Product {
    std::string sProductId;
    ProductType eType = ProductType::Consumable;
    friend bool operator==(const Product&, const Product&) = default;
  };

  virtual ~IStorePurchases() = default;

  // Every store offer of the catalogue, one entry per offer (a product sold twice is listed twice).
  virtual void InitProduct(const std::vector<Product>& products) = 0;
  // The store's receipt reaches the backend through the service, naming sItemId.
  virtual void InitiatePurchase(const std::string& sInAppId, const std::string& sItemId) = 0;

  // The device's service, or null. Held weakly: the service's lifetime is its own.
  static std::shared_ptr<IStorePurchases> Current() { return Slot().m_service.lock(); }
  static void Register(const std::shared_ptr<IStorePurchases>& service) { Slot().m_service = service; }

 private:
  struct ServiceSlot {
    std::weak_ptr<IStorePurchases> m_service;
  };
  static ServiceSlot& Slot() { return engine::Context::Require().registry().Get<ServiceSlot>(); }
};
