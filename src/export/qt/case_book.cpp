// The case book on QPdfWriter; see case_book.h. Every page is A4, laid out in millimetres: portrait
// but for the runs table, which is landscape; the frames are the renderer's polylines and text
// replayed onto the page, the plots (and the response to the wave) are QCustomPlots drawn onto
// the page, so nothing is a bitmap.
#include "export/qt/case_book.h"

#include <qcustomplot.h>
#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPicture>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "analysis/figures.h"
#include "analysis/limits.h"
#include "analysis/run_inputs.h"
#include "analysis/run_plots.h"
#include "analysis/run_spectra.h"
#include "analysis/series.h"
#include "analysis/stats.h"
#include "core/numbers.h"
#include "core/text.h"
#include "export/encoder.h"
#include "export/output.h"
#include "export/qt/limits_figure.h"
#include "export/qt/plot_figure.h"
#include "export/qt/response_figure.h"
#include "files/case_text.h"
#include "files/names.h"
#include "hull/hull.h"
#include "run/run.h"
#include "video/frame.h"
#include "video/qt/image_canvas.h"
#include "video/qt/qt_text.h"
#include "video/render.h"

namespace vrd {

namespace {

namespace fs = std::filesystem;

// Page geometry, mm.
constexpr double kPageWidth = 210;
constexpr double kPageHeight = 297;
constexpr double kMargin = 18;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
// The runs table's page lies in landscape.
constexpr double kWidePageWidth = kPageHeight;
constexpr double kWidePageHeight = kPageWidth;
// The PDF's coordinates are in units of a 96 dpi screen's pixels (as reals, so nothing is
// rounded to them): the plots' fonts, given in points, then keep the size they have in the
// plots window relative to its pixels when the plots are scaled onto the page.
constexpr int kDotsPerInch = 96;
// The frames are drawn from a canvas of this many times the frame's 620 x 300 pixels, so that
// the polylines' corners lie on a grid four times finer than the video window's.
constexpr double kFrameScale = 4;
// The plots are laid out as the plots window would be at this size in pixels, then drawn into
// the page's width: the fonts and lines keep the proportions of the window.
constexpr int kPlotsWidthPx = 760;
constexpr int kPlotsHeightPx = 600;

// A figure as the statistics show it: a value that rounds to zero has no minus sign.
std::string Fix(double v, int decimals) {
  return FixedFigure(v, decimals);
}

// The date (UTC, yyyy-MM-dd) of the newest of the runs' files: run file, time history, case
// description. Empty when none has a date.
std::string NewestRunDate(const std::vector<fs::path>& runs) {
  QDateTime newest;
  for (const fs::path& vrd : runs) {
    const std::string base = RunBase(vrd.string());
    for (const char* ext : {".VRD", ".PTS", ".TXT"}) {
      const QFileInfo info(Q(ResolvePath(base + ext).string()));
      if (info.exists() && (!newest.isValid() || info.lastModified() > newest)) {
        newest = info.lastModified();
      }
    }
  }
  return newest.isValid() ? newest.toUTC().toString("yyyy-MM-dd").toStdString() : std::string();
}

// The case description as the viewer shows it, line by line (its own line breaks are the
// author's layout); the page wraps only lines wider than itself.
// The case description below its title: the first line, which the title is taken from
// (CaseTitle), is not printed twice.
QString CaseLines(const std::string& text) {
  QString t = Q(text);
  t.remove('\r');
  t = t.trimmed();
  const qsizetype end = t.indexOf('\n');
  return end < 0 ? QString() : t.mid(end + 1).trimmed();
}

// A unit as typeset: the power after "^" raised ("m/s^1.75" is m/s with 1.75 as a superscript).
QString UnitHtml(const std::string& unit) {
  const auto caret = unit.find('^');
  const QString base = Q(unit.substr(0, caret)).toHtmlEscaped();
  return caret == std::string::npos
             ? base
             : base + "<sup>" + Q(unit.substr(caret + 1)).toHtmlEscaped() + "</sup>";
}

std::string HullFormText(HullForm form) {
  switch (form) {
    case HullForm::ProfileAPlan:
      return "chine profile A, plan-form breadth";
    case HullForm::ProfileBPlan:
      return "chine profile B, plan-form breadth";
    case HullForm::Prismatic:
      return "prismatic (the same section everywhere)";
    case HullForm::Deadrise:
      return "plan-form breadth, chine from the deadrise angle";
    case HullForm::ProfileADeadrise:
      return "chine profile A, breadth from the deadrise angle";
    case HullForm::ProfileBDeadrise:
      return "chine profile B, breadth from the deadrise angle";
    case HullForm::Spline:
      return "spline hull from its offset table";
  }
  return "";
}

// The sea of a run as one line: its kind, height and length or significant height and
// components.
std::string SeaText(const RunParams& run) {
  const double height = run.WHHS, steepness = run.WSteep;
  const std::string length =
      steepness > 0 ? ", length " + Fix(height / steepness, 0) + " ft" : std::string();
  switch (static_cast<SeaState>(run.Waves)) {
    case SeaState::Flat:
      return "flat water";
    case SeaState::Random:
      return "random sea of " + std::to_string(run.RWvN) + " components, significant height " +
             Fix(height, 2) + " ft" + length;
    case SeaState::Sinusoid:
      return "sinusoidal waves, height " + Fix(height, 2) + " ft" + length;
    case SeaState::Gerstner:
      return "trochoidal (Gerstner) waves, height " + Fix(height, 2) + " ft" + length;
    case SeaState::Stokes:
      return "Stokes waves of " + std::to_string(run.Stokes) + " terms, height " + Fix(height, 2) +
             " ft" + length;
  }
  return "sea state " + std::to_string(run.Waves);
}

// A run opened for its pages, with everything its pages show.
struct RunPages {
  std::string Name;
  std::string Title;
  std::string CaseText;
  std::vector<std::pair<std::string, std::string>> Parameters;
  std::vector<FigureLine> Stats;
  struct Shot {
    std::string Caption;
    ImageCanvas Canvas{kFrameScale};
  };
  std::vector<Shot> Frames;
  RunCurves Curves;
  std::span<const double> Times;      // of the loaded run, which outlives the pages
  SeriesRow Row;                      // the run's line of the runs table
  std::optional<RunSpectra> Spectra;  // of a run in a seaway: its response page
  std::int64_t SpectraSteps = 0;      // steps the spectra were made of
  bool SpectraResampled = false;      // those steps were uneven and were resampled
};

void Gather(const LoadedRun& run, RunInputs& inputs, Messages& messages, RunPages& p) {
  p.Name = run.Name;
  p.CaseText = run.CaseText;
  p.Title = CaseTitle(p.CaseText, p.Name);
  const std::vector<double>& times = run.History.StepTimes;
  const int last = run.LastStep();

  // The statistics and spectra of the whole run from the load's own pass: the "Spectral" group
  // beside the statistics and, in a seaway, the response to the wave on a page of its own. The
  // series of a long run is large: it goes once its figures are in.
  WholeRunAnalysis whole = WholeRunFigures(run, inputs, messages);
  RunFigures& figures = whole.Figures;
  RangeSpectra& spectra = whole.Spectra;
  const RunStats& stats = figures.Stats;
  p.Stats = FigureLines(figures, FigureTableOptions{.Output = kStatsOutput, .Range = true});
  if (!run.Scene.Sea.Flat && spectra.Spectra && spectra.Spectra->Response) {
    p.Spectra = std::move(spectra.Spectra);
    p.SpectraSteps = spectra.Steps;
    p.SpectraResampled = spectra.Resampled;
  }

  const BoatRecord& b = run.Scene.Boat;
  const RunParams& r = run.Params;
  const HullForm form = HullFormOf(b);
  std::string hull = "type " + std::to_string(b.HullType) + ": " + HullFormText(form);
  if (form == HullForm::Spline || b.SlopeTables != 0) {
    hull += form == HullForm::Spline ? " " : ", slope table ";
    hull += run.SplineName;
  }
  const double duration = times.back() - times.front();
  const std::string speed = Fix(stats.SpeedKt.Min, 1) + " to " + Fix(stats.SpeedKt.Max, 1) + " kt";
  std::string sea = SeaText(r);
  if (r.TankT != 0) {
    sea += " (towing tank)";
  }
  p.Parameters = {
      {"Boat file", BoatFileName(r)},
      {"Hull", hull},
      {"Length, beam", Fix(b.Length, 2) + " ft, chine beam " + Fix(b.Beam, 2) + " ft"},
      {"Weight, LCG",
       GroupThousands(static_cast<std::uint64_t>(std::max(0.0, std::round(double{b.Weight})))) +
           " lb, " + Fix(b.LCG, 2) + " ft aft of the bow"},
      {"Sea", sea},
      {"Direction", static_cast<SeaState>(r.Waves) == SeaState::Flat
                        ? std::string("-")
                        : (r.Head != 0 ? "head seas" : "following seas")},
      {"Speed", speed},
      {"Duration",
       Fix(duration, 3) + " s (" + Fix(times.front(), 3) + " to " + Fix(times.back(), 3) + " s)"},
      {"Steps", GroupThousands(static_cast<std::uint64_t>(times.size()))},
      {"Time step", last > 0 ? Fix(duration / last, 4) + " s" : std::string("-")},
  };

  // Start, a third, two thirds, and the end or the highest impact.
  struct Pick {
    int jt;
    std::string what;
  };
  std::vector<Pick> picks{{0, "Start"},
                          {static_cast<int>(std::int64_t{last} / 3), "One third"},
                          {static_cast<int>(2 * std::int64_t{last} / 3), "Two thirds"}};
  const auto& peaks = stats.Impacts.Peaks;
  const auto highest =
      std::max_element(peaks.begin(), peaks.end(),
                       [](const Impact& a, const Impact& c) { return a.PeakG < c.PeakG; });
  if (highest != peaks.end()) {
    picks.push_back(
        {static_cast<int>(highest->Step), "Highest impact, " + Fix(highest->PeakG, 3) + " g"});
  } else {
    picks.push_back({last, "End"});
  }
  const Scene scene = run.View();
  for (const Pick& pick : picks) {
    CommandScope command(messages);
    const Frame frame =
        PrepareFrame(scene, run.History, pick.jt, Camera{}, TiltRule::Still, messages);
    RunPages::Shot& shot = p.Frames.emplace_back();
    shot.Caption = pick.what + ": step " + std::to_string(frame.JT) + ", " + Fix(frame.T, 3) + " s";
    RenderFrame(frame, shot.Canvas, messages);
  }
  p.Curves = std::move(*inputs.Curves);
  p.Times = times;
  p.Row = SeriesRowOf(run, std::move(figures));
}

// Drawing on a page, in mm from its top-left corner, with a painter whose device has 96 dots per
// inch: the PDF writer itself, or a picture of a page that is drawn into the PDF later.
class Page {
 public:
  explicit Page(QCPPainter& painter) : painter_(painter) {
    // Lines and text stay vectors; cosmetic pens keep their width at any zoom.
    painter_.setMode(QCPPainter::pmVectorized);
    painter_.setMode(QCPPainter::pmNoCaching);
    painter_.setRenderHint(QPainter::Antialiasing, true);
  }

