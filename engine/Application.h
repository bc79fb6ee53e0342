#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"

namespace engine {

// The device language as the platform reports it (values as the game compares them).
enum class DeviceLanguage {
  Afrikaans = 0,
  Arabic = 1,
  Basque = 2,
  Belarusian = 3,
  Bulgarian = 4,
  Catalan = 5,
  Chinese = 6,
  Czech = 7,
  Danish = 8,
  Dutch = 9,
  English = 10,
  Estonian = 11,
  Faroese = 12,
  Finnish = 13,
  French = 14,
  German = 15,
  Greek = 16,
  Hebrew = 17,
  Hungarian = 18,
  Icelandic = 19,
  Indonesian = 20,
  Italian = 21,
  Japanese = 22,
  Korean = 23,
  Latvian = 24,
  Lithuanian = 25,
  Norwegian = 26,
  Polish = 27,
  Portuguese = 28,
  Romanian = 29,
  Russian = 30,
  SerboCroatian = 31,
  Slovak = 32,
  Slovenian = 33,
  Spanish = 34,
  Swedish = 35,
  Thai = 36,
  Turkish = 37,
  Ukrainian = 38,
  Vietnamese = 39,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42,
};

// Application-level services of one device.
class Application {
 public:
  bool isPaused() const { return m_paused; }
  // Tells every component and listener; repeated calls with the same value do nothing.
  void SetPaused(bool paused);
  // Raised after the components have been told.
  Event<bool>& onPause() { return m_onPause; }

  bool runInBackground() const { return m_runInBackground; }
  void SetRunInBackground(bool run) { m_runInBackground = run; }
  int targetFrameRate() const { return m_targetFrameRate; }
  void SetTargetFrameRate(int fps) { m_targetFrameRate = fps; }

  int screenWidth() const { return m_screenWidth; }
  int screenHeight() const { return m_screenHeight; }
  void SetScreenSize(int width, int height);

  DeviceLanguage systemLanguage() const { return m_language; }
  void SetSystemLanguage(DeviceLanguage language) { m_language = language; }
  const std::string& deviceUniqueIdentifier() const { return m_deviceId; }
  void SetDeviceUniqueIdentifier(std::string id) { m_deviceId = std::move(id); }

  // Only http and https addresses are opened; every request is recorded.
  bool OpenURL(const std::string& url);
  const std::vector<std::string>& openedUrls() const { return m_openedUrls; }
  // What actually opens an address; the headless default only records it.
  void SetUrlOpener(std::function<void(const std::string&)> opener) { m_opener = std::move(opener); }

  // The platform's back button (a phone's back key, Escape in a desktop window): raised once per
  // press, in the frame's input phase.
  Event<>& onBackButton() { return m_onBackButton; }
  void PressBackButton() { m_onBackButton.Invoke(); }

  // Asks the app to end its frame loop cleanly after the current frame (the window was closed).
  void RequestQuit() { m_quitRequested = true; }
  bool quitRequested() const { return m_quitRequested; }

  void AttachDevice(class Context& context) { m_context = &context; }

 private:
  class Context* m_context = nullptr;
  bool m_paused = false;
  bool m_runInBackground = false;
  int m_targetFrameRate = -1;
  int m_screenWidth = 1080;
  int m_screenHeight = 1920;
  DeviceLanguage m_language = DeviceLanguage::English;
  std::string m_deviceId;
  std::vector<std::string> m_openedUrls;
  std::function<void(const std::string&)> m_opener;
  Event<bool> m_onPause;
  Event<> m_onBackButton;
  bool m_quitRequested = false;
};

}  // namespace engine
