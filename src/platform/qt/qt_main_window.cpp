// The main window on Qt 6 Widgets; see qt_main_window.h.
#include "platform/qt/qt_main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <algorithm>

#include "platform/qt/qt_file_drop.h"

namespace vrd::platform {

namespace {

// The main window's layout, in pixels of its central area.
constexpr int kTimeBarLeft = 32;
// At the minimum width the bar gets 639 - 32 - 54 = 553 pixels, the width it is first given in the
// constructor.
constexpr int kTimeBarRightMargin = 54;
constexpr int kHelpTop = 112;
constexpr int kMinHelpHeight = 80;
constexpr int kCaseHeight = 128;
constexpr int kGap = 8;
constexpr int kMinCentralWidth = 639;
// 112 + 80 + 8 + 128 = 328 pixels: the help box at its smallest, the gap and the case box, stacked
// below the labels.
constexpr int kMinCentralHeight = kHelpTop + kMinHelpHeight + kGap + kCaseHeight;

// How to use the program, shown in the main window.
const char* const kHelpText =
    "A VORDAN simulation of a planing boat in waves takes many times longer to compute than the\n"
    "time it simulates. Once a run has been computed and its path stored, the \"video\" feature\n"
    "plays it back at about real-time speed, as a side view of the hull on the sea surface.\n"
    "This demonstration program shows only the video results of a set of test runs.\n"
    "The top of the video picture gives the elapsed time, the boat speed in knots and the\n"
    "upward acceleration at the boat's centre of gravity in g. The full VORDAN program also\n"
    "presents numerical and graphical results such as speed, pitch angle and vertical\n"
    "acceleration.\n"
    "\n"
    "How to use this program:\n"
    "The program lives in its installation folder together with the data files it can show.\n"
    "\"File\" > \"Open\" picks a run from the included set.\n"
    "\"File\" > \"Export Video...\" writes the run as a video, a GIF or pictures.\n"
    "\"Go\" starts the automatic video and \"Stop\" stops it.\n"
    "\"VideoTimeAdj\" gives slow-motion (a larger number) or speeded-up video.\n"
    "The horizontal scroll bar at the top moves the boat by hand to other elapsed times.\n"
    "A brief description of the case is at the bottom of this window; many cases are\n"
    "described in detail in the file \"Cases.pdf\".";

// The Help menu's summary of the keys and of what is where.
const char* const kKeysText =
    "Keys (in the main and the video window)\n"
    "  Space            play / stop\n"
    "  Left, Right      one step back, forward\n"
    "  Page Up, Down    a page of steps back, forward (the time bar's stride)\n"
    "  Home, End        first, last step\n"
    "  + and -          play twice as fast, twice as slow (multiplier 1/1024 to 1024)\n"
    "  Ctrl+O           open a run;  F5 reload it;  Esc cancel an open under way\n"
    "  Ctrl+Shift+O     open a folder: the table of its runs and their figures\n"
    "  Ctrl+Q           quit;  F1 this summary\n"
    "\n"
    "What is where\n"
    "  File             Open, Open Folder... (the runs table: sort, filter, double-click to\n"
    "                   open a run, select 2 to 8 and Compare, Save CSV...), Open Recent,\n"
    "                   Reload, Follow (a run still being computed),\n"
    "                   Export Video... (video, GIF or pictures of a time range)\n"
    "  Go, Stop         play the run at the pace the multiplier sets (VideoTimeAdj)\n"
    "  Plots            speed, heave, pitch and acceleration against time, the statistics\n"
    "                   of the range shown, the highest impacts and the peaks' exceedance.\n"
    "                   Wheel: zoom; Shift+wheel or right-drag: pan; click: go to a time;\n"
    "                   right-click: save as PNG, SVG or PDF. Runs compared: a colour\n"
    "                   each, their statistics side by side against the base (Base:)\n"
    "  Status bar       playing or stopped, the multiplier, the step and its time\n"
    "\n"
    "vrdtool, beside the viewer, gives the same runs on the command line: info, history,\n"
    "stats, spectra, series, compare, frame, render, export, case-book and more\n"
    "(vrdtool --help).";

// The size is in points, so unlike the frame's pixel-sized font it follows the screen's dpi
// setting.
QFont LabelFont() {
  QFont f("Courier New");
  f.setStyleHint(QFont::TypeWriter);
  f.setPointSize(8);
  return f;
}

}  // namespace

// Builds the menus first, then the time bar, the labels, the help box, the status bar and the case
// box. The widgets report through the on... callbacks, which are tested at the moment of each
// event and so may be set after construction.
QtMainWindow::QtMainWindow() {
  setWindowTitle("PTHView2");
  // Qt holds the resize event back until the window is shown, so resizeEvent first runs when the
  // bar and both text boxes exist. Showing the window inside the constructor before that point
  // would make it use widgets not yet created.
  setGeometry(125, 60, 639, 560);
  auto* central = new QWidget(this);
  // The labels' row needs the full width; the help box keeps a few lines between the labels
  // and the case box, so that nothing overlaps at the smallest size.
  central->setMinimumSize(kMinCentralWidth, kMinCentralHeight);
  setCentralWidget(central);

  auto* menu = menuBar();
  QMenu* file = menu->addMenu("&File");
  QAction* open = AddCommand(file, "Open", Command::Open);
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  // Actions put in keyActions_ are those whose keys are meant to work in the video window as well.
  keyActions_.append(open);
  QAction* openFolder = AddCommand(file, "Open Folder...", Command::OpenFolder);
  openFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  keyActions_.append(openFolder);
  AddCommand(file, "Export Video...", Command::ExportVideo);
  AddCommand(file, "Case Book...", Command::CaseBook);
  AddCommand(file, "Reload", Command::Reload)->setShortcut(QKeySequence(Qt::Key_F5));
  // Esc stops an open that is still reading its run; the video window takes it too.
  QAction* cancel = AddCommand(file, "Cancel Opening", Command::CancelOpen);
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  keyActions_.append(cancel);
  QAction* follow = AddCommand(file, "Follow", Command::Follow);
  follow->setCheckable(true);
  // SetChecked finds its action in this map, so a new checkable command has to be entered here
  // too. Qt flips the mark before it raises triggered, and onCommand gets only the command, not
  // the new state.
  checkable_[Command::Follow] = follow;
  recent_ = file->addMenu("Open Recent");
  recent_->setObjectName("OpenRecent1");
  // There is nothing to list yet; SetRecentRuns enables the menu once it is given at least one
  // run.
  recent_->setEnabled(false);
  // Entries are checked again each time the menu opens: a run may have been moved since.
  connect(recent_, &QMenu::aboutToShow, this, [this] {
    // aboutToShow is raised before the menu appears, so a SetRecentRuns call made from this
    // callback already changes the list the user sees.
    if (onRecentMenuShown) {
      onRecentMenuShown();
    }
  });
  file->addSeparator();
  QAction* quit = AddCommand(file, "Quit", Command::Quit);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  keyActions_.append(quit);
  // Go and Stop sit directly on the menu bar. They are the only entries in items_, and so the only
  // ones EnableMenuItem can switch.
  items_[MenuItem::Go] = AddCommand(menu, "Go", Command::Go);
  items_[MenuItem::Stop] = AddCommand(menu, "Stop", Command::Stop);
  AddCommand(menu, "VideoTimeAdj", Command::VideoTimeAdj);
  AddCommand(menu, "Plots", Command::Plots);

  // The keys, each shown beside its command. They work in the video window too (it takes the
  // same actions), and the widgets that would take the arrows or Space themselves get no focus.
  QMenu* playback = menu->addMenu("Playback");
  // One row for each playback command. Plus and minus have two sequences because a key on the
  // numeric keypad arrives with KeypadModifier and would not match the plain one.
  const struct {
    const char* text;
    Command command;
    QList<QKeySequence> keys;
  } keys[] = {
      {"Play / Stop", Command::PlayStop, {QKeySequence(Qt::Key_Space)}},
      {"Step Back", Command::StepBack, {QKeySequence(Qt::Key_Left)}},
      {"Step Forward", Command::StepForward, {QKeySequence(Qt::Key_Right)}},
      {"Page Back", Command::PageBack, {QKeySequence(Qt::Key_PageUp)}},
      {"Page Forward", Command::PageForward, {QKeySequence(Qt::Key_PageDown)}},
      {"First Step", Command::FirstStep, {QKeySequence(Qt::Key_Home)}},
      {"Last Step", Command::LastStep, {QKeySequence(Qt::Key_End)}},
      {"Faster (half the multiplier)",
       Command::Faster,
       {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)}},
      {"Slower (twice the multiplier)",
       Command::Slower,
       {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)}},
  };
  for (const auto& k : keys) {
    QAction* action = AddCommand(playback, k.text, k.command);
    action->setShortcuts(k.keys);
    keyActions_.append(action);
  }
  QMenu* help = menu->addMenu("&Help");
  // This action is handled here and not through AddCommand, so it never reaches onCommand and
  // Action cannot return it.
  QAction* keysHelp = help->addAction("Keys and Windows");
  keysHelp->setObjectName("HelpKeys");
  keysHelp->setShortcut(QKeySequence(Qt::Key_F1));
  connect(keysHelp, &QAction::triggered, this, [this] {
    QMessageBox box(this);
    box.setWindowTitle("Keys and Windows");
    // Plain text keeps the line breaks and the runs of spaces that line up the columns; as rich
    // text they would collapse.
    box.setTextFormat(Qt::PlainText);
    box.setText(kKeysText);
    box.exec();
  });
  setAcceptDrops(true);

  timeBar_ = new QScrollBar(Qt::Horizontal, central);
  timeBar_->setObjectName("TimeBar");
  timeBar_->setFocusPolicy(Qt::NoFocus);
  // This is only a starting place; resizeEvent sets the geometry again from the real width.
  timeBar_->setGeometry(32, 1, 553, 16);
  timeBar_->setRange(0, 100);
  timeBar_->setPageStep(10);
  // Every user action (arrows, page clicks, keys, each movement of a drag) reports the new
  // position; the end of a drag reports it once more. Setting the bar from code raises nothing.
  connect(timeBar_, &QScrollBar::actionTriggered, this, [this](int) {
    // When actionTriggered is raised, sliderPosition already holds the new place but value is
    // still the old one, so value would report one movement late.
    if (onTimeBarScroll) {
      onTimeBarScroll(timeBar_->sliderPosition());
    }
  });
  connect(timeBar_, &QScrollBar::sliderReleased, this, [this] {
    if (onTimeBarScroll) {
      onTimeBarScroll(timeBar_->sliderPosition());
    }
  });

  // Two rows of three labels, times above steps, at x = 8, 240 and 456. With the minimum width of
  // 170 set below, the last column ends at 626, inside the 639 pixels of the smallest window.
  const struct {
    LabelId id;
    const char* name;
    int x, y;
    const char* text;
    bool highlight;
  } labels[] = {
      {LabelId::FirstTime, "TLowLbl", 8, 23, "", false},
      {LabelId::CurrentTime, "TimeLbl", 240, 23, "", true},
      {LabelId::LastTime, "THiLbl", 456, 23, "", false},
      {LabelId::FirstStep, "AtLO", 8, 45, "", false},
      {LabelId::CurrentStep, "At_T", 240, 45, "", true},
      {LabelId::LastStep, "AtHI", 456, 45, "", false},
  };
  for (const auto& l : labels) {
    auto* label = new QLabel(l.text, central);
    label->setObjectName(l.name);
    label->setFont(LabelFont());
    label->move(l.x, l.y);
    label->setMinimumWidth(170);
    if (l.highlight) {
      // A label does not normally paint its own background; without this the palette's Window
      // colour would have no visible effect.
      label->setAutoFillBackground(true);
      QPalette p = label->palette();
      p.setColor(QPalette::Window, p.color(QPalette::HighlightedText));
      label->setPalette(p);
    }
    labels_[l.id] = label;
  }

  memo2_ = new QPlainTextEdit(central);
  memo2_->setObjectName("Memo2");
  memo2_->setReadOnly(true);
  memo2_->setFocusPolicy(Qt::NoFocus);
  memo2_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  memo2_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo2_->setGeometry(16, 112, 601, 225);
  memo2_->setPlainText(kHelpText);

  // The stretch of 1 lets the status text take the free width. The progress text is added as a
  // permanent widget, which keeps it at the right and out of the way of temporary messages.
  status_ = new QLabel(this);
  status_->setObjectName("StatusText");
  statusBar()->addWidget(status_, 1);
  progress_ = new QLabel(this);
  progress_->setObjectName("ProgressText");
  statusBar()->addPermanentWidget(progress_);

  // No geometry is given here: resizeEvent places this box along the bottom edge.
  memo1_ = new QPlainTextEdit(central);
  memo1_->setObjectName("Memo1");
  memo1_->setReadOnly(true);
  memo1_->setFocusPolicy(Qt::NoFocus);
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// Makes the action for one command and enters it in actions_. `where` may be a menu or the menu
// bar itself, and as the parent it owns the action. Adding the same command twice would leave both
// entries working, but Action would return only the later one.
QAction* QtMainWindow::AddCommand(QWidget* where, const char* text, Command command) {
  auto* action = new QAction(text, where);
  const std::string_view name = ObjectNameOf(command);
  // A string_view need not end in a null character, so its length is passed along.
  action->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  where->addAction(action);
  actions_[command] = action;
  connect(action, &QAction::triggered, this, [this, command] {
    if (onCommand) {
      onCommand(command);
    }
  });
  return action;
}

