// The case description; see case_text.h.
#include "files/case_text.h"

#include "core/errors.h"
#include "core/regular_file.h"
#include "core/text.h"
#include "files/names.h"

namespace vrd {

// Turns a run's description file into text for display and takes a one-line title from such text.
// Text is filled whether or not the file could be read, so Read alone tells the two cases apart.
CaseText ReadCaseText(const std::string& runBase, Messages& messages) {
  const auto path = ResolvePath(runBase + ".TXT");
  try {
    return CaseText{TextAsUtf8(ReadWholeFile(path)), true};
  } catch (const InOutError& e) {
    const std::string why = e.Fault() == kFileNotFound ? "" : " (" + e.Fault() + ")";
    const std::string full = FullPath(path);
    messages.Report("Cannot open file", "Cannot open file " + full + why);
    return CaseText{"No case description: " + full + why, false};
  }
}

std::string CaseTitle(const std::string& text, const std::string& runName) {
  std::string first = TrimRight(text.substr(0, text.find('\n')), " \r\t");
  const std::string prefix = runName + ": ";
  // With runName R12, "r12: Calm water" becomes "Calm water"; a line shorter than the prefix
  // cannot match.
  if (Upper(first.substr(0, prefix.size())) == Upper(prefix)) {
    first = first.substr(prefix.size());
  }
  return first;
}

}  // namespace vrd
