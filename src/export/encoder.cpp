// Video files through the ffmpeg program; see encoder.h.
#include "export/encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "core/numbers.h"
#include "core/text.h"
#include "export/process.h"

namespace vrd {

namespace {

// A path as ffmpeg's argument: absolute behind the "file:" protocol, so that neither a leading
// '-' nor a "name:" prefix in it can change what ffmpeg does with it.
}  // namespace

std::string FileArg(const std::filesystem::path& p) {
  return "file:" + std::filesystem::absolute(p).string();
}

namespace {

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

std::string ErrnoText(int e) {
  return std::strerror(e);
}

}  // namespace

ExportFormat FormatOfPath(const std::filesystem::path& out) {
  const std::string ext = Lower(out.extension().string());
  if (ext == ".mp4") {
    return ExportFormat::Mp4;
  }
  if (ext == ".webm") {
    return ExportFormat::WebM;
  }
  if (ext == ".gif") {
    return ExportFormat::Gif;
  }
  return ExportFormat::Png;
}

const char* FormatName(ExportFormat format) {
  switch (format) {
    case ExportFormat::Mp4:
      return "mp4";
    case ExportFormat::WebM:
      return "webm";
    case ExportFormat::Gif:
      return "gif";
    case ExportFormat::Png:
      return "png";
  }
  return "png";
}

std::string ExportProgressText(ExportFormat format, std::int64_t done, std::int64_t total) {
  const auto count = [](std::int64_t n) { return GroupThousands(static_cast<std::uint64_t>(n)); };
  if (format != ExportFormat::Gif || total <= 0) {
    return "Frame " + count(done) + " of " + count(total);
  }
  const std::int64_t frames = total / 2;
  if (done <= frames) {
    return "Choosing colours: frame " + count(done) + " of " + count(frames);
  }
  return "Frame " + count(done - frames) + " of " + count(frames);
}

std::optional<ExportFormat> FormatFromName(const std::string& name) {
  const std::string n = Lower(name);
  for (ExportFormat f :
       {ExportFormat::Mp4, ExportFormat::WebM, ExportFormat::Gif, ExportFormat::Png}) {
    if (n == FormatName(f)) {
      return f;
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> FindProgram(const std::string& name, const char* path) {
  const char* dirs = path != nullptr ? path : std::getenv("PATH");
  if (dirs == nullptr) {
    return std::nullopt;
  }
  std::string all(dirs);
  std::size_t start = 0;
  while (start <= all.size()) {
    const std::size_t end = std::min(all.find(':', start), all.size());
    // An empty entry of PATH means the current folder.
    const std::filesystem::path dir = end > start ? all.substr(start, end - start) : ".";
    const auto candidate = dir / name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return std::filesystem::absolute(candidate);
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::vector<std::string> RawInputArgs(const RawVideo& in) {
  return {"-f",          "rawvideo",
          "-pix_fmt",    in.Pixels == RawPixels::Yuv420p ? "yuv420p" : "bgr0",
          "-video_size", std::to_string(in.Width) + "x" + std::to_string(in.Height),
          "-framerate",  ShortestText(in.Fps),
          "-i",          "pipe:0"};
}

std::vector<std::string> EncoderLeadArgs() {
  // -xerror: ffmpeg ends with a failure status at its first error; without it, a file that
  // could not be written (a full disk) still ends with status 0.
  return {"-hide_banner", "-nostdin", "-loglevel", "error", "-xerror", "-y"};
}

std::vector<std::string> VideoCodecArgs(ExportFormat format) {
  switch (format) {
    case ExportFormat::Mp4:
      // H.264 in 4:2:0 with the index at the front: what browsers and slide shows play. The
      // "ultrafast" preset: the frames are line drawings on white, which it still keeps to
      // about 0.75 Mbit/s for a random sea at 620 x 300, and it costs the encoder about half
      // the time "superfast" does (a file a third larger); the export is limited by the encoder.
      // One encoder thread per core rather than x264's default of one and a half: the frames
      // are drawn on a core of the same machine, and the surplus threads only take turns with
      // the drawing (about 15 % of the export's time on two cores). The output is the same.
      return {"-c:v",      "libx264",
              "-preset",   "ultrafast",
              "-crf",      "20",
              "-threads",  std::to_string(std::max(1U, std::thread::hardware_concurrency())),
              "-pix_fmt",  "yuv420p",
              "-movflags", "+faststart",
              "-f",        "mp4"};
    case ExportFormat::WebM:
      return {"-c:v",      "libvpx-vp9", "-crf",      "32",  "-b:v",    "0",
              "-deadline", "realtime",   "-cpu-used", "8",   "-row-mt", "1",
              "-pix_fmt",  "yuv420p",    "-f",        "webm"};
    case ExportFormat::Gif:
    case ExportFormat::Png:
      break;
  }
  throw std::invalid_argument(std::string("no single-pass encoder for ") + FormatName(format));
}

std::vector<std::string> EncoderArgs(ExportFormat format, const RawVideo& in,
                                     const std::filesystem::path& output) {
  std::vector<std::string> args = EncoderLeadArgs();
  Append(args, RawInputArgs(in));
  Append(args, VideoCodecArgs(format));
  args.push_back(FileArg(output));
  return args;
}

std::vector<std::string> GifPaletteArgs(const RawVideo& in, const std::filesystem::path& palette) {
  std::vector<std::string> args = EncoderLeadArgs();
  Append(args, RawInputArgs(in));
  // One palette for the whole video from every pixel of every frame: the few colours of the
  // drawing and the text's edge shades all get an entry of their own.
  Append(args, {"-vf", "palettegen=max_colors=256:stats_mode=full:reserve_transparent=0",
                "-frames:v", "1", "-update", "1", "-f", "image2", "-c:v", "png"});
  args.push_back(FileArg(palette));
  return args;
}

std::vector<std::string> GifArgs(const RawVideo& in, const std::filesystem::path& palette,
                                 const std::filesystem::path& output) {
  std::vector<std::string> args = EncoderLeadArgs();
  Append(args, RawInputArgs(in));
  Append(args, {"-i", FileArg(palette)});
  // No dithering: the lines keep clean colours and unchanged areas stay unchanged between
  // frames, which keeps the file small.
  Append(args, {"-lavfi", "[0:v][1:v]paletteuse=dither=none", "-f", "gif"});
  args.push_back(FileArg(output));
  return args;
}

EncoderProcess::EncoderProcess(const std::filesystem::path& program,
                               const std::vector<std::string>& args)
    : program_(program.filename().string()) {
  // A write to an encoder that has ended must come back as EPIPE, not end this process (which
  // would leave the temporary output behind).
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old {};
  if (::sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
    ::sigaction(SIGPIPE, &ignore, nullptr);
  }

  int pipeFds[2] = {-1, -1};
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    throw ExportError("cannot make a pipe to " + program_ + ": " + ErrnoText(errno));
  }
  // A pipe of 1 MiB (where allowed) holds a whole frame, so that drawing the next frame and
  // encoding this one overlap.
  ::fcntl(pipeFds[1], F_SETPIPE_SZ, 1 << 20);
  stderr_ = ::memfd_create("encoder-stderr", MFD_CLOEXEC);
  if (stderr_ < 0) {
    const int e = errno;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    throw ExportError("cannot keep the output of " + program_ + ": " + ErrnoText(e));
  }

  std::vector<std::string> argv;
  argv.push_back(program_);
  argv.insert(argv.end(), args.begin(), args.end());
  int rc = 0;
  try {
    pid_ = SpawnProcess(program, argv, SpawnOptions{pipeFds[0], -1, stderr_, true});
  } catch (const std::system_error& e) {
    rc = e.code().value();
  }
  ::close(pipeFds[0]);
  if (rc != 0) {
    ::close(pipeFds[1]);
    ::close(stderr_);
    pid_ = -1;
    throw ExportError("cannot start " + program.string() + ": " + ErrnoText(rc));
  }
  input_ = pipeFds[1];
}

EncoderProcess::~EncoderProcess() {
  if (pid_ > 0) {
    Kill();
  }
  if (input_ >= 0) {
    ::close(input_);
  }
  if (stderr_ >= 0) {
    ::close(stderr_);
  }
}

void EncoderProcess::Write(const void* data, std::size_t size, const std::atomic<bool>* cancel) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    if (cancel != nullptr && cancel->load()) {
      throw ExportCancelled("cancelled");
    }
    const ssize_t n = ::write(input_, p, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;  // the cancel flag is looked at again above
      }
      if (errno == EPIPE) {
        Failed();  // the encoder has stopped reading: say why
      }
      throw ExportError("cannot write to " + program_ + ": " + ErrnoText(errno));
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

void EncoderProcess::Finish() {
  ::close(input_);
  input_ = -1;
  Wait();
  // At log level "error" ffmpeg says nothing unless something went wrong: a line on its
  // standard error fails the export even when its exit status does not.
  if (!(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) || !StderrTail().empty()) {
    Failed();
  }
}

void EncoderProcess::Kill() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
}

void EncoderProcess::Wait() {
  if (pid_ <= 0) {
    return;
  }
  while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

void EncoderProcess::Failed() {
  if (input_ >= 0) {
    ::close(input_);
    input_ = -1;
  }
  Wait();
  std::string what = program_;
  if (WIFSIGNALED(status_)) {
    what += " was stopped by signal " + std::to_string(WTERMSIG(status_));
  } else if (WIFEXITED(status_) && WEXITSTATUS(status_) != 0) {
    what += " failed with exit status " + std::to_string(WEXITSTATUS(status_));
  } else if (WIFEXITED(status_)) {
    what += " reported an error";
  } else {
    what += " ended early";
  }
  const std::string tail = StderrTail();
  if (!tail.empty()) {
    what += ": " + tail;
  }
  throw ExportError(what);
}

std::string EncoderProcess::StderrTail() const {
  // The last non-empty line the encoder wrote: ffmpeg ends with the reason it stopped.
  const off_t size = ::lseek(stderr_, 0, SEEK_END);
  if (size <= 0) {
    return {};
  }
  const off_t from = std::max<off_t>(0, size - 4096);
  std::string text(static_cast<std::size_t>(size - from), '\0');
  const ssize_t n = ::pread(stderr_, text.data(), text.size(), from);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  const auto nl = text.find_last_of('\n');
  return nl == std::string::npos ? text : text.substr(nl + 1);
}

}  // namespace vrd
