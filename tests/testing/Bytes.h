#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace testing_support {

// "0A FF 03": bytes as tests write them in expectations and failure messages.
std::string Hex(std::span<const std::uint8_t> bytes);

}  // namespace testing_support
