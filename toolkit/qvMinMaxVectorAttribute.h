#pragma once

// Marks a two-component field to be edited as a minimum and a maximum between fMinValue and
// fMaxValue, in whole numbers when bUseInteger is set. At run time it only carries the values.
class qvMinMaxVectorAttribute {
 public:
  constexpr qvMinMaxVectorAttribute(float fMinValue, float fMaxValue, bool bUseInteger)
      : m_fMinValue(fMinValue), m_fMaxValue(fMaxValue), m_bUseInteger(bUseInteger) {}

  constexpr float fMinValue() const { return m_fMinValue; }
  constexpr float fMaxValue() const { return m_fMaxValue; }
  constexpr bool bUseInteger() const { return m_bUseInteger; }

 private:
  float m_fMinValue;
  float m_fMaxValue;
  bool m_bUseInteger;
};
