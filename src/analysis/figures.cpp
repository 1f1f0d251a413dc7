// The table of the seakeeping figures; see figures.h.
#include "analysis/figures.h"

#include <cassert>
#include <cmath>
#include <type_traits>

namespace vrd {

namespace {

// Builds the constant table of figures and everything that reads it. A row pairs a figure's names,
// unit and decimals with a getter and a setter generated from two member pointers, so the
// functions below walk the table without naming a statistic. FigureLines takes each row its
// options admit, reads the runs through Get, formats with FigureText, and passes each run beside
// the base through DifferenceOf and DifferenceText. KeepFiguresFinite goes the other way, writing
// corrected values back through Set. The table is the only shared state and is never changed.
template <class T>
struct MemberOf;
// Splits a pointer to a data member into the class it belongs to and the member's type. Only this
// specialisation has a body, so a template argument that is not a member pointer fails to compile.
template <class C, class M>
struct MemberOf<M C::*> {
  using Class = C;
  using Type = M;
};

// The accessors of the figure `Field` of the part `Part` of the statistics (a series, the cycles,
// the impacts, the exposure) or of the spectral figures (a series' spectrum), made from the two
// member pointers so that a row of the table names where its figure lies and nothing else.
template <auto Part, auto Field>
struct Access {
  using Owner = typename MemberOf<decltype(Part)>::Class;
  using Value = typename MemberOf<decltype(Field)>::Type;
  // The class owning `Part` decides where the figure lies: f.Spectral for a member of
  // SpectralStats, f.Stats otherwise. The branches must stay `if constexpr`, since the one not
  // taken would apply a member pointer to the wrong class.
  static constexpr bool kSpectral = std::is_same_v<Owner, SpectralStats>;

  // Chooses by the field's type what counts as empty: an optional field says so itself, a count is
  // never empty, and other series fields depend on Steps.
  static std::optional<double> Get(FigureSource f) {
    if constexpr (kSpectral) {
      const auto& part = f.Spectral.*Part;  // empty without a spectrum
      if (!part) {
        return std::nullopt;
      }
      // Works for a plain or an optional field; an optional one passes its own emptiness on.
      return (*part).*Field;
    } else {
      const Value& v = f.Stats.*Part.*Field;
      if constexpr (std::is_same_v<Value, std::optional<double>>) {
        return v;
      } else if constexpr (std::is_same_v<Value, std::int64_t>) {
        // Exact up to 2^53. A range without steps gives its count as it stands, such as 0, not an
        // empty figure.
        return static_cast<double>(v);
      } else {
        // A series' mean, spread and extremes: without steps its fields hold zeros, not figures.
        return f.Stats.Steps > 0 ? std::optional<double>(v) : std::nullopt;
      }
    }
  }

