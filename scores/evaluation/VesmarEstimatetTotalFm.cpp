#include "scores/evaluation/VesmarEstimatetTotalFm.h"

#include "core/model/ShopClasses.h"
#include "core/model/ValueTables.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/StoreChanges.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "scores/evaluation/VesmarEstimateDm.h"
#include "scores/evaluation/VesmarEstimateGrids.h"
#include "scores/evaluation/VesmarEstimations.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString TotalCount(double v) { return FormatFloat(QStringLiteral(",0"), v); }

QString TotalAverage(double total, double count) {
  return count > 0 ? FormatFloat(QStringLiteral(",0.0"), total / count) : QStringLiteral("-");
}

}  // namespace

TFormEstimateTotal::TFormEstimateTotal(QWidget* parent)
    : TFormCustomTermAnalyze(parent),
      FCategories(std::make_unique<TEstimationCategoryList>(true)),
      FTemplates(std::make_unique<TEstimateDocumentList>(true)),
      FListed(std::make_unique<TStaffList>(false)) {
  setObjectName(QStringLiteral("FormEstimateTotal"));
  SetCaption(QStringLiteral("評価表集計"));
  ButtonExport->SetCaption(QStringLiteral("CSV出力"));
  WatchStores({QString::fromLatin1(kStoreEvaluationTemplates), QString::fromLatin1(kStoreEvaluationSheets)});

  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetTotal = new QWidget;
  SheetTotal->setObjectName(QStringLiteral("SheetTotal"));
  auto* total = new QVBoxLayout(SheetTotal);
  GridTotal = new TStringGrid(SheetTotal);
  GridTotal->setObjectName(QStringLiteral("GridTotal"));
  GridTotal->SetDefaultColWidth(64);
  GridTotal->SetDefaultRowHeight(22);
  GridTotal->SetDefaultDrawing(false);
  GridTotal->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    DrawTotalCell(canvas, col, row, rect);
  };
  GridTotal->OnClick = [this](QObject*) { GridTotal->InvalidateGrid(); };
  total->addWidget(GridTotal);
  PageMain->addTab(SheetTotal, QStringLiteral("各評価表の合計点数"));

  SheetStaff = new QWidget;
  SheetStaff->setObjectName(QStringLiteral("SheetStaff"));
  auto* staff = new QVBoxLayout(SheetStaff);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("スタッフ名"), SheetStaff));
  ComboStaff = new QComboBox(SheetStaff);
  ComboStaff->setObjectName(QStringLiteral("ComboStaff"));
  ComboStaff->setMinimumWidth(160);
  top->addWidget(ComboStaff);
  top->addStretch(1);
  staff->addLayout(top);
  TabsTemplate = new QTabBar(SheetStaff);
  TabsTemplate->setObjectName(QStringLiteral("TabsTemplate"));
  TabsTemplate->setExpanding(false);
  staff->addWidget(TabsTemplate);
  GridEstimation = new TStringGrid(SheetStaff);
  GridEstimation->setObjectName(QStringLiteral("GridEstimation"));
  GridEstimation->SetColCount(7);
  GridEstimation->SetRowCount(2);
  GridEstimation->SetFixedRows(1);
  GridEstimation->SetFixedCols(1);
  GridEstimation->SetDefaultRowHeight(24);
  GridEstimation->SetDefaultDrawing(false);
  GridEstimation->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                      TGridDrawState) { DrawStaffCell(canvas, col, row, rect); };
  GridEstimation->OnClick = [this](QObject*) { GridEstimation->InvalidateGrid(); };
  staff->addWidget(GridEstimation, 1);
  LabelNoData = new QLabel(QStringLiteral("表示するデータがありません"), SheetStaff);
  LabelNoData->setObjectName(QStringLiteral("LabelNoData"));
  LabelNoData->setAlignment(Qt::AlignCenter);
  LabelNoData->hide();
  staff->addWidget(LabelNoData, 1);
  PageMain->addTab(SheetStaff, QStringLiteral("スタッフ別詳細"));

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(4, 4, 4, 4);
  client->addWidget(PageMain);

  connect(PageMain, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 1 && !FFilling) FillStaffGrid();
  });
  connect(TabsTemplate, &QTabBar::currentChanged, this, [this](int) {
    if (!FFilling) FillStaffGrid();
  });
  connect(ComboStaff, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!FFilling) FillStaffGrid();
  });
}

