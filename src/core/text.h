// Text encodings of the files the programs show: UTF-8 checked, and the Windows code page the
// older case descriptions were written in.
#pragma once

#include <string>
#include <string_view>

namespace vrd {

// True when `text` is well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// UTF-16 surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Appends code point `cp` (at most U+10FFFF, not a surrogate) to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// `bytes` as UTF-8: unchanged when they are valid UTF-8, otherwise read as Windows-1252.
std::string TextAsUtf8(std::string_view bytes);

}  // namespace vrd
