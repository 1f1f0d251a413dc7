// Exporting a run as video, GIF or pictures; see exporter.h.
#include "export/qt/exporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include <QPainter>
#include <stdexcept>

#include "core/errors.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/text.h"
#include "export/output.h"
#include "export/png.h"
#include "export/yuv.h"
#include "files/history.h"
#include "run/stack.h"
#include "video/frame.h"
#include "video/playback.h"
#include "video/qt/image_canvas.h"
#include "video/render.h"

namespace vrd {

namespace {

void Check(const std::atomic<bool>* cancel) {
  if (cancel != nullptr && cancel->load()) {
    throw ExportCancelled("cancelled");
  }
}

// Writes `bytes` as the whole of a new file; ExportError naming the file and the reason (a full
// disk among them) when any part of it does not reach the file.
void WriteFile(const std::filesystem::path& path, const char* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw ExportError("cannot create " + path.string() + ": " + std::strerror(errno));
  }
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      const int e = n < 0 ? errno : ENOSPC;
      ::close(fd);
      throw ExportError("cannot write " + path.string() + ": " + std::strerror(e));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    throw ExportError("cannot write " + path.string() + ": " + std::strerror(errno));
  }
}

// The frames of a schedule, drawn one after the other exactly as the playback draws them: the
// first as a still frame (the step as the time bar shows it), every later one with the camera
// following the smoothed track from where the first stood. A frame showing the same step as the
// one before it is not drawn again.
class FrameMaker {
 public:
  // `name`, when not empty, is written in the frame as a panel of runs compared names its run.
  FrameMaker(const LoadedRun& run, int scale, std::string caption, std::string name,
             Messages& messages)
      : run_(run),
        messages_(messages),
        scene_(run.View()),
        canvas_(scale),
        scale_(scale),
        caption_(std::move(caption)),
        name_(std::move(name)) {}

  struct Shown {
    int JT = 0;
    double T = 0;  // s, the step's time
    const QImage* Image = nullptr;
    bool Repeated = false;  // the same picture as the frame before
  };

  Shown Draw(const FrameSchedule& schedule, std::int64_t k) {
    const int jt = StepOfFrame(run_.History.StepTimes, FrameTime(schedule, k));
    const TiltRule rule = k == 0 ? TiltRule::Still : TiltRule::Playback;
    const bool repeated = k > 0 && jt == jt_ && rule == rule_;
    if (!repeated) {
      Frame frame;
      if (k == 0) {
        frame = PrepareFrame(scene_, run_.History, jt, Camera{}, rule, messages_);
        camera_ = FollowFrom(run_.TrackX, frame);
      } else {
        frame = PrepareFrame(scene_, run_.History, jt, camera_, rule, messages_);
      }
      RenderPanel(frame, name_, canvas_, messages_);
      if (!caption_.empty()) {
        WriteCaption(frame.T);
      }
      jt_ = jt;
      rule_ = rule;
      t_ = frame.T;
    }
    return Shown{jt_, t_, caption_.empty() ? &canvas_.Image() : &captioned_, repeated};
  }

  // The caption at the foot of the picture: the run's name and the time of the step shown, in
  // white on a dark band so that it reads over sky, sea and hull alike.
  void WriteCaption(double t) {
    captioned_ = canvas_.Image().copy();
    QImage& image = captioned_;
    QPainter painter(&image);
    painter.setFont(FrameFont(scale_));
    const QString text = QString::fromStdString(caption_ + "   t = " + FormatFixed(t, 0, 3) + " s");
    const int pad = 3 * scale_;
    const QRect box = painter.fontMetrics().boundingRect(text).adjusted(-pad, -pad, pad, pad);
    const QRect at = box.translated(pad - box.left(), image.height() - pad - box.bottom());
    painter.fillRect(at, QColor(0, 0, 0, 160));
    painter.setPen(Qt::white);
    painter.drawText(at, Qt::AlignCenter, text);
  }

  int Width() const { return canvas_.Width(); }
  int Height() const { return canvas_.Height(); }

 private:
  const LoadedRun& run_;
  Messages& messages_;
  Scene scene_;
  ImageCanvas canvas_;
  Camera camera_;
  int scale_ = 1;
  std::string caption_;
  std::string name_;
  QImage captioned_;  // the canvas's picture with the caption written on it
  int jt_ = -1;
  TiltRule rule_ = TiltRule::Still;
  double t_ = 0;
};

// The frames of one run, or of runs compared stacked one above the other: each run's frame is
// drawn by a FrameMaker of its own, exactly as that run alone would be (with its name in its
// panel, and its caption), and the panels are copied into one picture. Every run shows its last
// step at or before the frame's time: its first until its start comes, its last once it ended.
class StackMaker {
 public:
  StackMaker(const std::vector<const LoadedRun*>& runs, int scale, const std::string& caption,
             Messages& messages) {
    const bool stacked = runs.size() > 1;
    makers_.reserve(runs.size());
    for (const LoadedRun* run : runs) {
      makers_.emplace_back(*run, scale, stacked && !caption.empty() ? run->Name : caption,
                           stacked ? run->Name : std::string(), messages);
    }
    if (stacked) {
      stacked_ =
          QImage(makers_.front().Width(),
                 makers_.front().Height() * static_cast<int>(makers_.size()), QImage::Format_RGB32);
      stacked_.fill(Qt::white);
    }
    shown_.resize(makers_.size());
  }

