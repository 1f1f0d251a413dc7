// The setup program's logic; see setup.h.
#include "setup/setup.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/regular_file.h"
#include "core/text.h"
#include "core/whole_file.h"

namespace vrd::setup {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int error) {
  return std::generic_category().message(error);
}

// Closes a file descriptor when the scope ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The whole file as bytes; returns why the open or a read failed ("" when it did not). Only a
// regular file is read: a FIFO under the read-me's name would otherwise block for ever.
std::string ReadWhole(const fs::path& path, std::string& bytes) {
  std::string fault;
  Descriptor fd(OpenRegularFd(path, fault));
  if (fd.Get() < 0) {
    return fault;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n == 0) {
      return {};
    }
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return ErrnoText(errno);  // EIO for a bad disk
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// A value of type string may hold any character but the control characters; tab, line feed
// and carriage return have escapes (\t, \n, \r), the others cannot be written at all.
bool IsWritableValue(std::string_view text) {
  if (!IsValidUtf8(text)) {
    return false;
  }
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7F) {
      return false;
    }
  }
  return true;
}

// The escapes of a string value in a desktop entry: "\\" for a backslash, "\n", "\t", "\r"
// for those controls. (A leading blank would need "\s", but every value written here starts
// with '/', '"' or a letter.)
std::string EscapeValue(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One argument of an Exec line, before the value's own escapes are applied: in double quotes,
// where '"', '`', '$' and '\' must each be preceded by a backslash; every '%' doubled, since a
// single one starts a field code (%f, %u, ...) that the launcher would replace.
std::string QuoteExecArgument(std::string_view arg) {
  std::string out = "\"";
  for (const char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      out += '\\';
    }
    if (c == '%') {
      out += '%';
    }
    out += c;
  }
  out += '"';
  return out;
}

// The value of XDG_DESKTOP_DIR on one line of user-dirs.dirs, with "$HOME" replaced by
// `home`; nothing when the line sets another name or its value is neither "$HOME..." nor an
// absolute path (the rules that the xdg-user-dirs tools write and readers accept).
std::optional<fs::path> DesktopLine(std::string_view line, const std::string& home) {
  constexpr std::string_view kKey = "XDG_DESKTOP_DIR";
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string_view::npos || line.compare(i, kKey.size(), kKey) != 0) {
    return {};
  }
  i = line.find_first_not_of(" \t", i + kKey.size());
  if (i == std::string_view::npos || line[i] != '=') {
    return {};
  }
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string_view::npos || line[i] != '"') {
    return {};
  }
  std::string value;
  bool closed = false;
  for (++i; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      value += line[++i];
    } else if (line[i] == '"') {
      closed = true;
      break;
    } else {
      value += line[i];
    }
  }
  if (!closed) {
    return {};
  }
  constexpr std::string_view kHome = "$HOME";
  if (value.compare(0, kHome.size(), kHome) == 0 &&
      (value.size() == kHome.size() || value[kHome.size()] == '/')) {
    return fs::path(home + value.substr(kHome.size()));
  }
  if (!value.empty() && value.front() == '/') {
    return fs::path(value);
  }
  return {};
}

}  // namespace

std::string SetupDirOf(const fs::path& programFile) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(programFile, ec);
  if (ec) {
    real = fs::absolute(programFile, ec);
  }
  std::string dir = real.parent_path().string();
  if (dir.empty() || dir.back() != '/') {
    dir += '/';
  }
  return dir;
}

Outcome<std::string> LoadReadMe(const std::string& setupDir) {
  Outcome<std::string> result;
  const fs::path file = setupDir + kReadMeFile;
  std::string bytes;
  if (std::string fault = ReadWhole(file, bytes); !fault.empty()) {
    result.fault = FileFault{file.string(), std::move(fault)};
    return result;
  }
  std::string_view in = bytes;
  if (in.substr(0, 3) == "\xEF\xBB\xBF") {
    in.remove_prefix(3);
  }
  std::string& text = result.value;
  text.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r') {
      text += '\n';
      if (i + 1 < in.size() && in[i + 1] == '\n') {
        ++i;
      }
    } else {
      text += in[i];
    }
  }
  return result;
}

std::string UserHome() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return home;
  }
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

fs::path DesktopDir(const std::string& home, const std::string& xdgConfigHome) {
  // A relative $XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
  const fs::path config = (!xdgConfigHome.empty() && xdgConfigHome.front() == '/')
                              ? fs::path(xdgConfigHome)
                              : fs::path(home) / ".config";
  std::optional<fs::path> desktop;
  // The file is shell syntax: a later assignment overrides an earlier one. A missing or
  // unreadable file leaves the default.
  std::string bytes;
  if (!ReadWhole(config / "user-dirs.dirs", bytes).empty()) {
    bytes.clear();
  }
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    if (auto d = DesktopLine(line, home)) {
      desktop = std::move(d);
    }
  }
  return desktop ? *desktop : fs::path(home) / "Desktop";
}

Outcome<fs::path> UserDesktopDir() {
  Outcome<fs::path> result;
  const std::string home = UserHome();
  if (home.empty()) {
    result.fault =
        FileFault{"$HOME", "not set, and the password database names no home folder for the user"};
    return result;
  }
  const char* config = std::getenv("XDG_CONFIG_HOME");
  result.value = DesktopDir(home, config != nullptr ? config : "");
  return result;
}

Outcome<std::string> DesktopEntryText(const std::string& setupDir) {
  assert(!setupDir.empty() && setupDir.front() == '/' && "SetupDir is an absolute folder");
  Outcome<std::string> result;
  if (!IsWritableValue(setupDir)) {
    result.fault = FileFault{setupDir,
                             "a desktop entry cannot hold this folder name (it is not UTF-8 or "
                             "holds control characters)"};
    return result;
  }
  // Exec is first quoted as a command-line argument, then escaped as any string value; a
  // backslash in the folder name therefore appears as four in the file.
  std::ostringstream entry;
  entry << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << kShortcutName << "\n"
        << "Comment=" << kShortcutComment << "\n"
        << "Exec=" << EscapeValue(QuoteExecArgument(setupDir + kViewerFile)) << "\n"
        << "Path=" << EscapeValue(setupDir) << "\n"
        << "Icon=" << EscapeValue(setupDir + kIconFile) << "\n";
  result.value = entry.str();
  return result;
}

std::optional<FileFault> WriteShortcut(const std::string& setupDir, const fs::path& desktopDir) {
  const Outcome<std::string> entry = DesktopEntryText(setupDir);
  if (!entry.Ok()) {
    return entry.fault;
  }

  std::error_code ec;
  fs::create_directories(desktopDir, ec);
  if (!ec && !fs::is_directory(desktopDir, ec)) {
    ec = std::make_error_code(std::errc::not_a_directory);
  }
  if (ec) {
    return FileFault{desktopDir.string(), ec.message()};
  }

  // The entry goes to a new file beside the shortcut and is renamed over it once complete, so
  // that a full disk or a crash never leaves a truncated shortcut behind. Desktops start only
  // entries that are marked executable.
  const fs::path shortcut = desktopDir / kShortcutFile;
  if (const auto why = WriteFileWhole(shortcut, entry.value, {.Mode = 0755, .Sync = true})) {
    return FileFault{shortcut.string(), *why};
  }
  return std::nullopt;
}

std::string FaultMessage(std::string_view whatFailed, const FileFault& fault) {
  return std::string(whatFailed) + "\n" + fault.file + ": " + fault.reason;
}

}  // namespace vrd::setup
