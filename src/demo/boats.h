// The sample boats of the delivered runs: six parametric planing hulls (hull types 1 to 6, one
// of them with a slope table) and three spline hulls whose offset tables are written as text.
#pragma once

#include <string>
#include <vector>

#include "files/records.h"

namespace vrd::demo {

struct DemoBoat {
  std::string File;       // boat file name, 8.3 capitals (e.g. "RUN24.BOT")
  std::string Title;      // what the boat is, for the case descriptions ("24 ft runabout")
  BoatRecord Boat{};      // the boat file's record as input (derived fields not yet filled)
  std::string TableFile;  // the offset or slope table it names, empty for none
  std::string TableText;  // the table as written: one point per line
};

// The nine sample boats, in a fixed order: hull types 1 to 6 (type 2 with a slope table), then
// the spline hulls of the first, second and third variants.
std::vector<DemoBoat> DemoBoats();

// The boat of `file` among DemoBoats(); std::out_of_range when there is none.
const DemoBoat& FindBoat(const std::vector<DemoBoat>& boats, const std::string& file);

// `v` with exactly `decimals` decimals, '.' as the decimal point whatever the locale (the
// tables and case descriptions must come out byte for byte the same on every machine).
std::string Fixed(double v, int decimals);

}  // namespace vrd::demo
