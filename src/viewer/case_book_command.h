// File > Case Book...: the case book of a folder of runs, written by the command-line companion
// in a process of its own while the viewer goes on (drawing the book's pages needs the thread
// that draws the windows); a message says where it went, or why it could not be written.
#pragma once

#include <string>
#include <vector>

#include "viewer/app.h"

namespace vrd {

// The companion's arguments for `choice` (argv[0] included): case-book FOLDER OUT, then the
// cover's fields that are given. OUT is FOLDER/Cases.pdf when the choice leaves it empty, and a
// relative OUT is taken in FOLDER.
std::vector<std::string> CaseBookArguments(const platform::CaseBookChoice& choice);

// The menu command: asks for the folder and the cover, then writes the book in the background.
void MakeCaseBook(App& app);

}  // namespace vrd
