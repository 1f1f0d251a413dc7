// The time multiplier as the user types and reads it: the multiplier dialog, the export dialog
// and the keys + and - share its parse, its text and its range.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vrd {

inline constexpr const char* kMultiplierError = "Time Multiplier error!";
inline constexpr const char* kMultiplierAllowed =
    "a number from 1/1024 (0.0009765625) to 1024, such as 0.5 or 2";

// The range of the multiplier, typed or set by the keys + and - (halving and doubling from 1).
inline constexpr float kFastestMultiplier = 0.0009765625f;  // 1/1024, exact in a single
inline constexpr float kSlowestMultiplier = 1024.0f;
inline bool MultiplierInRange(float m) {
  return m >= kFastestMultiplier && m <= kSlowestMultiplier;
}

// The number typed: a decimal number (ParseDecimal) with blanks or tabs around it and nothing
// else; single precision. Nothing when the text is not such a number or its value does not fit
// a single.
std::optional<float> ParseMultiplier(std::string_view text);
// The multiplier as the dialog shows it: width 10, 2 decimals when they read back as the same
// value, otherwise the shortest text that does ("0.001").
std::string MultiplierText(float multiplier);

}  // namespace vrd