void QtMainWindow::SetRecentRuns(const std::vector<RecentRun>& runs) {
  // Clearing the menu also deletes the old entries, which it owns, and their connections go with
  // them.
  recent_->clear();
  for (const RecentRun& run : runs) {
    // The lambda below keeps its own copy of the path, because it runs long after `runs` may be
    // gone.
    const QString path = QString::fromStdString(run.Path);
    QAction* action = recent_->addAction(path);
    // A run that is not available stays in the list, greyed out, so it cannot be chosen.
    action->setEnabled(run.Available);
    connect(action, &QAction::triggered, this, [this, path] {
      if (onOpenFile) {
        onOpenFile(path.toStdString());
      }
    });
  }
  recent_->setEnabled(!runs.empty());
}

void QtMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  AcceptFileDrag(event);
}

void QtMainWindow::dropEvent(QDropEvent* event) {
  // A dropped file goes to the same callback as an entry of the recent runs; DropFile copes with
  // the callback not being set.
  DropFile(event, onOpenFile);
}

void QtMainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The central widget's size leaves out the menu bar and the status bar, so the positions below
  // start from its own top left corner.
  const QWidget* c = centralWidget();
  const int w = c->width();
  const int h = c->height();
  // The time bar keeps its margins and stretches with the width; Memo1 is docked to the bottom
  // edge, 128 pixels high, full width; the help box fills what lies between, scrolling when
  // its text is longer.
  timeBar_->setGeometry(kTimeBarLeft, 1, w - kTimeBarLeft - kTimeBarRightMargin, 16);
  memo1_->setGeometry(0, h - kCaseHeight, w, kCaseHeight);
  // At the minimum height of 328 the subtraction gives exactly 80; the max matters only if the
  // area is ever smaller, where it prevents a tiny or negative height.
  const int helpHeight = std::max(kMinHelpHeight, h - kCaseHeight - kGap - kHelpTop);
  memo2_->setGeometry(16, kHelpTop, w - 16 - 22, helpHeight);
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  // Closing the main window ends the program, so the other open windows are closed with it and the
  // event loop is told to stop.
  QApplication::closeAllWindows();
  QApplication::quit();
}

