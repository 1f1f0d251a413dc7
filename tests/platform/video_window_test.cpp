// The video window (offscreen) and the frame it shows as pixels: the renderer on the Qt canvas,
// the window at a ratio of 1 and at other sizes (letterboxed), the same frame drawn at twice the
// resolution for a high-density screen; the window's kind, first place and remembered size.
#include <gtest/gtest.h>

#include <QWindow>

#include <QPainter>

#include "pictures.h"
#include "platform/qt/qt_platform.h"
#include "video/qt/image_canvas.h"
#include "video/render.h"
#include "viewer/playback_control.h"
#include "viewer/viewer_fixture.h"

namespace vrd {
namespace {

using test::ViewerTest;

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlackPx = 0xFF000000;
constexpr QRgb kBluePx = 0xFF0000FF;

// On failure the picture is written beside the test program for a person to look at.
void KeepOnFailure(const QImage& image, const char* name) {
  if (::testing::Test::HasFailure()) {
    image.save(test::BesideTheProgram(QString(name) + ".png"));
  }
}

TEST_F(ViewerTest, FlatSeaAndLevelTransomInPixels) {
  OpenSample(test::SteadySteps(5, 0.1));
  ASSERT_TRUE(app.Video.Ready);
  ImageCanvas canvas;
  Frame frame = app.Video.Current.Panels.at(0);
  frame.T = 0.0;
  frame.Accel = 0.0f;
  frame.Speed = 20.0f;
  RenderFrame(frame, canvas, app.messages);
  const QImage& img = canvas.Image();
  // The sea: row 180 blue from 40 to 580 (where the hull's own lines do not cross it), white
  // beyond.
  EXPECT_EQ(img.pixel(39, 180), kWhite);
  EXPECT_EQ(img.pixel(40, 180), kBluePx);
  EXPECT_EQ(img.pixel(580, 180), kBluePx);
  EXPECT_EQ(img.pixel(581, 180), kWhite);
  EXPECT_EQ(img.pixel(560, 180), kBluePx);
  EXPECT_EQ(img.pixel(560, 179), kWhite);
  // The transom: a vertical black line at x = 520 from the sheer (1 ft above the bow point at
  // 150 -> 140) down to the keel (6 ft below it -> 210), crossing the sea.
  for (int y = 141; y <= 209; ++y) {
    if (y != 180) {
      ASSERT_EQ(img.pixel(520, y), kBlackPx) << y;
    }
  }
  EXPECT_EQ(img.pixel(521, 160), kWhite);
  // The text line is red, to the right of x = 250 and near the top.
  bool red = false;
  for (int y = 20; y < 40 && !red; ++y) {
    for (int x = 250; x < 620 && !red; ++x) {
      red = qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 100;
    }
  }
  EXPECT_TRUE(red);
  KeepOnFailure(img, "flat-sea-level-boat");
}

TEST(QtVideo, WindowAtRatioOneShowsTheRendererPixels) {
  platform::QtVideoWindow window;
  window.CreateFrame();
  auto& frame = window.Frame(0);
  frame.Clear();
  frame.SetPenColor(kBlue);
  frame.MoveTo(40, 180);
  frame.LineTo(580, 180);
  frame.TextOut(250, 20, "    1.000000");
  window.Present();
  const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_GE(shown.height(), 300);
  const QImage& rendered = static_cast<ImageCanvas&>(frame).Image();
  EXPECT_EQ(shown.copy(0, 0, 620, 300), rendered.convertToFormat(QImage::Format_RGB32));
}

// A frame drawn for a screen of ratio 2 is drawn at that resolution: a diagonal line and the
// text have detail within 2 x 2 device-pixel blocks, where an enlarged 620 x 300 bitmap would
// make every aligned 2 x 2 block a single colour.
TEST(QtVideo, HighDensityReplayIsCrispNotEnlarged) {
  ImageCanvas canvas;
  canvas.Clear();
  canvas.SetPenColor(kBlack);
  canvas.MoveTo(100, 100);
  canvas.LineTo(300, 171);
  canvas.TextOut(250, 20, "   12.345678       11.86kt       1.000g");
  QImage big(2 * kFrameWidth, 2 * kFrameHeight, QImage::Format_RGB32);
  big.setDevicePixelRatio(2.0);
  {
    QPainter painter(&big);
    canvas.Replay(painter);
  }
  int mixedBlocks = 0;
  for (int y = 0; y + 1 < big.height(); y += 2) {
    for (int x = 0; x + 1 < big.width(); x += 2) {
      const QRgb p = big.pixel(x, y);
      if (big.pixel(x + 1, y) != p || big.pixel(x, y + 1) != p || big.pixel(x + 1, y + 1) != p) {
        ++mixedBlocks;
      }
    }
  }
  EXPECT_GT(mixedBlocks, 100);
  // The line's ends lie at twice their frame coordinates.
  EXPECT_EQ(qGray(big.pixel(200, 200)), 0);
  EXPECT_EQ(qGray(big.pixel(599, 341)), 0);
  KeepOnFailure(big, "replay-2x");
}

// The video window drawn at two other sizes shows exactly what the renderer draws at that size,
// centred in the window (letterboxed), not an enlarged 620 x 300 picture.
TEST_F(ViewerTest, AResizedVideoWindowShowsTheRendererAtItsSize) {
  OpenSample(test::SteadySteps(5, 0.1));
  ASSERT_TRUE(app.Video.Ready);
  const Frame frame = app.Video.Current.Panels.at(0);
  for (const QSize size : {QSize(1240, 602), QSize(930, 520)}) {
    SCOPED_TRACE(size.width());
    platform::QtVideoWindow window;
    window.resize(size);
    window.CreateFrame();
    RenderFrame(frame, window.Frame(0), app.messages);
    window.Present();
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), size);

