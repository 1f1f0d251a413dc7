// vrdtool case-book DIR [OUT.pdf] [--title T] [--project P] [--client C]: the case book of the
// runs in a folder, as an A4 PDF, with what its cover says.
#include <iostream>

#include "common.h"
#include "export/qt/case_book.h"
#include "offscreen.h"

namespace vrd::tool {

void AddCaseBookCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "case-book",
      "Write the case book (PDF) of the runs in a folder: descriptions, parameters, "
      "frames, plots and statistics");
  auto dir = std::make_shared<std::string>();
  auto out = std::make_shared<std::string>();
  cmd->add_option("DIR", *dir, "folder of the runs")->required();
  cmd->add_option("OUT", *out, "the PDF to write (default DIR/Cases.pdf)");
  auto cover = std::make_shared<CaseBookCover>();
  cmd->add_option("--title", cover->Title, "the book's title on its cover (default \"Case book\")");
  cmd->add_option("--project", cover->Project, "the project, on the cover");
  cmd->add_option("--client", cover->Client, "the client, on the cover");
  cmd->callback([dir, out, cover] {
    namespace fs = std::filesystem;
    const fs::path target = out->empty() ? fs::path(*dir) / "Cases.pdf" : fs::path(*out);
    const auto gui = OffscreenWidgets();
    const CaseBookResult r = WriteCaseBook(*dir, target, *cover);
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