  static double Dots(double mm) { return mm * kDotsPerInch / 25.4; }
  QRectF Rect(double x, double y, double w, double h) const {
    return QRectF(Dots(x), Dots(y), Dots(w), Dots(h));
  }
  QFont Font(double points, bool bold = false) const {
    QFont f("Liberation Sans");
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
  }

  // Text wrapped into a column of width w at (x, y); returns the height used, mm.
  double Text(double x, double y, double w, const QString& text, const QFont& font,
              int flags = Qt::AlignLeft) {
    painter_.setFont(font);
    painter_.setPen(Qt::black);
    const QRectF bounds =
        painter_.boundingRect(Rect(x, y, w, 1000), flags | Qt::TextWordWrap, text);
    painter_.drawText(bounds, flags | Qt::TextWordWrap, text);
    return bounds.height() * 25.4 / kDotsPerInch;
  }

  // Rich text (a unit with a superscript) in a column of width w at (x, y); returns the height
  // used, mm.
  double Html(double x, double y, double w, const QString& html, const QFont& font) {
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font);
    doc.setTextWidth(Dots(w));
    doc.setHtml(html);
    painter_.save();
    painter_.translate(Dots(x), Dots(y));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter_, context);
    painter_.restore();
    return doc.size().height() * 25.4 / kDotsPerInch;
  }

