// The runs window on Qt 6 Widgets; see qt_runs_window.h.
#include "platform/qt/qt_runs_window.h"
#include "platform/qt/qt_own_window.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/series.h"
#include "run/stack.h"
#include "video/qt/qt_text.h"

namespace vrd::platform {

namespace {

// The window's first size, and the widest a column of text is made when fitted to its rows (a
// run's error names its file with the whole path; the tooltip shows it all).
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 460;
constexpr int kWidestTextColumn = 240;
// Where the window's size and place are stored in the user's settings.
const char* const kRunsGeometryKey = "runs/geometry";

}  // namespace

// The rows of the table in the runs' name order, as the viewer gives them: each run's name at
// once, its figures (or why it has none) once they come.
class RunsModel : public QAbstractTableModel {
 public:
  void Reset(const std::vector<RunsColumn>& columns, const std::vector<RunsRow>& rows) {
    beginResetModel();
    columns_ = columns;
    rows_ = rows;
    endResetModel();
  }

  void Set(std::size_t i, const RunsRow& row) {
    if (i >= rows_.size()) {
      return;
    }
    rows_[i] = row;
    const int r = static_cast<int>(i);
    emit dataChanged(index(r, 0), index(r, columnCount({}) - 1));
  }

  const RunsRow& Row(int r) const { return rows_.at(static_cast<std::size_t>(r)); }
  const RunsColumn& Column(int c) const { return columns_.at(static_cast<std::size_t>(c)); }

  // A cell's text as the table shows it.
  QString CellText(int r, int column) const {
    const RunsRow& row = Row(r);
    const auto c = static_cast<std::size_t>(column);
    return c < row.Cells.size() ? Q(row.Cells[c]) : QString();
  }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
  }

  QVariant data(const QModelIndex& at, int role) const override {
    if (!at.isValid()) {
      return {};
    }
    const RunsRow& row = Row(at.row());
    const RunsColumn& column = Column(at.column());
    switch (role) {
      case Qt::DisplayRole:
        return CellText(at.row(), at.column());
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (column.Numeric ? Qt::AlignRight : Qt::AlignLeft));
      case Qt::ForegroundRole:
        if (!row.Came) {
          return QColor(Qt::gray);
        }
        if (!row.Ok) {
          return QColor(170, 0, 0);  // dark red: the run could not be opened
        }
        return {};
      case Qt::ToolTipRole:
        // The run's file and what its load reported under its name; a failure's whole line in
        // its place.
        if (at.column() == 0) {
          return Q(row.Tip);
        }
        if (row.Came && !row.Ok && !CellText(at.row(), at.column()).isEmpty()) {
          return CellText(at.row(), at.column());
        }
        return {};
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount({})) {
      return QAbstractTableModel::headerData(section, orientation, role);
    }
    return Q(Column(section).Title);
  }

 private:
  std::vector<RunsColumn> columns_;
  std::vector<RunsRow> rows_;
};

namespace {

// Sorts by CellBefore (numbers by value, rows without a figure last in either direction, ties
// in the runs' name order) and keeps the rows that hold the filter's text in a cell.
class RunsProxy : public QSortFilterProxyModel {
 public:
  explicit RunsProxy(RunsModel* model) : model_(model) { setSourceModel(model); }

  void SetFilterText(const QString& text) {
    text_ = text.trimmed();
    invalidateFilter();
  }