    const double scale = platform::LetterboxScale(size);
    ImageCanvas expected(scale);
    RenderFrame(frame, expected, app.messages);
    const QRect at = platform::LetterboxRect(size);
    ASSERT_EQ(at.size(), expected.Image().size());
    EXPECT_EQ(shown.copy(at), expected.Image().convertToFormat(QImage::Format_RGB32));
    // Outside the frame the window is white.
    EXPECT_EQ(shown.pixel(0, size.height() - 1), kWhite);
    KeepOnFailure(shown, "resized-video");
  }
}

}  // namespace
}  // namespace vrd

namespace vrd::platform {
namespace {

// The video and the plots are windows of their own: never above other programs' windows, and not
// kept above the main window either (a maximised one would hide it for good), so that the main
// window comes forward when clicked or chosen.
TEST(QtVideo, TheVideoAndThePlotsAreWindowsOfTheirOwn) {
  QtPlatform p;
  for (QWidget* w : {static_cast<QWidget*>(&p.VideoQt()), static_cast<QWidget*>(&p.PlotsQt())}) {
    SCOPED_TRACE(w->windowTitle().toStdString());
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
    w->winId();  // the native window, with its transient parent if it had one
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), nullptr);
  }
}

TEST(QtVideo, TheVideoFirstOpensBesideTheMainWindowWhereTheScreenAllows) {
  const QRect main(125, 60, 639, 590);  // frame of the main window at its default place
  const QSize video(620, 331);
  const struct {
    QRect screen;
    QPoint at;
  } cases[] = {
      {QRect(0, 0, 1920, 1080), QPoint(772, 60)},      // beside
      {QRect(0, 0, 1024, 1280), QPoint(125, 658)},     // below
      {QRect(-1400, 0, 2400, 700), QPoint(-503, 60)},  // to the left
      {QRect(0, 0, 1024, 768), QPoint(404, 437)},      // too small: the bottom right corner
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen.width());
    EXPECT_EQ(PlaceVideo(main, video, c.screen), c.at);
    EXPECT_TRUE(c.screen.contains(QRect(c.at, video)));
  }
}

TEST(QtVideo, TheLetterboxKeepsTheFrameProportions) {
  const struct {
    QSize window;
    double scale;
    QRect at;
  } cases[] = {
      {{620, 301}, 1.0, {0, 0, 620, 300}},     {{1240, 602}, 2.0, {0, 1, 1240, 600}},
      {{1240, 900}, 2.0, {0, 150, 1240, 600}},  // bands above and below
      {{930, 300}, 1.0, {155, 0, 620, 300}},    // bands left and right
      {{310, 151}, 0.5, {0, 0, 310, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window.width());
    EXPECT_DOUBLE_EQ(LetterboxScale(c.window), c.scale);
    EXPECT_EQ(LetterboxRect(c.window), c.at);
  }
}

TEST(QtVideo, TheVideoWindowRemembersItsSizeAndPlace) {
  {
    QtPlatform p;
    p.Video().Show();
    p.VideoQt().setGeometry(40, 50, 930, 451);
    p.VideoQt().close();  // stores it
  }
  QtPlatform p;
  p.Video().Show();
  EXPECT_EQ(p.VideoQt().size(), QSize(930, 451));
}

}  // namespace
}  // namespace vrd::platform
