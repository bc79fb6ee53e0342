/*
 * Gives each localisation test its own device, whose resource root is a fresh temporary folder. A
 * test fills the folder with Write, advances frames with Step and checks messages with
 * CountLogged. Destruction empties the scene first and deletes the folder after it.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/Context.h"
#include "engine/Simulation.h"

namespace localisation_test {

// A device whose resources are a scratch folder the test writes its language files into.
class LanguageTest : public ::testing::Test {
 protected:
  LanguageTest() : m_root(MakeRoot()), m_device(m_sim.AddDevice(Options(m_root))), m_scope(m_device) {}

  ~LanguageTest() override {
    m_device.scene().Clear();
    // The error_code overload reports a failed delete through ec instead of throwing out of a
    // destructor, which would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }

  // Writes "<root>/<path>" (folders made as needed).
  void Write(const std::string& path, const std::string& content) {
    const auto file = m_root / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  engine::Context& device() { return m_device; }
  void Step(int frames = 1) { m_sim.Steps(frames); }

  std::size_t CountLogged(engine::LogType type, const std::string& part = {}) {
    std::size_t n = 0;
    for (const auto& e : m_device.log().history())
      if (e.type == type && e.message.find(part) != std::string::npos) ++n;
    return n;
  }

 private:
  static std::filesystem::path MakeRoot() {
    std::random_device random;
    for (;;) {
      std::ostringstream name;
      name << "merryvale-texts-" << std::hex << random() << random();
      const auto path = std::filesystem::temp_directory_path() / name.str();
      // create_directory returns false when the folder already exists, so a name in use leads to
      // another draw.
      if (std::filesystem::create_directory(path)) return path;
    }
  }
  static engine::ContextOptions Options(const std::filesystem::path& root) {
    engine::ContextOptions options;
    options.name = "device";
    options.resourceRoot = root;
    return options;
  }

  // Members are initialised in this order: the device needs the root, and the scope needs the
  // device.
  std::filesystem::path m_root;
  engine::Simulation m_sim{0};
  engine::Context& m_device;
  engine::ContextScope m_scope;
};

}  // namespace localisation_test
