// The time multiplier's text; see multiplier.h.
#include "viewer/multiplier.h"

#include <cmath>

#include "core/numbers.h"
#include "core/text.h"

namespace vrd {

std::optional<float> ParseMultiplier(std::string_view text) {
  const std::string number = Trim(text);
  if (number.empty()) {
    return std::nullopt;
  }
  const auto value = ParseDecimal(number);
  if (!value) {
    return std::nullopt;
  }
  const auto single = static_cast<float>(*value);
  if (!std::isfinite(single)) {
    return std::nullopt;
  }
  return single;
}

std::string MultiplierText(float multiplier) {
  // Two decimals where they say the whole value ("      1.00"); otherwise the shortest text
  // that reads back as the same single, so that OK on the unchanged text keeps the multiplier.
  std::string fixed = FormatFixed(multiplier, 10, 2);
  if (ParseMultiplier(fixed) == multiplier) {
    return fixed;
  }
  return ShortestText(multiplier);
}

}  // namespace vrd
