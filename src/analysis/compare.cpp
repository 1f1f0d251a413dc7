// Runs side by side; see compare.h.
#include "analysis/compare.h"

#include <cassert>
#include <cmath>

namespace vrd {

// Chooses how a figure is compared, from its keys alone. The time keys are tested first, so the
// time of a minimum or maximum is an Instant in every group. Whatever no test names falls through
// to Positive, so a new or renamed key that can be negative has to be added here.
FigureNature NatureOf(std::string_view group, std::string_view key) {
  if (key == "t_min" || key == "t_max") {
    return FigureNature::Instant;
  }
  // Only the mean and the extremes of these groups are Signed; their standard deviation still ends
  // as Positive, as do all the speed figures except the times.
  const bool signedSeries = group == "heave_ft" || group == "pitch_deg" || group == "accel_g";
  if (signedSeries && (key == "mean" || key == "min" || key == "max")) {
    return FigureNature::Signed;
  }
  return FigureNature::Positive;
}

// Empty when either side is empty, or when the subtraction gives an infinity or NaN.
std::optional<double> Difference(const std::optional<double>& x,
                                 const std::optional<double>& base) {
  if (!x || !base) {
    return std::nullopt;
  }
  // d = x - x_base. Two finite figures can still differ by more than a double holds.
  const double d = *x - *base;
  // Adding 0.0 turns a negative zero into a plain one: -0.0 - 0.0 is -0.0, and -0.0 + 0.0 is 0.0.
  return std::isfinite(d) ? std::optional(d + 0.0) : std::nullopt;
}

// Dividing by the magnitude of the base keeps the sign of the change: from -4 to -3 gives 100 * 1
// / 4 = +25, where dividing by -4 would give -25. A base of zero has no percentage, even when both
// figures are zero.
std::optional<double> DifferencePercent(const std::optional<double>& x,
                                        const std::optional<double>& base) {
  if (!x || !base || *base == 0) {
    return std::nullopt;
  }
  // p = 100 (x - x_base) / |x_base|: the divisor is not 0 here, but a tiny base can make the
  // quotient overflow.
  const double p = 100.0 * (*x - *base) / std::abs(*base);
  return std::isfinite(p) ? std::optional(p + 0.0) : std::nullopt;
}

// Adds the same entries in the same order for every run, with an empty value where a figure is
// missing rather than a dropped entry. FigureDifferences pairs two lists by position and relies on
// this.
std::vector<StatsFigure> StatsFigures(const RunStats& s) {
  std::vector<StatsFigure> out;
  const auto add = [&out](const char* group, const char* key, const char* groupLabel,
                          const char* label, const char* unit, int decimals,
                          std::optional<double> value) {
    out.push_back(
        StatsFigure{group, key, groupLabel, label, unit, decimals, value, NatureOf(group, key)});
  };
  const auto series = [&](const char* group, const char* groupLabel, const SeriesStats& x,
                          const char* unit) {
    // Without steps a series has no figures (its fields hold zeros).
    const auto v = [&](double f) { return s.Steps > 0 ? std::optional(f) : std::nullopt; };
    add(group, "mean", groupLabel, "Mean", unit, 3, v(x.Mean));
    add(group, "std", groupLabel, "Standard deviation", unit, 3, v(x.Std));
    add(group, "min", groupLabel, "Minimum", unit, 3, v(x.Min));
    add(group, "t_min", groupLabel, "Minimum at", "s", 3, v(x.TMin));
    add(group, "max", groupLabel, "Maximum", unit, 3, v(x.Max));
    add(group, "t_max", groupLabel, "Maximum at", "s", 3, v(x.TMax));
  };
  series("speed_kt", "Speed", s.SpeedKt, "kt");
  series("heave_ft", "Heave", s.HeaveFt, "ft");
  series("pitch_deg", "Pitch", s.PitchDeg, "deg");
  series("accel_g", "Vertical acceleration", s.AccelG, "g");
  const auto cycles = [&](const char* group, const char* groupLabel, const CycleStats& c,
                          const char* unit) {
    // The count is a value even when it is 0, unlike a missing figure. As a base, 0 still leaves
    // the percentage empty.
    add(group, "n", groupLabel, "Cycles", "cycles", 0, static_cast<double>(c.N));
    add(group, "mean_double_amplitude", groupLabel, "Mean double amplitude", unit, 3,
        c.MeanDoubleAmplitude);
    add(group, "significant_double_amplitude", groupLabel, "Significant double amplitude", unit, 3,
        c.SignificantDoubleAmplitude);
    add(group, "mean_period_s", groupLabel, "Mean period", "s", 3, c.MeanPeriod);
  };
  cycles("heave_cycles", "Heave cycles", s.HeaveCycles, "ft");
  cycles("pitch_cycles", "Pitch cycles", s.PitchCycles, "deg");
  const ImpactStats& i = s.Impacts;
  add("impacts", "n", "Impacts", "Impacts", "impacts", 0, static_cast<double>(i.N));
  add("impacts", "per_minute", "Impacts", "Rate", "1/min", 2, i.PerMinute);
  add("impacts", "max_g", "Impacts", "Highest", "g", 3, i.MaxG);
  add("impacts", "a1_3_g", "Impacts", "A1/3", "g", 3, i.A1_3G);
  add("impacts", "a1_10_g", "Impacts", "A1/10", "g", 3, i.A1_10G);
  add("impacts", "a1_100_g", "Impacts", "A1/100", "g", 3, i.A1_100G);
  const ExposureStats& e = s.Exposure;
  add("exposure", "rms_wk", "Exposure", "Weighted RMS (Wk)", "m/s^2", 4, e.RmsWk);
  add("exposure", "crest_factor", "Exposure", "Crest factor", "ratio", 2, e.CrestFactor);
  add("exposure", "vdv", "Exposure", "VDV", "m/s^1.75", 3, e.Vdv);
  add("exposure", "msdv", "Exposure", "MSDV (Wf)", "m/s^1.5", 4, e.Msdv);
  add("exposure", "minutes_to_action", "Exposure", "Time to action value", "min", 1,
      e.MinutesToAction);
  add("exposure", "minutes_to_limit", "Exposure", "Time to limit value", "min", 1,
      e.MinutesToLimit);
  return out;
}

// Entries stay in step with `run`; those of Instant figures are left empty, since a shift in when
// an extreme occurred is not compared.
std::vector<FigureDifference> FigureDifferences(const std::vector<StatsFigure>& run,
                                                const std::vector<StatsFigure>& base) {
  assert(run.size() == base.size() && "both lists come from StatsFigures");
  std::vector<FigureDifference> out(run.size());
  // With asserts compiled out, the second bound keeps a shorter base from being read past its end;
  // the remaining entries stay empty.
  for (std::size_t k = 0; k < run.size() && k < base.size(); ++k) {
    if (run[k].Nature != FigureNature::Instant) {
      out[k] = {Difference(run[k].Value, base[k].Value),
                DifferencePercent(run[k].Value, base[k].Value)};
    }
  }
  return out;
}

// An Instant gives an empty text, while a comparison that has no value gives "-". Signed figures
// show the difference in their own unit, Positive ones the percentage.
std::string DifferenceText(const StatsFigure& figure, const FigureDifference& d) {
  switch (figure.Nature) {
    case FigureNature::Instant:
      return "";
    case FigureNature::Signed: {
      if (!d.Difference) {
        return "-";
      }
      const std::string text = FixedFigure(*d.Difference, figure.Decimals);
      // The sign is decided on the rounded text, not on the number: "0.250" becomes "+0.250", but
      // a small rise that rounds to "0.000" gets no plus. A negative text already carries its
      // minus.
      return (text[0] == '-' || text.find_first_not_of("0.") == std::string::npos ? "" : "+") +
             text + " " + figure.Unit;
    }
    case FigureNature::Positive: {
      if (!d.Percent) {
        return "-";
      }
      // Percentages take one decimal whatever the figure's own Decimals: 25 against a base of 20
      // reads "+25.0 %".
      const std::string text = FixedFigure(*d.Percent, 1);
      return (text[0] == '-' || text.find_first_not_of("0.") == std::string::npos ? "" : "+") +
             text + " %";
    }
  }
  // Reached only by a Nature outside the three cases, each of which returns.
  return "";
}

}  // namespace vrd
