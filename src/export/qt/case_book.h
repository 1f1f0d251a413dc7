// The case book: one PDF describing every run of a folder, as an engineer would hand the set
// on: a title page with the table of contents, the runs table, the operating limits of the runs
// under the criteria given, then for each run its description, key parameters and statistics
// (with their spectral figures), four of its frames and the plots over the whole run, and for a
// run in a seaway the response of its motions to the wave, all drawn as vectors by the viewer's
// own renderer and plots.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vrd {

struct CaseBookResult {
  int Runs = 0;                       // runs in the book
  int Failed = 0;                     // of them, runs that could not be opened
  int Pages = 0;                      // pages written
  std::vector<std::string> Messages;  // "NAME: message" of every run, in order
};

// What the cover says of the book: its title ("Case book" when empty), the project and the
// client it is for (left out when empty).
struct CaseBookCover {
  std::string Title;
  std::string Project;
  std::string Client;
};

// What the book holds besides the runs' own pages.
struct CaseBookOptions {
  CaseBookCover Cover;
  // The criteria of an "Operating limits" page after the runs table, each as typed
  // ("impacts.a1_10_g<=1.5", read by ParseCriterion), in order; none: no such page.
  std::vector<std::string> Criteria;
};

// Writes the case book of the runs (*.VRD, any letter case, regular files) in `dir`, in name
// order, to `out` (replaced only once the book is complete): the title page with the contents,
// the runs table, with criteria the operating limits of the runs (their diagram and table, the
// criteria named), then the runs' pages. A run that cannot be opened gets a page saying why; the
// book is made regardless. Needs a QApplication (the plots are widgets). Throws CriterionError
// for a criterion that cannot be read (before any run is loaded), InOutError when `dir` is not a
// folder, ExportError when `out` cannot be written.
CaseBookResult WriteCaseBook(const std::filesystem::path& dir, const std::filesystem::path& out,
                             const CaseBookOptions& options = {});

}  // namespace vrd
