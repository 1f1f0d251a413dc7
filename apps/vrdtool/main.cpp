// vrdtool: the command-line companion of the viewer, on the same core. Every failure is one
// line on stderr naming the file and the fault, with exit status 1; a usage error that the
// command finds (a criterion that cannot be read) is one line too, with exit status 2.
#include <exception>
#include <iostream>

#include "common.h"

namespace {

int Run(int argc, char** argv) {
  CLI::App app{"vrdtool: inspect, export and render planing-boat simulation runs"};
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
    return app.exit(e);
  } catch (const vrd::tool::UsageError& e) {
    std::cerr << "vrdtool: " << e.what() << "\n";
    return 2;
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
