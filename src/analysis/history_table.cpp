// The time history as a table; see history_table.h.
#include "analysis/history_table.h"

#include "analysis/stats.h"

namespace vrd {

namespace {

// The name of stored value i: its meaning and unit where known, else "value_<i>".
std::string ValueColumn(int i) {
  switch (i) {
    case 0:
      return "heave_ft";  // height of the centre of gravity
    case 2:
      return "accel_ftps2";  // vertical acceleration at the centre of gravity
    case 3:
      return "pitch_rad";
    case 6:
      return "x_ft";  // position along the course
    case 7:
      return "speed_ftps";
    default:
      return "value_" + std::to_string(i);
  }
}

bool InRange(const HistoryTableOptions& o, double t) {
  return t >= o.From && t <= o.To;
}

}  // namespace

std::optional<std::vector<std::string>> HistoryValueColumns(int lastValue, HistoryUnits units) {
  if (units == HistoryUnits::Display) {
    if (lastValue + 1 < kDisplayValuesNeeded) {
      return std::nullopt;
    }
    return std::vector<std::string>(kDisplayColumns.begin(), kDisplayColumns.end());
  }
  std::vector<std::string> columns;
  for (int i = 0; i <= lastValue; ++i) {
    columns.push_back(ValueColumn(i));
  }
  return columns;
}

std::int64_t HistoryRowCount(const TimeHistory& h, const HistoryTableOptions& o) {
  const auto range = StepsInRange(h, o.From, o.To);
  if (!range) {
    return 0;
  }
  std::int64_t selected = 0;
  for (std::int64_t j = range->first; j <= range->second; ++j) {
    selected += InRange(o, h.StepTimes[static_cast<std::size_t>(j)]) ? 1 : 0;
  }
  // Steps 0, K, 2K, ... of the selected ones.
  return selected == 0 ? 0 : (selected - 1) / o.Every + 1;
}

void VisitHistoryRows(const TimeHistory& h, const HistoryTableOptions& o, const StepVisitor& row,
                      Messages& messages) {
  const auto range = StepsInRange(h, o.From, o.To);
  if (!range) {
    return;
  }
  std::int64_t selected = 0;  // steps in the time range so far
  ReadSteps(
      h, static_cast<int>(range->first), static_cast<int>(range->second),
      [&](int jt, double t, const float* values) {
        if (InRange(o, t) && selected++ % o.Every == 0) {
          row(jt, t, values);
        }
      },
      messages);
}

}  // namespace vrd
