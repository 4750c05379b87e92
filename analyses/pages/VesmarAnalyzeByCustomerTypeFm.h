#pragma once
// TFormAnalyzeByCustomerType "顧客種別別集計表": a period page (free range) for one visit type
// ("来店種別", every visit type of the master, disabled ones too) with one row per staff
// member and, for every customer type of the master and the three groups 100 "店舗",
// 110 "総客" and 120 "指名", the customers ("客数") and the technique sales ("売上", converted
// to the tax display) of the period; claims are not counted. The rows are the main and named
// staff of the period's visits and every member of the shop's staff (the whole staff for all
// shops), sorted by staff ID. A cell the load did not fill stays empty.

#include "reports/VesmarAnalyzeGridCells.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>

class QComboBox;
class QLabel;
class QTabWidget;
class TNumberedList;
class TStaffList;
class TStringGrid;
class TValueTable;

class TFormAnalyzeByCustomerType : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormAnalyzeByCustomerType(QWidget* parent = nullptr);
  ~TFormAnalyzeByCustomerType() override;

  void InitControls() override;
  void LoadData() override;
  void ShopChanged() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  TAnalyzeCellStyle CellStyle(int col, int row, bool screen) const;

  TStaffList* StaffRows() const { return FStaffRows.get(); }
  TNumberedList* CustomerTypeColumns() const { return FCustomerTypeColumns.get(); }
  TValueTable* ValueTable() const { return FValueTable.get(); }
  int VisitTypeID = 1;  // of the last load

  QWidget* PanelVisitType = nullptr;
  QLabel* LabelVisitType = nullptr;
  QComboBox* ComboVisitType = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* SheetStaffList = nullptr;
  TStringGrid* GridData = nullptr;

 private:
  std::unique_ptr<TStaffList> FStaffRows;
  std::unique_ptr<TNumberedList> FCustomerTypeColumns;
  std::unique_ptr<TValueTable> FValueTable;
  // The shop range the grid was last loaded for (-1: not loaded).
  int FLoadedStartShopID = -1;
  int FLoadedEndShopID = -1;
};

TFormAnalyzeByCustomerType* GetFormAnalyzeByCustomerType();