 protected:
  // Qt sorts in descending order by lessThan(right, left): then lessThan(x, y) must say that y
  // is shown before x.
  bool lessThan(const QModelIndex& x, const QModelIndex& y) const override {
    const auto c = static_cast<std::size_t>(x.column());
    const bool numeric = model_->Column(x.column()).Numeric;
    const RunsRow& a = model_->Row(x.row());
    const RunsRow& b = model_->Row(y.row());
    const auto before = [&](const RunsRow& p, const RunsRow& q, bool descending) {
      return CellBefore(p.Numbers.at(c), p.Cells.at(c), q.Numbers.at(c), q.Cells.at(c), numeric,
                        descending);
    };
    if (sortOrder() == Qt::AscendingOrder) {
      if (before(a, b, false)) {
        return true;
      }
      return !before(b, a, false) && x.row() < y.row();
    }
    if (before(b, a, true)) {
      return true;
    }
    return !before(a, b, true) && y.row() < x.row();
  }

  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (text_.isEmpty() || parent.isValid()) {
      return true;
    }
    for (int column = 0; column < model_->columnCount({}); ++column) {
      if (model_->CellText(row, column).contains(text_, Qt::CaseInsensitive)) {
        return true;
      }
    }
    return false;
  }

 private:
  RunsModel* model_;
  QString text_;
};

}  // namespace

QtRunsWindow::QtRunsWindow() {
  setObjectName("RunsWindow");
  setWindowTitle("Runs");
  MakeOwnWindow(*this);
  setMinimumSize(480, 240);
  resize(kDefaultWidth, kDefaultHeight);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  folder_ = new QLabel(this);
  folder_->setObjectName("RunsFolder");
  folder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  top->addWidget(folder_, 1);
  top->addWidget(new QLabel("Filter:", this));
  filter_ = new QLineEdit(this);
  filter_->setObjectName("RunsFilter");
  filter_->setPlaceholderText("rows holding this text");
  filter_->setClearButtonEnabled(true);
  filter_->setMinimumWidth(220);
  top->addWidget(filter_);
  layout->addLayout(top);

  model_ = new RunsModel();
  model_->setParent(this);
  auto* proxy = new RunsProxy(model_);
  proxy->setParent(this);
  proxy_ = proxy;
  table_ = new QTableView(this);
  table_->setObjectName("RunsTable");
  table_->setModel(proxy_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Several rows can be chosen to compare (Ctrl+click, Shift+click).
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setTextElideMode(Qt::ElideMiddle);
  table_->setWordWrap(false);
  table_->setAlternatingRowColors(true);
  table_->verticalHeader()->setVisible(false);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  // In the runs' name order until the user clicks a header.
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  table_->horizontalHeader()->setSortIndicatorShown(true);
  table_->setSortingEnabled(true);
  table_->setToolTip(
      "Double-click a run (or press Enter) to open it in the viewer; select two to eight runs "
      "(Ctrl+click, Shift+click) and Compare");
  layout->addWidget(table_, 1);

  auto* bottom = new QHBoxLayout();
  progress_ = new QProgressBar(this);
  progress_->setObjectName("RunsProgress");
  progress_->setTextVisible(true);
  progress_->setMinimumWidth(260);
  progress_->hide();
  bottom->addWidget(progress_);
  bottom->addStretch(1);
  compare_ = new QPushButton("Compare", this);
  compare_->setObjectName("RunsCompare");
  compare_->setToolTip(
      "Compare the runs selected (two to eight): their curves overlaid, their statistics side by "
      "side against the first, their videos stacked");
  compare_->setEnabled(false);
  bottom->addWidget(compare_);
  save_ = new QPushButton("Save CSV...", this);
  save_->setObjectName("RunsSaveCsv");
  save_->setToolTip("Save every row of the table, in the order shown, as CSV");
  save_->setEnabled(false);
  bottom->addWidget(save_);
  layout->addLayout(bottom);

  connect(filter_, &QLineEdit::textChanged, this,
          [proxy](const QString& text) { proxy->SetFilterText(text); });
  connect(table_, &QTableView::activated, this, [this](const QModelIndex& at) {
    if (!at.isValid() || !onOpenRun) {
      return;
    }
    const QModelIndex source = proxy_->mapToSource(at);
    onOpenRun(model_->Row(source.row()).File);
  });
  connect(save_, &QPushButton::clicked, this, [this] {
    if (onSaveCsv) {
      onSaveCsv();
    }
  });
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { OfferCompare(); });
  connect(compare_, &QPushButton::clicked, this, [this] {
    const std::vector<std::string> files = SelectedFiles();
    if (onCompare && !files.empty()) {
      onCompare(files);
    }
  });
}

