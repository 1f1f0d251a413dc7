// Text: the encodings of the files the programs show (UTF-8 checked, and the Windows code page
// the older case descriptions were written in), and the trimming and letter case of names and
// typed fields (ASCII only: file extensions, menu answers, numbers as typed), and text as a CSV
// field.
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

// `text` without the characters of `blanks` at its start and end (or only at its end).
std::string Trim(std::string_view text, std::string_view blanks = " \t");
std::string TrimRight(std::string_view text, std::string_view blanks = " \t");

// ASCII letters in upper or lower case; other bytes unchanged.
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);

// True when a and b are equal but for the letter case of ASCII letters.
bool SameButCase(std::string_view a, std::string_view b);

// `text` as a field of a CSV line: as it is, or quoted (its quotes doubled) when it holds a comma,
// a quote or a line end.
std::string CsvQuoted(std::string_view text);

}  // namespace vrd
