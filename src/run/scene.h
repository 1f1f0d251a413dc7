// What every frame of a run is drawn from, prepared from its records: the boat with its derived
// fields, the offset or slope tables, the run constants, the 41 drawn stations and the sea.
#pragma once

#include "core/messages.h"
#include "files/records.h"
#include "hull/hull.h"
#include "hull/spline.h"
#include "sea/sea.h"
#include "video/frame.h"

namespace vrd {

struct RunScene {
  BoatRecord Boat{};        // the boat as read, with its derived fields computed
  SplineTables Tables{};    // offset table of a spline hull, or slope table; empty otherwise
  HullModel Hull{};         // station spacing and CG depth of this boat in this run
  StationTable Stations{};  // the drawn sections
  SeaModel Sea{};           // the run's wave model

  // The scene a frame is built in. It points into this object, which must outlive it.
  Scene View() const { return Scene{&Boat, &Hull, &Stations, &Sea}; }
};

// Prepares a run's scene from its records, in the order each step needs the one before: the
// hull (its derived fields, and for a spline hull or a slope table the table read from
// `tables`), the sea, the run constants, then the stations. The messages of each step are
// reported as they arise and the sequence goes on after them; a fault (FloatError for a zero
// divisor in the boat, InOutError for a malformed table, RunError for fields the viewer cannot
// draw) ends it.
RunScene PrepareScene(const RunParams& run, const BoatRecord& boat, const SplineSource& tables,
                      Messages& messages);

}  // namespace vrd
