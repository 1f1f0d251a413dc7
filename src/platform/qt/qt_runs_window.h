// The runs window on Qt 6 Widgets: a filter box, the runs table of a folder (one row per run, the
// columns as the viewer gives them with their units, sorted by a click on a header, numbers by
// value and rows without a figure last), a progress bar while the rows are computed, "Compare" for
// the two to eight runs selected and "Save CSV...". A double click or Enter on a row asks for its
// run to be opened.
#pragma once

#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace vrd::platform {

class RunsModel;

class QtRunsWindow : public QWidget, public RunsWindow {
 public:
  QtRunsWindow();
  ~QtRunsWindow() override;
  void ShowFolder(const std::string& folder, const std::vector<RunsColumn>& columns,
                  const std::vector<RunsRow>& rows) override;
  void SetRow(std::size_t index, const RunsRow& row) override;
  void SetProgress(std::size_t done, std::size_t total, const std::string& text) override;
  void Hide() override { hide(); }
  bool Visible() const override { return isVisible(); }
  std::optional<RunsSort> Sort() const override;

  QTableView* Table() const { return table_; }
  QLineEdit* Filter() const { return filter_; }
  QProgressBar* Progress() const { return progress_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CompareButton() const { return compare_; }
  // The run files of the rows selected, in the order shown.
  std::vector<std::string> SelectedFiles() const;
  // Stores the window's size and place in the user's settings (restored when it is next shown).
  void SaveGeometry() const;
  // The rows as shown (sorted and filtered): the text of column `column` in each, top to bottom.
  std::vector<std::string> ShownColumn(std::size_t column) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  RunsModel* model_ = nullptr;
  QSortFilterProxyModel* proxy_ = nullptr;
  QTableView* table_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QLabel* folder_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* compare_ = nullptr;
  // "Compare" is offered while two to eight runs that opened are selected.
  void OfferCompare();
  bool sized_ = false;   // the columns were fitted to the rows once they all came
  bool placed_ = false;  // the first show restored the size and place stored
};

}  // namespace vrd::platform