  // `font` made smaller, if need be, until every word of `text` fits in `w` mm: a heading
  // narrower than its longest word would run into the next column.
  QFont FittingFont(const QString& text, QFont font, double w) const {
    const auto widest = [&](const QFont& f) {
      const QFontMetricsF m(f, painter_.device());
      double widest = 0;
      for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        widest = std::max(widest, m.horizontalAdvance(word));
      }
      return widest;
    };
    while (widest(font) > Dots(w) && font.pointSizeF() > 4.0) {
      font.setPointSizeF(font.pointSizeF() - 0.25);
    }
    return font;
  }

  void Line(double x0, double y0, double x1, double y1, double widthMm = 0.2) {
    painter_.setPen(QPen(Qt::black, Dots(widthMm)));
    painter_.drawLine(QPointF(Dots(x0), Dots(y0)), QPointF(Dots(x1), Dots(y1)));
  }

  // The footer of page `number` (of a page `width` x `height` mm).
  void Footer(const std::string& left, int number, double width = kPageWidth,
              double height = kPageHeight) {
    const double content = width - 2 * kMargin;
    Line(kMargin, height - 12, width - kMargin, height - 12, 0.1);
    Text(kMargin, height - 11, content / 2, Q(left), Font(7.5));
    Text(width / 2, height - 11, content / 2, Q("page " + std::to_string(number)), Font(7.5),
         Qt::AlignRight);
  }

  // `text` in at most `lines` lines of `w` mm in `font`, broken between words (within a word
  // when one is wider than a line), with an ellipsis where the last line was cut.
  QString Elided(const QString& text, const QFont& font, double w, int lines = 1) const {
    const QFontMetricsF metrics(font, painter_.device());
    QString rest = text.simplified();
    QStringList out;
    while (static_cast<int>(out.size()) + 1 < lines && metrics.horizontalAdvance(rest) > Dots(w)) {
      // The longest start of `rest` that fits, up to a blank when there is one.
      int fit = 0;
      while (fit < rest.size() && metrics.horizontalAdvance(rest.left(fit + 1)) <= Dots(w)) {
        ++fit;
      }
      const int blank = rest.lastIndexOf(' ', fit);
      const int cut = blank > 0 ? blank : std::max(fit, 1);
      out << rest.left(cut);
      rest = rest.mid(cut).trimmed();
    }
    out << metrics.elidedText(rest, Qt::ElideRight, Dots(w));
    return out.join('\n');
  }

  // A light band behind a line of a table.
  void Shade(double x, double y, double w, double h) {
    painter_.fillRect(Rect(x, y, w, h), QColor(238, 238, 238));
  }

  // A frame canvas replayed into the rectangle at (x, y), w wide, with a thin border.
  void Frame(double x, double y, double w, const ImageCanvas& canvas) {
    const double h = w * canvas.Height() / canvas.Width();
    painter_.save();
    painter_.translate(Dots(x), Dots(y));
    painter_.scale(Dots(w) / canvas.Width(), Dots(h) / canvas.Height());
    canvas.Replay(painter_);
    painter_.restore();
    painter_.setPen(QPen(QColor(120, 120, 120), Dots(0.15)));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(Rect(x, y, w, h));
  }

  // The plots window's plot, laid out at its pixel size, drawn into the rectangle at (x, y),
  // w wide.
  void Plots(double x, double y, double w, QCustomPlot& plot, int widthPx, int heightPx) {
    painter_.save();
    painter_.translate(Dots(x), Dots(y));
    const double k = Dots(w) / widthPx;
    painter_.scale(k, k);
    plot.toPainter(&painter_, widthPx, heightPx);
    painter_.restore();
  }

 private:
  QCPPainter& painter_;
};

// The PDF: pages drawn on it directly, or pictures of pages drawn earlier.
class Book {
 public:
  Book(const fs::path& file, const std::string& title) : writer_(Q(file.string())) {
    writer_.setTitle(Q(title));
    writer_.setPageSize(QPageSize(QPageSize::A4));
    writer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer_.setResolution(kDotsPerInch);
    writer_.setCreator("vrdtool case-book");
    painter_.begin(&writer_);
  }
  bool Finish() { return painter_.end(); }

  // A new page to draw on, in landscape when `wide`.
  Page NewPage(bool wide = false) {
    if (wide != wide_) {
      // A new layout applies from the next page on.
      writer_.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
      wide_ = wide;
    }
    if (pages_ > 0) {
      writer_.newPage();
    }
    ++pages_;
    return Page(painter_);
  }
  // A new page holding `picture`, to draw more on (its footer).
  Page AddPage(const QPicture& picture) {
    Page page = NewPage();
    painter_.drawPicture(0, 0, picture);
    return page;
  }
  int Pages() const { return pages_; }

 private:
  QPdfWriter writer_;
  QCPPainter painter_;
  int pages_ = 0;
  bool wide_ = false;  // the layout of the pages to come is landscape
};

