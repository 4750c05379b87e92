#pragma once
// The slip editor window as its tabs see it: the seam between the window (TSlipEditor,
// FormSlip.h, which builds the frame and makes the tabs) and the tabs that fill its pages (the
// line tab, the visit-type and staff tabs, the customer panel, the work and detail tabs:
// SlipEditorLines.h ... SlipEditorOther.h). The tabs include this header, never FormSlip.h.
//
// The window makes the pages and the shared controls below before it makes the tabs; a tab
// puts its widgets on its page (or on Window()), registers its input controls with
// AddReadOnlyControl / AddEditGrid so that the read-only switch reaches them, and asks the
// other tabs to show the slip again through the Refresh... calls.

class QCheckBox;
class QLabel;
class QTabWidget;
class QWidget;
class TCustomGrid;
class TSlipLinesTab;
class TSlipStaffTabs;
class TVesmarSlip;

class TSlipEditorFrame {
 public:
  virtual ~TSlipEditorFrame() = default;

  // The editor window: the parent of the tabs' objects and widgets.
  virtual QWidget* Window() = 0;
  // The slip being shown (not owned); nil between uses.
  virtual TVesmarSlip* Slip() const = 0;
  virtual bool IsReadOnly() const = 0;
  // The point panel of the line tab is in use ([CardSystem] on, a customer with a card).
  virtual bool PointPanelEnabled() const = 0;
  // Input controls enabled exactly while not read-only; grids that lose in-place editing
  // while read-only.
  virtual void AddReadOnlyControl(QWidget* control) = 0;
  virtual void AddEditGrid(TCustomGrid* grid) = 0;
  // The customer choice (ID box, "新規", "検索", shop customer, sex, caption); "変更" is shown
  // while it is off.
  virtual void SetCustomerChangeEnabled(bool enabled) = 0;

  // The line tab and the visit-type and staff tabs, for the tabs that read their state.
  virtual TSlipLinesTab* Lines() const = 0;
  virtual TSlipStaffTabs* Staffs() const = 0;
  // Each tab's part shown again from the slip.
  virtual void RefreshCustomer() = 0;
  virtual void RefreshVisitTypes() = 0;
  virtual void RefreshLines() = 0;
  virtual void RefreshApproach() = 0;
  virtual void RefreshOther() = 0;
  virtual void RefreshMenuStaffs() = 0;
  // The page in front shown again.
  virtual void RefreshActivePage() = 0;

  // ---- the pages and shared controls the window makes for the tabs ----
  QTabWidget* PageControl = nullptr;
  QWidget* PageLines = nullptr;       // "伝票明細"
  QWidget* PageApproach = nullptr;    // "アプローチ"
  QWidget* PageWorks = nullptr;       // "作業担当者"
  QWidget* PageOther = nullptr;       // "その他"
  QWidget* PageTechDetail = nullptr;  // "施術詳細"
  QWidget* PageMenuStaffs = nullptr;  // "メニュー別担当者"
  QWidget* PanelPoint = nullptr;
  QCheckBox* CBoxInputByID = nullptr;  // "IDで入力する" of the staff-per-menu tab
  QLabel* LabelSetMenuNote = nullptr;  // "※青はセットメニュー"
  QLabel* LabelPrepaidNote = nullptr;  // "※緑はプリペイドメニュー"
};
