// File > Case Book...; see case_book_command.h.
#include "viewer/case_book_command.h"

#include <filesystem>
#include <system_error>

#include "core/text.h"
#include "export/process.h"
#include "viewer/run_command.h"

namespace vrd {

namespace fs = std::filesystem;

// Turns the case book dialog's answer into the companion's command line, runs it as a background
// job and reports the end in one message. MakeCaseBook asks, keeps the answer in app.CaseBook,
// checks the folder and starts the job; a normal end and an exception both reach the user through
// the same `finished`. CaseBookArguments must keep the output path at index 3, because
// MakeCaseBook reads it back from there for its texts.
std::vector<std::string> CaseBookArguments(const platform::CaseBookChoice& choice) {
  const fs::path folder(Trim(choice.Folder));
  fs::path out(Trim(choice.Out));
  if (out.empty()) {
    out = folder / "Cases.pdf";
  } else if (out.is_relative()) {
    out = folder / out;
  }
  std::vector<std::string> args{"vrdtool", "case-book", folder.string(), out.string()};
  // An option goes in together with its value or not at all, so a field of blanks never leaves an
  // option that would take the next one as its value.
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
  // The trailing line ends go first, or rfind would find the last newline and the result would be
  // empty: "a\nfailed\n" becomes "a\nfailed", the newline is at 1 and substr(2) gives "failed".
  const std::string t = TrimRight(text, "\n\r ");
  const auto at = t.rfind('\n');
  return at == std::string::npos ? t : t.substr(at + 1);
}

}  // namespace

void MakeCaseBook(App& app) {
  CaseBookState& book = app.CaseBook;
  if (book.Job.Running()) {
    app.P.ShowMessage("A case book is being written: wait for it to finish.");
    return;
  }
  platform::CaseBookChoice initial = book.LastChoice;
  // The shown run's folder is offered only while the last answer holds no folder.
  if (initial.Folder.empty() && app.Shown.Any()) {
    initial.Folder = fs::path(app.Shown.Run()->Base).parent_path().string();
  }
  const auto choice = app.P.AskCaseBook(initial);
  if (!choice) {
    return;
  }
  // Kept before the folder is checked, so that after a mistyped folder the dialog opens with the
  // same entries.
  book.LastChoice = *choice;
  std::error_code ec;
  const fs::path folder(Trim(choice->Folder));
  if (folder.empty() || !fs::is_directory(folder, ec)) {
    app.P.ShowMessage("Case book: " +
                      (folder.empty() ? std::string("choose a folder of runs")
                                      : folder.string() + " is not a folder") +
                      ".");
    return;
  }
  const std::vector<std::string> args = CaseBookArguments(*choice);
  const std::string out = args[3];
  app.P.Main().SetProgressText("Writing the case book " + out + "...");
  const auto finished = [&app, out](const CaseBookState::Outcome& outcome) {
    // An open under way keeps its progress text.
    if (!app.Opening.Job.Running()) {
      app.P.Main().SetProgressText("");
    }
    app.P.ShowMessage(
        outcome.Ok ? "Wrote the case book " + out
                   : "The case book could not be written: " +
                         (outcome.Error.empty() ? std::string("no reason given") : outcome.Error));
  };
  book.Job.Start(
      app.P.Jobs(),
      [args, program = app.Tools.Companion](JobContext<NoNews>&) {
        CaseBookState::Outcome outcome;
        RunChildren(program, {args}, 1, nullptr,
                    [&outcome](std::size_t, const ChildOutcome& child) {
                      outcome.Ok = child.Ok;
                      outcome.Error = LastLine(child.Stderr);
                    });
        return outcome;
      },
      {},
      [&app, finished](CaseBookState::Outcome& outcome) {
        RunCommand(app, "CaseBookDone", [&] { finished(outcome); });
      },
      [&app, finished](std::exception_ptr error) {
        RunCommand(app, "CaseBookDone", [&] {
          CaseBookState::Outcome outcome;
          try {
            std::rethrow_exception(error);
          } catch (const std::exception& e) {
            outcome.Error = e.what();
          }
          finished(outcome);
        });
      });
}

}  // namespace vrd