  struct Shown {
    const std::vector<FrameMaker::Shown>* Panels = nullptr;  // each run's step and time
    const QImage* Image = nullptr;
    bool Repeated = false;  // the same picture as the frame before
  };

  Shown Draw(const FrameSchedule& schedule, std::int64_t k) {
    bool repeated = true;
    for (std::size_t i = 0; i < makers_.size(); ++i) {
      shown_[i] = makers_[i].Draw(schedule, k);
      repeated = repeated && shown_[i].Repeated;
    }
    if (makers_.size() == 1) {
      return Shown{&shown_, shown_.front().Image, repeated};
    }
    if (!repeated) {
      QPainter painter(&stacked_);
      for (std::size_t i = 0; i < makers_.size(); ++i) {
        if (!shown_[i].Repeated) {
          painter.drawImage(0, static_cast<int>(i) * makers_[i].Height(), *shown_[i].Image);
        }
      }
    }
    return Shown{&shown_, &stacked_, repeated};
  }

  int Width() const { return makers_.front().Width(); }
  int Height() const { return makers_.front().Height() * static_cast<int>(makers_.size()); }

 private:
  std::vector<FrameMaker> makers_;
  std::vector<FrameMaker::Shown> shown_;
  QImage stacked_;  // the panels of runs compared, one above the other
};

// Frames of one pass over the schedule, each handed to `sink`, with progress counted from
// `doneBefore` of `total`.
template <typename Sink>
void Pass(const std::vector<const LoadedRun*>& runs, const FrameSchedule& schedule,
          const ExportOptions& o, int scale, Messages& messages, const std::atomic<bool>* cancel,
          const ExportProgressFn& progress, std::int64_t doneBefore, std::int64_t total,
          Sink&& sink) {
  StackMaker maker(runs, scale, o.Caption, messages);
  for (std::int64_t k = 0; k < schedule.Count; ++k) {
    Check(cancel);
    sink(k, maker.Draw(schedule, k));
    if (progress) {
      progress(doneBefore + k + 1, total);
    }
  }
}

// The header of frames.csv: "frame,JT,T" for a run alone; for runs stacked the frame's time,
// then the step and the step's time of each run ("frame,T,JT D01,T D01,JT D02,T D02").
std::string FramesCsvHeader(const std::vector<const LoadedRun*>& runs) {
  if (runs.size() == 1) {
    return "frame,JT,T\n";
  }
  std::string header = "frame,T";
  for (const LoadedRun* run : runs) {
    header += "," + CsvQuoted("JT " + run->Name) + "," + CsvQuoted("T " + run->Name);
  }
  return header + "\n";
}

// A line of frames.csv for frame k at time t.
std::string FramesCsvLine(std::int64_t k, double t, const std::vector<FrameMaker::Shown>& panels) {
  if (panels.size() == 1) {
    return std::to_string(k) + "," + std::to_string(panels.front().JT) + "," +
           ShortestText(panels.front().T) + "\n";
  }
  std::string line = std::to_string(k) + "," + ShortestText(t);
  for (const FrameMaker::Shown& p : panels) {
    line += "," + std::to_string(p.JT) + "," + ShortestText(p.T);
  }
  return line + "\n";
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const QImage& image) {
  const QImage rgb =
      image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  return EncodePngRgb32(rgb.constBits(), rgb.width(), rgb.height(),
                        static_cast<std::size_t>(rgb.bytesPerLine()));
}

ExportResult ExportRun(const LoadedRun& run, const ExportOptions& options,
                       const std::atomic<bool>* cancel, const ExportProgressFn& progress,
                       std::vector<std::string>& log) {
  return ExportRuns({&run}, options, cancel, progress, log);
}

