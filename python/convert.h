// Values of the core as Python values: the JSON the analysis builds as dicts, lists and numbers
// (exactly what json.loads of its text gives), arrays as numpy arrays, texts as str.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "analysis/json.h"

namespace vrd::python {

namespace py = pybind11;

// A text of the core as str: UTF-8, and bytes that are not (a name from the file system, a field
// of a damaged file) kept as surrogates, as os.fsdecode keeps them.
py::str Text(std::string_view s);

// `j` as json.loads gives it back from its text: objects as dicts in their order, arrays as
// lists, whole numbers as int, other numbers as float, null (and a number that is not finite, which
// the text writes as null) as None.
py::object FromJson(const Json& j);

// The same, with every array of numbers and nulls as a numpy float64 array, NaN for null.
py::object FromJsonWithArrays(const Json& j);

}  // namespace vrd::python
