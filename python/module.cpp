// vrdview2._core: the C++ side of the Python package. Runs loaded by the core (LoadRun) with
// their time and track handed to numpy without a copy, their figures, spectra, history, frames
// and export, the rows of a series and the comparison of runs: each computed by the same code as
// vrdtool's and the viewer's, the long ones without the interpreter's lock and stopped by Ctrl+C.
// The pure-Python layer (vrdview2/__init__.py) builds the pandas tables and the notebook display
// on these.
#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "analysis/history_table.h"
#include "analysis/json.h"
#include "analysis/printouts.h"
#include "analysis/run_figures.h"
#include "analysis/run_spectra.h"
#include "analysis/series.h"
#include "analysis/series_cache.h"
#include "analysis/stats.h"
#include "convert.h"
#include "core/errors.h"
#include "export/encoder.h"
#include "export/qt/exporter.h"
#include "export/qt/offscreen.h"
#include "files/fields.h"
#include "released.h"
#include "run/run.h"
#include "video/frame.h"
#include "video/qt/frame_png.h"

namespace vrd::python {

namespace {

namespace fs = std::filesystem;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The Python exception of a run that cannot be read or analysed, and the warning category of
// the messages the work raised on the way (set when the module is made).
PyObject* gRunError = nullptr;
PyObject* gRunWarning = nullptr;

// A failure to hand Python as RunError: one line that names the file.
struct RunFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Each message as a Python warning of the category RunWarning, pointing at the caller of the
// package's function. Raises when the warnings filter turns them into errors.
void Warn(const std::vector<std::string>& messages) {
  if (messages.empty()) {
    return;
  }
  const py::object warn = py::module_::import("warnings").attr("warn");
  for (const std::string& m : messages) {
    warn(Text(MessageLine(m)), py::handle(gRunWarning), 2);
  }
}

// A time range's end from Python: None for the run's own end, else a time in seconds.
double TimeOr(const std::optional<double>& t, double none, const char* name) {
  if (!t) {
    return none;
  }
  if (std::isnan(*t)) {
    throw py::value_error(std::string(name) + " must be a time in seconds, not nan");
  }
  return *t;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return a == b || fs::equivalent(a, b, ec);
}

// The one line of RunError for the failure `e` of work on the run `vrd` (as the caller gave
// it): the run file, then the fault with the file at fault when that is another file ("R1.VRD:
// Boat File Not Found! (/runs/SAMPLE.BOT)", "R1.VRD: Read beyond end of file: /runs/R1.PTS",
// "R1.VRD: Floating point overflow"). `log`: the messages the work reported.
std::string RunFailureLine(const std::exception& e, const fs::path& vrd,
                           const std::vector<std::string>& log) {
  const std::string run = vrd.string();
  if (const auto* io = dynamic_cast<const InOutError*>(&e); io && SameFile(io->File(), run)) {
    return run + ": " + io->Fault();
  }
  const std::string fault = LoadFailure(e, vrd, log);
  return fault.starts_with(run + ": ") ? fault : run + ": " + fault;
}

// A loaded run, shared with the numpy arrays that view its memory.
struct RunHandle {
  std::shared_ptr<const LoadedRun> Run;
  std::string Given;                  // the run file as the caller named it
  std::vector<std::string> Messages;  // the load's messages, one line each
};

// One prepared frame of a run.
struct FrameHandle {
  Frame Value;
  std::string Given;  // the run file, for the faults of its drawing
};

// Runs `work`, a computation on the run `given` with its messages in `log`, without the
// interpreter's lock (RunReleased), turning the core's faults into RunFailure lines that name
// the run. A cancellation that Ctrl+C did not cause cannot happen; memory running out stays
// std::bad_alloc (MemoryError).
template <typename Work>
auto OnRun(const fs::path& given, std::vector<std::string>& log, std::atomic<bool>& cancel,
           Work&& work, const std::function<void()>& tick = {}) {
  return RunReleased(
      [&] {
        try {
          return work();
        } catch (const Cancelled&) {
          throw;
        } catch (const ExportCancelled&) {
          throw;
        } catch (const std::bad_alloc&) {
          throw;
        } catch (const std::invalid_argument&) {
          throw;
        } catch (const std::exception& e) {
          throw RunFailure(RunFailureLine(e, given, log));
        }
      },
      cancel, tick);
}

// --- Loading ---------------------------------------------------------------------------------

RunHandle Load(const fs::path& vrd) {
  RunHandle handle;
  handle.Given = vrd.string();
  std::vector<std::string> log;
  std::atomic<bool> cancel{false};
  auto run = OnRun(vrd, log, cancel, [&] {
    Messages messages;
    messages.AttachLog(&log);
    LoadControl control;
    control.Cancel = &cancel;
    return std::make_shared<const LoadedRun>(LoadRun(vrd, messages, control));
  });
  handle.Run = std::move(run);
  for (const std::string& m : log) {
    handle.Messages.push_back(MessageLine(m));
  }
  return handle;
}

// A read-only numpy array of the `n` values at `data`, which belong to the run: the array's base
// holds the run, so that it lives as long as the array does.
template <typename T>
py::array_t<T> RunArray(const RunHandle& h, const T* data, std::size_t n) {
  auto* keep = new std::shared_ptr<const LoadedRun>(h.Run);
  py::capsule base(keep, [](void* p) { delete static_cast<std::shared_ptr<const LoadedRun>*>(p); });
  py::array_t<T> a({static_cast<py::ssize_t>(n)}, {static_cast<py::ssize_t>(sizeof(T))}, data,
                   base);
  py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return a;
}

// --- Figures, spectra, history --------------------------------------------------------------

py::object Stats(const RunHandle& h, std::optional<double> t0, std::optional<double> t1) {
  const double from = TimeOr(t0, -kInf, "t0");
  const double to = TimeOr(t1, kInf, "t1");
  std::vector<std::string> log;
  std::atomic<bool> cancel{false};
  const RunFigures figures = OnRun(h.Given, log, cancel, [&] {
    Messages messages;
    messages.AttachLog(&log);
    return FiguresOfRun(*h.Run, from, to, messages, &cancel);
  });
  Warn(log);
  return FromJson(FiguresJson(figures, kStatsOutput));
}

py::object Spectra(const RunHandle& h, std::optional<double> t0, std::optional<double> t1) {
  const double from = TimeOr(t0, -kInf, "t0");
  const double to = TimeOr(t1, kInf, "t1");
  std::vector<std::string> log;
  std::atomic<bool> cancel{false};
  RangeSpectra range = OnRun(h.Given, log, cancel, [&] {
    RequireStepsInRange(h.Run->History, from, to, h.Given);
    Messages messages;
    messages.AttachLog(&log);
    return RunSpectraOf(*h.Run, from, to, messages, &cancel);
  });
  Warn(log);
  if (const auto reason = NoSpectrumReason(range, h.Given)) {
    throw RunFailure(*reason);
  }
  return FromJsonWithArrays(SpectraJson(*range.Spectra));
}

// The columns of the history table as (names, arrays): JT int64, T float64, then the stored
// values as float32 or the display quantities as float64.
py::tuple History(const RunHandle& h, std::optional<double> t0, std::optional<double> t1,
                  std::int64_t every, const std::string& units) {
  if (every < 1) {
    throw py::value_error("every must be a whole number of steps, 1 or more, not " +
                          std::to_string(every));
  }
  if (units != "raw" && units != "display") {
    throw py::value_error("units must be \"raw\" or \"display\", not \"" + units + "\"");
  }
  const TimeHistory& history = h.Run->History;
  HistoryTableOptions o{.From = TimeOr(t0, -kInf, "t0"), .To = TimeOr(t1, kInf, "t1")};
  o.Every = every;
  o.Units = units == "display" ? HistoryUnits::Display : HistoryUnits::Raw;
  const int lastValue = history.Header.LastValue;
  const auto columns = HistoryValueColumns(lastValue, o.Units);
  if (!columns) {
    throw RunFailure(
        history.Path.string() + ": display units need " + std::to_string(kDisplayValuesNeeded) +
        " values a step (speed is value 7); this history has " + std::to_string(lastValue + 1));
  }
  RequireStepsInRange(history, o.From, o.To, h.Given);
  const std::int64_t rows = HistoryRowCount(history, o);
  const bool display = o.Units == HistoryUnits::Display;
  py::array_t<std::int64_t> jt(rows);
  py::array_t<double> t(rows);
  std::vector<py::array> values;
  std::vector<void*> valueData;
  for (std::size_t k = 0; k < columns->size(); ++k) {
    values.push_back(display ? py::array(py::array_t<double>(rows))
                             : py::array(py::array_t<float>(rows)));
    valueData.push_back(values.back().mutable_data());
  }
  std::int64_t* jtAt = jt.mutable_data();
  double* tAt = t.mutable_data();
  std::vector<std::string> log;
  std::atomic<bool> cancel{false};
  const std::int64_t filled = OnRun(h.Given, log, cancel, [&] {
    Messages messages;
    messages.AttachLog(&log);
    std::int64_t i = 0;
    VisitHistoryRows(
        history, o,
        [&](int step, double time, const float* v) {
          // The rows were counted from the step times the open read; a file changed since
          // cannot make more.
          if (i == rows) {
            return;
          }
          const auto at = static_cast<std::size_t>(i++);
          jtAt[at] = step;
          tAt[at] = time;
          if (display) {
            const auto q = PlotQuantities(v);
            for (std::size_t k = 0; k < q.size(); ++k) {
              static_cast<double*>(valueData[k])[at] = q[k];
            }
          } else {
            for (std::size_t k = 0; k < valueData.size(); ++k) {
              static_cast<float*>(valueData[k])[at] = v[k];
            }
          }
        },
        messages);
    return i;
  });
  Warn(log);
  py::list names;
  py::list arrays;
  names.append("JT");
  names.append("T");
  arrays.append(jt[py::slice(0, filled, 1)]);
  arrays.append(t[py::slice(0, filled, 1)]);
  for (std::size_t k = 0; k < columns->size(); ++k) {
    names.append((*columns)[k]);
    arrays.append(values[k][py::slice(0, filled, 1)]);
  }
  return py::make_tuple(names, arrays);
}

// The runs table's cells of the run over its whole length (what the runs window shows of it):
// (title, unit, text) for each column.
py::list Summary(const RunHandle& h) {
  std::vector<std::string> log;
  std::atomic<bool> cancel{false};
  const SeriesRow row = OnRun(h.Given, log, cancel, [&] {
    // The table's columns are figures of the statistics: the spectra are not needed for them.
    return SeriesRowOf(
        *h.Run,
        RunFigures{ComputeRunStats(ReadRunSeries(h.Run->History, -kInf, kInf, &cancel)), {}});
  });
  py::list cells;
  for (const SeriesColumnInfo& c : SeriesColumns()) {
    cells.append(py::make_tuple(Text(c.Title), Text(c.Unit), Text(SeriesCellText(row, c.Column))));
  }
  return cells;
}

// --- Frames and export -----------------------------------------------------------------------

FrameHandle MakeFrame(const RunHandle& h, std::int64_t step) {
  const int last = h.Run->LastStep();
  if (step < 0 || step > last) {
    throw py::index_error("step " + std::to_string(step) + " is outside 0.." +
                          std::to_string(last) + ": " + h.Given);
  }
  std::vector<std::string> log;
  std::atomic<bool> cancel{false};
  FrameHandle f;
  f.Given = h.Given;
  f.Value = OnRun(h.Given, log, cancel, [&] {
    Messages messages;
    messages.AttachLog(&log);
    const CommandScope command(messages);
    return PrepareFrame(h.Run->View(), h.Run->History, static_cast<int>(step), Camera{},
                        TiltRule::Still, messages);
  });
  Warn(log);
  return f;
}

void RequireScale(int scale) {
  if (scale < 1 || scale > kMaxExportScale) {
    throw py::value_error("scale must be a whole number from 1 to " +
                          std::to_string(kMaxExportScale) + ", not " + std::to_string(scale));
  }
}

py::bytes FramePicture(const FrameHandle& f, int scale) {
  RequireScale(scale);
  EnsureGuiApplication("vrdview2");
  std::vector<std::string> log;
  std::atomic<bool> cancel{false};
  const std::string png = OnRun(f.Given, log, cancel, [&] {
    Messages messages;
    messages.AttachLog(&log);
    return FramePng(f.Value, scale, messages);
  });
  Warn(log);
  return py::bytes(png);
}

py::array_t<float> DisplayListOf(const FrameHandle& f) {
  const DisplayList& list = f.Value.List;
  py::array_t<float> a({static_cast<py::ssize_t>(list.Count), py::ssize_t{2}});
  auto at = a.mutable_unchecked<2>();
  for (int i = 0; i < list.Count; ++i) {
    at(i, 0) = list.Entries[static_cast<std::size_t>(i)].x;
    at(i, 1) = list.Entries[static_cast<std::size_t>(i)].y;
  }
  return a;
}

std::int64_t Export(const RunHandle& h, const fs::path& out, std::optional<double> t0,
                    std::optional<double> t1, double fps, double multiplier, int scale,
                    bool caption, const py::object& progress) {
  RequireScale(scale);
  ExportOptions options;
  options.Out = out;
  options.Format = FormatOfPath(out);
  options.From = t0;
  options.To = t1;
  options.Fps = fps;
  options.Multiplier = multiplier;
  options.Scale = scale;
  if (caption) {
    options.Caption = h.Run->Name;
  }
  if (options.Format != ExportFormat::Png && !FindProgram("ffmpeg")) {
    throw RunFailure(kNoFfmpeg);
  }
  EnsureGuiApplication("vrdview2");
  // The frames done, reported to `progress` on the caller's thread as they advance.
  std::atomic<std::int64_t> done{-1};
  std::atomic<std::int64_t> total{0};
  std::int64_t told = -1;
  const auto tick = [&] {
    const std::int64_t now = done.load();
    if (!progress.is_none() && now >= 0 && now != told) {
      told = now;
      progress(now, total.load());
    }
  };
  std::vector<std::string> log;
  std::atomic<bool> cancel{false};
  ExportResult result;
  try {
    result = OnRun(
        h.Given, log, cancel,
        [&] {
          return ExportRuns(
              {h.Run.get()}, options, &cancel,
              [&](std::int64_t d, std::int64_t n) {
                total.store(n);
                done.store(d);
              },
              log);
        },
        tick);
  } catch (const std::invalid_argument& e) {
    throw py::value_error(std::string(e.what()) + ": " + h.Given);
  }
  Warn(log);
  if (!result.Note.empty()) {
    Warn({result.Note});
  }
  return result.Frames;
}

// --- Several runs ------------------------------------------------------------------------------

py::object Compare(const std::vector<fs::path>& paths, std::optional<double> t0,
                   std::optional<double> t1) {
  if (paths.size() < 2) {
    throw py::value_error("compare takes the base run and at least one run to compare with it");
  }
  const double from = TimeOr(t0, -kInf, "t0");
  const double to = TimeOr(t1, kInf, "t1");
  std::vector<std::string> files;
  std::vector<std::string> names;
  for (const fs::path& p : paths) {
    files.push_back(p.string());
    names.push_back(p.stem().string());
  }
  std::atomic<bool> cancel{false};
  std::vector<RunFiguresOutcome> outcomes =
      RunReleased([&] { return FiguresOfRunFiles(files, from, to, false); }, cancel);
  std::vector<RunFigures> figures;
  for (RunFiguresOutcome& r : outcomes) {
    Warn(r.Messages);
    if (r.Error) {
      try {
        std::rethrow_exception(r.Error);
      } catch (const std::bad_alloc&) {
        throw;
      } catch (const std::exception& e) {
        throw RunFailure(MessageLine(e.what()));
      }
    }
    figures.push_back(std::move(r.Figures));
  }
  return FromJson(CompareJson(names, figures));
}

// The runs of a folder, their rows computed (or taken from the cache) on the machine's cores.
std::vector<SeriesRow> SeriesRows(const fs::path& folder, bool cache) {
  const fs::path absolute = SeriesFolder(folder);
  std::vector<fs::path> files;
  try {
    files = RunFilesIn(absolute);
  } catch (const InOutError& e) {
    PyErr_SetString(PyExc_NotADirectoryError, e.what());
    throw py::error_already_set();
  }
  std::atomic<bool> cancel{false};
  SeriesOptions options;
  options.Cancel = &cancel;
  if (cache) {
    options.CacheDir = DefaultSeriesCacheDir();
  }
  return RunReleased([&] { return ComputeSeries(files, options); }, cancel);
}

// The rows of a folder as plain values: a tuple per run of its values in the order of
// series_columns(), None for an empty field. The messages of every run are warned of, in order.
py::list Series(const fs::path& folder, bool cache) {
  const std::vector<SeriesRow> rows = SeriesRows(folder, cache);
  py::list values;
  std::vector<std::string> messages;
  for (const SeriesRow& r : rows) {
    values.append(py::tuple(FromJson(SeriesRowValues(r))));
    messages.insert(messages.end(), r.Messages.begin(), r.Messages.end());
  }
  Warn(messages);
  return values;
}

// The columns of the series rows: (name, kind) with kind "str", "bool", "int" or "float".
std::vector<std::pair<std::string, std::string>> SeriesColumnsOfRows() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const TableColumn& c : SeriesCsvColumns()) {
    const char* kind = c.Kind == ValueKind::Text      ? "str"
                       : c.Kind == ValueKind::Bool    ? "bool"
                       : c.Kind == ValueKind::Integer ? "int"
                                                      : "float";
    out.emplace_back(c.Name, kind);
  }
  return out;
}

