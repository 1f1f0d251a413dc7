// A table as a window shows it: its columns (a title, figures aligned right), then rows of cells,
// group headings and notes that span the table. Built as a plain value by whoever decides what is
// shown, drawn as it is by a window, and copied or saved as text from the same value.
#pragma once

#include <string>
#include <vector>

namespace vrd {

struct TableColumn {
  std::string Title;
  bool Right = false;  // figures: aligned right
  bool operator==(const TableColumn&) const = default;
};

struct TableRow {
  enum class Kind {
    Cells,    // a cell per column
    Heading,  // a group's heading (bold), spanning the table
    Note,     // a line of text spanning the table (why figures are empty, "computing...")
  };
  Kind Type = Kind::Cells;
  std::vector<std::string> Cells;  // a cell per column; a heading or a note has one
  bool operator==(const TableRow&) const = default;
};

struct DisplayTable {
  std::vector<TableColumn> Columns;
  bool Header = false;  // the titles stand above the rows (they are written to CSV either way)
  std::vector<TableRow> Rows;
  bool operator==(const DisplayTable&) const = default;
};

// The table as CSV: a line of the column titles, then a line per row with a field per column
// (a heading's or a note's text in the first, the others empty), every field quoted where it must
// be (CsvQuoted: a comma, a quote or a line end). Lines end in "\n".
std::string TableCsv(const DisplayTable& table);

// The rows as tab-separated text (what Copy puts on the clipboard): a line per row, a field per
// column, no titles.
std::string TableTabs(const DisplayTable& table);

}  // namespace vrd