// A page drawn ahead of its place in the book: a picture at the book's resolution.
class PagePicture {
 public:
  PagePicture() {
    picture_.setBoundingRect(QRect(0, 0, static_cast<int>(std::ceil(Page::Dots(kPageWidth))),
                                   static_cast<int>(std::ceil(Page::Dots(kPageHeight)))));
    painter_.begin(&picture_);
  }
  Page Draw() { return Page(painter_); }
  const QPicture& Finish() {
    painter_.end();
    return picture_;
  }

 private:
  QPicture picture_;
  QCPPainter painter_;
};

// A table of rows (label, value) at (x, y); returns the height used, mm.
double Table(Page& page, double x, double y, double labelWidth, double valueWidth,
             const std::vector<std::pair<std::string, std::string>>& rows, double points) {
  double used = 0;
  for (const auto& [label, value] : rows) {
    const double a = page.Text(x, y + used, labelWidth - 2, Q(label), page.Font(points, true));
    const double b = page.Text(x + labelWidth, y + used, valueWidth, Q(value), page.Font(points));
    used += std::max(a, b) + 0.6;
  }
  return used;
}

// The statistics as a table of group, label, value and unit, in one or two columns.
double StatsTableOnPage(Page& page, double y, double bottom, const std::vector<FigureLine>& rows) {
  const double points = 7.5;
  const double rowHeight = 3.7;  // mm at 7.5 pt with a little leading
  const int perColumn = static_cast<int>((bottom - y) / rowHeight);
  const bool two = static_cast<int>(rows.size()) > perColumn;
  const double columnWidth = two ? (kContentWidth - 6) / 2 : kContentWidth * 0.7;
  const std::size_t split = two ? (rows.size() + 1) / 2 : rows.size();
  double tallest = 0;
  for (int c = 0; c < (two ? 2 : 1); ++c) {
    const double x = kMargin + c * (columnWidth + 6);
    double yy = y;
    std::string group;
    for (std::size_t i = c == 0 ? 0 : split; i < (c == 0 ? split : rows.size()); ++i) {
      const FigureLine& r = rows[i];
      if (r.Group != group) {
        group = r.Group;
        const double w = columnWidth * 0.18;
        page.Text(x, yy, w, Q(group), page.FittingFont(Q(group), page.Font(points, true), w));
      }
      page.Text(x + columnWidth * 0.19, yy, columnWidth * 0.44, Q(r.Label), page.Font(points),
                Qt::AlignLeft);
      page.Text(x + columnWidth * 0.63, yy, columnWidth * 0.18, Q(r.Values.front()),
                page.Font(points), Qt::AlignRight);
      page.Html(x + columnWidth * 0.83, yy, columnWidth * 0.17, UnitHtml(r.Unit),
                page.Font(points));
      yy += rowHeight;
    }
    tallest = std::max(tallest, yy - y);
  }
  return tallest;
}

void RunFirstPage(Page page, const RunPages& p) {
  double y = kMargin;
  y += page.Text(kMargin, y, kContentWidth, Q(p.Name), page.Font(18, true));
  y += page.Text(kMargin, y, kContentWidth, Q(p.Title), page.Font(11)) + 4;
  y += page.Text(kMargin, y, kContentWidth, CaseLines(p.CaseText), page.Font(9)) + 5;
  y += page.Text(kMargin, y, kContentWidth, "Key parameters", page.Font(11, true)) + 1.5;
  y += Table(page, kMargin, y, 30, kContentWidth - 30, p.Parameters, 8.5) + 5;
  y += page.Text(kMargin, y, kContentWidth, "Statistics over the whole run", page.Font(11, true)) +
       1.5;
  StatsTableOnPage(page, y, kPageHeight - 16, p.Stats);
}

void RunSecondPage(Page page, const RunPages& p, PlotFigure& plots) {
  double y = kMargin;
  y += page.Text(kMargin, y, kContentWidth, Q(p.Name + ": frames and plots"), page.Font(13, true)) +
       3;
  const double gap = 6;
  const double w = (kContentWidth - gap) / 2;
  const double h = w * kFrameHeight / kFrameWidth;
  for (std::size_t i = 0; i < p.Frames.size(); ++i) {
    const std::size_t row = i / 2, column = i % 2;  // two frames a row
    const double x = kMargin + static_cast<double>(column) * (w + gap);
    const double top = y + static_cast<double>(row) * (h + 8);
    page.Frame(x, top, w, p.Frames[i].Canvas);
    page.Text(x, top + h + 0.8, w, Q(p.Frames[i].Caption), page.Font(7.5));
  }
  y += 2 * (h + 8) + 2;
  y +=
      page.Text(kMargin, y, kContentWidth, "The plots over the whole run", page.Font(11, true)) + 1;

  // The page's heading names the run: the figure needs no title of its own.
  plots.SetRun(PlotRun{"", p.Times, &p.Curves});
  // A hidden widget gets no resize event, so the plot is given its size directly. The first
  // redraw lays the plots out at that size; the second reduces the curves to as many columns as
  // the laid-out plots are wide.
  plots.Plot()->resize(kPlotsWidthPx, kPlotsHeightPx);
  plots.Plot()->setViewport(QRect(0, 0, kPlotsWidthPx, kPlotsHeightPx));
  plots.Redraw();
  plots.Redraw();
  const double room = kPageHeight - 16 - y;
  const double width = std::min(kContentWidth, room * kPlotsWidthPx / kPlotsHeightPx);
  page.Plots(kMargin + (kContentWidth - width) / 2, y, width, *plots.Plot(), kPlotsWidthPx,
             kPlotsHeightPx);
  // The run's times and curves go with its pages: the figure lets go of them.
  plots.SetRun(PlotRun{});
}

