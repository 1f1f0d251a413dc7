// vrdtool case-book DIR [OUT.pdf] [--title T] [--project P] [--client C] [--criterion KEY<=L ...]:
// the case book of the runs in a folder, as an A4 PDF, with what its cover says and, with
// criteria, the operating limits of the runs.
#include <iostream>

#include "analysis/limits.h"
#include "common.h"
#include "export/qt/case_book.h"
#include "export/qt/offscreen.h"

namespace vrd::tool {

void AddCaseBookCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "case-book",
      "Write the case book (PDF) of the runs in a folder: descriptions, parameters, "
      "frames, plots and statistics, and with criteria the operating limits");
  auto dir = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  cmd->add_option("DIR", *dir, "folder of the runs")->required();
  cmd->add_option("OUT", *out, "the PDF to write (default DIR/Cases.pdf)");
  auto options = std::make_shared<CaseBookOptions>();
  cmd->add_option("--title", options->Cover.Title,
                  "the book's title on its cover (default \"Case book\")");
  cmd->add_option("--project", options->Cover.Project, "the project, on the cover");
  cmd->add_option("--client", options->Cover.Client, "the client, on the cover");
  cmd->add_option("--criterion", options->Criteria,
                  "KEY<=LIMIT or KEY>=LIMIT on a figure of vrdtool stats --json, quoted for the "
                  "shell (--criterion 'impacts.a1_10_g<=1.5'); with one or more, an \"Operating "
                  "limits\" page follows the runs table")
      ->allow_extra_args(false);
  cmd->callback([dir, out, options] {
    namespace fs = std::filesystem;
    try {
      ParseCriteria(options->Criteria);  // a mistake in one is reported before any work
    } catch (const CriterionError& e) {
      throw UsageError(e.what());
    }
    const fs::path target = out->empty() ? fs::path(*dir) / "Cases.pdf" : fs::path(*out);
    const auto gui = OffscreenWidgets();
    const CaseBookResult r = WriteCaseBook(*dir, target, *options);
    for (const std::string& m : r.Messages) {
      std::cout << "message: " << m << "\n";
    }
    std::cout << "wrote " << target.string() << ": " << r.Pages
              << (r.Pages == 1 ? " page, " : " pages, ") << r.Runs
              << (r.Runs == 1 ? " run" : " runs");
    if (r.Failed > 0) {
      std::cout << " (" << r.Failed << " cannot be opened)";
    }
    std::cout << "\n";
  });
}

}  // namespace vrd::tool
