#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/Context.h"

namespace probe {

// A game's shipped design table, read from the device's resources as its balancing component
// reads it (Balancing names the table and reads its records).
template <class Balancing>
typename Balancing::Records ShippedRecords(engine::Context& device) {
  const std::optional<std::string> sText = device.resources().LoadText(std::string(Balancing::RESOURCE_PATH));
  EXPECT_TRUE(sText.has_value()) << Balancing::RESOURCE_PATH;
  return Balancing::ReadRecords(sText.value_or(""));
}

}  // namespace probe
