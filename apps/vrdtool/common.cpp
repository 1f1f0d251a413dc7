// Helpers shared by vrdtool's commands; see common.h.
#include "common.h"

#include <algorithm>
#include <ostream>

#include "core/errors.h"
#include "core/numbers.h"
#include "files/names.h"

namespace vrd::tool {

MessageLog& ToolLog() {
  static MessageLog log;
  return log;
}

std::string Num(double v) {
  return ShortestText(v);
}

void PrintRecord(std::ostream& out, const std::string& title, const void* record,
                 std::span<const FieldInfo> fields) {
  out << title << "\n";
  for (const FieldInfo& f : fields) {
    out << "  " << f.name << " = ";
    if (IsTextField(f)) {
      out << '"' << FieldText(record, f) << '"';
    } else {
      out << FieldText(record, f);
      if (*f.unit != '\0') {
        out << " " << f.unit;
      }
    }
    out << "\n";
  }
}

LoadedRun LoadToolRun(const std::filesystem::path& vrd, MessageLog& log,
                      const LoadControl& control) {
  RequireFileOfKind(vrd, {".VRD"});
  try {
    return LoadRun(vrd, log.messages, control);
  } catch (const RunNotLoaded&) {
    throw ToolError("the run cannot be shown: " + vrd.string());
  } catch (const OldHistoryFormat&) {
    throw ToolError("the run cannot be shown: " + vrd.string());
  } catch (const FloatError& e) {
    // An arithmetic fault (the hull of a damaged boat, a track over an absurd time) names no
    // file of its own; the run it ended is named as a file's fault is: "<fault>: <file>".
    throw ToolError(std::string(e.what()) + ": " + vrd.string());
  }
}

}  // namespace vrd::tool
