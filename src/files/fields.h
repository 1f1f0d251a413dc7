// A table of the named fields of each file record (name, type, offset, unit), so that tools can
// print and export records without repeating their layout.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "files/records.h"

namespace vrd {

struct FieldInfo {
  enum Type { U8, Flag, I16, I32, F32, F64, ShortStr, Text } type;
  const char* name;
  std::size_t offset;
  std::size_t width;  // bytes (capacity of a text)
  const char* unit;   // "" for pure numbers and texts
};

std::span<const FieldInfo> RunParamsFields();
std::span<const FieldInfo> BoatRecordFields();
std::span<const FieldInfo> HistoryHeaderFields();

// The value of a numeric field as a double (texts give 0).
double FieldNumber(const void* record, const FieldInfo& f);
// The value of a field as text: numbers with enough digits to read back the same value,
// texts as stored (a short string up to its length, a blank-padded text without the blanks).
std::string FieldText(const void* record, const FieldInfo& f);
bool IsTextField(const FieldInfo& f);

}  // namespace vrd