TFormEstimateTotal::~TFormEstimateTotal() = default;

void TFormEstimateTotal::InitControls() {
  AllowAllShops = false;
  TFormCustomTermAnalyze::InitControls();
  SetTermMode(1);
  SetTaxType(0);
  LoadTemplates();
}

void TFormEstimateTotal::LoadTemplates() {
  const int shownID = CurrentTemplate() ? CurrentTemplate()->ID() : 0;
  FTable.reset();  // keyed by the templates read before
  try {
    GetDModuleEstimate()->LoadCategories(FCategories.get());
    GetDModuleEstimate()->LoadEstimations(FCategories.get());
    GetDModuleEstimate()->LoadTemplates(FTemplates.get(), FCategories.get());
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [評価表集計] ") + QString::fromUtf8(e.what()));
    FTemplates->Clear();
  }
  FFilling = true;
  while (TabsTemplate->count() > 0) TabsTemplate->removeTab(0);
  int shown = 0;
  for (TEstimateDocument* t : *FTemplates) {
    const int tab = TabsTemplate->addTab(t->GetCaption());
    TabsTemplate->setTabData(tab, QVariant::fromValue<void*>(t));
    if (t->ID() == shownID) shown = tab;
  }
  if (TabsTemplate->count() > 0) TabsTemplate->setCurrentIndex(shown);
  FFilling = false;
}

void TFormEstimateTotal::StoresChanged() {
  // Sheets written on 評価入力 or templates changed on 評価表管理: read the month again.
  LoadTemplates();
  RunLoadData();
}

void TFormEstimateTotal::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  SetTitle(FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\""), StartDate) + u' ' +
           (Shop ? Shop->GetCaption() : QStringLiteral("全店舗")) + QStringLiteral(" 評価表集計"));
}

void TFormEstimateTotal::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  TStaffList* staff = Shop ? Shop->StaffList() : ActiveStaffList;
  FFilling = true;
  ComboStaff->clear();
  FListed->Clear();
  if (staff)
    for (TStaff* s : *staff) {
      AddItemObject(ComboStaff, s->GetFullName(), s);
      FListed->Add(s);
    }
  ComboStaff->setCurrentIndex(ComboStaff->count() > 0 ? 0 : -1);
  FFilling = false;
  if (!Initializing) LoadData();
}

TStaff* TFormEstimateTotal::CurrentStaff() const {
  return static_cast<TStaff*>(ItemObject(ComboStaff, ComboStaff->currentIndex()));
}

TEstimateDocument* TFormEstimateTotal::CurrentTemplate() const {
  const int i = TabsTemplate->currentIndex();
  return i < 0 ? nullptr : static_cast<TEstimateDocument*>(TabsTemplate->tabData(i).value<void*>());
}

bool TFormEstimateTotal::OnStaffSheet() const { return PageMain->currentIndex() == 1; }

void TFormEstimateTotal::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  FillTotalGrid();
  FillStaffGrid();
}