// --- The command line ------------------------------------------------------------------------

// What `vrdtool stats FILES [--json | --csv]` prints: (text, messages, error), the text empty
// and the error set when a run failed; the messages of every run in order before it.
py::tuple StatsPrintout(const std::vector<std::string>& files, double from, double to,
                        const std::string& format) {
  std::atomic<bool> cancel{false};
  std::vector<RunFiguresOutcome> outcomes =
      RunReleased([&] { return FiguresOfRunFiles(files, from, to, true); }, cancel);
  std::vector<std::string> messages;
  std::vector<RunFigures> figures;
  for (RunFiguresOutcome& r : outcomes) {
    for (const std::string& m : r.Messages) {
      messages.push_back(MessageLine(m));
    }
    if (r.Error) {
      try {
        std::rethrow_exception(r.Error);
      } catch (const std::exception& e) {
        return py::make_tuple(py::none(), messages, Text(e.what()));
      }
    }
    figures.push_back(std::move(r.Figures));
  }
  std::string text;
  if (format == "json") {
    text = StatsJsonText(figures);
  } else if (format == "csv" || figures.size() > 1) {
    text = StatsCsvText(files, figures);
  } else {
    text = StatsTableText(files[0], figures[0]);
  }
  return py::make_tuple(Text(text), messages, py::none());
}

