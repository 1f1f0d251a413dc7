// Fuzz target: the boat-file reader and the scene prepared from it, then frames of the
// prepared boat. Bytes after the 402 of the record (which the reader ignores) become the
// spline or slope-table file the boat names, so spline boats are prepared from a table too.
#include <cstddef>
#include <cstdint>

#include "files/data_files.h"
#include "files/names.h"
#include "harness.h"

using namespace vrd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  const std::string_view input = fuzz::AsText(data, size);
  const auto path = scratch.Write("B.BOT", input);
  static const fuzz::SampleScene sample = fuzz::MakeSampleScene(SeaState::Flat);

  Messages messages;
  fuzz::OurErrorsOnly([&] {
    BoatRecord boat = sample.Boat;
    ReadBoatFile(path, boat);
    const std::string table = FileNameOnly(SplineName(boat));
    if (input.size() > kBoatRecordSize && fuzz::CreatableName(table)) {
      scratch.Write(table, input.substr(kBoatRecordSize));
    }
    const RunScene scene =
        PrepareScene(sample.Run, boat, SplineSource{scratch.Folder(), table, "B.BOT"}, messages);
    fuzz::CheckStations(scene.Stations);
    fuzz::DrawPoses(scene.View(), messages);
  });
  return 0;
}