void TFormEstimateTotal::FillTotalGrid() {
  const int templates = FTemplates->Count();
  const int staff = FListed->Count();
  FTable = std::make_unique<TValueTable>(FTemplates.get(), FListed.get());
  try {
    GetDModuleEstimate()->LoadTemplateTotals(FTable.get(), StartDate);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [評価表集計] ") + QString::fromUtf8(e.what()));
  }
  for (int r = 0; r < GridTotal->RowCount(); ++r)
    for (int c = 0; c < GridTotal->ColCount(); ++c) {
      GridTotal->SetCells(c, r, QString());
      GridTotal->SetObjects(c, r, nullptr);
    }
  GridTotal->SetColCount(std::max(2, 1 + templates * 3));
  GridTotal->SetRowCount(std::max(3, 2 + staff));
  GridTotal->SetFixedCols(1);
  GridTotal->SetFixedRows(2);
  GridTotal->SetColWidths(0, 100);
  FKinds = QList<int>(GridTotal->ColCount(), 0);
  static const char16_t* const kinds[] = {u"合計", u"評価数", u"平均"};
  QFont bold = GridTotal->font();
  bold.setBold(true);
  const QFontMetrics header(bold);
  for (int t = 0; t < templates; ++t)
    for (int k = 0; k < 3; ++k) {
      const int col = 1 + t * 3 + k;
      FKinds[col] = k + 1;
      // The template's name stands in its first column: a long name widens it rather than
      // being cut.
      GridTotal->SetColWidths(
          col, k == 0 ? std::max(64, header.horizontalAdvance(FTemplates->GetItem(t)->GetCaption()) + 12) : 52);
      if (k == 0) GridTotal->SetCells(col, 0, FTemplates->GetItem(t)->GetCaption());
      GridTotal->SetObjects(col, 0, FTemplates->GetItem(t));
      GridTotal->SetCells(col, 1, QString::fromUtf16(kinds[k]));
    }
  for (int s = 0; s < staff; ++s) {
    TStaff* member = FListed->GetItem(s);
    GridTotal->SetCells(0, 2 + s, member->GetFullName());
    GridTotal->SetObjects(0, 2 + s, member);
    for (int col = 1; col < GridTotal->ColCount(); ++col) {
      auto* templ = static_cast<TEstimateDocument*>(GridTotal->Objects(col, 0));
      // Only members someone has rated get figures; the others' cells stay empty.
      TValueTableElement* cell = templ ? FTable->GetCell(templ, member) : nullptr;
      if (!cell || cell->Value2 <= 0) continue;
      QString text;
      switch (FKinds[col]) {
        case 1:
          text = TotalCount(cell->Value);
          break;
        case 2:
          text = TotalCount(cell->Value2);
          break;
        case 3:
          text = TotalAverage(cell->Value, cell->Value2);
          break;
      }
      GridTotal->SetCells(col, 2 + s, text);
    }
  }
  GridTotal->InvalidateGrid();
}

void TFormEstimateTotal::FillStaffGrid() {
  TStaff* member = CurrentStaff();
  TEstimateDocument* templ = CurrentTemplate();
  const bool show = member && templ;
  GridEstimation->setVisible(show);
  LabelNoData->setVisible(!show);
  if (!show) return;
  TEstimationList* items = templ->GetAllEstimations();
  TValueLine all(items, false);
  TValueLine self(items, false);
  try {
    GetDModuleEstimate()->LoadEstimationTotals(member, templ, &self, &all, StartDate);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [評価表集計] ") + QString::fromUtf8(e.what()));
  }
  static const char16_t* const captions[] = {u"分類", u"評価項目", u"合計", u"評価数", u"平均", u"自己評価", u"他者平均"};
  static const int widths[] = {64, 0, 44, 44, 44, 56, 56};
  GridEstimation->SetRowCount(std::max(2, items->Count() + 1));
  for (int c = 0; c < 7; ++c) {
    GridEstimation->SetCells(c, 0, QString::fromUtf16(captions[c]));
    if (c != 1) GridEstimation->SetColWidths(c, widths[c]);
  }
  GridEstimation->SetColWidths(1, std::max(160, GridEstimation->RoomForCol(1)));
  TEstimationCategory* previous = nullptr;
  for (int r = 1; r < GridEstimation->RowCount(); ++r) {
    TEstimation* item = r - 1 < items->Count() ? items->GetItem(r - 1) : nullptr;
    for (int c = 0; c < 7; ++c) GridEstimation->SetCells(c, r, QString());
    if (!item) continue;
    if (item->Category != previous && item->Category) GridEstimation->SetCells(0, r, item->Category->GetCaption());
    previous = item->Category;
    GridEstimation->SetCells(1, r, item->GetCaption());
    EstimateFitRowHeight(GridEstimation, r, item->GetCaption());
    TValueTableElement* a = all.GetElement(item);
    TValueTableElement* s = self.GetElement(item);
    const double total = a ? a->Value : 0;
    const double writers = a ? a->Value2 : 0;
    const double own = s ? s->Value : 0;
    // The module gives the others' total and their number of writers with the member's own.
    const double others = s ? s->Value2 : 0;
    const double otherWriters = s ? s->Tag : 0;
    GridEstimation->SetCells(2, r, TotalCount(total));
    GridEstimation->SetCells(3, r, TotalCount(writers));
    GridEstimation->SetCells(4, r, TotalAverage(total, writers));
    GridEstimation->SetCells(5, r, TotalCount(own));
    GridEstimation->SetCells(6, r, TotalAverage(others, otherWriters));
  }
  GridEstimation->InvalidateGrid();
}

