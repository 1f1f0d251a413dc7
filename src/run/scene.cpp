// A run's scene from its records; see scene.h.
#include "run/scene.h"

namespace vrd {

RunScene PrepareScene(const RunParams& run, const BoatRecord& boat, const SplineSource& tables,
                      Messages& messages) {
  RunScene s;
  s.Boat = boat;
  PrepareHull(s.Boat, s.Tables, tables, messages);
  SetUpSea(run, s.Sea, messages);
  DeriveRunConstants(s.Boat, run, s.Hull);
  FillStationTable(s.Boat, s.Tables, s.Stations, messages);
  return s;
}

}  // namespace vrd
