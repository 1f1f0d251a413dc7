// Fuzz target: the offset-table readers with their spline fits and the sections evaluated from
// them. The first byte picks the reader (spline hull of the first, second or third variant, or
// the slope table of a parametric boat); the rest is the table's text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "harness.h"
#include "hull/offset_files.h"
#include "hull/spline_hull.h"
#include "support/tables.h"

using namespace vrd;

namespace {

constexpr const char* kTableName = "HULL.TXT";

// Positions to evaluate besides the drawn stations: every knot, the middle of every knot
// interval, and a little ahead of the first and beyond the last.
std::vector<double> Probes(const SplineTables& t) {
  std::vector<double> xs;
  const int n = std::min<int>(t.HullKnotCount, kMaxSplinePoints);
  for (int k = 0; k < n; ++k) {
    xs.push_back(t.HullKnots[k]);
    if (k + 1 < n) {
      xs.push_back(0.5 * (t.HullKnots[k] + t.HullKnots[k + 1]));
    }
  }
  if (n > 0) {
    xs.push_back(t.HullKnots[0] - 0.5);
    xs.push_back(t.HullKnots[n - 1] + 0.5);
  }
  return xs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  scratch.Write(kTableName, fuzz::AsText(data + 1, size - 1));
  static const fuzz::SampleScene sample = fuzz::MakeSampleScene(SeaState::Flat);

  fuzz::SampleScene scene = sample;
  const SplineSource source{scratch.Folder(), kTableName, "SAMPLE.BOT"};
  Messages messages;
  SplineTables tables{};
  const int reader = data[0] % 4;
  const bool slope = reader == 3;
  if (slope) {
    scene.Boat.SlopeTables = 1;
  } else {
    scene.Boat.HullType = 7;
    scene.Boat.SplineFlagA = reader > 0 ? 1 : 0;
    scene.Boat.SplineFlagB = reader == 2 ? 1 : 0;
  }
  const SplineVariant variant = VariantOf(scene.Boat);
  const BoatRecord boatBefore = scene.Boat;
  const SplineTables tablesBefore = tables;

  bool read = false;
  const bool finished = fuzz::OurErrorsOnly([&] {
    read = slope ? ReadSlopeTable(tables, source, messages)
                 : ReadSplineHull(variant, scene.Boat, tables, source, messages);
  });
  if (!finished || !read) {
    // A table that is refused leaves the boat and the tables as they were.
    if (!test::SameBytes(&boatBefore, &scene.Boat, sizeof boatBefore) ||
        !test::SameTables(tablesBefore, tables)) {
      fuzz::Fail("a refused table changed the boat or the tables");
    }
    return 0;
  }

  fuzz::OurErrorsOnly([&] {
    DeriveRunConstants(scene.Boat, scene.Run, scene.Hull);
    FillStationTable(scene.Boat, tables, scene.Stations, messages);
    fuzz::CheckStations(scene.Stations);
    fuzz::DrawPoses(scene.View(), messages);
  });
  for (const double x : Probes(tables)) {
    HullSection section;
    if (fuzz::OurErrorsOnly([&] {
          if (slope) {
            EvaluateSection(scene.Boat, tables, section, x, messages);
          } else {
            SplineSection(tables, variant, section, x, messages);
          }
        })) {
      fuzz::CheckSection(section);
    }
  }
  return 0;
}
