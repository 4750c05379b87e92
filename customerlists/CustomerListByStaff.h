#pragma once
// TFormCustomerListByStaff "スタッフ別顧客管理": the customers a staff member served (by visit
// date) or is to see again (by planned-visit date) in a period, with whether they came
// back. Rows are ticked by hand or by rule and handed to a direct-mail campaign or the
// printed list TFormCustomerListByStaffPrint "顧客一覧".
//
// The statement of each load is written to "custsql.txt" in the log folder (a trace; a
// failure to write it is ignored). Preview and print pass the function password first.

#include "ui/pages/FormCustomChild.h"
#include "ui/printing/LRPreview.h"

#include "platform/rtl/DateUtils.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class QRadioButton;
class TCustomerExInfo;
class TCustomerExInfoList;
class TShop;
class TStaff;
class TStringGrid;
class TXvDatePicker;

class TFormCustomerListByStaffPrint : public TFormLRPreview {
  Q_OBJECT
 public:
  static constexpr int RowsPerPage = 40;
  explicit TFormCustomerListByStaffPrint(QPrinter* printer = nullptr, QWidget* parent = nullptr);
  void SetRows(const QList<TCustomerExInfo*>& rows) { FRows = rows; }
  int CountPages() const;
  QStringList LineTexts(int index) const;
  void Preview() override;
  void Print() override;
  void MakePages() override;
  QString FTitle;
  QString FSubTitle;

 private:
  void DrawPage(QPainter& canvas, int pageNo, int pageCount);
  QList<TCustomerExInfo*> FRows;
};

class TFormCustomerListByStaff : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormCustomerListByStaff(QWidget* parent = nullptr);
  ~TFormCustomerListByStaff() override;

  void FormCreate() override;
  void RefreshPage() override;

  void SetDateKind(int kind);  // 0 visit date, 1 planned date
  void SetDates(TDateTime startDate, TDateTime endDate);
  void LoadList();
  void ShowList();
  void popSelectClick(int tag);
  void SortByColumn(int column);
  void GridInfoCheckCellClick(int row);
  void ButtonEditCustomerClick();
  void ButtonDMClick();
  void ButtonPreviewClick();
  void ButtonPrintClick();
  QString BuildTitle() const;
  // The statement LoadList runs for the current choices.
  QStringList BuildSQL() const;

  TCustomerExInfoList* Infos() const { return FInfos.get(); }
  QList<TCustomerExInfo*> CheckedRows() const;

  // Sort state, shared by all pages of the kind.
  static int SortColumn;
  static bool SortDescending;

  TXvDatePicker* DBoxStartDate = nullptr;
  TXvDatePicker* DBoxEndDate = nullptr;
  TXvButton* ButtonMonthDirect = nullptr;
  QRadioButton* RadioVisitDate = nullptr;
  QRadioButton* RadioNextDate = nullptr;
  QComboBox* ComboVisitType = nullptr;
  QComboBox* ComboStaff = nullptr;
  QComboBox* ComboNamed = nullptr;
  QComboBox* ComboShop = nullptr;
  QWidget* PanelOffice = nullptr;
  TXvButton* ButtonSelect = nullptr;
  QMenu* PopupSelect = nullptr;
  QLabel* LabelResult = nullptr;
  TStringGrid* GridInfo = nullptr;
  TXvButton* ButtonEditCustomer = nullptr;
  TXvButton* ButtonDM = nullptr;
  TXvButton* ButtonPreview = nullptr;
  TXvButton* ButtonPrint = nullptr;

 private:
  void FillStaffCombo();
  void FillRow(int row, TCustomerExInfo* info);
  TShop* ChosenShop() const;
  std::unique_ptr<TCustomerExInfoList> FInfos;
  int FDateKind = 1;
  bool FLoading = false;
};

TFormCustomerListByStaff* GetFormCustomerListByStaff();