  // Leaves Stats.Steps alone. A plain series field reads back through Get only when Steps is above
  // 0, so whoever restores a row must restore Steps as well.
  static void Set(RunFigures& f, std::optional<double> v) {
    if constexpr (kSpectral) {
      auto& part = f.Spectral.*Part;
      if (!v) {
        // A spectrum's figures are all there or, without it, all empty: an empty one sets none.
        if (part) {
          // Only an optional field can be emptied by itself; a plain one has no empty state and
          // keeps its value.
          if constexpr (std::is_same_v<Value, std::optional<double>>) {
            (*part).*Field = std::nullopt;
          }
        }
        // Returning before the emplace below keeps an absent spectrum absent, so Get goes on
        // reading empty.
        return;
      }
      // The first figure with a value creates the spectrum; the rows set after it find it there
      // and fill in their own fields.
      if (!part) {
        part.emplace();
      }
      (*part).*Field = *v;
    } else {
      Value& field = f.Stats.*Part.*Field;
      if constexpr (std::is_same_v<Value, std::optional<double>>) {
        field = v;
      } else if constexpr (std::is_same_v<Value, std::int64_t>) {
        // The cast drops any fraction and needs a value within the range of int64. An empty value
        // is stored as 0 and reads back as 0.
        field = static_cast<std::int64_t>(v.value_or(0.0));
      } else {
        // A plain field cannot be empty, so 0 stands in; Get turns it back into empty when Steps
        // is 0.
        field = v.value_or(0.0);
      }
    }
  }
};

// The three bits together, 1 | 2 | 4 = 7.
constexpr unsigned kEvery = kStatsOutput | kSeriesOutput | kCompareOutput;
// 1 | 2 = 3, so In(kCompareOutput) tests 3 & 4 = 0 and leaves these rows out of the comparison.
constexpr unsigned kSpectralOutputs = kStatsOutput | kSeriesOutput;

// Makes one row. Each pair of member pointers instantiates its own Access, whose static functions
// fit the plain function pointers of FigureInfo. The texts are kept as views, so they must outlive
// the table, as string literals do.
template <auto Part, auto Field>
constexpr FigureInfo Row(std::string_view group, std::string_view key, std::string_view groupLabel,
                         std::string_view label, std::string_view unit, int decimals,
                         FigureNature nature, unsigned outputs = kEvery) {
  using A = Access<Part, Field>;
  // The values are matched by position, so their order must follow the members of FigureInfo.
  // Count and Optional come from the field's type and cannot disagree with it.
  return FigureInfo{group,
                    key,
                    groupLabel,
                    label,
                    unit,
                    decimals,
                    nature,
                    std::is_same_v<typename A::Value, std::int64_t>,
                    std::is_same_v<typename A::Value, std::optional<double>>,
                    outputs,
                    &A::Get,
                    &A::Set};
}

using N = FigureNature;

// The mean, standard deviation and extremes of a series, with the times of the extremes.
#define VRD_SERIES(part, group, label, unit, nature)                                              \
  Row<&RunStats::part, &SeriesStats::Mean>(group, "mean", label, "Mean", unit, 3, nature),        \
      Row<&RunStats::part, &SeriesStats::Std>(group, "std", label, "Standard deviation", unit, 3, \
                                              N::Positive),                                       \
      Row<&RunStats::part, &SeriesStats::Min>(group, "min", label, "Minimum", unit, 3, nature),   \
      Row<&RunStats::part, &SeriesStats::TMin>(group, "t_min", label, "Minimum at", "s", 3,       \
                                               N::Instant),                                       \
      Row<&RunStats::part, &SeriesStats::Max>(group, "max", label, "Maximum", unit, 3, nature),   \
      Row<&RunStats::part, &SeriesStats::TMax>(group, "t_max", label, "Maximum at", "s", 3,       \
                                               N::Instant)

// The cycles between up-crossings of a motion's mean.
#define VRD_CYCLES(part, group, label, unit)                                                      \
  Row<&RunStats::part, &CycleStats::N>(group, "n", label, "Cycles", "cycles", 0, N::Positive),    \
      Row<&RunStats::part, &CycleStats::MeanDoubleAmplitude>(                                     \
          group, "mean_double_amplitude", label, "Mean double amplitude", unit, 3, N::Positive),  \
      Row<&RunStats::part, &CycleStats::SignificantDoubleAmplitude>(                              \
          group, "significant_double_amplitude", label, "Significant double amplitude", unit, 3,  \
          N::Positive),                                                                           \
      Row<&RunStats::part, &CycleStats::MeanPeriod>(group, "mean_period_s", label, "Mean period", \
                                                    "s", 3, N::Positive)

// A series' spectral figures: 4 sqrt(m0) and the periods of encounter. The series rows have
// them (a row's figures are those of `vrdtool stats`); the comparison does not.
#define VRD_SPECTRAL(part, group, label, unit)                                                     \
  Row<&SpectralStats::part, &SpectralFigures::SignificantDoubleAmplitude>(                         \
      group, "significant_double_amplitude", label, "Significant double amplitude", unit, 3,       \
      N::Positive, kSpectralOutputs),                                                              \
      Row<&SpectralStats::part, &SpectralFigures::TzS>(                                            \
          group, "tz_s", label, "Zero-crossing period Tz", "s", 3, N::Positive, kSpectralOutputs), \
      Row<&SpectralStats::part, &SpectralFigures::TpS>(group, "tp_s", label, "Peak period Tp",     \
                                                       "s", 3, N::Positive, kSpectralOutputs)

// clang-format off
const FigureInfo kFigures[] = {
    VRD_SERIES(SpeedKt, "speed_kt", "Speed", "kt", N::Positive),
    VRD_SERIES(HeaveFt, "heave_ft", "Heave", "ft", N::Signed),
    VRD_SERIES(PitchDeg, "pitch_deg", "Pitch", "deg", N::Signed),
    VRD_SERIES(AccelG, "accel_g", "Vertical acceleration", "g", N::Signed),
    VRD_CYCLES(HeaveCycles, "heave_cycles", "Heave cycles", "ft"),
    VRD_CYCLES(PitchCycles, "pitch_cycles", "Pitch cycles", "deg"),
    Row<&RunStats::Impacts, &ImpactStats::N>("impacts", "n", "Impacts", "Impacts", "impacts", 0, N::Positive),
    Row<&RunStats::Impacts, &ImpactStats::PerMinute>("impacts", "per_minute", "Impacts", "Rate", "1/min", 2, N::Positive),
    Row<&RunStats::Impacts, &ImpactStats::MaxG>("impacts", "max_g", "Impacts", "Highest", "g", 3, N::Positive),
    Row<&RunStats::Impacts, &ImpactStats::A1_3G>("impacts", "a1_3_g", "Impacts", "A1/3", "g", 3, N::Positive),
    Row<&RunStats::Impacts, &ImpactStats::A1_10G>("impacts", "a1_10_g", "Impacts", "A1/10", "g", 3, N::Positive),
    Row<&RunStats::Impacts, &ImpactStats::A1_100G>("impacts", "a1_100_g", "Impacts", "A1/100", "g", 3, N::Positive),
    Row<&RunStats::Exposure, &ExposureStats::RmsWk>("exposure", "rms_wk", "Exposure", "Weighted RMS (Wk)", "m/s^2", 4, N::Positive),
    Row<&RunStats::Exposure, &ExposureStats::CrestFactor>("exposure", "crest_factor", "Exposure", "Crest factor", "ratio", 2, N::Positive),
    Row<&RunStats::Exposure, &ExposureStats::Vdv>("exposure", "vdv", "Exposure", "VDV", "m/s^1.75", 3, N::Positive),
    Row<&RunStats::Exposure, &ExposureStats::Msdv>("exposure", "msdv", "Exposure", "MSDV (Wf)", "m/s^1.5", 4, N::Positive),
    Row<&RunStats::Exposure, &ExposureStats::MinutesToAction>("exposure", "minutes_to_action", "Exposure", "Time to action value", "min", 1, N::Positive),
    Row<&RunStats::Exposure, &ExposureStats::MinutesToLimit>("exposure", "minutes_to_limit", "Exposure", "Time to limit value", "min", 1, N::Positive),
    VRD_SPECTRAL(Heave, "spectral.heave", "Spectral heave", "ft"),
    VRD_SPECTRAL(Pitch, "spectral.pitch", "Spectral pitch", "deg"),
    VRD_SPECTRAL(Accel, "spectral.accel", "Spectral acceleration", "g"),
    VRD_SPECTRAL(Wave, "spectral.wave", "Spectral wave", "ft"),
};
// clang-format on

#undef VRD_SERIES
#undef VRD_CYCLES
#undef VRD_SPECTRAL

// Goes by the group's name, while Access goes by the owning class. A row on SpectralStats
// therefore needs a group that starts with "spectral", and no other row may have one.
bool IsSpectral(const FigureInfo& f) {
  return f.Group.starts_with("spectral");
}

// The sign a difference is shown with: none for a negative one (it has its own) or one that
// rounds to zero.
std::string Signed(const std::string& text) {
  // Works on the rounded text, not the number: "0.125" becomes "+0.125", "-0.250" stays, and
  // "0.000" holds nothing but zeros and the point, so it gets no plus.
  return (text[0] == '-' || text.find_first_not_of("0.") == std::string::npos ? "" : "+") + text;
}

}  // namespace

// The span views a static array, so it and pointers to its rows stay valid for the whole program.
std::span<const FigureInfo> Figures() {
  return kFigures;
}

// A nested group brings its own dot: "spectral.heave" and "tz_s" give "spectral.heave.tz_s".
std::string FigureInfo::Path() const {
  std::string p(Group);
  p.append(".").append(Key);
  return p;
}

// Replaces the dots inside a nested group as well as the one before the key.
std::string FigureInfo::Column() const {
  std::string c = Path();
  for (char& ch : c) {
    ch = ch == '.' ? '_' : ch;
  }
  return c;
}

// Searches the rows in order and compares piece by piece, without building each row's Path(). The
// pointer returned is to a row of the table; the caller does not own it.
const FigureInfo* FigureAt(std::string_view path) {
  for (const FigureInfo& f : kFigures) {
    // The length is tested first: it keeps the index of the dot within `path` and stops group and
    // key from overlapping. "impacts.n" has 9 characters, 7 + 1 + 1.
    if (path.size() == f.Group.size() + 1 + f.Key.size() && path.starts_with(f.Group) &&
        path[f.Group.size()] == '.' && path.ends_with(f.Key)) {
      return &f;
    }
  }
  return nullptr;
}

std::string FigureText(const FigureInfo& f, const std::optional<double>& v) {
  if (!v) {
    return "-";
  }
  // A count comes from Get as a double and is cast back, so it is printed without a point.
  return f.Count ? std::to_string(static_cast<std::int64_t>(*v)) : FixedFigure(*v, f.Decimals);
}

void KeepFiguresFinite(RunStats& r) {
  // Get and Set work on RunFigures, so the statistics are moved into one with no spectrum and
  // moved back at the end; `r` must not be read in between.
  RunFigures f{std::move(r), {}};
  for (const FigureInfo& figure : kFigures) {
    // The series' own figures are finite by construction (sums and extremes of finite
    // singles) and counts are whole numbers: only the figures that may be empty are checked.
    if (IsSpectral(figure) || !figure.Optional) {
      // Spectral rows have nothing to check here, as the spectral part was created empty.
      continue;
    }
    const std::optional<double> v = figure.Get(f);
    if (v && !std::isfinite(*v)) {
      figure.Set(f, std::nullopt);
    } else if (v) {
      // Adding 0.0 turns -0 into +0 and leaves other finite values as they are.
      figure.Set(f, *v + 0.0);
    }
  }
  r = std::move(f.Stats);
}

std::optional<double> Difference(const std::optional<double>& x,
                                 const std::optional<double>& base) {
  if (!x || !base) {
    return std::nullopt;
  }
  // d = x - x_base. Two finite figures can still differ by more than a double holds.
  const double d = *x - *base;
  // For example 1e308 less -1e308 overflows to infinity and gives empty. Adding 0.0 clears the
  // sign of a -0.
  return std::isfinite(d) ? std::optional(d + 0.0) : std::nullopt;
}

std::optional<double> DifferencePercent(const std::optional<double>& x,
                                        const std::optional<double>& base) {
  // The comparison with 0 holds for -0 too.
  if (!x || !base || *base == 0) {
    return std::nullopt;
  }
  // p = 100 (x - x_base) / |x_base|: the divisor is not 0 here, but a tiny base can make the
  // quotient overflow.
  const double p = 100.0 * (*x - *base) / std::abs(*base);
  // Dividing by the magnitude keeps the sign of the change: from -2 to -1.5 is 100 x 0.5 / 2 =
  // +25. From 1e-307 to 1 would be about 1e309, beyond a double, so it is empty.
  return std::isfinite(p) ? std::optional(p + 0.0) : std::nullopt;
}

FigureDifference DifferenceOf(const FigureInfo& f, const RunFigures& run, const RunFigures& base) {
  if (f.Nature == FigureNature::Instant) {
    return {};
  }
  const std::optional<double> x = f.Get(run);
  const std::optional<double> b = f.Get(base);
  // Both forms are worked out whatever the nature; DifferenceText picks the one to show.
  return {Difference(x, b), DifferencePercent(x, b)};
}

std::string DifferenceText(const FigureInfo& f, const FigureDifference& d) {
  switch (f.Nature) {
    case FigureNature::Instant:
      return "";
    case FigureNature::Signed:
      if (!d.Difference) {
        return "-";
      }
      return Signed(FixedFigure(*d.Difference, f.Decimals)) + " " + std::string(f.Unit);
    case FigureNature::Positive:
      // Three impacts against a base of none have a Difference of 3 but no Percent, so "-" is
      // shown.
      if (!d.Percent) {
        return "-";
      }
      return Signed(FixedFigure(*d.Percent, 1)) + " %";
  }
  // Each named nature has returned by now; this covers a value outside the enumeration.
  return "";
}

// Needs at least one run, a valid `base` and no null pointers. In each line, Values and
// Differences both have one entry per run, in the order of `runs`.
std::vector<FigureLine> FigureLines(std::span<const RunFigures* const> runs, std::size_t base,
                                    const FigureTableOptions& options) {
  assert(!runs.empty() && base < runs.size() && "a table of figures needs its runs");
  const std::size_t n = runs.size();
  std::vector<FigureLine> lines;
  if (options.Range) {
    // Adds one line of the "Run" group; its Differences are n empty texts, so the columns still
    // match the runs.
    const auto line = [&](const char* label, const char* unit, auto value) {
      FigureLine l{"Run", label, unit, {}, std::vector<std::string>(n)};
      for (const RunFigures* r : runs) {
        l.Values.push_back(value(r->Stats));
      }
      lines.push_back(std::move(l));
    };
    // Without steps the range has no times to show, so From, To and Duration read "-"; the Steps
    // line still prints its number.
    const auto time = [](const RunStats& s, double t) {
      return s.Steps > 0 ? FixedFigure(t, 3) : std::string("-");
    };
    line("From", "s", [&](const RunStats& s) { return time(s, s.T0); });
    line("To", "s", [&](const RunStats& s) { return time(s, s.T1); });
    line("Duration", "s", [&](const RunStats& s) { return time(s, s.T1 - s.T0); });
    line("Steps", "steps", [](const RunStats& s) { return std::to_string(s.Steps); });
  }
  for (const FigureInfo& f : kFigures) {
    const bool spectral = IsSpectral(f);
    // Output and Spectral must both admit a row. With kCompareOutput and SpectralLines::Only no
    // figure passes, as spectral rows lack the compare bit.
    if (!f.In(options.Output) || (spectral && options.Spectral == SpectralLines::Without) ||
        (!spectral && options.Spectral == SpectralLines::Only)) {
      continue;
    }
    FigureLine l{std::string(f.GroupLabel), std::string(f.Label), std::string(f.Unit), {}, {}};
    for (std::size_t j = 0; j < n; ++j) {
      l.Values.push_back(FigureText(f, f.Get(*runs[j])));
      // The base and a run alone get an empty text rather than no entry, so index j means the same
      // run in both lists.
      l.Differences.push_back(n > 1 && j != base
                                  ? DifferenceText(f, DifferenceOf(f, *runs[j], *runs[base]))
                                  : std::string());
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

std::vector<FigureLine> FigureLines(const RunFigures& run, const FigureTableOptions& options) {
  // The array of one pointer need only last for the call, since the lines returned hold their own
  // text.
  const RunFigures* runs[] = {&run};
  return FigureLines(runs, 0, options);
}

}  // namespace vrd
