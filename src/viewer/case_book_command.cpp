// File > Case Book...; see case_book_command.h.
#include "viewer/case_book_command.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/text.h"
#include "export/process.h"
#include "viewer/run_command.h"

namespace vrd {

namespace fs = std::filesystem;

std::vector<std::string> CaseBookArguments(const platform::CaseBookChoice& choice) {
  const fs::path folder(Trim(choice.Folder));
  fs::path out(Trim(choice.Out));
  if (out.empty()) {
    out = folder / "Cases.pdf";
  } else if (out.is_relative()) {
    out = folder / out;
  }
  std::vector<std::string> args{"vrdtool", "case-book", folder.string(), out.string()};
  for (const auto& [option, value] :
       {std::pair{"--title", &choice.Title}, std::pair{"--project", &choice.Project},
        std::pair{"--client", &choice.Client}}) {
    if (!Trim(*value).empty()) {
      args.insert(args.end(), {option, Trim(*value)});
    }
  }
  return args;
}

namespace {

// What the companion said last on its standard error: the one line that says why it failed.
std::string LastLine(const std::string& text) {
  const std::string t = TrimRight(text, "\n\r ");
  const auto at = t.rfind('\n');
  return at == std::string::npos ? t : t.substr(at + 1);
}

}  // namespace

void MakeCaseBook(App& app) {
  if (app.CaseBookRunning) {
    app.P.ShowMessage("A case book is being written: wait for it to finish.");
    return;
  }
  platform::CaseBookChoice initial = app.LastCaseBook;
  if (initial.Folder.empty() && app.Run) {
    initial.Folder = fs::path(app.Run->Base).parent_path().string();
  }
  const auto choice = app.P.AskCaseBook(initial);
  if (!choice) {
    return;
  }
  app.LastCaseBook = *choice;
  std::error_code ec;
  const fs::path folder(Trim(choice->Folder));
  if (folder.empty() || !fs::is_directory(folder, ec)) {
    app.P.ShowMessage("Case book: " +
                      (folder.empty() ? std::string("choose a folder of runs")
                                      : folder.string() + " is not a folder") +
                      ".");
    return;
  }
  struct Outcome {
    bool Ok = false;
    std::string Error;
  };
  const auto outcome = std::make_shared<Outcome>();
  const std::vector<std::string> args = CaseBookArguments(*choice);
  const fs::path program = app.P.Companion();
  const std::string& out = args[3];
  app.CaseBookRunning = true;
  app.P.Main().SetProgressText("Writing the case book " + out + "...");
  app.P.Jobs().Run(
      [outcome, args, program] {
        try {
          RunChildren(program, {args}, 1, nullptr,
                      [&outcome](std::size_t, const ChildOutcome& child) {
                        outcome->Ok = child.Ok;
                        outcome->Error = LastLine(child.Stderr);
                      });
        } catch (const std::exception& e) {
          outcome->Error = e.what();
        }
      },
      [&app, outcome, out] {
        RunCommand(app, "CaseBookDone", [&app, &outcome, &out] {
          app.CaseBookRunning = false;
          if (!app.Opening) {
            app.P.Main().SetProgressText("");
          }
          app.P.ShowMessage(
              outcome->Ok
                  ? "Wrote the case book " + out
                  : "The case book could not be written: " +
                        (outcome->Error.empty() ? std::string("no reason given") : outcome->Error));
        });
      });
}

}  // namespace vrd