ExportResult ExportRuns(const std::vector<const LoadedRun*>& runs, const ExportOptions& o,
                        const std::atomic<bool>* cancel, const ExportProgressFn& progress,
                        std::vector<std::string>& log) {
  if (o.Scale < 1 || o.Scale > kMaxExportScale) {
    throw std::invalid_argument("the scale must be a whole number from 1 to " +
                                std::to_string(kMaxExportScale) + ", not " +
                                std::to_string(o.Scale));
  }
  if (runs.empty() || runs.size() > kMostCompared) {
    throw std::invalid_argument("an export stacks 1 to " + std::to_string(kMostCompared) +
                                " runs, not " + std::to_string(runs.size()));
  }
  std::optional<std::filesystem::path> ffmpeg;
  if (o.Format != ExportFormat::Png) {
    ffmpeg = FindProgram("ffmpeg");
    if (!ffmpeg) {
      throw ExportError(kNoFfmpeg);
    }
  }

  Messages messages;
  messages.AttachLog(&log);
  for (const LoadedRun* run : runs) {
    const std::vector<double>& times = run->History.StepTimes;
    if (!run->History.HistoryOpen || times.empty() || run->TrackX.size() != times.size()) {
      throw std::invalid_argument("the run is not loaded whole: " + run->File.string());
    }
  }
  // A run alone is exported over its own steps; runs stacked over every time any of them has,
  // from the earliest first step to the latest last one.
  const std::vector<double>* span = &runs.front()->History.StepTimes;
  std::vector<double> ends;
  if (runs.size() > 1) {
    double first = span->front();
    double last = span->back();
    for (const LoadedRun* run : runs) {
      first = std::min(first, run->History.StepTimes.front());
      last = std::max(last, run->History.StepTimes.back());
    }
    ends = {first, last};
    span = &ends;
  }
  const FrameSchedule schedule = MakeSchedule(
      o.From.value_or(span->front()), o.To.value_or(span->back()), o.Fps, o.Multiplier, *span);
  const int scale = StackedScale(o.Scale, runs.size());

  const bool folder = o.Format == ExportFormat::Png;
  if (folder) {
    // The folders leading to it are made; the folder itself appears only when it is complete.
    const auto parent = std::filesystem::absolute(o.Out).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      throw ExportError("cannot create the folder " + parent.string() + ": " + ec.message());
    }
  }
  PendingOutput out(o.Out, folder ? PendingOutput::Kind::Folder : PendingOutput::Kind::File);
  const RawVideo raw{kFrameWidth * scale, kFrameHeight * scale * static_cast<int>(runs.size()),
                     o.Fps};

  switch (o.Format) {
    case ExportFormat::Png: {
      std::string csv = FramesCsvHeader(runs);
      PngEncoder png;
      const std::vector<std::uint8_t>* bytes = nullptr;
      Pass(runs, schedule, o, scale, messages, cancel, progress, 0, schedule.Count,
           [&](std::int64_t k, const StackMaker::Shown& f) {
             // A frame that repeats the one before it is the same file again.
             if (!f.Repeated || bytes == nullptr) {
               bytes = &png.Encode(f.Image->constBits(), f.Image->width(), f.Image->height(),
                                   static_cast<std::size_t>(f.Image->bytesPerLine()));
             }
             WriteFile(out.Temp() / FramePictureName(k),
                       reinterpret_cast<const char*>(bytes->data()), bytes->size());
             csv += FramesCsvLine(k, FrameTime(schedule, k), *f.Panels);
           });
      WriteFile(out.Temp() / "frames.csv", csv.data(), csv.size());
      break;
    }
    case ExportFormat::Mp4:
    case ExportFormat::WebM: {
      // The frames in the encoder's own 4:2:0 layout, converted here while ffmpeg encodes the
      // previous one: half the bytes through the pipe and no conversion in the encoder.
      RawVideo yuv = raw;
      yuv.Pixels = RawPixels::Yuv420p;
      EncoderProcess encoder(*ffmpeg, EncoderArgs(o.Format, yuv, out.Temp()));
      std::vector<std::uint8_t> frame;
      Pass(runs, schedule, o, scale, messages, cancel, progress, 0, schedule.Count,
           [&](std::int64_t, const StackMaker::Shown& f) {
             // A frame that repeats the one before it (the step did not change) is converted
             // once.
             if (!f.Repeated || frame.empty()) {
               Rgb32ToYuv420(f.Image->constBits(), f.Image->width(), f.Image->height(),
                             static_cast<std::size_t>(f.Image->bytesPerLine()), frame);
             }
             encoder.Write(frame.data(), frame.size(), cancel);
           });
      encoder.Finish();
      break;
    }
    case ExportFormat::Gif: {
      // Two passes over the same frames: the first makes one palette from all of them, the
      // second maps every frame onto it. The frames are drawn again rather than kept, so that
      // a long video needs no more memory than a short one.
      PendingOutput palette(
          out.Temp().parent_path() / (out.Target().filename().string() + ".palette.png"),
          PendingOutput::Kind::File);
      const std::int64_t total = 2 * schedule.Count;
      {
        EncoderProcess encoder(*ffmpeg, GifPaletteArgs(raw, palette.Temp()));
        Pass(runs, schedule, o, scale, messages, cancel, progress, 0, total,
             [&](std::int64_t, const StackMaker::Shown& f) {
               encoder.Write(f.Image->constBits(), static_cast<std::size_t>(f.Image->sizeInBytes()),
                             cancel);
             });
        encoder.Finish();
      }
      EncoderProcess encoder(*ffmpeg, GifArgs(raw, palette.Temp(), out.Temp()));
      Pass(runs, schedule, o, scale, messages, cancel, progress, schedule.Count, total,
           [&](std::int64_t, const StackMaker::Shown& f) {
             encoder.Write(f.Image->constBits(), static_cast<std::size_t>(f.Image->sizeInBytes()),
                           cancel);
           });
      encoder.Finish();
      break;
    }
  }
  Check(cancel);
  out.Commit(schedule.Count);
  return ExportResult{schedule.Count, out.Target(), StackedScaleNote(o.Scale, runs.size())};
}

}  // namespace vrd
