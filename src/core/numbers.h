// Numbers as text, the same in every locale: the one grammar of decimal numbers that the
// program reads (multiplier dialog, offset tables) and the fixed and shortest forms it writes
// (labels, the frame's text line, vrdtool's output, CSV). Nothing here consults the C or C++
// locale, so a comma-decimal desktop neither misreads "2.5" nor writes "1,250000".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vrd {

// A decimal number: an optional sign, digits with an optional decimal point (at least one
// digit in all), an optional exponent ('e' or 'E', an optional sign, at least one digit), and
// nothing else: no blanks, no hexadecimal, no "inf" or "nan". Nothing when `text` is not such a
// number or its value is beyond the range of a double.
std::optional<double> ParseDecimal(std::string_view text);

// `v` with `decimals` digits after the point, right-aligned in a field of `width` characters
// (a longer number is not padded), as printf's "%W.Df" writes it in the C locale.
std::string FormatFixed(double v, int width, int decimals);

// The shortest text that reads back as the same value.
std::string ShortestText(double v);
std::string ShortestText(float v);

// `n` with thousands separators: 999997 -> "999,997".
std::string GroupThousands(std::uint64_t n);

}  // namespace vrd
