#pragma once
// TSearchCustomerDlg: the full customer search, one dialog in which every criterion of a
// TCustomerSearchOption is set. It only edits the option: Execute copies the caller's
// option into its working option, every control writes its criterion into the working
// option at once, and OK copies the working option back (Cancel leaves the caller's as it
// was).
//
// After OK a trace of the option's text and of the statement generated from it is written
// as "search_option.txt" in the log folder (the program folder may not be writable); a
// trace that cannot be written is noted in the error log and never stops the search.

#include "platform/rtl/DateUtils.h"
#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QGridLayout;
class QVBoxLayout;
class TCustomerSearchOption;
class TDateTimePicker;
class TNumberedList;
class TNumberedObject;

// The rows of the dialog's left column: a caption (or a label) and its input, an input under
// the row above, or one control over both columns.
struct TSearchConditionRows {
  QGridLayout* Grid = nullptr;
  int Row = 0;
  void Add(const QString& caption, QWidget* input);
  void Add(QWidget* label, QWidget* input);
  void AddInput(QWidget* input);
  void AddWide(QWidget* widget);
};

class TSearchCustomerDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TSearchCustomerDlg(QWidget* parent = nullptr);
  ~TSearchCustomerDlg() override;

  // True on OK: the option then holds the working option's criteria.
  bool Execute(TCustomerSearchOption* option);
  TCustomerSearchOption* WorkOption() const { return FOption.get(); }
  // Where the trace of the last OK went ("" when it could not be written).
  QString TraceFileName() const { return FTraceFile; }

  // Controls, by group.
  QWidget* PanelShop = nullptr;
  QComboBox* ComboShop = nullptr;
  QRadioButton* RadioMale = nullptr;
  QRadioButton* RadioFemale = nullptr;
  QRadioButton* RadioBoth = nullptr;
  QComboBox* ComboBirthType = nullptr;
  QStackedWidget* PagesBirth = nullptr;
  TDateTimePicker* DateBirthStart = nullptr;
  TDateTimePicker* DateBirthEnd = nullptr;
  QComboBox* ComboBirthMonth = nullptr;
  QComboBox* ComboBirthStartMonth = nullptr;
  QComboBox* ComboBirthStartDay = nullptr;
  QComboBox* ComboBirthEndMonth = nullptr;
  QComboBox* ComboBirthEndDay = nullptr;
  QComboBox* ComboArea = nullptr;
  QComboBox* ComboJob = nullptr;
  QComboBox* ComboReason = nullptr;
  QComboBox* ComboBloodType = nullptr;
  QGroupBox* GroupNextDay = nullptr;
  TDateTimePicker* DateNextStart = nullptr;
  TDateTimePicker* DateNextEnd = nullptr;
  QGroupBox* GroupCustomerID = nullptr;
  QSpinBox* EditStartID = nullptr;
  QSpinBox* EditEndID = nullptr;
  QLineEdit* EditMemo = nullptr;
  QToolButton* ButtonMemoWords = nullptr;
  QLineEdit* EditAddress = nullptr;
  QGroupBox* GroupMail = nullptr;
  QLineEdit* EditMail = nullptr;
  QCheckBox* CheckNotInputMail = nullptr;
  QComboBox* ComboRank = nullptr;
  QWidget* PanelABC = nullptr;
  QComboBox* ComboABCGeneration = nullptr;
  QComboBox* ComboAgeType = nullptr;
  QLabel* LabelAge = nullptr;
  QStackedWidget* PagesAge = nullptr;
  QComboBox* ComboGeneration = nullptr;
  QSpinBox* EditStartAge = nullptr;
  QSpinBox* EditEndAge = nullptr;
  QComboBox* ComboSpecial = nullptr;
  QGroupBox* GroupIntroduce = nullptr;
  QRadioButton* RadioIntroduced = nullptr;
  QRadioButton* RadioIntroducer = nullptr;
  QSpinBox* EditIntroduceCount = nullptr;
  QTabWidget* PageHistory = nullptr;  // "来店履歴から検索" / "予約から検索"
  QGroupBox* GroupVisitDate = nullptr;
  TDateTimePicker* DateStart = nullptr;
  TDateTimePicker* DateEnd = nullptr;
  QToolButton* ButtonTerm = nullptr;
  QComboBox* ComboVisitedShop = nullptr;
  QComboBox* ComboStaff = nullptr;
  QComboBox* ComboNamedType = nullptr;
  QCheckBox* CheckNew = nullptr;
  QCheckBox* CheckRepeat = nullptr;
  QCheckBox* CheckFixed = nullptr;
  QCheckBox* CheckClaim = nullptr;
  QComboBox* ComboVisitReason = nullptr;
  QCheckBox* CheckLost = nullptr;
  QTabWidget* PageDetail = nullptr;  // "来店種別と分類" / "メニュー項目" / "セットメニュー"
  QListWidget* ListVisitTypes = nullptr;
  QCheckBox* CheckTech = nullptr;
  QListWidget* ListTechCategories = nullptr;
  QCheckBox* CheckItem = nullptr;
  QListWidget* ListItemCategories = nullptr;
  QListWidget* ListTechMenus = nullptr;
  QListWidget* ListItemMenus = nullptr;
  QRadioButton* RadioMenuAll = nullptr;
  QRadioButton* RadioMenuAny = nullptr;
  QListWidget* ListSetMenus = nullptr;
  QGroupBox* GroupVisitCount = nullptr;
  QRadioButton* RadioCountInTerm = nullptr;
  QRadioButton* RadioCountTotal = nullptr;
  QSpinBox* EditVisitCount = nullptr;
  QComboBox* ComboCompareType = nullptr;
  TDateTimePicker* DateReserveStart = nullptr;
  TDateTimePicker* DateReserveEnd = nullptr;
  QToolButton* ButtonReserveTerm = nullptr;
  QComboBox* ComboReserveShop = nullptr;

  // Handlers the tests reach.
  void CheckClaimClick();
  void CheckNotInputMailClick();
  void GroupVisitDateClick();
  // Sets the two dates of the visit page (reservation page when reserve) from a period item.
  void ApplyTerm(int item, bool reserve, int monthOffset = 0);

 private:
  // The dialog's controls, each connected to the option: the left column's rows
  // (BuildAttributeRows ... BuildRankAgeAndIntroduction), the two history pages.
  void BuildControls();
  void BuildAttributeRows(QWidget* body, TSearchConditionRows& rows);
  void BuildRangeGroups(QWidget* body, TSearchConditionRows& rows);
  void BuildContactRows(QWidget* body, TSearchConditionRows& rows);
  void BuildRankAgeAndIntroduction(QWidget* body, TSearchConditionRows& rows);
  QWidget* BuildVisitPage();
  void BuildVisitDetailPages(QWidget* visit, QVBoxLayout* v);
  QWidget* BuildTypesAndCategoriesPage();
  QWidget* BuildMenusPage();
  QWidget* BuildSetMenusPage();
  // A check list of master records on the page, its entries in and out of chosen, with its
  // "全選択" / "全解除" buttons (everything: the masters all takes); gives the buttons' row.
  QWidget* AddCheckList(QWidget* page, QListWidget*& list, const char* name, TNumberedList* chosen,
                        const TNumberedList* (*everything)());
  QWidget* BuildReservePage();
  // A combo of master records (none first) in a row of its caption, its choice into the field.
  QComboBox* AddMasterCombo(QWidget* body, TSearchConditionRows& rows, const char* name, const QString& caption,
                            TNumberedObject* TCustomerSearchOption::*field);
  void FillLists();
  void ShowOption();
  void ShowBirthInputs();
  void ShowAgeInputs();
  void ShowCheckList(QListWidget* list, const TNumberedList* masters, const TNumberedList* chosen);
  void CustomerTypeClick(int position, bool checked);
  void AddMenus(int kind);
  void WriteTrace();
  QMenu* BuildTermMenu(bool reserve);

  std::unique_ptr<TCustomerSearchOption> FOption;
  bool FUpdating = false;
  QString FTraceFile;
};

TSearchCustomerDlg* SearchCustomerDlg();
// The period of a period-menu item: 0-2 the last 1, 3 or 6 months, 3-5 the same from the
// first of the month, 6 this year, 7 last year, 8 one month (monthOffset: months since
// January of last year). First and last day in first/last.
void SearchCustomerTermOf(int item, int monthOffset, TDateTime today, TDateTime& first, TDateTime& last);
