/*
 * Answers sound calls by recording them, with no audio behind them. PlayOneShot and CreateInstance
 * check a path through Lookup against the bank that DeclareEvent fills; an unknown path is logged,
 * marked as refused and still recorded. Each instance gets its own copy of the event's parameters
 * and a share of the system's journal, and its calls pass through Note, which writes the line and
 * decides whether the call may go on.
 */
#include "engine/sound/SoundSystem.h"

#include <cstdio>

#include "engine/Context.h"
#include "engine/Log.h"

namespace engine {

namespace {

constexpr std::size_t kMaxJournal = 2048;
constexpr std::size_t kMaxOneShots = 2048;
// Past this many, released instances that nobody holds any more are let go.
constexpr std::size_t kMaxKeptInstances = 512;

// Drops trailing zeros, so 0.75 gives "0.75" and 1.0 gives "1".
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

void SoundJournal::Add(std::string line) {
  // A full journal of 2048 lines drops its oldest 512 in one go, so the costly shift of the rest
  // comes once in 512 additions, not at each one.
  if (lines.size() >= kMaxJournal) lines.erase(lines.begin(), lines.begin() + kMaxJournal / 4);
  lines.push_back(std::move(line));
}

SoundInstance::SoundInstance(std::string path, std::map<std::string, float> parameters, bool valid, int id,
                             std::shared_ptr<SoundJournal> journal)
    : m_path(std::move(path)),
      m_parameters(std::move(parameters)),
      m_journal(std::move(journal)),
      m_nId(id),
      m_bValid(valid) {}

bool SoundInstance::Note(const std::string& call) const {
  const bool valid = isValid();
  if (m_journal) m_journal->Add(call + (valid ? "" : " refused (invalid)"));
  return valid;
}

bool SoundInstance::Start() {
  if (!Note("Start #" + std::to_string(m_nId))) return false;
  m_playing = true;
  ++m_starts;
  return true;
}

bool SoundInstance::Stop(bool allowFadeOut) {
  if (!Note("Stop #" + std::to_string(m_nId) + (allowFadeOut ? " fade-out" : " immediate"))) return false;
  m_playing = false;
  m_fadedOut = allowFadeOut;
  return true;
}

bool SoundInstance::Release() {
  if (!Note("Release #" + std::to_string(m_nId))) return false;
  // Set after Note, so the first Release is journalled as accepted and a second one as refused.
  m_released = true;
  return true;
}

bool SoundInstance::SetParameter(const std::string& name, float value) {
  if (!Note("SetParameter #" + std::to_string(m_nId) + " " + name + " " + Number(value))) return false;
  auto it = m_parameters.find(name);
  // The set of parameters is fixed at creation: an unknown name is not added, and its journal line
  // stays without the refused mark, since Note judges only the instance.
  if (it == m_parameters.end()) {
    LogError("Sound: event '" + m_path + "' has no parameter '" + name + "'");
    return false;
  }
  it->second = value;
  return true;
}

std::optional<float> SoundInstance::GetParameter(const std::string& name) const {
  if (!Note("GetParameter #" + std::to_string(m_nId) + " " + name)) return std::nullopt;
  auto it = m_parameters.find(name);
  if (it == m_parameters.end()) {
    LogError("Sound: event '" + m_path + "' has no parameter '" + name + "'");
    return std::nullopt;
  }
  return it->second;
}

void SoundSystem::DeclareEvent(const std::string& path, std::map<std::string, float> parameters) {
  m_bank[path] = std::move(parameters);
}

bool SoundSystem::HasEvent(const std::string& path) const { return m_bank.empty() || m_bank.contains(path); }

std::optional<std::map<std::string, float>> SoundSystem::Lookup(const std::string& path, const char* call) const {
  // With no bank the event counts as known but has no parameters, so its instance is valid while
  // setting any parameter on it fails.
  if (m_bank.empty()) return std::map<std::string, float>{};
  auto it = m_bank.find(path);
  if (it != m_bank.end()) return it->second;
  LogError(std::string("Sound: ") + call + " of '" + path + "', which is no event of the bank");
  return std::nullopt;
}

void SoundSystem::PlayOneShot(const std::string& path, Vector3 position) {
  const bool known = Lookup(path, "PlayOneShot").has_value();
  if (m_oneShots.size() >= kMaxOneShots) m_oneShots.erase(m_oneShots.begin(), m_oneShots.begin() + kMaxOneShots / 4);
  m_oneShots.push_back({path, position, known});
  m_journal->Add("OneShot " + path + " at (" + Number(position.x) + ", " + Number(position.y) + ", " +
                 Number(position.z) + ")" + (known ? "" : " refused (unknown event)"));
}

std::shared_ptr<SoundInstance> SoundSystem::CreateInstance(const std::string& path) {
  std::optional<std::map<std::string, float>> parameters = Lookup(path, "CreateInstance");
  // A refused creation uses up a number too, so ids match the Create lines in the journal.
  const int id = ++m_nLastId;
  // A use count of 1 means only this list holds the instance; released ones the game still holds
  // stay listed.
  if (m_instances.size() >= kMaxKeptInstances)
    std::erase_if(m_instances, [](const auto& i) { return i->released() && i.use_count() == 1; });
  m_journal->Add("Create #" + std::to_string(id) + " " + path + (parameters ? "" : " refused (unknown event)"));
  auto instance = std::make_shared<SoundInstance>(path, parameters.value_or(std::map<std::string, float>{}),
                                                  parameters.has_value(), id, m_journal);
  m_instances.push_back(instance);
  return instance;
}

int SoundSystem::PlayingCount(const std::string& path) const {
  int n = 0;
  for (const auto& i : m_instances) n += (i->path() == path && i->playing()) ? 1 : 0;
  return n;
}

SoundSystem& CurrentSoundSystem() { return Context::Require().registry().Get<SoundSystem>(); }

}  // namespace engine