// The response of the motions to the wave over the whole run, with how it was estimated: the
// reader must see how coarse the frequencies are.
void RunResponsePage(Page page, const RunPages& p) {
  const RunSpectra& s = *p.Spectra;
  double y = kMargin;
  y += page.Text(kMargin, y, kContentWidth, Q(p.Name + ": response to the wave"),
                 page.Font(13, true)) +
       3;
  const std::string samples =
      GroupThousands(static_cast<std::uint64_t>(s.Samples)) + " samples at " + Fix(s.FsHz, 2) +
      " Hz" +
      (p.SpectraResampled ? " (the " + GroupThousands(static_cast<std::uint64_t>(p.SpectraSteps)) +
                                " uneven steps resampled at their median interval)"
                          : "");
  const std::string text =
      "How heave, pitch and vertical acceleration answer the wave at the boat over the whole "
      "run: the magnitude of the response (ft, deg and g per foot of wave) at each frequency, "
      "over its coherence (shaded, right axis: the share of the motion that the wave explains "
      "linearly). The frequencies are frequencies of encounter: the wave is taken at the "
      "moving boat, so in following seas its components fold. Welch estimate of " +
      samples + ": segments of " + GroupThousands(static_cast<std::uint64_t>(s.Segment)) +
      " samples, " + std::to_string(s.Segments) + " averaged, a frequency every " + Fix(s.DfHz, 4) +
      " Hz. No response is drawn where the wave has less than a thousandth of its peak density.";
  y += page.Text(kMargin, y, kContentWidth, Q(text), page.Font(9)) + 4;

  QCustomPlot plot;  // never shown: drawn onto the page
  constexpr int kWidthPx = kPlotsWidthPx;
  constexpr int kHeightPx = 920;
  PlotResponse(plot, s, Q(p.Name + ": response to the wave"));
  plot.resize(kWidthPx, kHeightPx);
  plot.setViewport(QRect(0, 0, kWidthPx, kHeightPx));
  plot.replot();
  const double room = kPageHeight - 16 - y;
  const double width = std::min(kContentWidth, room * kWidthPx / kHeightPx);
  page.Plots(kMargin + (kContentWidth - width) / 2, y, width, plot, kWidthPx, kHeightPx);
}

void FailedPage(Page page, const std::string& name, const std::string& why,
                const std::vector<std::string>& messages) {
  double y = kMargin;
  y += page.Text(kMargin, y, kContentWidth, Q(name), page.Font(18, true)) + 2;
  y += page.Text(kMargin, y, kContentWidth, "This run cannot be opened.", page.Font(11, true)) + 3;
  y += page.Text(kMargin, y, kContentWidth, Q(why), page.Font(9.5)) + 3;
  for (const std::string& m : messages) {
    y += page.Text(kMargin, y, kContentWidth, Q("Message: " + MessageLine(m)), page.Font(9.5)) + 1;
  }
}

// A run of the book: its place in the contents and its pages, drawn once it has been loaded.
struct Entry {
  std::string Name;
  std::string Title;  // of a run that opened
  bool Opened = false;
  SeriesRow Row;  // its line of the runs table
  int FirstPage = 0;
  std::vector<std::unique_ptr<PagePicture>> Pages;
};

// Loads the run of `file` once and draws its pages (two, a third with the response to the wave
// for a run in a seaway, or one saying why it cannot be opened) from page `number` on; the run
// and its analysis are let go before the next run.
Entry RunEntry(const fs::path& file, PlotFigure& plots, std::vector<std::string>& bookMessages) {
  Entry e;
  e.Name = file.stem().string();
  std::vector<std::string> log;
  Messages messages;
  messages.AttachLog(&log);
  std::string why;
  try {
    RunInputs inputs;
    const LoadedRun run =
        LoadRun(file, RunParts{.Curves = true, .Series = true, .Spectra = true}, inputs, messages);
    RunPages pages;
    Gather(run, inputs, messages, pages);
    e.Title = pages.Title;
    e.Opened = true;
    e.Row = std::move(pages.Row);
    e.Pages.push_back(std::make_unique<PagePicture>());
    RunFirstPage(e.Pages.back()->Draw(), pages);
    e.Pages.push_back(std::make_unique<PagePicture>());
    RunSecondPage(e.Pages.back()->Draw(), pages, plots);
    if (pages.Spectra) {
      e.Pages.push_back(std::make_unique<PagePicture>());
      RunResponsePage(e.Pages.back()->Draw(), pages);
    }
  } catch (const RunNotLoaded&) {
    why = "the run cannot be shown: " + file.string();
  } catch (const OldHistoryFormat&) {
    why = "the run cannot be shown: " + file.string();
  } catch (const std::exception& ex) {
    why = ex.what();
  }
  if (!e.Opened) {
    e.Row = SeriesRow{};
    e.Row.File = file;
    e.Row.Name = e.Name;
    e.Row.Error = MessageLine(why);
    e.Pages.clear();
    e.Pages.push_back(std::make_unique<PagePicture>());
    FailedPage(e.Pages.back()->Draw(), e.Name, why, log);
  }
  for (const std::string& m : log) {
    bookMessages.push_back(e.Name + ": " + MessageLine(m));
  }
  return e;
}

// The runs table: two lines a run (the case's title may take both) with the runs table's
// columns, on landscape pages of kTableRuns runs each (as many pages as the runs need), the
// column headings on every page.
constexpr int kTableRuns = 20;
constexpr double kTableRunHeight = 7.0;     // mm: two lines of 7 pt text with a little leading
constexpr double kTableLineHeight = 3.2;    // mm, one line of 7 pt text
constexpr double kTableHeadingHeight = 13;  // mm: up to three lines of 6.5 pt heading, the unit

int RunsTablePages(std::size_t runs) {
  return static_cast<int>((runs + kTableRuns - 1) / kTableRuns);
}