void QtMainWindow::SetCaption(const std::string& text) {
  setWindowTitle(QString::fromStdString(text));
}
std::string QtMainWindow::Caption() const {
  return windowTitle().toStdString();
}

void QtMainWindow::SetLabel(LabelId id, const std::string& text) {
  // at() throws for an id that is not in the constructor's table of labels, so a new LabelId needs
  // a row there.
  labels_.at(id)->setText(QString::fromStdString(text));
  // The labels are in no layout, so each must be resized to its text by hand; it never gets
  // narrower than its minimum width.
  labels_.at(id)->adjustSize();
}

std::string QtMainWindow::Label(LabelId id) const {
  return labels_.at(id)->text().toStdString();
}

void QtMainWindow::SetTimeBarRange(int minimum, int maximum) {
  // A new range can move the bar: at position 80, a maximum of 50 pulls it to 50. The blocker
  // keeps that from being signalled like a change.
  const QSignalBlocker block(timeBar_);
  timeBar_->setRange(minimum, maximum);
}

void QtMainWindow::SetTimeBarPageStep(int step) {
  // The page step is the stride of a click beside the thumb, and it also sets how long the thumb
  // is drawn.
  timeBar_->setPageStep(step);
}

void QtMainWindow::SetTimeBarPosition(int position) {
  // Qt forces the value into the current range, so when both change, the range must be set first
  // or a position beyond the old end would be cut short.
  const QSignalBlocker block(timeBar_);
  timeBar_->setValue(position);
}

void QtMainWindow::SetChecked(Command command, bool checked) {
  // A command without a check mark is ignored here, unlike the at() lookups, which throw.
  if (const auto it = checkable_.find(command); it != checkable_.end()) {
    const QSignalBlocker quiet(it->second);  // setting the mark chooses nothing
    it->second->setChecked(checked);
  }
}

void QtMainWindow::SetStatus(const std::string& text) {
  status_->setText(QString::fromStdString(text));
}

void QtMainWindow::SetProgressText(const std::string& text) {
  progress_->setText(QString::fromStdString(text));
}

void QtMainWindow::SetCaseText(const std::string& text) {
  // The viewer hands over UTF-8 (case texts in the old Windows code page are converted).
  memo1_->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtMainWindow::EnableMenuItem(MenuItem item, bool enabled) {
  // Throws for an item other than Go and Stop, the two entered in the constructor.
  items_.at(item)->setEnabled(enabled);
}

// Gives a null pointer for a command that has no action, so callers have to test the result. The
// window keeps ownership of the action through its menus.
QAction* QtMainWindow::Action(Command command) const {
  const auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

}  // namespace vrd::platform
