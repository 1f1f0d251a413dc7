// Pictures that the Qt tests keep for a person to look at: written beside the test program (in
// the build folder), never into the folder the tests were started from.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace vrd::test {

// The path of a picture named `name` in the test program's own folder.
inline QString BesideTheProgram(const QString& name) {
  return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

}  // namespace vrd::test