std::vector<std::string> QtRunsWindow::SelectedFiles() const {
  QModelIndexList rows = table_->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<std::string> files;
  for (const QModelIndex& at : rows) {
    files.push_back(model_->Row(proxy_->mapToSource(at).row()).File);
  }
  return files;
}

void QtRunsWindow::OfferCompare() {
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  const auto count = static_cast<std::size_t>(rows.size());
  bool opened = count >= 2 && count <= kMostCompared;
  for (const QModelIndex& at : rows) {
    opened = opened && model_->Row(proxy_->mapToSource(at).row()).Ok;
  }
  compare_->setEnabled(opened);
}

QtRunsWindow::~QtRunsWindow() = default;

void QtRunsWindow::ShowFolder(const std::string& folder, const std::vector<RunsColumn>& columns,
                              const std::vector<RunsRow>& rows) {
  setWindowTitle("Runs -- " + Q(folder));
  folder_->setText(Q(folder));
  model_->Reset(columns, rows);
  OfferCompare();
  sized_ = false;
  table_->resizeColumnsToContents();
  if (!placed_) {
    const QByteArray stored = QSettings().value(kRunsGeometryKey).toByteArray();
    if (!stored.isEmpty()) {
      restoreGeometry(stored);
    }
    placed_ = true;
  }
  show();
  raise();
  activateWindow();
}

void QtRunsWindow::SaveGeometry() const {
  if (placed_) {
    QSettings().setValue(kRunsGeometryKey, saveGeometry());
  }
}

void QtRunsWindow::SetRow(std::size_t index, const RunsRow& row) {
  model_->Set(index, row);
  OfferCompare();  // a row selected may have opened now
}

void QtRunsWindow::SetProgress(std::size_t done, std::size_t total, const std::string& text) {
  const bool computing = done < total;
  progress_->setVisible(computing);
  save_->setEnabled(!computing && total > 0);
  if (computing) {
    // QProgressBar counts in int: a folder never holds two billion runs, but the bar is kept in
    // range whatever it is given.
    const auto clamp = [](std::size_t n) {
      return static_cast<int>(std::min<std::size_t>(n, 1 << 30));
    };
    progress_->setRange(0, clamp(total));
    progress_->setValue(clamp(done));
    QString format = Q(text);
    progress_->setFormat(format.replace('%', "%%"));
    return;
  }
  if (!sized_) {
    // Every row has come: the columns fit their rows, a long text column no wider than a limit.
    sized_ = true;
    table_->resizeColumnsToContents();
    for (int c = 0; c < proxy_->columnCount(); ++c) {
      if (!model_->Column(c).Numeric) {
        table_->setColumnWidth(c, std::min(table_->columnWidth(c), kWidestTextColumn));
      }
    }
  }
}

std::optional<RunsSort> QtRunsWindow::Sort() const {
  const int column = proxy_->sortColumn();
  if (column < 0 || column >= proxy_->columnCount()) {
    return std::nullopt;
  }
  return RunsSort{static_cast<std::size_t>(column), proxy_->sortOrder() == Qt::DescendingOrder};
}

std::vector<std::string> QtRunsWindow::ShownColumn(std::size_t column) const {
  const int section = static_cast<int>(column);
  std::vector<std::string> texts;
  for (int r = 0; r < proxy_->rowCount(); ++r) {
    texts.push_back(proxy_->data(proxy_->index(r, section)).toString().toStdString());
  }
  return texts;
}

void QtRunsWindow::closeEvent(QCloseEvent* event) {
  SaveGeometry();
  event->accept();
  if (onClose) {
    onClose();
  }
}

}  // namespace vrd::platform
