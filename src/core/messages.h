// The modal messages of the core ("AXB ERR", "PTH JT ERROR!57 12", ...). The viewer shows each
// in a box and waits for OK; vrdtool collects them. Within one command the same kind of message
// puts up at most kBoxesPerKind boxes, and one more box says how often it occurred beyond that,
// so a damaged file cannot bury the user under a million boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vrd {

class Messages;

// Every occurrence reported to a Messages, kept in order so that it can be reported again
// elsewhere: work done on a worker thread records its messages, and the user's thread shows them
// once the work is done, exactly as if the work had reported them there.
class MessageRecord {
 public:
  // Reports every recorded occurrence to `to`, in order; those of kind `skip` (when not empty)
  // are left out.
  void ReplayInto(Messages& to, std::string_view skip = {}) const;
  bool Empty() const { return entries_.empty(); }

 private:
  friend class Messages;
  struct Entry {
    std::string Kind;
    std::string Text;        // the occurrence's text (Report)
    std::uint64_t More = 0;  // or further occurrences whose texts were not kept (ReportMore)
  };
  std::vector<Entry> entries_;
};

class Messages {
 public:
  using ShowFn = std::function<void(const std::string& text)>;
  static constexpr int kBoxesPerKind = 3;

  Messages() = default;
  explicit Messages(ShowFn show) : show_(std::move(show)) {}
  // Records every occurrence into `record` (which must outlive this object) and shows nothing.
  explicit Messages(MessageRecord* record) : record_(record) {}

  // One occurrence. `kind` is the fixed text that identifies the message ("PTH JT ERROR!"),
  // `text` what is shown (with the numbers that vary). Every occurrence is logged when a log
  // is attached; at most kBoxesPerKind of each kind are shown per command.
  void Report(std::string_view kind, const std::string& text);
  void Report(const std::string& text) { Report(text, text); }
  // `n` further occurrences of `kind` whose texts were not kept: a pass over millions of steps
  // keeps the first kBoxesPerKind texts, reports them, then counts the rest here. Within a
  // command they join the count that the command's summary reports; outside a command, and in
  // the log, they are one line "<kind> occurred N more times".
  void ReportMore(std::string_view kind, std::uint64_t n);

  // A command (one Open, one scroll event, one timer tick) begins and ends. EndCommand shows,
  // for every kind that was cut short, "<kind> occurred N more times".
  void BeginCommand();
  void EndCommand();

  // Every occurrence's text, in order, when a log is attached (vrdtool keeps all of them).
  void AttachLog(std::vector<std::string>* log) { log_ = log; }
  // How many occurrences of any kind this command has seen.
  std::uint64_t CountThisCommand() const { return total_; }

 private:
  void Show(const std::string& text);

  ShowFn show_;
  MessageRecord* record_ = nullptr;
  std::vector<std::string>* log_ = nullptr;
  std::map<std::string, std::uint64_t, std::less<>> counts_;
  std::uint64_t total_ = 0;
  int depth_ = 0;
};

// A message on one line: its further lines (the file it concerns) follow its first in
// parentheses, "No file (/runs/R1.PTS)".
std::string MessageLine(const std::string& message);

// Opens a command for the lifetime of the object (commands may nest: only the outermost one
// counts and summarises).
class CommandScope {
 public:
  explicit CommandScope(Messages& m) : m_(m) { m_.BeginCommand(); }
  ~CommandScope() { m_.EndCommand(); }
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;

 private:
  Messages& m_;
};

}  // namespace vrd
