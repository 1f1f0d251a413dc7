// A table as text; see table.h.
#include "core/table.h"

#include <algorithm>

#include "core/text.h"

namespace vrd {

namespace {

// The fields of a row, one per column: a heading or a note in the first.
std::vector<std::string> Fields(const DisplayTable& table, const TableRow& row) {
  std::vector<std::string> fields = row.Cells;
  fields.resize(std::max<std::size_t>(table.Columns.size(), 1));
  return fields;
}

std::string Joined(const std::vector<std::string>& fields, char separator, bool quoted) {
  std::string line;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) {
      line += separator;
    }
    line += quoted ? CsvQuoted(fields[k]) : fields[k];
  }
  return line + "\n";
}

}  // namespace

std::string TableCsv(const DisplayTable& table) {
  std::vector<std::string> titles;
  for (const TableColumn& c : table.Columns) {
    titles.push_back(c.Title);
  }
  std::string csv = Joined(titles, ',', true);
  for (const TableRow& row : table.Rows) {
    csv += Joined(Fields(table, row), ',', true);
  }
  return csv;
}

std::string TableTabs(const DisplayTable& table) {
  std::string text;
  for (const TableRow& row : table.Rows) {
    text += Joined(Fields(table, row), '\t', false);
  }
  return text;
}

}  // namespace vrd