// What `vrdtool series FOLDER [--json | --csv] [--no-cache]` prints: (text, messages).
py::tuple SeriesPrintout(const fs::path& folder, const std::string& format, bool cache) {
  const std::vector<SeriesRow> rows = SeriesRows(folder, cache);
  std::vector<std::string> messages;
  for (const SeriesRow& r : rows) {
    messages.insert(messages.end(), r.Messages.begin(), r.Messages.end());
  }
  const fs::path absolute = SeriesFolder(folder);
  const std::string text = format == "json"  ? SeriesJsonText(absolute, rows)
                           : format == "csv" ? SeriesCsvText(rows)
                                             : SeriesTableText(absolute, rows);
  return py::make_tuple(Text(text), messages);
}

}  // namespace

void DefineModule(py::module_& m) {
  m.doc() =
      "The compiled core of vrdview2: runs loaded, analysed and drawn by the programs' own code. "
      "Use the package vrdview2, which wraps it.";
  m.attr("__version__") = VRD_VERSION;

  gRunError = PyErr_NewExceptionWithDoc(
      "vrdview2.RunError",
      "A run that cannot be read or analysed: the message names the run file and the file at "
      "fault.",
      PyExc_Exception, nullptr);
  gRunWarning = PyErr_NewExceptionWithDoc(
      "vrdview2.RunWarning",
      "A message the core raised while it worked on a run (a step index that does not match, "
      "figures left empty and why); the work went on.",
      PyExc_UserWarning, nullptr);
  m.attr("RunError") = py::reinterpret_borrow<py::object>(gRunError);
  m.attr("RunWarning") = py::reinterpret_borrow<py::object>(gRunWarning);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) {
        std::rethrow_exception(p);
      }
    } catch (const py::builtin_exception&) {
      throw;  // pybind11's own: ValueError, IndexError
    } catch (const RunFailure& e) {
      PyErr_SetObject(gRunError, Text(e.what()).ptr());
    } catch (const std::invalid_argument& e) {
      PyErr_SetObject(PyExc_ValueError, Text(e.what()).ptr());
    } catch (const std::bad_alloc&) {
      throw;  // pybind11's own translation: MemoryError
    } catch (const std::runtime_error& e) {
      // A fault of the core that no run file explains (an encoder that failed, a Qt
      // application that cannot draw).
      PyErr_SetObject(gRunError, Text(e.what()).ptr());
    }
  });

  py::class_<RunHandle>(m, "_Run", "A loaded run (wrapped by vrdview2.Run).")
      .def_property_readonly("name", [](const RunHandle& h) { return Text(h.Run->Name); })
      .def_property_readonly("path", [](const RunHandle& h) { return Text(h.Given); })
      .def_property_readonly("steps",
                             [](const RunHandle& h) { return h.Run->History.StepTimes.size(); })
      .def_property_readonly("case_text", [](const RunHandle& h) { return Text(h.Run->CaseText); })
      .def_property_readonly("messages",
                             [](const RunHandle& h) {
                               py::list out;
                               for (const std::string& m : h.Messages) {
                                 out.append(Text(m));
                               }
                               return out;
                             })
      .def_property_readonly("params",
                             [](const RunHandle& h) {
                               return FromJson(RecordJson(&h.Run->Params, RunParamsFields()));
                             })
      .def_property_readonly("boat",
                             [](const RunHandle& h) {
                               return FromJson(RecordJson(&h.Run->BoatAsRead, BoatRecordFields()));
                             })
      .def_property_readonly("time",
                             [](const RunHandle& h) {
                               const auto& t = h.Run->History.StepTimes;
                               return RunArray(h, t.data(), t.size());
                             })
      .def_property_readonly("track_x",
                             [](const RunHandle& h) {
                               const auto& x = h.Run->TrackX;
                               return RunArray(h, x.data(), x.size());
                             })
      .def("stats", &Stats, py::arg("t0") = py::none(), py::arg("t1") = py::none())
      .def("spectra", &Spectra, py::arg("t0") = py::none(), py::arg("t1") = py::none())
      .def("history", &History, py::arg("t0") = py::none(), py::arg("t1") = py::none(),
           py::arg("every") = 1, py::arg("units") = "raw")
      .def("summary", &Summary)
      .def("frame", &MakeFrame, py::arg("step"))
      .def("export", &Export, py::arg("out"), py::arg("t0") = py::none(),
           py::arg("t1") = py::none(), py::arg("fps") = 25.0, py::arg("multiplier") = 1.0,
           py::arg("scale") = 1, py::arg("caption") = false, py::arg("progress") = py::none());

  py::class_<FrameHandle>(m, "_Frame", "A prepared frame (wrapped by vrdview2.Frame).")
      .def_property_readonly("step", [](const FrameHandle& f) { return f.Value.JT; })
      .def_property_readonly("time", [](const FrameHandle& f) { return f.Value.T; })
      .def_property_readonly(
          "text",
          [](const FrameHandle& f) { return FrameText(f.Value.T, f.Value.Accel, f.Value.Speed); })
      .def_property_readonly("display_list", &DisplayListOf)
      .def("png", &FramePicture, py::arg("scale") = 1);

  m.def("load", &Load, py::arg("path"));
  m.def("compare", &Compare, py::arg("paths"), py::arg("t0") = py::none(),
        py::arg("t1") = py::none());
  m.def("series_rows", &Series, py::arg("folder"), py::arg("cache") = true);
  m.def("series_columns", &SeriesColumnsOfRows);
  m.def("stats_printout", &StatsPrintout, py::arg("files"), py::arg("t0"), py::arg("t1"),
        py::arg("format"));
  m.def("series_printout", &SeriesPrintout, py::arg("folder"), py::arg("format"), py::arg("cache"));
}

}  // namespace vrd::python

PYBIND11_MODULE(_core, m) {
  vrd::python::DefineModule(m);
}
