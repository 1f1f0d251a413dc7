// Text encodings; see text.h.
#include "core/text.h"

#include <algorithm>
#include <cctype>

namespace vrd {

// The lead byte fixes how many continuation bytes follow, its own payload bits and the smallest
// code point allowed for that length; the range check comes once the whole code point is
// assembled. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t code = 0;
    char32_t least = 0;  // the smallest code point that needs this many bytes
    if (b0 < 0x80) {
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, code = b0 & 0x1F, least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, code = b0 & 0x0F, least = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, code = b0 & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // Keeps text[i + k] below in bounds: a sequence cut off at the end, such as E2 82 with its
    // third byte absent, has 2 bytes left against extra = 2 and fails here.
    if (text.size() - i <= extra) {
      return false;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) {
        return false;
      }
      code = (code << 6) | (b & 0x3F);
    }
    // C0 80 decodes to 0, below its least of 0x80, so it is overlong; ED A0 80 gives 0xD800, a
    // surrogate; F4 90 80 80 gives 0x110000, past the last code point.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Each continuation byte carries six bits, highest first: 0x20AC becomes E2 82 AC. The range of
// `cp` is not checked here, so callers must keep to it.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The choice is made for the text as a whole: a single malformed sequence makes every byte count
// as one character, including those that would form valid UTF-8 elsewhere in it.
std::string TextAsUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) {
    return std::string(bytes);
  }
  // Code page 1252: its 0x80..0x9F are typographic characters; every other byte is the Unicode
  // code point of the same number. Its five unassigned bytes become U+FFFD.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // 0x80 looks up kHigh[0], U+20AC, while 0xE9 passes through as U+00E9 and is written C3 A9.
    // The index relies on `b` being unsigned.
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
  }
  return out;
}

std::string Trim(std::string_view text, std::string_view blanks) {
  const auto start = text.find_first_not_of(blanks);
  if (start == std::string_view::npos) {
    return {};
  }
  // Cannot be npos, since a non-blank character was found above.
  const auto end = text.find_last_not_of(blanks);
  return std::string(text.substr(start, end - start + 1));
}

std::string TrimRight(std::string_view text, std::string_view blanks) {
  const auto end = text.find_last_not_of(blanks);
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string Upper(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::toupper is undefined for negative values other
  // than EOF, which bytes from 0x80 up could be as plain char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool SameButCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal reads as many characters from `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string CsvQuoted(std::string_view text) {
  if (text.find_first_of(",\"\n\r") == std::string_view::npos) {
    return std::string(text);
  }
  std::string q = "\"";
  // The text a"b comes out as "a""b".
  for (const char c : text) {
    q += c;
    if (c == '"') {
      q += '"';
    }
  }
  return q + "\"";
}

}  // namespace vrd
