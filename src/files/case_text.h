// The case description of a run (its .TXT beside the .VRD): plain text shown line by line as the
// author wrote it, UTF-8 or the Windows code page older descriptions were written in.
#pragma once

#include <string>

#include "core/messages.h"

namespace vrd {

struct CaseText {
  // The description as UTF-8; when the file cannot be read, the line the case box shows
  // instead: "No case description: /runs/R12.TXT".
  std::string Text;
  bool Read = false;  // the file was read
};

// Reads runBase + ".TXT" (letter case of the extension not significant). A file that cannot be
// read is reported once ("Cannot open file /runs/R12.TXT", with the fault unless the file is
// simply missing) and gives the line that says so: a run opens without its description.
CaseText ReadCaseText(const std::string& runBase, Messages& messages);

// The first line of a description, without trailing blanks and without a leading "NAME: "
// (the run's own name, any letter case): the title a contents page or a table lists.
std::string CaseTitle(const std::string& text, const std::string& runName);

}  // namespace vrd
