#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// What a device's sound output was asked, in order ("Create #1 event:/Balloon/Wind",
// "SetParameter #1 bGood 0.75", "Stop #1 fade-out"); shared with the instances so that one kept
// past its system never writes into freed memory. Bounded.
struct SoundJournal {
  std::vector<std::string> lines;
  void Add(std::string line);
};

// One playing (or ready) instance of a sound event. The headless stand-in only records what the
// game asks of it; a real middleware would sit behind the same calls. An instance of an event
// the bank does not know is invalid from the start, and every instance is invalid once released:
// calls on an invalid instance change nothing and return false.
class SoundInstance {
 public:
  SoundInstance(std::string path, std::map<std::string, float> parameters, bool valid, int id,
                std::shared_ptr<SoundJournal> journal);

  const std::string& path() const { return m_path; }
  // Number within its system, from 1, as the journal writes it.
  int id() const { return m_nId; }
  bool isValid() const { return m_bValid && !m_released; }

  bool Start();
  // With fade-out the sound ends on its own; either way the instance no longer plays.
  bool Stop(bool allowFadeOut);
  // The instance goes once it has stopped; the handle is invalid from now on.
  bool Release();
  // False, with an error logged, when the event has no parameter of that name.
  bool SetParameter(const std::string& name, float value);
  // None, with an error logged, when the event has no parameter of that name.
  std::optional<float> GetParameter(const std::string& name) const;

  bool playing() const { return m_playing; }
  bool released() const { return m_released; }
  bool fadedOut() const { return m_fadedOut; }
  int starts() const { return m_starts; }
  const std::map<std::string, float>& parameters() const { return m_parameters; }

 private:
  // Journals the call; false (journalled as refused) when the instance is invalid.
  bool Note(const std::string& call) const;

  std::string m_path;
  std::map<std::string, float> m_parameters;
  std::shared_ptr<SoundJournal> m_journal;
  int m_nId = 0;
  bool m_bValid = true;
  bool m_playing = false;
  bool m_released = false;
  bool m_fadedOut = false;
  int m_starts = 0;
};

// A one-shot as it was asked for; `played` is false when the bank did not know its path.
struct SoundOneShot {
  std::string path;
  Vector3 position;
  bool played = true;
};

// The device's sound output: events by path ("event:/Menu/SwitchTab"), one-shots and instances,
// checked against a bank of declared events with their parameters. Until the first event is
// declared every path plays, with no parameters (a device without sound content); afterwards a
// path the bank lacks is logged as an error and plays nothing, so content mistakes are loud but
// never stop the game.
class SoundSystem {
 public:
  SoundSystem() : m_journal(std::make_shared<SoundJournal>()) {}

  // Declares an event with its parameters and their initial values.
  void DeclareEvent(const std::string& path, std::map<std::string, float> parameters = {});
  // The path plays: it is in the bank, or no bank is declared yet.
  bool HasEvent(const std::string& path) const;

  void PlayOneShot(const std::string& path, Vector3 position = {});
  // Never null; an unknown event gives an invalid instance.
  std::shared_ptr<SoundInstance> CreateInstance(const std::string& path);
  void SetMasterVolume(float volume) { m_masterVolume = volume; }
  float masterVolume() const { return m_masterVolume; }

  // The recent one-shots and instances, oldest first; bounded (released instances that nobody
  // holds go first).
  const std::vector<SoundOneShot>& oneShots() const { return m_oneShots; }
  const std::vector<std::shared_ptr<SoundInstance>>& instances() const { return m_instances; }
  int PlayingCount(const std::string& path) const;
  const std::vector<std::string>& history() const { return m_journal->lines; }
  void ClearHistory() { m_journal->lines.clear(); }

 private:
  // The parameters of a known event; none (and an error logged) for an unknown one.
  std::optional<std::map<std::string, float>> Lookup(const std::string& path, const char* call) const;

  std::map<std::string, std::map<std::string, float>> m_bank;
  std::vector<SoundOneShot> m_oneShots;
  std::vector<std::shared_ptr<SoundInstance>> m_instances;
  std::shared_ptr<SoundJournal> m_journal;
  float m_masterVolume = 1.0f;
  int m_nLastId = 0;
};

// The current device's sound output.
SoundSystem& CurrentSoundSystem();

}  // namespace engine
