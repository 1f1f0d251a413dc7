// Message counting per command; see messages.h.
#include "core/messages.h"

#include "core/numbers.h"

namespace vrd {

std::string MessageLine(const std::string& message) {
  const auto newline = message.find('\n');
  if (newline == std::string::npos) {
    return message;
  }
  std::string rest = message.substr(newline + 1);
  for (char& c : rest) {
    c = c == '\n' ? ' ' : c;
  }
  return message.substr(0, newline) + " (" + rest + ")";
}

void Messages::Show(const std::string& text) {
  if (show_) {
    show_(text);
  }
}

void MessageRecord::ReplayInto(Messages& to, std::string_view skip) const {
  for (const Entry& e : entries_) {
    if (!skip.empty() && e.Kind == skip) {
      continue;
    }
    if (e.More > 0) {
      to.ReportMore(e.Kind, e.More);
    } else {
      to.Report(e.Kind, e.Text);
    }
  }
}

void Messages::Report(std::string_view kind, const std::string& text) {
  if (record_ != nullptr) {
    record_->entries_.push_back({std::string(kind), text, 0});
  }
  if (log_ != nullptr) {
    log_->push_back(text);
  }
  ++total_;
  auto it = counts_.find(kind);
  if (it == counts_.end()) {
    it = counts_.emplace(std::string(kind), 0).first;
  }
  const std::uint64_t n = ++it->second;
  // Outside any command (a direct call from a test or a tool) every occurrence is shown.
  if (depth_ == 0 || n <= static_cast<std::uint64_t>(kBoxesPerKind)) {
    Show(text);
  }
  if (depth_ == 0) {
    counts_.clear();
  }
}

void Messages::ReportMore(std::string_view kind, std::uint64_t n) {
  if (n == 0) {
    return;
  }
  if (record_ != nullptr) {
    record_->entries_.push_back({std::string(kind), {}, n});
  }
  const std::string summary = std::string(kind) + " occurred " + GroupThousands(n) + " more times";
  if (log_ != nullptr) {
    log_->push_back(summary);
  }
  total_ += n;
  if (depth_ == 0) {
    Show(summary);
    return;
  }
  // Within a command they join the count of their kind, which the summary at its end reports.
  auto it = counts_.find(kind);
  if (it == counts_.end()) {
    it = counts_.emplace(std::string(kind), 0).first;
  }
  it->second += n;
}

void Messages::BeginCommand() {
  if (depth_++ == 0) {
    counts_.clear();
    total_ = 0;
  }
}

void Messages::EndCommand() {
  if (depth_ == 0 || --depth_ > 0) {
    return;
  }
  // Move the counts out first: showing a box can run a nested event loop.
  auto counts = std::move(counts_);
  counts_.clear();
  for (const auto& [kind, n] : counts) {
    if (n > static_cast<std::uint64_t>(kBoxesPerKind)) {
      Show(kind + " occurred " + GroupThousands(n - kBoxesPerKind) + " more times");
    }
  }
}

}  // namespace vrd
