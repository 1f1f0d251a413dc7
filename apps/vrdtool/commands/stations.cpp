// vrdtool stations FILE: the prepared hull of a boat (a .BOT, or the boat of a .VRD), its run
// constants and the 41 drawn stations, as a table or as one JSON object.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string_view>

#include "common.h"
#include "core/text.h"
#include "files/data_files.h"
#include "files/names.h"
#include "hull/hull.h"
#include "run/scene.h"

namespace vrd::tool {

namespace {

namespace fs = std::filesystem;

// Pairs a printed name with a pointer to the member, so that one list drives the table header, the
// table rows and the JSON entries.
struct SectionField {
  const char* name;
  double HullSection::*member;
};

// The order here is the column order of the text table. A new entry reaches both output forms
// without other changes, provided the member is a double.
constexpr SectionField kSectionFields[] = {
    {"ChineHalfBreadth", &HullSection::ChineHalfBreadth},
    {"Chine2HalfBreadth", &HullSection::Chine2HalfBreadth},
    {"KeelZ", &HullSection::KeelZ},
    {"ChineZ", &HullSection::ChineZ},
    {"Chine2Z", &HullSection::Chine2Z},
    {"KeelSlope", &HullSection::KeelSlope},
    {"ChineSlope", &HullSection::ChineSlope},
    {"Chine2Slope", &HullSection::Chine2Slope},
    {"DeckHalfBreadth", &HullSection::DeckHalfBreadth},
    {"SheerZ", &HullSection::SheerZ},
    {"BottomC1", &HullSection::BottomC1},
    {"BottomC2", &HullSection::BottomC2},
    {"BottomC3", &HullSection::BottomC3},
};

// The fields that the preparation of a parametric hull derives, and those that a spline hull
// reader sets: the text output lists these.
constexpr std::string_view kParametricFields[] = {
    "Length",         "ChineRunLength", "ChineC1",        "ChineC2",        "ChineC3",
    "DeckForeLength", "DeckBeam",       "DeckC1",         "DeckC2",         "DeckC3",
    "SheerLowS",      "DeadriseAftRad", "DeadriseBowRad", "DeadriseBlendC", "DeadriseDA",
    "DeadriseDB",     "DeadriseRate",   "DeadriseSpan",   "KeelBendRef",    "KeelSlopeScale",
    "KeelBendDP",     "KeelBendExpM1",  "KeelExpM1",      "PlanBowC",       "PlanScale",
    "PlanOffset",     "PlanAmp"};
// Names are matched as text against BoatRecordFields(), and the order here is the order of the
// lines printed.
constexpr std::string_view kSplineFields[] = {
    "Length",   "DeckOverhang", "SheerBow",    "KeelDepth",        "Beam",
    "DeckBeam", "ForeLength",   "TransomBeam", "DeckFlareTransom", "SheerTransom"};

// Expects the record after PrepareScene, since the derived fields it lists are filled in there.
// The hull form decides which of the two name lists is printed.
void PrintDerived(const BoatRecord& boat, const fs::path& boatPath) {
  std::cout << "BoatRecord (" << boatPath.string() << "), prepared\n";
  const auto print = [&](std::string_view name) {
    // Searches the whole field table for each name; a name that matches no entry prints nothing
    // and raises no error, so a misspelling in the lists shows only as an absent line.
    for (const FieldInfo& f : BoatRecordFields()) {
      if (name != f.name) {
        continue;
      }
      std::cout << "  " << f.name << " = " << FieldText(&boat, f);
      if (*f.unit != '\0') {
        std::cout << " " << f.unit;
      }
      std::cout << "\n";
    }
  };
  if (HullFormOf(boat) == HullForm::Spline) {
    for (const auto name : kSplineFields) {
      print(name);
    }
  } else {
    for (const auto name : kParametricFields) {
      print(name);
    }
  }
}

// Writes with printf for the fixed column widths, while the rest of the command uses std::cout;
// the flushes on either side keep the two in order.
void PrintStations(const BoatRecord& boat, const StationTable& table) {
  std::printf("%3s %24s", "i", "x");
  for (const SectionField& f : kSectionFields) {
    std::printf(" %24s", f.name);
  }
  std::printf("\n");
  // The bound is inclusive: 40 intervals have 41 stations, numbered 0 to 40.
  for (int i = 0; i <= kDrawnStations; ++i) {
    const HullSection& s = table[static_cast<std::size_t>(i)];
    std::printf("%3d %24s", i, Num(StationX(boat, i)).c_str());
    for (const SectionField& f : kSectionFields) {
      std::printf(" %24s", Num(s.*f.member).c_str());
    }
    std::printf("\n");
  }
  // Pushes the table out before the caller goes on to write messages through std::cout.
  std::fflush(stdout);
}

// Both kinds of file end in the same three values: the run parameters, the boat's path and the
// boat's name for messages. From there on one path reads the boat, prepares the scene and prints
// it.
void Stations(const fs::path& file, bool json) {
  RequireFileOfKind(file, {".VRD", ".BOT"});
  // Upper case lets the comparison below accept an extension in either case; with only two kinds
  // admitted, the else branch can take .BOT for granted.
  const std::string ext = Upper(file.extension().string());
  RunParams run{};
  fs::path boatPath;
  std::string boatFile;  // the name the "No Spline File for=" message gives
  if (ext == ".VRD") {
    ReadRunFile(ResolvePath(file), run);
    boatFile = BoatFileName(run);
    // The boat is looked up in the folder of the run file, by its file name alone.
    boatPath = ResolveName(file.parent_path(), FileNameOnly(boatFile));
  } else {  // .BOT
    boatPath = ResolvePath(file);
    boatFile = file.filename().string();
    // A boat alone: drawn at the 40 stations over flat water.
    run.StationCount = kDrawnStations;
    run.Waves = static_cast<std::int16_t>(SeaState::Flat);
  }
  BoatRecord boat{};
  ReadBoatFile(boatPath, boat);

  MessageLog& log = ToolLog();
  // The boat must have been read by now, because the spline's name is taken from its record. The
  // spline is sought beside the boat file.
  const RunScene scene = PrepareScene(
      run, boat, SplineSource{boatPath.parent_path(), SplineName(boat), boatFile}, log.messages);
  // These two are references into `scene`, which therefore has to stay alive until the output is
  // done.
  const HullModel& hull = scene.Hull;
  const StationTable& table = scene.Stations;
  // Replaces the record as read with the prepared one, so that the station positions and the
  // derived fields below come from the same boat as the table.
  boat = scene.Boat;

  if (json) {
    Json out = Json::object();
    out["BoatRecord"] = RecordJson(&boat, BoatRecordFields());
    out["StationSpacing"] = hull.StationSpacing;
    out["CGDepth"] = hull.CGDepth;
    Json stations = Json::array();
    for (int i = 0; i <= kDrawnStations; ++i) {
      Json entry = Json::object();
      entry["x"] = StationX(boat, i);
      for (const SectionField& f : kSectionFields) {
        entry[f.name] = table[static_cast<std::size_t>(i)].*f.member;
      }
      stations.push_back(std::move(entry));
    }
    out["StationTable"] = std::move(stations);
    out["messages"] = log.log;
    std::cout << out.dump(2) << "\n";
    return;
  }
  PrintDerived(boat, boatPath);
  // Flushed at the end because PrintStations writes next through printf, and its rows must follow
  // this heading.
  std::cout << "StationSpacing = " << Num(hull.StationSpacing) << " ft\n"
            << "CGDepth = " << Num(hull.CGDepth) << " ft\n"
            << "StationTable (ft; slopes and bottom coefficients dimensionless)\n"
            << std::flush;
  PrintStations(boat, table);
  for (const auto& m : log.log) {
    std::cout << "message: " << MessageLine(m) << "\n";
  }
}

}  // namespace

void AddStationsCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "stations", "Prepare the hull of a .BOT or .VRD file and show its 41 drawn stations");
  // The parser fills these after this function returns and the callback reads them later still;
  // the copies of the pointers it captures keep them alive.
  auto file = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  cmd->add_option("FILE", *file, "boat file (.BOT) or run file (.VRD) whose boat is used")
      ->required();
  cmd->add_flag("--json", *json, "print one JSON object");
  cmd->callback([file, json] { Stations(*file, *json); });
}

}  // namespace vrd::tool
