// vrdtool spectra RUN.VRD [--from T0] [--to T1] [--json | --csv]: the spectra of heave, pitch,
// vertical acceleration and the wave at the boat over a time range, their moments, and the
// response of each motion to the wave, at frequencies of encounter.
#include <charconv>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/run_spectra.h"
#include "common.h"
#include "core/numbers.h"

namespace vrd::tool {

namespace {

struct SpectraOptions {
  std::string file;
  bool csv = false;
  bool json = false;
  double from = -std::numeric_limits<double>::infinity();  // s
  double to = std::numeric_limits<double>::infinity();     // s
};

// The line every form that has room for text carries: what the frequencies are.
constexpr const char* kEncounterNote =
    "Frequencies of encounter: the wave is taken at the moving boat (in following seas its "
    "components fold).";

// A CSV field: the shortest text of a number, empty for an empty figure.
std::string Field(const std::optional<double>& v) {
  return v ? ShortestText(*v) : std::string();
}

// One row per frequency, every array a column, the unit in each column's name.
std::string SpectraCsv(const RunSpectra& s) {
  std::string out =
      "encounter_frequency_hz,heave_psd_ft2_per_hz,pitch_psd_deg2_per_hz,accel_psd_g2_per_hz,"
      "wave_psd_ft2_per_hz,heave_magnitude_ft_per_ft,heave_phase_deg,heave_coherence,"
      "pitch_magnitude_deg_per_ft,pitch_phase_deg,pitch_coherence,accel_magnitude_g_per_ft,"
      "accel_phase_deg,accel_coherence\n";
  for (std::size_t k = 0; k < s.FrequencyHz.size(); ++k) {
    out += ShortestText(s.FrequencyHz[k]);
    for (const SeriesSpectrum* p : {&s.Heave, &s.Pitch, &s.Accel, &s.Wave}) {
      out += ',' + ShortestText(p->Psd[k]);
    }
    for (int m = 0; m < 3; ++m) {
      if (!s.Response) {
        out += ",,,";
        continue;
      }
      const ResponseOperator& r = m == 0   ? s.Response->Heave
                                  : m == 1 ? s.Response->Pitch
                                           : s.Response->Accel;
      out += ',' + Field(r.Magnitude[k]) + ',' + Field(r.PhaseDeg[k]) + ',' + Field(r.Coherence[k]);
    }
    out += '\n';
  }
  return out;
}

// `v` to `digits` significant digits in the shortest of the fixed and scientific forms, the
// same in every locale.
std::string Significant(double v, int digits = 6) {
  char buffer[64];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, digits);
  return std::string(buffer, r.ptr);
}

// "  label   value unit", the value right-aligned as vrdtool stats aligns it.
std::string TableLine(const std::string& label, const std::string& value, const std::string& unit) {
  std::string line = "  " + label;
  line.resize(std::max<std::size_t>(line.size() + 1, 34), ' ');
  line += std::string(value.size() < 12 ? 12 - value.size() : 0, ' ') + value;
  return line + " " + unit + "\n";
}

std::string SpectraTable(const std::string& file, const RangeSpectra& range) {
  const RunSpectra& s = *range.Spectra;
  std::string out = "Spectra of " + file + "\n" + kEncounterNote + "\n";
  out += "Estimate\n";
  out += TableLine("Steps in the range", GroupThousands(std::uint64_t(range.Steps)), "steps");
  out += TableLine(range.Resampled ? "Samples (resampled)" : "Samples",
                   GroupThousands(std::uint64_t(s.Samples)), "samples");
  out += TableLine("Sampling frequency", Significant(s.FsHz), "Hz");
  out += TableLine("Segment", GroupThousands(std::uint64_t(s.Segment)), "samples");
  out += TableLine("Segments averaged", GroupThousands(std::uint64_t(s.Segments)), "segments");
  out += TableLine("Frequency spacing", Significant(s.DfHz), "Hz");
  struct Series {
    const char* name;
    const SeriesSpectrum& spectrum;
    std::string unit;
  };
  for (const Series& x :
       {Series{"Heave", s.Heave, "ft"}, Series{"Pitch", s.Pitch, "deg"},
        Series{"Vertical acceleration", s.Accel, "g"}, Series{"Wave at the boat", s.Wave, "ft"}}) {
    const SpectralMoments& m = x.spectrum.Moments;
    const std::string squared = x.unit + "^2";
    out += std::string(x.name) + "\n";
    out += TableLine("m0", Significant(m.M0), squared);
    out += TableLine("m1", Significant(m.M1), squared + " Hz");
    out += TableLine("m2", Significant(m.M2), squared + " Hz^2");
    out += TableLine("m4", Significant(m.M4), squared + " Hz^4");
    out += TableLine("Significant double amplitude", FixedFigure(m.SignificantDoubleAmplitude, 4),
                     x.unit);
    out += TableLine("Mean zero-crossing period Tz", m.TzS ? FixedFigure(*m.TzS, 3) : "-", "s");
    out += TableLine("Peak period Tp", m.TpS ? FixedFigure(*m.TpS, 3) : "-", "s");
  }
  if (!s.Response) {
    out += "Response to the wave: none, the sea is flat\n";
    return out;
  }
  // The response where the wave is strongest: its peak, whose every figure is there (the
  // peak's density is the largest, far above the response's energy floor).
  std::size_t peak = 1;
  for (std::size_t k = 1; k < s.Wave.Psd.size(); ++k) {
    peak = s.Wave.Psd[k] > s.Wave.Psd[peak] ? k : peak;
  }
  out += "Response at the wave's peak, " + Significant(s.FrequencyHz[peak]) + " Hz\n";
  struct Motion {
    const char* name;
    const ResponseOperator& r;
    const char* unit;
  };
  const auto figure = [](const std::optional<double>& v, int decimals) {
    return v ? FixedFigure(*v, decimals) : std::string("-");
  };
  for (const Motion& m :
       {Motion{"Heave", s.Response->Heave, "ft/ft"}, Motion{"Pitch", s.Response->Pitch, "deg/ft"},
        Motion{"Vertical acceleration", s.Response->Accel, "g/ft"}}) {
    out += TableLine(std::string(m.name) + " magnitude", figure(m.r.Magnitude[peak], 4), m.unit);
    out += TableLine(std::string(m.name) + " phase", figure(m.r.PhaseDeg[peak], 1), "deg");
    out += TableLine(std::string(m.name) + " coherence", figure(m.r.Coherence[peak], 3), "-");
  }
  return out;
}

void Spectra(const SpectraOptions& o) {
  if (std::isnan(o.from) || std::isnan(o.to)) {
    throw UsageError("--from and --to must be times in seconds");
  }
  MessageLog& log = ToolLog();
  const LoadedRun run = LoadToolRun(o.file, log);
  RequireStepsInRange(run.History, o.from, o.to, o.file);
  const RangeSpectra range = RunSpectraOf(run, o.from, o.to, log.messages);
  if (const auto reason = NoSpectrumReason(range, o.file)) {
    throw ToolError(*reason);
  }
  if (o.json) {
    // Written to the stream as it is serialised: the text of a long range's spectra (some
    // megabytes) is never held whole.
    std::cout << std::setw(2) << SpectraJson(*range.Spectra) << "\n";
  } else if (o.csv) {
    std::cout << SpectraCsv(*range.Spectra);
  } else {
    std::cout << SpectraTable(o.file, range);
  }
  std::cout << std::flush;
  for (const std::string& message : log.log) {
    std::cerr << "vrdtool: message: " << MessageLine(message) << "\n";
  }
}

}  // namespace

void AddSpectraCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "spectra",
      "Spectra of heave, pitch, acceleration and the wave at the boat, their moments and the "
      "motions' response to the wave (frequencies of encounter)");
  auto o = std::make_shared<SpectraOptions>();
  cmd->add_option("RUN", o->file, "run file (.VRD)")->required();
  auto* csv = cmd->add_flag("--csv", o->csv, "one CSV row per frequency with a header line");
  cmd->add_flag("--json", o->json, "one JSON object")->excludes(csv);
  cmd->add_option("--from", o->from, "first time to include, s (default: the run's start)");
  cmd->add_option("--to", o->to, "last time to include, s (default: the run's end)");
  cmd->callback([o] { Spectra(*o); });
}

}  // namespace vrd::tool
