// vrdtool make-demo DIR: writes the delivered runs into DIR: the sample boats with their offset
// and slope tables, and for every run its run file, time history and case description. The
// same bytes on every call.
#include <iostream>

#include "common.h"
#include "demo/demo.h"

namespace vrd::tool {

namespace {

void MakeDemo(const std::string& dir) {
  const demo::DemoSet set = demo::MakeDemo(dir);
  std::uintmax_t total = 0;
  for (const demo::WrittenRun& r : set.Runs) {
    std::cout << r.Name << ": " << r.Steps << " steps, " << r.Bytes << " bytes\n";
    total += r.Bytes;
  }
  std::cout << "wrote " << set.Files.size() << " files (" << set.Runs.size() << " runs, " << total
            << " bytes of runs) into " << dir << "\n";
}

}  // namespace

void AddMakeDemoCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand("make-demo", "Write the delivered demo runs into a folder");
  auto dir = std::make_shared<std::string>();
  cmd->add_option("DIR", *dir, "folder to write into (created when missing)")->required();
  cmd->callback([dir] { MakeDemo(*dir); });
}

}  // namespace vrd::tool