QString TFormEstimateTotal::PrintTitle() const {
  if (!OnStaffSheet()) return Title();
  TStaff* member = CurrentStaff();
  return Title() + u' ' + PageMain->tabText(1) + u' ' + (member ? member->GetFullName() : QString());
}

TStringGrid* TFormEstimateTotal::ShownGrid() const { return OnStaffSheet() ? GridEstimation : GridTotal; }

void TFormEstimateTotal::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  const bool staffSheet = OnStaffSheet();
  PrintGridReport(&Sender->Printer().Printer(), Param, PrintTitle(), ShownGrid(),
                  [staffSheet](TStringGrid* grid, QPainter&, int col, int row, TCellParam& p) {
                    PrintCellStyle(staffSheet, grid, col, row, p);
                  });
}

void TFormEstimateTotal::PrintCellStyle(bool staffSheet, const TStringGrid* grid, int col, int row, TCellParam& p) {
  if (!staffSheet) {
    if (row == 0) {
      p.Color = clGridHeader;
      p.HorzAlign = 1;
      if (grid->Cells(col, row).isEmpty()) p.Rect.adjust(-2, 0, 0, 0);
    } else if (row == 1) {
      p.Color = clGridFixed;
      p.HorzAlign = 1;
    } else if (col == 0) {
      p.Color = clGridRowLabel;
    } else {
      p.HorzAlign = 2;
    }
    return;
  }
  if (row == 0) {
    p.Color = clGridHeader;
    p.HorzAlign = 1;
    p.Font.setBold(true);
  } else if (col == 0) {
    p.Color = clGridFixed;
    if (grid->Cells(col, row).isEmpty()) p.Rect.adjust(0, -2, 0, 0);
  } else if (col >= 2) {
    p.HorzAlign = 2;
  }
}

QString TFormEstimateTotal::GetExportFileName() {
  QString name = Title() + u' ' + PageMain->tabText(PageMain->currentIndex());
  if (OnStaffSheet()) {
    TStaff* member = CurrentStaff();
    name += u' ' + PageMain->tabText(1) + u' ' + (member ? member->GetFullName() : QString());
  }
  return name + QStringLiteral(".csv");
}

void TFormEstimateTotal::ExportCSV(const QString& fileName) { ExportGridFile(ShownGrid(), fileName); }

void TFormEstimateTotal::DrawTotalCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridTotal->Cells(col, row);
  if (row == 0) {
    EstimatePaintCell(canvas, rect, text, clGridHeader, ecaCentre, true, 0, text.isEmpty() && col > 0 ? 2 : 0);
  } else if (row == 1) {
    EstimatePaintCell(canvas, rect, text, clGridFixed, ecaCentre, true);
  } else if (col == 0) {
    EstimatePaintCell(canvas, rect, text, clGridRowLabel, ecaLeft);
  } else {
    EstimatePaintCell(canvas, rect, text, row == GridTotal->Row() ? clGridCurrentRow : clWhite, ecaRight);
  }
}

void TFormEstimateTotal::DrawStaffCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridEstimation->Cells(col, row);
  if (row == 0) {
    EstimatePaintCell(canvas, rect, text, clGridHeader, ecaCentre, true);
  } else if (col == 0) {
    EstimatePaintCell(canvas, rect, text, clGridFixed, ecaLeft, false, text.isEmpty() ? 2 : 0);
  } else {
    const TColor color = row == GridEstimation->Row() ? clGridCurrentRow : clWhite;
    EstimatePaintCell(canvas, rect, text, color, col == 1 ? ecaText : ecaRight);
  }
}

TFormEstimateTotal* GetFormEstimateTotal() {
  static QPointer<TFormEstimateTotal> page;
  if (!page) page = CreateChildPage<TFormEstimateTotal>();
  return page;
}
