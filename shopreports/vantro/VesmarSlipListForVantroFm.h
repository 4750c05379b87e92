#pragma once
// TFormSlipListForVantro "伝票一覧": the settled slips of one shop and one day (customer,
// sex, technique categories, sales, tax, staff, nomination, customer type, next planned
// visit) closed by a totals row with the slip count and the men and women. A front-desk PC
// adds, edits and deletes the slips of its own shop through the slip editor and the slip
// data module (CanEditSlips; a deletion goes through the module's deletion of the loaded
// slip, so the change log gets its row); elsewhere a slip opens read-only. The head office
// (OFFICE) chooses the shop. Printed through TFormSlipListForVantroPrint.
//
// Grid cells keep objects: column 0 the slip's ID, column 2 the sex code, column 10 the
// customer type's ID (SlipIDOfRow and friends read them back).

#include "platform/rtl/Colors.h"
#include "platform/rtl/DateUtils.h"
#include "ui/pages/FormCustomChild.h"

#include <QSet>

class QComboBox;
class QLabel;
class QPainter;
class TDateTimePicker;
class TQuery;
class TShop;
class TStringGrid;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;

class TFormSlipListForVantro : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormSlipListForVantro(QWidget* parent = nullptr);
  ~TFormSlipListForVantro() override;

  void FormCreate() override;
  void RefreshPage() override;

  void ShowDay(TDateTime day);
  void SelectShop(TShop* shop);
  bool CanEditSlips() const;
  void LoadSlips();

  TDateTime Day() const { return FDate; }
  TShop* PageShop() const { return FShop; }
  uint8_t DayTaxType() const { return FTaxType; }
  double DayTaxRate() const { return FTaxRate; }
  int SlipCount() const { return FSlipCount; }
  // The slip ID kept in a row (0: none, as on the totals row).
  int SlipIDOfRow(int row) const;
  int SexCodeOfRow(int row) const;
  int CustomerTypeOfRow(int row) const;
  // The painter's choice for a cell: background, font colour and alignment (0 left after one
  // blank, 1 centred, 2 right with one blank after).
  struct TCellLook {
    TColor Background;
    TColor Font;
    int Alignment;
  };
  TCellLook CellLook(int col, int row) const;

  void ButtonPrevClick(QObject* sender);
  void ButtonAddSlipClick();
  void ButtonEditSlipClick();
  void ButtonDelSlipClick();
  void ButtonPrintClick();
  void PrintSlipList(TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param);
  // The printed title: "伝票一覧（" + the day + " " + the shop's caption.
  QString ReportTitle() const;

  // ---- controls ----
  QWidget* Panel1 = nullptr;
  TDateTimePicker* DBoxDate = nullptr;
  TXvButton* ButtonPrev = nullptr;
  TXvButton* ButtonNext = nullptr;
  QWidget* PanelOffice = nullptr;
  QLabel* LabelShop = nullptr;
  QComboBox* ComboShop = nullptr;
  TStringGrid* GridSlip = nullptr;
  TXvButton* ButtonAddSlip = nullptr;
  TXvButton* ButtonEditSlip = nullptr;
  TXvButton* ButtonDelSlip = nullptr;
  TXvButton* XvButton1 = nullptr;
  TXvButton* ButtonPrint = nullptr;

  // The summed columns.
  const QSet<int> TotalColumns{4, 5, 6, 7};

 private:
  void InitSlipListPage();
  void ResetGrid();
  void WriteSlipRow(int row, TQuery& q);
  QString TechItemsText(TQuery& q) const;
  void AddTotalsRow();
  void UpdateSlipButtons();
  void GridSlipDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  TDateTime FDate = 0;
  TShop* FShop = nullptr;
  uint8_t FTaxType = 0;
  double FTaxRate = 0;
  int FSlipCount = 0;
};

TFormSlipListForVantro* GetFormSlipListForVantro();
