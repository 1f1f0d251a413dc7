// Offset tables for the hull tests: a small spline hull whose every column is a polynomial of
// degree 3 at most (so that each fitted spline must reproduce it exactly), and writers of the
// plain-text table files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "hull/hull.h"
#include "hull/spline_hull.h"

namespace vrd::test {

using Rows = std::vector<std::vector<double>>;

// c0 + c1 x + c2 x^2 + c3 x^3; the coefficients are binary fractions, so values at the knots
// of SmallHullX() are exact in float32.
struct Poly {
  double c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  double operator()(double x) const { return c0 + x * (c1 + x * (c2 + x * c3)); }
  double Slope(double x) const { return c1 + x * (2 * c2 + x * 3 * c3); }
};

// Heights above the table's base line (keel 3 at the bow point), half-breadths, the panel
// angle in degrees and the two bottom-slope divisors.
struct PolyHull {
  Poly keel{3, -0.25, 0.015625};
  Poly chineH{3, 0.125, -0.0078125};
  Poly chineB{0, 0.5, -0.015625, 0.0009765625};
  Poly chine2B{0, 0.25, 0.0078125};
  Poly chine2H{3, 0.0625};
  Poly deckB{1, 0.25, -0.0078125};
  Poly sheer{5, 0.125};
  Poly angle{10, 0.5};
  Poly keelRatio{1, 0.0625};
  Poly chineRatio{1};
};

// Points -1 (the forward end of the deck) to 5: -0.5, 0, 2, 4, 6, 8, 10.
std::vector<double> SmallHullX();

// The rows of a spline hull file of `variant` (or, with slope = true, of a slope table) at the
// positions xs, from the polynomials of `hull`.
Rows HullRows(SplineVariant variant, const std::vector<double>& xs, const PolyHull& hull = {});
Rows SlopeRows(const std::vector<double>& xs, const PolyHull& hull = {});

// One line per row, numbers separated by one blank, each line ending with "\n".
std::string TableText(const Rows& rows);
void WriteText(const std::filesystem::path& path, const std::string& text);

// Bitwise equality of n bytes: "unchanged" means not one bit of a record changed.
bool SameBytes(const void* a, const void* b, std::size_t n);

// Every column, knot list, count and spline of two tables bitwise equal (padding aside).
bool SameTables(const SplineTables& a, const SplineTables& b);

// A source in `folder` naming `name`, for a run whose boat file is SAMPLE.BOT.
SplineSource SourceFor(const std::filesystem::path& folder, const std::string& name);

}  // namespace vrd::test