// The width of each column of the runs table, mm; together the landscape page's content width.
double TableColumnWidth(SeriesColumn c) {
  switch (c) {
    case SeriesColumn::Run:
      return 17;
    case SeriesColumn::Case:
      return 50;
    case SeriesColumn::BoatFile:
      return 20;
    case SeriesColumn::HullType:
      return 8;
    case SeriesColumn::Length:
    case SeriesColumn::WaveHeight:
    case SeriesColumn::MeanSpeed:
    case SeriesColumn::HighestImpact:
      return 10;
    case SeriesColumn::Weight:
    case SeriesColumn::Duration:
    case SeriesColumn::MinutesToAction:
      return 12;
    case SeriesColumn::Steps:
    case SeriesColumn::Vdv:
      return 13;
    case SeriesColumn::SeaState:
      return 19;
    case SeriesColumn::Heading:
      return 14;
    case SeriesColumn::HeaveSignificant:
    case SeriesColumn::PitchSignificant:
      return 11;
    case SeriesColumn::A110:
      return 9;
  }
  return 10;
}

// Page `index` (from 0) of the runs table: the runs kTableRuns x index on.
void RunsTablePage(Page page, const std::vector<Entry>& entries, int index,
                   const std::string& footer, int number) {
  const double width = kWidePageWidth - 2 * kMargin;
  double y = kMargin;
  y += page.Text(kMargin, y, width, index == 0 ? "Runs table" : "Runs table (continued)",
                 page.Font(13, true)) +
       1;
  y += page.Text(kMargin, y, width,
                 "Every run over its whole duration. Sig. DA: the significant double amplitude "
                 "(the mean of the highest third of the double amplitudes of the motion's "
                 "cycles). A1/10: the mean of the highest tenth of the impacts' peaks. VDV: the "
                 "vibration dose value of the Wk-weighted vertical acceleration. To EU action "
                 "value: the minutes of this ride after which its VDV reaches the daily exposure "
                 "action value of 9.1 m/s^1.75.",
                 page.Font(7.5)) +
       3;

  const auto& columns = SeriesColumns();
  const double pad = 0.8;  // mm between a cell's text and its column's edges
  double x = kMargin;
  for (const SeriesColumnInfo& c : columns) {
    const double w = TableColumnWidth(c.Column) - 2 * pad;
    const int align = c.Numeric ? Qt::AlignRight : Qt::AlignLeft;
    const double used = page.Text(x + pad, y, w, Q(c.Title), page.Font(6.5, true), align);
    if (!c.Unit.empty()) {
      page.Text(x + pad, y + used, w, Q("(" + c.Unit + ")"), page.Font(6.5), align);
    }
    x += TableColumnWidth(c.Column);
  }
  y += kTableHeadingHeight;
  page.Line(kMargin, y, kMargin + width, y, 0.2);
  y += 0.4;

  const std::size_t first = static_cast<std::size_t>(index) * kTableRuns;
  const std::size_t last = std::min(entries.size(), first + kTableRuns);
  for (std::size_t i = first; i < last; ++i) {
    const SeriesRow& row = entries[i].Row;
    if ((i - first) % 2 == 1) {
      page.Shade(kMargin, y, width, kTableRunHeight);
    }
    x = kMargin;
    for (const SeriesColumnInfo& c : columns) {
      double w = TableColumnWidth(c.Column);
      QFont font = page.Font(7, c.Column == SeriesColumn::Run);
      const bool why = !row.Ok && c.Column == SeriesColumn::Case;
      if (why) {
        // A run that cannot be opened: why, across the columns of the figures.
        w = kMargin + width - x;
        font.setItalic(true);
      }
      const QString text = Q(SeriesCellText(row, c.Column));
      if (c.Column == SeriesColumn::Case) {
        // Two lines when it needs them, else in the middle as the other cells.
        const QString lines = page.Elided(text, font, w - 2 * pad, 2);
        const double top = lines.contains('\n') ? 0.3 : (kTableRunHeight - kTableLineHeight) / 2;
        page.Text(x + pad, y + top, w - 2 * pad, lines, font);
      } else {
        // One line, in the middle of the run's two.
        page.Text(x + pad, y + (kTableRunHeight - kTableLineHeight) / 2, w - 2 * pad,
                  page.Elided(text, font, w - 2 * pad), font,
                  c.Numeric ? Qt::AlignRight : Qt::AlignLeft);
      }
      x += w;
      if (why) {
        break;
      }
    }
    y += kTableRunHeight;
  }
  page.Line(kMargin, y, kMargin + width, y, 0.2);
  page.Footer(footer, number, kWidePageWidth, kWidePageHeight);
}

// The criteria as given, one after another: "impacts.a1_10_g<=1.5, exposure.vdv<=9.1".
std::string CriteriaText(const std::vector<LimitCriterion>& criteria) {
  std::string text;
  for (const LimitCriterion& c : criteria) {
    text += (text.empty() ? "" : ", ") + c.Text;
  }
  return text;
}

// The operating limits' pages, landscape as the runs table: the first holds the criteria, the
// diagram, the key to the statuses and the first conditions of the table, which runs on over as
// many pages as it needs.
constexpr double kLimitsRowHeight = 5.0;      // mm: a condition, one line of 7 pt text
constexpr double kLimitsHeadingHeight = 7.5;  // mm: two lines of 6.5 pt heading
constexpr double kLimitsPlotHeight = 104;     // mm, the diagram on the first page
constexpr double kLimitsPlotWidth = 158;      // mm
constexpr double kLimitsTop = kMargin + 20;   // mm: below the heading and the introduction
constexpr double kLimitsBottom = kWidePageHeight - 16;  // mm: above the footer
constexpr int kLimitsPlotWidthPx = 760;
constexpr int kLimitsPlotHeightPx =
    static_cast<int>(kLimitsPlotWidthPx * kLimitsPlotHeight / kLimitsPlotWidth);

