// Locale-free numbers; see numbers.h.
#include "core/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace vrd {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Enough for any double in fixed notation: 309 integer digits, a sign, a point and up to 40
// decimals.
constexpr std::size_t kFixedBuffer = 400;
constexpr int kMaxDecimals = 40;

template <typename T>
std::string Shortest(T v) {
  std::array<char, 64> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return std::string(buf.data(), r.ptr);
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) {
      ++i;
    }
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) {
    return std::nullopt;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      ++i;
    }
    if (digits() == 0) {
      return std::nullopt;
    }
  }
  if (i != text.size()) {
    return std::nullopt;
  }
  // from_chars reads this grammar in the C locale whatever the global locale is, but takes no
  // leading '+'.
  if (text.front() == '+') {
    text.remove_prefix(1);
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;  // out of range: a magnitude beyond a double
  }
  return value;
}

std::string FormatFixed(double v, int width, int decimals) {
  std::array<char, kFixedBuffer> buf{};
  const int precision = decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals;
  const auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, precision);
  std::string text(buf.data(), r.ptr);
  if (static_cast<int>(text.size()) < width) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

std::string ShortestText(double v) {
  return Shortest(v);
}

std::string ShortestText(float v) {
  return Shortest(v);
}

std::string GroupThousands(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  const std::size_t len = digits.size();
  for (std::size_t i = 0; i < len; ++i) {
    if (i > 0 && (len - i) % 3 == 0) {
      out += ',';
    }
    out += digits[i];
  }
  return out;
}

}  // namespace vrd
