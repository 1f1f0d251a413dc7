// A Qt application without a display, for the code that draws pictures outside a window program
// (vrdtool, the Python package): the renderer needs fonts, which need a QGuiApplication, and the
// plots need widgets. No display is used unless QT_QPA_PLATFORM names one.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <memory>

namespace vrd {

// An application of the caller's own, for as long as it keeps it (a vrdtool command), named
// `name` (a string that lives as long as the program).
std::unique_ptr<QGuiApplication> OffscreenGui(const char* name = "vrdtool");
// The same with widgets, for the commands that draw the plots.
std::unique_ptr<QApplication> OffscreenWidgets(const char* name = "vrdtool");

// Makes sure the process has an application that can draw text: the one it has (a program's
// own, a notebook's widget toolkit's) is used; when it has none, a QGuiApplication named `name`
// is made without a display and kept until the process ends (the Python package, which cannot
// know when its last frame is drawn). Throws std::runtime_error when the application the process
// has cannot draw (a QCoreApplication). Safe to call from several threads.
void EnsureGuiApplication(const char* name);

}  // namespace vrd
