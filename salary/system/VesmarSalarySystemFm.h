#pragma once
// TFormSalarySystem "給与システム設定": the salary systems (slip templates), the library of
// reusable salary rows and the assignment of staff to salary systems, with the salary flag
// and base salary of each member. It works on the shared lists SalaryTemplates,
// SalaryTemplateRows and SalaryStaffs and stores every change at once through the salary
// data module; nothing waits for a later save.
//
// A change that cannot be stored is not kept: a new, copied or imported template or row is
// discarded, an edited or deleted/restored one takes back what it held, a staff setting
// returns to its stored value; the lists and grids stay as they were and a message says
// that the save failed. A file that the XML reader cannot read replaces nothing.
//
// A deleted library row leaves the template-row table too, so it stays gone after the
// library is loaded again.
//
// The base salary column is typed text read loosely (commas and the yen sign dropped), so
// the ",0" figures the cells show can be edited as they stand; a typed amount reaches the
// table when the user moves to another row, changes the sheet or leaves the page, never on
// a move to another column of the same row.

#include "ui/pages/FormCustomChild.h"

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPainter;
class QRadioButton;
class QSplitter;
class QTabWidget;
class TJrelStringGrid;
class TQaSalaryRow;
class TQaSalaryRowEditor;
class TQaSalarySlip;
class TQaSalarySlipTemplateEditor;
class TSalaryStaff;
class TStringGrid;

class TFormSalarySystem : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormSalarySystem(QWidget* parent = nullptr);
  ~TFormSalarySystem() override;

  void RefreshPage() override;
  void FormCreate() override;
  void FormDeactivate() override;

  // The object a grid row holds (column 0); none for the header or an empty row.
  TQaSalarySlip* TemplateOfRow(int row) const;
  TQaSalaryRow* LibraryRowOfRow(int row) const;
  TSalaryStaff* StaffOfRow(int row) const;
  // Stores the base salary typed into the staff grid when it has not reached the table yet.
  void StorePendingBaseSalary();

  QTabWidget* PageMain = nullptr;
  QWidget* SheetTemplate = nullptr;
  QWidget* SheetRow = nullptr;
  QWidget* SheetStaffTemplate = nullptr;
  TXvPanel* PanelTemplateTool = nullptr;
  TXvButton* ButtonAddSalaryTemplate = nullptr;
  TXvButton* ButtonEditSalaryTemplate = nullptr;
  TXvButton* ButtonDelSalaryTemplate = nullptr;
  TXvButton* ButtonToolTemplate = nullptr;
  QCheckBox* CBoxShowAll = nullptr;
  TStringGrid* GridTemplate = nullptr;
  TXvButton* ButtonAddSalaryRow = nullptr;
  TXvButton* ButtonEditSalaryRow = nullptr;
  TXvButton* ButtonDelSalaryRow = nullptr;
  TXvButton* XvButton1 = nullptr;
  TStringGrid* GridSalaryRow = nullptr;
  QRadioButton* RadioShop = nullptr;
  QRadioButton* RadioRank = nullptr;
  QRadioButton* RadioAll = nullptr;
  QComboBox* ComboSelect = nullptr;
  TJrelStringGrid* GridStaff = nullptr;
  QSplitter* Splitter1 = nullptr;
  QWidget* PanelPreview = nullptr;
  TStringGrid* GridPreview = nullptr;

  QMenu* PopupTemplate = nullptr;
  QAction* popCopyTemplate = nullptr;
  QAction* mnImportTemplate = nullptr;
  QAction* popExportTemplate = nullptr;
  QMenu* PopupSalaryRow = nullptr;
  QAction* popCopySalaryRow = nullptr;
  QAction* popImportFromTemplate = nullptr;
  QAction* popImportSalaryRow = nullptr;
  QAction* popExportSalaryRow = nullptr;
  QAction* NelvaItems[8] = {};  // the chain's allowance tables: 4 in each pop-up menu

  TQaSalarySlipTemplateEditor* TemplateEditor = nullptr;
  TQaSalaryRowEditor* RowEditor = nullptr;

  // Handlers (public for the tests).
  void CBoxShowAllClick();
  void ButtonAddSalaryTemplateClick();
  void ButtonEditSalaryTemplateClick();
  void ButtonDelSalaryTemplateClick();
  void ButtonToolTemplateClick(TXvButton* sender);
  void popCopyTemplateClick();
  void mnImportTemplateClick();
  void popExportTemplateClick();
  void ButtonAddSalaryRowClick();
  void ButtonEditSalaryRowClick();
  void ButtonDelSalaryRowClick();
  void popCopySalaryRowClick();
  void popImportSalaryRowClick();
  void popExportSalaryRowClick();
  void popImportFromTemplateClick();
  void RadioAllClick(QRadioButton* sender);
  void ComboSelectChange();
  void GridTemplateSelectCell(int row);
  void GridStaffCheckCellClick(int col, int row, bool checked);
  void GridStaffListBoxClick(int col, int row, const QString& text);
  void GridStaffSetEditText(int col, int row, const QString& text);
  void GridStaffSelectCell(int col, int row);
  void popNelvaAssistantClick(int kind);

  void FillTemplateGrid();
  void FillRowGrid();
  void FillStaffGrid();
  bool MatchesStaffFilter(const TSalaryStaff* staff) const;
  void ShowPreview(TQaSalarySlip* templ);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowTemplateRow(int gridRow, const TQaSalarySlip* templ);
  void ShowLibraryRow(int gridRow, const TQaSalaryRow* row);
  void ShowStaffRow(int gridRow, const TSalaryStaff* staff);
  void FillTemplateList();
  // Stores a new template (ID "-1") and appends it; a failed save discards it with the message.
  void AddNewTemplate(std::unique_ptr<TQaSalarySlip> templ);
  void AddNewLibraryRow(std::unique_ptr<TQaSalaryRow> row);
  // The settings of a member as they were before a change.
  struct TStaffSettings {
    bool SalaryEnabled = true;
    TQaSalarySlip* Template = nullptr;
    qint64 BaseSalaryRaw = 0;
  };
  static TStaffSettings SettingsOf(const TSalaryStaff* staff);
  // Stores the member's settings; on failure they return to the saved ones, with the message.
  bool StoreStaff(TSalaryStaff* staff, const TStaffSettings& saved);
  void DrawListCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect);
  void DrawStaffCell(QPainter& canvas, int col, int row, const QRect& rect);
  void PopupUnder(QMenu* menu, QWidget* button);

  TSalaryStaff* FPendingStaff = nullptr;  // a typed base salary not stored yet
  TStaffSettings FPendingSaved;            // that member's settings before the typing
  bool FFilling = false;
};

TFormSalarySystem* GetFormSalarySystem();
