// vrdtool: the command-line companion of the viewer, on the same core. Every failure is one
// line on stderr naming the file and the fault, with exit status 1; a command line that cannot
// be understood is one line naming what was wrong, with exit status 2.
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>

#include "common.h"

namespace {

// The exit status of a command line that cannot be understood (as the shell's own tools use it).
constexpr int kUsageError = 2;

// What was wrong with the command line, on one line: the command it concerns and the reason
// ("stats: RUN is required"), or, when no command was recognised, what stood in its place ("foo
// is not a command", "unknown option --nosuch").
std::string UsageProblem(const CLI::App& app, std::string reason) {
  const std::vector<CLI::App*> commands = app.get_subcommands();
  if (commands.empty()) {
    const std::vector<std::string> rest = app.remaining();
    if (rest.empty()) {
      return "no command given";
    }
    const std::string& word = rest.front();
    return word.rfind('-', 0) == 0 ? "unknown option " + word : word + " is not a command";
  }
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return commands.front()->get_name() + ": " + reason;
}

int UsageFailure(const CLI::App& app, const std::string& reason) {
  std::cerr << "vrdtool: " << UsageProblem(app, reason) << "; see vrdtool --help\n";
  return kUsageError;
}

int Run(int argc, char** argv) {
  CLI::App app{"vrdtool: inspect, export and render planing-boat simulation runs", "vrdtool"};
  app.set_version_flag("--version", std::string("VRDView2 ") + VRD_VERSION);
  app.require_subcommand(1);
  vrd::tool::AddInfoCommand(app);
  vrd::tool::AddFrameCommand(app);
  vrd::tool::AddRenderCommand(app);
  vrd::tool::AddExportCommand(app);
  vrd::tool::AddStationsCommand(app);
  vrd::tool::AddSeaCommand(app);
  vrd::tool::AddTrackCommand(app);
  vrd::tool::AddHistoryCommand(app);
  vrd::tool::AddStatsCommand(app);
  vrd::tool::AddSpectraCommand(app);
  vrd::tool::AddMakeDemoCommand(app);
  vrd::tool::AddCaseBookCommand(app);
  vrd::tool::AddSeriesCommand(app);
  vrd::tool::AddCompareCommand(app);
  vrd::tool::AddLimitsCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      return app.exit(e);  // --help, --version: their text on stdout
    }
    return UsageFailure(app, e.what());
  } catch (const vrd::tool::UsageError& e) {
    return UsageFailure(app, e.what());
  } catch (const std::exception& e) {
    for (const std::string& message : vrd::tool::ToolLog().log) {
      std::cerr << "vrdtool: message: " << vrd::MessageLine(message) << "\n";
    }
    std::cerr << "vrdtool: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (...) {
    // Only writing the failure itself can fail here (stderr gone, out of memory).
    return 1;
  }
}
