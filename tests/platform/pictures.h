// Pictures that the Qt tests keep for a person to look at: written beside the test program (in
// the build folder), never into the folder the tests were started from.
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdlib>

namespace vrd::test {

// The path of a picture named `name` in the test program's own folder.
inline QString BesideTheProgram(const QString& name) {
  return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// The pixels of `image` within `tolerance` (the sum of the three channels' differences) of
// `colour`: a curve drawn smoothed is near its pen's colour, not on it.
inline long PixelsNear(const QImage& image, const QColor& colour, int tolerance = 60) {
  long n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
               std::abs(c.blue() - colour.blue()) <
           tolerance;
    }
  }
  return n;
}

}  // namespace vrd::test
