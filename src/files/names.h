// File names: the bare name of a path stored inside a data file, the base name of a run, the
// spline file's name, and the look-up of a name whose letter case differs on disk.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "files/records.h"

namespace vrd {

// The part of a path after its last '\', '/' or ':' (the whole text when it has none). Names
// stored inside data files are reduced to this before they are opened, so that a data file can
// never make the viewer read outside the run's folder.
std::string FileNameOnly(std::string_view path);

// The chosen run file's path without its extension: "/runs/R12.VRD" -> "/runs/R12". The full
// path is kept however long it is.
std::string RunBase(std::string_view runFilePath);

// The SplineFile field of a boat record without its trailing blanks.
std::string SplineName(const BoatRecord& boat);

// The BoatFile field of a run record as text.
std::string BoatFileName(const RunParams& run);

// `folder`/`name` when that file exists; otherwise the one entry of `folder` whose name equals
// `name` but for letter case (the data files are written with capital extensions on a system
// that ignores case). When neither exists, `folder`/`name` is returned unchanged so that the
// caller's error names the file it looked for.
std::filesystem::path ResolveName(const std::filesystem::path& folder, std::string_view name);

// ResolveName for a full path: its folder and its file name.
std::filesystem::path ResolvePath(const std::filesystem::path& path);

// Checks a file that a user named (a command's argument, a call's) before anything is read from
// it or beside it: its extension is one of `extensions` (capitals, ".VRD"; the file's in any
// letter case) and the file exists (ResolvePath). Raises InOutError naming `file` as it was
// given: "not a .VRD or .PTS file: D02SINE.TXT", or "File not found: NOPE.VRD" (rather than
// naming a file derived from it, such as its time history).
void RequireFileOfKind(const std::filesystem::path& file,
                       std::initializer_list<std::string_view> extensions);

}  // namespace vrd
