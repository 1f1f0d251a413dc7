// Fuzz target: the run-file reader (both layouts), the sea set-up and the run constants it
// feeds, and frames of the sample boat drawn in the fuzzed run's sea.
#include <cstddef>
#include <cstdint>

#include "files/data_files.h"
#include "files/names.h"
#include "harness.h"

using namespace vrd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  const auto path = scratch.Write("R.VRD", fuzz::AsText(data, size));
  static const fuzz::SampleScene sample = fuzz::MakeSampleScene();

  fuzz::SampleScene scene = sample;
  Messages messages;
  fuzz::OurErrorsOnly([&] {
    ReadRunFile(path, scene.Run);
    // The boat file name as the open uses it: never a path.
    const std::string name = FileNameOnly(BoatFileName(scene.Run));
    if (name.find_first_of("\\/:") != std::string::npos) {
      fuzz::Fail("FileNameOnly left a separator in \"" + name + "\"");
    }
    SetUpSea(scene.Run, scene.Sea, messages);
    DeriveRunConstants(scene.Boat, scene.Run, scene.Hull);
    fuzz::DrawPoses(scene.View(), messages);
  });
  return 0;
}