int LimitsFirstRows() {
  const double top = kLimitsTop + kLimitsPlotHeight + 4 + kLimitsHeadingHeight;
  return static_cast<int>((kLimitsBottom - top) / kLimitsRowHeight);
}

int LimitsRowsPerPage() {
  const double top = kMargin + 10 + kLimitsHeadingHeight;
  return static_cast<int>((kLimitsBottom - top) / kLimitsRowHeight);
}

int LimitsPages(std::size_t conditions) {
  const int rest = std::max(0, static_cast<int>(conditions) - LimitsFirstRows());
  return 1 + (rest + LimitsRowsPerPage() - 1) / LimitsRowsPerPage();
}

// The conditions [first, last) of the table at y, its column headings first.
void LimitsTable(Page& page, double y, const OperatingLimits& limits, std::size_t first,
                 std::size_t last) {
  const double width = kWidePageWidth - 2 * kMargin;
  const std::vector<LimitsColumn> columns = LimitsTableColumns(limits.Criteria.size());
  // mm: the columns of the conditions, then the criteria share the rest, each its limit and the
  // status it was found with.
  std::vector<double> widths{24, 16, 14, 9, 16, 25, 14};
  double fixed = 0;
  for (const double w : widths) {
    fixed += w;
  }
  const std::size_t n = limits.Criteria.size();
  const double each = n == 0 ? 0 : std::min(40.0, (width - fixed) / static_cast<double>(n));
  for (std::size_t k = 0; k < n; ++k) {
    widths.push_back(each * 0.38);
    widths.push_back(each * 0.62);
  }
  const double pad = 0.8;
  double x = kMargin;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const LimitsColumn& c = columns[k];
    const int align = c.Numeric ? Qt::AlignRight : Qt::AlignLeft;
    const QString title = Q(c.Unit.empty() ? c.Title : c.Title + " (" + c.Unit + ")");
    page.Text(x + pad, y, widths[k] - 2 * pad, title, page.Font(6.5, true), align);
    x += widths[k];
  }
  y += kLimitsHeadingHeight;
  page.Line(kMargin, y, kMargin + width, y, 0.2);
  y += 0.4;
  for (std::size_t i = first; i < last; ++i) {
    if ((i - first) % 2 == 1) {
      page.Shade(kMargin, y, width, kLimitsRowHeight);
    }
    const std::vector<std::string> cells = LimitsTableCells(limits.Conditions[i]);
    x = kMargin;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const QFont font = page.Font(7, k == 4);  // the permitted speed in bold
      const double w = widths[k] - 2 * pad;
      page.Text(x + pad, y + (kLimitsRowHeight - kTableLineHeight) / 2, w,
                page.Elided(Q(cells[k]), font, w), font,
                columns[k].Numeric ? Qt::AlignRight : Qt::AlignLeft);
      x += widths[k];
    }
    y += kLimitsRowHeight;
  }
  page.Line(kMargin, y, kMargin + width, y, 0.2);
}

// Page `index` (from 0) of the operating limits of the runs of `entries`.
void LimitsPage(Page page, const OperatingLimits& limits, const std::vector<Entry>& entries,
                int index) {
  const double width = kWidePageWidth - 2 * kMargin;
  double y = kMargin;
  y +=
      page.Text(kMargin, y, width, index == 0 ? "Operating limits" : "Operating limits (continued)",
                page.Font(13, true)) +
      1;
  const std::size_t firstRows = static_cast<std::size_t>(LimitsFirstRows());
  const std::size_t perPage = static_cast<std::size_t>(LimitsRowsPerPage());
  if (index > 0) {
    const std::size_t first = firstRows + static_cast<std::size_t>(index - 1) * perPage;
    LimitsTable(page, y + 2, limits, first, std::min(limits.Conditions.size(), first + perPage));
    return;
  }
  page.Text(kMargin, y, width,
            "The speed each sea allows under the criteria below. The runs are grouped by sea "
            "state, heading and wave height; each stands at its mean speed over the whole run. In "
            "rising speed, the first run that fails a criterion sets its limit: between it and the "
            "run before, where the figure reaches the limit (linearly). The permitted speed of a "
            "sea is the least limit of its criteria.",
            page.Font(7.5));

  QCustomPlot plot;  // never shown: drawn onto the page
  PlotLimits(plot, limits, Q("Operating limits: " + CriteriaText(limits.Criteria)));
  plot.resize(kLimitsPlotWidthPx, kLimitsPlotHeightPx);
  plot.setViewport(QRect(0, 0, kLimitsPlotWidthPx, kLimitsPlotHeightPx));
  plot.replot();
  page.Plots(kMargin, kLimitsTop, kLimitsPlotWidth, plot, kLimitsPlotWidthPx, kLimitsPlotHeightPx);

  // Beside the diagram: the criteria, what the statuses mean and the runs left out.
  const double x = kMargin + kLimitsPlotWidth + 6;
  const double w = kMargin + width - x;
  double yy = kLimitsTop;
  yy += page.Text(x, yy, w, "Criteria", page.Font(9, true)) + 1;
  for (std::size_t k = 0; k < limits.Criteria.size(); ++k) {
    yy += page.Text(x, yy, w,
                    Q(std::to_string(k + 1) + ". " + CriterionDescription(limits.Criteria[k])),
                    page.Font(7.5)) +
          0.8;
  }
  yy += 3;
  yy += page.Text(x, yy, w, "Statuses", page.Font(9, true)) + 1;
  for (const LimitStatus s : {LimitStatus::Interpolated, LimitStatus::AboveSeries,
                              LimitStatus::BelowSeries, LimitStatus::NoFigures}) {
    yy +=
        page.Text(x, yy, w, Q(std::string(LimitStatusText(s)) + ": " + LimitStatusMeaning(s) + "."),
                  page.Font(7.5)) +
        0.8;
  }
  if (!limits.Skipped.empty()) {
    std::string names;
    for (const std::size_t i : limits.Skipped) {
      names += (names.empty() ? "" : ", ") + entries[i].Name;
    }
    yy += 3;
    page.Text(x, yy, w, Q("Left out, as they cannot be opened: " + names + "."), page.Font(7.5));
  }
  LimitsTable(page, kLimitsTop + kLimitsPlotHeight + 4, limits, 0,
              std::min(limits.Conditions.size(), firstRows));
}

}  // namespace

