#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct GradientColorKey {
  Color color;
  float time = 0;  // 0..1
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;  // 0..1
};

// Colour over a normalised time, from colour keys and alpha keys blended linearly; clamped
// outside the keys. Without keys it is opaque white.
class Gradient {
 public:
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& colorKeys() const { return m_colorKeys; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return m_alphaKeys; }
  Color Evaluate(float time) const;

  friend bool operator==(const Gradient& a, const Gradient& b);

 private:
  std::vector<GradientColorKey> m_colorKeys;
  std::vector<GradientAlphaKey> m_alphaKeys;
};

// The state of a particle effect that game code sets and a renderer draws: playing or not, start
// colour and size, tint, colour over lifetime. Headless, no particle is simulated; an effect that
// does not loop counts as playing for its duration of game time after Play.
class ParticleSystem : public Component {
 public:
  // Children's effects follow unless told otherwise, as effect hierarchies are built.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  bool isPlaying() const;
  bool isStopped() const { return !isPlaying(); }
  int playCount() const { return m_nPlays; }

  bool playOnAwake() const { return m_bPlayOnAwake; }
  void SetPlayOnAwake(bool play) { m_bPlayOnAwake = play; }
  bool loop() const { return m_bLoop; }
  void SetLoop(bool loop) { m_bLoop = loop; }
  float duration() const { return m_fDuration; }
  void SetDuration(float seconds) { m_fDuration = seconds; }

  Color startColor() const { return m_startColor; }
  void SetStartColor(Color color) { m_startColor = color; }
  float startSize() const { return m_fStartSize; }
  void SetStartSize(float size) { m_fStartSize = size; }
  // Multiplies the particles' colour (sprite tint of the effect's material).
  Color tint() const { return m_tint; }
  void SetTint(Color color) { m_tint = color; }

  // An effect that plays but does not emit shows nothing new; the game turns the emission off
  // to let an effect die out without stopping it.
  bool emissionEnabled() const { return m_bEmission; }
  void SetEmissionEnabled(bool enabled) { m_bEmission = enabled; }

  bool colorOverLifetimeEnabled() const { return m_bColorOverLifetime; }
  void SetColorOverLifetimeEnabled(bool enabled) { m_bColorOverLifetime = enabled; }
  const Gradient& colorOverLifetime() const { return m_colorOverLifetime; }
  void SetColorOverLifetime(Gradient gradient) { m_colorOverLifetime = std::move(gradient); }

 protected:
  void OnEnable() override;

 private:
  void SetPlaying(bool playing, bool withChildren);

  bool m_bPlaying = false;
  bool m_bPlayOnAwake = true;
  bool m_bLoop = true;
  float m_fDuration = 5;
  double m_fPlayedAt = 0;
  int m_nPlays = 0;
  Color m_startColor = Color::White();
  float m_fStartSize = 1;
  Color m_tint = Color::White();
  bool m_bColorOverLifetime = false;
  bool m_bEmission = true;
  Gradient m_colorOverLifetime;
};

}  // namespace engine
