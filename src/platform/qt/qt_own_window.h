// The look of the viewer's windows beside the main one: each a window of its own with a title
// and the usual buttons, not a tool window kept above the main window.
#pragma once

#include <QWidget>

namespace vrd::platform {

// Makes `w` a top-level window of its own: maximised, it must not hide the main window for
// good, which comes forward when clicked or chosen.
inline void MakeOwnWindow(QWidget& w) {
  w.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
}

}  // namespace vrd::platform
