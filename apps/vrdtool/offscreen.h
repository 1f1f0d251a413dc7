// A Qt application for the commands that draw pictures (the renderer needs fonts, the plots
// need widgets); no display is used unless QT_QPA_PLATFORM names one.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <memory>

namespace vrd::tool {

std::unique_ptr<QGuiApplication> OffscreenGui();
// The same with widgets, for the commands that draw the plots.
std::unique_ptr<QApplication> OffscreenWidgets();

}  // namespace vrd::tool
