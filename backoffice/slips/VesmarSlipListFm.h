#pragma once
// TFormSlipList "伝票一覧": the settled slips of one shop on one day with the day's totals,
// the back office's door to those slips: add a slip for the day, edit (or view read-only),
// delete, open one by number, edit the day's slips one after another, the customer, the
// shop's daily totals ("詳細") and the printed list.
//
// Editing is allowed only on a PC with the front-desk role and for the current shop
// (CanEditSlips); otherwise every slip opens read-only and 追加, 削除 and 連続編集 (also in
// the pop-up menu) are disabled. A save or deletion of a slip dated today sets
// FrontNeedsReload, so the reception page reloads its lists at its next refresh.
//
// Totals: [SlipList] TotalType 1 the simple panel (PanelTotalEasy), any other value the
// totals grid (GridTotal), both over the tax type and rate the slip module finds for the
// shop on the day.
//
// Pages of other parts come through SlipListHooks() (empty: the button is disabled with a
// hint): the customer editor, the shop daily total, the partner's daily team report on a PC
// with the partner role and the daily summary mail. OpenSlipList is the one way other pages open
// the list (the main window, the today page, the cash book).

#include "platform/rtl/DateUtils.h"
#include "ui/pages/FormCustomChild.h"

#include <QPointer>

#include <functional>
#include <memory>

class IFrameCardSystem;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class TCustomer;
class TDateTimePicker;
class TShop;
class TSlipEditorEntry;
class TStringGrid;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;
class TVesmarSlip;
class TVesmarSlipList;

class TFormSlipList : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormSlipList(QWidget* parent = nullptr);
  ~TFormSlipList() override;

  void SetDate(TDateTime date);
  void SetShop(TShop* shop);
  void SetCardSystem(IFrameCardSystem* cardSystem);
  TDateTime ListDate() const { return FDate; }
  TShop* SelectedShop() const { return FShop; }
  TVesmarSlipList* Slips() const { return FSlips.get(); }
  bool CanEditSlips() const;
  void LoadSlips();
  void ShowList();
  void ShowTotals();
  void SortSlips(int column);
  // Negative when a comes first in the column's order, 0 for equal keys.
  static int CompareSlips(const TVesmarSlip* a, const TVesmarSlip* b, int column);
  TVesmarSlip* RowSlip(int row) const;
  TVesmarSlip* CurrentSlip() const;

  void ButtonAddSlipClick();
  void ButtonEditSlipClick();
  void ButtonDeleteSlipClick();
  void ButtonContinuousEditClick();
  void ButtonOpenByNumberClick();
  void ButtonCustomerInfoClick();
  void ButtonShopDailyTotalClick();
  void ButtonPrintClick();
  void PrintList(TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param);
  void GridSlipSelect();

  void RefreshPage() override;
  void UpdateToolBar() override;
  void FormCreate() override;
  void UpdateHookButtons();

  // The slip editors the page uses (SlipEditorEntry() and SlipViewerEntry() unless a test sets
  // others).
  std::function<TSlipEditorEntry*()> OnGetSlipEditor;
  std::function<TSlipEditorEntry*()> OnGetSlipViewer;

  // ---- controls ----
  TXvButton* ButtonAddSlip = nullptr;
  TXvButton* ButtonEditSlip = nullptr;
  TXvButton* ButtonDeleteSlip = nullptr;
  TXvButton* ButtonContinuousEdit = nullptr;
  TXvButton* ButtonOpenByNumber = nullptr;
  TXvButton* ButtonCustomerInfo = nullptr;
  TXvButton* ButtonSendMail = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonPreview = nullptr;
  TXvButton* ButtonPrev = nullptr;
  TXvButton* ButtonNext = nullptr;
  TXvButton* ButtonShopDailyTotal = nullptr;
  TDateTimePicker* DBoxDate = nullptr;
  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;
  TStringGrid* GridSlip = nullptr;
  TStringGrid* GridTotal = nullptr;
  QWidget* PanelTotalEasy = nullptr;
  QLabel* LabelCount = nullptr;
  QLabel* LabelTechCount = nullptr;
  QLabel* LabelTechSalesWithoutTax = nullptr;
  QLabel* LabelItemSalesWithoutTax = nullptr;
  QLabel* LabelTotalSalesWithoutTaxCaption = nullptr;
  QLabel* LabelTotalSalesWithoutTax = nullptr;
  QLabel* LabelTaxCaption = nullptr;
  QLabel* LabelTax = nullptr;
  QLabel* LabelTotalSalesWithTax = nullptr;
  QLabel* LabelAvgTotal = nullptr;
  QLabel* LabelAvgTech = nullptr;
  QLabel* LabelTaxInfo = nullptr;
  QLabel* LabelSalesInfo = nullptr;
  QMenu* PopupSlip = nullptr;
  QAction* popAddSlip = nullptr;
  QAction* popEditSlip = nullptr;
  QAction* popDeleteSlip = nullptr;
  QAction* popCustomer = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TSlipEditorEntry* Editor() const;
  TSlipEditorEntry* Viewer() const;
  void FillGrid();
  void NoteTodayChange(const TVesmarSlip* slip) const;
  bool EditLoadedSlip(TVesmarSlip* slip, const QString& note);
  void DrawCell(QPainter& canvas, int col, int row, const QRect& rect, unsigned state);
  void ShowAgain();
  std::unique_ptr<TVesmarSlipList> FSlips;
  TShop* FShop = nullptr;
  TDateTime FDate = 0;
  IFrameCardSystem* FCardSystem = nullptr;
  QPointer<QWidget> FCardPanel;
};

// The pages of other parts the list opens, filled at start by the shell (and by the parts
// as they are built); an empty hook disables its button with a hint.
struct TSlipListHooks {
  // The customer editor; true on OK (the list then stores the customer).
  std::function<bool(TCustomer* customer)> EditCustomer;
  // The shop daily total in one-day mode for the day; on a PC with the partner role the
  // partner's daily team report with the day as its start date. Both with the back page.
  std::function<void(TDateTime day, QWidget* backPage)> ShowShopDailyTotal;
  std::function<void(TDateTime day, QWidget* backPage)> ShowDailyReportForGVX;
  // The daily summary mail of the shop for the day.
  std::function<void(TShop* shop, TDateTime day)> SendSummaryMail;
};
TSlipListHooks& SlipListHooks();

// The page's sort column (0 at start).
extern int SlipListSortColumn;

TFormSlipList* GetFormSlipList();
// Opens the list of the day (the shop stays as chosen), handing it the card panel (nil:
// none), with the back page given.
void OpenSlipList(TDateTime day, IFrameCardSystem* cardSystem, QWidget* backPage);
