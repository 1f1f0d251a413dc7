// Values of the core as Python values; see convert.h.
#include "convert.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vrd::python {

namespace {

// Turns JSON values into Python objects by recursion over the value's type. Both entry points
// share Convert and differ in one flag: whether an array made up of numbers and nulls becomes a
// NumPy array of doubles or stays a list. Strings and object keys alike pass through Text.
bool IsNumbers(const Json& j) {
  if (!j.is_array()) {
    return false;
  }
  for (const Json& v : j) {
    if (!v.is_number() && !v.is_null()) {
      return false;
    }
  }
  return true;
}

py::object Convert(const Json& j, bool arrays) {
  switch (j.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return py::none();
    case Json::value_t::boolean:
      return py::bool_(j.get<bool>());
    case Json::value_t::number_integer:
      return py::int_(j.get<std::int64_t>());
    // Unsigned values have their own case because those above the signed 64-bit maximum would not
    // survive the conversion above.
    case Json::value_t::number_unsigned:
      return py::int_(j.get<std::uint64_t>());
    case Json::value_t::number_float: {
      const double v = j.get<double>();
      // A lone NaN or infinity becomes None, whereas inside a NumPy array it stays a double and
      // null becomes NaN.
      return std::isfinite(v) ? py::object(py::float_(v)) : py::object(py::none());
    }
    case Json::value_t::string:
      return Text(j.get_ref<const std::string&>());
    case Json::value_t::array: {
      // An empty array qualifies too. The test is made per level, so [[1, 2], [3, null]] becomes a
      // list of two arrays, not a matrix.
      if (arrays && IsNumbers(j)) {
        py::array_t<double> out(static_cast<py::ssize_t>(j.size()));
        double* at = out.mutable_data();
        for (const Json& v : j) {
          *at++ = v.is_null() ? std::numeric_limits<double>::quiet_NaN() : v.get<double>();
        }
        return out;
      }
      py::list out;
      for (const Json& v : j) {
        out.append(Convert(v, arrays));
      }
      return out;
    }
    case Json::value_t::object: {
      py::dict out;
      for (const auto& [key, value] : j.items()) {
        out[Text(key)] = Convert(value, arrays);
      }
      return out;
    }
    case Json::value_t::binary:
      break;
  }
  return py::none();
}

}  // namespace

py::str Text(std::string_view s) {
  // Bytes that are not valid UTF-8 become lone surrogates instead of raising an error: 0xFF turns
  // into U+DCFF, and encoding with the same handler restores it.
  PyObject* text =
      PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "surrogateescape");
  if (text == nullptr) {
    throw py::error_already_set();
  }
  // The decoder returned a new reference; stealing it hands over ownership without a second count,
  // which would leak the string.
  return py::reinterpret_steal<py::str>(text);
}

py::object FromJson(const Json& j) {
  return Convert(j, false);
}

py::object FromJsonWithArrays(const Json& j) {
  return Convert(j, true);
}

}  // namespace vrd::python