CaseBookResult WriteCaseBook(const fs::path& dir, const fs::path& out,
                             const CaseBookOptions& options) {
  const CaseBookCover& cover = options.Cover;
  // The criteria are read first: a mistake in one is reported before any run is loaded.
  const std::vector<LimitCriterion> criteria = ParseCriteria(options.Criteria);
  const std::vector<fs::path> files = RunFilesIn(dir);

  // The set is named after its folder ("runs/" and "runs/." name "runs" too).
  fs::path folder = fs::absolute(dir).lexically_normal();
  if (folder.filename().empty()) {
    folder = folder.parent_path();
  }
  const std::string setName = folder.filename().string();
  const std::string date = NewestRunDate(files);
  const std::string bookTitle = cover.Title.empty() ? "Case book" : cover.Title;
  const std::string footer = (cover.Title.empty() ? "Case book of " + setName : cover.Title) +
                             (date.empty() ? "" : ", " + date);

  // Every run is loaded once, in name order, and its pages drawn as pictures: the contents on
  // the first page need to know which runs open, and only one run is held at a time.
  CaseBookResult result;
  QCustomPlot plotArea;  // never shown: drawn onto the pages
  PlotFigure plots(plotArea);
  std::vector<Entry> entries;
  for (const fs::path& file : files) {
    entries.push_back(RunEntry(file, plots, result.Messages));
    result.Failed += entries.back().Opened ? 0 : 1;
  }
  // The operating limits of the runs' rows, when criteria are given.
  std::optional<OperatingLimits> limits;
  if (!criteria.empty()) {
    std::vector<SeriesRow> rows;
    for (const Entry& e : entries) {
      rows.push_back(e.Row);
    }
    limits = ComputeLimits(rows, criteria);
  }
  // The runs table follows the title page, then the operating limits, then the runs' pages.
  const int tablePages = RunsTablePages(files.size());
  const int limitsPages = limits ? LimitsPages(limits->Conditions.size()) : 0;
  const int limitsFirstPage = 2 + tablePages;
  int page = limitsFirstPage + limitsPages;
  for (Entry& e : entries) {
    e.FirstPage = page;
    page += static_cast<int>(e.Pages.size());
  }

  PendingOutput pending(out, PendingOutput::Kind::File);
  {
    Book book(pending.Temp(), cover.Title.empty() ? "Case book: " + setName : cover.Title);

    // Title page.
    Page title = book.NewPage();
    double y = 40;
    y += title.Text(kMargin, y, kContentWidth, Q(bookTitle), title.Font(28, true)) + 4;
    for (const auto& [label, value] :
         {std::pair{"Project", cover.Project}, std::pair{"Client", cover.Client}}) {
      if (!value.empty()) {
        y += title.Text(kMargin, y, kContentWidth, Q(std::string(label) + ": " + value),
                        title.Font(14)) +
             2;
      }
    }
    y += title.Text(kMargin, y, kContentWidth, Q("The runs of the folder " + setName),
                    title.Font(cover.Title.empty() ? 14 : 11)) +
         2;
    y += title.Text(kMargin, y, kContentWidth,
                    Q(std::to_string(entries.size()) + (entries.size() == 1 ? " run" : " runs") +
                      (date.empty() ? std::string() : "; newest run of " + date)),
                    title.Font(11)) +
         12;
    y += title.Text(kMargin, y, kContentWidth, "Contents", title.Font(13, true)) + 3;
    const auto contentsLine = [&](const std::string& name, const std::string& what, int number) {
      const double a = title.Text(kMargin, y, 28, Q(name), title.Font(10, true));
      const double b =
          title.Text(kMargin + 28, y, kContentWidth - 28 - 16, Q(what), title.Font(10));
      title.Text(kPageWidth - kMargin - 16, y, 16, Q(std::to_string(number)), title.Font(10),
                 Qt::AlignRight);
      y += std::max(a, b) + 1.6;
    };
    if (tablePages > 0) {
      contentsLine("Runs table", "every run on two lines: boat, sea, motions, impacts, exposure",
                   2);
    }
    if (limits) {
      contentsLine("Operating limits",
                   "the speed each sea allows under " +
                       std::string(criteria.size() == 1 ? "the criterion " : "the criteria ") +
                       CriteriaText(criteria),
                   limitsFirstPage);
    }
    for (const Entry& e : entries) {
      contentsLine(e.Name, e.Opened ? e.Title : "cannot be opened", e.FirstPage);
    }
    if (entries.empty()) {
      title.Text(kMargin, y, kContentWidth, "The folder holds no runs (.VRD).", title.Font(10));
    }
    title.Footer(footer, 1);

    for (int t = 0; t < tablePages; ++t) {
      RunsTablePage(book.NewPage(true), entries, t, footer, 2 + t);
    }
    for (int t = 0; t < limitsPages; ++t) {
      Page limitsPage = book.NewPage(true);
      LimitsPage(limitsPage, *limits, entries, t);
      limitsPage.Footer(footer, book.Pages(), kWidePageWidth, kWidePageHeight);
    }
    for (Entry& e : entries) {
      for (const auto& picture : e.Pages) {
        book.AddPage(picture->Finish()).Footer(footer, book.Pages());
      }
    }
    result.Runs = static_cast<int>(entries.size());
    result.Pages = book.Pages();
    if (!book.Finish()) {
      throw ExportError("Cannot write file: " + out.string());
    }
  }
  pending.Commit();
  return result;
}

}  // namespace vrd
