#include "scores/evaluation/VesmarEstimateListFm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/StoreChanges.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "scores/evaluation/VesmarEstimateDm.h"
#include "scores/evaluation/VesmarEstimateDocumentEditorFm.h"
#include "scores/evaluation/VesmarEstimateGrids.h"
#include "scores/evaluation/VesmarEstimations.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTabBar>

namespace {

TXvButton* EstimateListToolButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(75, 65);
  SetControlHint(b, hint);
  return b;
}

void EstimateListFailed(const QString& what) {
  ShowError(QStringLiteral("評価表を") + what +
            QStringLiteral("できませんでした。\r\n保存されている評価表を表示し直しますので、もう一度操作してください。"));
}

}  // namespace

TFormEstimateList::TFormEstimateList(QWidget* parent)
    : TFormCustomTermAnalyze(parent),
      FCategories(std::make_unique<TEstimationCategoryList>(true)),
      FTemplates(std::make_unique<TEstimateDocumentList>(true)),
      FSheets(std::make_unique<TEstimateDocumentList>(true)) {
  setObjectName(QStringLiteral("FormEstimateList"));
  SetCaption(QStringLiteral("スタッフ評価表"));
  ButtonAdd = EstimateListToolButton(ToolBar, "ButtonAdd", QStringLiteral("評価開始"), QStringLiteral("評価表を入力します"));
  ButtonEdit = EstimateListToolButton(ToolBar, "ButtonEdit", QStringLiteral("修正"), QStringLiteral("評価表を修正します"));
  ButtonDel = EstimateListToolButton(ToolBar, "ButtonDel", QStringLiteral("取り消し"), QStringLiteral("評価表を削除します"));
  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonDel->OnClick = [this](QObject*) { ButtonDelClick(); };
  ButtonPrint->hide();
  ButtonExport->hide();
  WatchStores({QString::fromLatin1(kStoreEvaluationTemplates)});

  TabsTemplate = new QTabBar(ClientArea);
  TabsTemplate->setObjectName(QStringLiteral("TabsTemplate"));
  TabsTemplate->setExpanding(false);
  LabelNoTemplate = new QLabel(QStringLiteral("評価表が定義されていません\n評価表は「データ管理」の「評価項目」→「評価表テンプレート」で"
                                              "「評価表追加」を押して作ります。"),
                               ClientArea);
  LabelNoTemplate->setObjectName(QStringLiteral("LabelNoTemplate"));
  LabelNoTemplate->setAlignment(Qt::AlignCenter);
  LabelNoTemplate->hide();
  Label3 = new QLabel(QStringLiteral("評価されるスタッフ"), ClientArea);
  Label3->setObjectName(QStringLiteral("Label3"));
  LabelWriter = new QLabel(ClientArea);
  LabelWriter->setObjectName(QStringLiteral("LabelWriter"));
  LabelWriter->setText(QStringLiteral("評\r\n価\r\nす\r\nる\r\nス\r\nタ\r\nッ\r\nフ"));
  LabelWriter->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  GridStaffs = new TStringGrid(ClientArea);
  GridStaffs->setObjectName(QStringLiteral("GridStaffs"));
  GridStaffs->SetDefaultColWidth(80);
  GridStaffs->SetDefaultRowHeight(24);
  GridStaffs->SetColCount(2);
  GridStaffs->SetRowCount(2);
  GridStaffs->SetFixedCols(1);
  GridStaffs->SetFixedRows(1);
  GridStaffs->SetColWidths(0, 100);
  GridStaffs->SetDefaultDrawing(false);
  GridStaffs->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    DrawCell(canvas, col, row, rect);
  };
  GridStaffs->OnClick = [this](QObject*) { UpdateButtons(); };
  GridStaffs->OnDblClick = [this](QObject*) { GridDblClick(); };
  GridStaffs->viewport()->setCursor(Qt::PointingHandCursor);

  auto* grid = new QGridLayout(ClientArea);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->addWidget(TabsTemplate, 0, 0, 1, 2);
  grid->addWidget(Label3, 1, 1);
  grid->addWidget(LabelWriter, 2, 0);
  grid->addWidget(GridStaffs, 2, 1);
  grid->addWidget(LabelNoTemplate, 3, 0, 1, 2);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(1, 1);
  connect(TabsTemplate, &QTabBar::currentChanged, this, [this](int) {
    if (!FFilling && !Initializing) LoadData();
  });
}

TFormEstimateList::~TFormEstimateList() = default;

void TFormEstimateList::InitControls() {
  AllowAllShops = false;
  TFormCustomTermAnalyze::InitControls();
  SetTermMode(1);
  SetTaxType(0);
  LoadTemplates();
}

void TFormEstimateList::LoadTemplates() {
  const int shownID = CurrentTemplate() ? CurrentTemplate()->ID() : 0;
  FSheets->Clear();  // its sheets refer to the templates read before
  try {
    GetDModuleEstimate()->LoadCategories(FCategories.get());
    GetDModuleEstimate()->LoadEstimations(FCategories.get());
    GetDModuleEstimate()->LoadTemplates(FTemplates.get(), FCategories.get());
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [スタッフ評価表] ") + QString::fromUtf8(e.what()));
    FTemplates->Clear();
  }
  FFilling = true;
  while (TabsTemplate->count() > 0) TabsTemplate->removeTab(0);
  int shown = 0;
  for (TEstimateDocument* t : *FTemplates)
    if (t->GetEnabled()) {
      const int tab = TabsTemplate->addTab(t->GetCaption());
      TabsTemplate->setTabData(tab, QVariant::fromValue<void*>(t));
      if (t->ID() == shownID) shown = tab;
    }
  const bool any = TabsTemplate->count() > 0;
  LabelNoTemplate->setVisible(!any);
  GridStaffs->setVisible(any);
  TabsTemplate->setVisible(any);
  if (any) TabsTemplate->setCurrentIndex(shown);
  FFilling = false;
}

void TFormEstimateList::StoresChanged() {
  // A template added, changed or deleted on 評価表管理: the tabs and the month again.
  LoadTemplates();
  RunLoadData();
}

void TFormEstimateList::UpdateTitle() {
  TFormCustomTermAnalyze::UpdateTitle();
  SetTitle(QStringLiteral("  ") + FormatDateTime(QStringLiteral("yyyy\"年\"m\"月 \""), StartDate) +
           (Shop ? Shop->GetCaption() : QStringLiteral("全店舗")) + QStringLiteral("のスタッフ評価一覧"));
}

void TFormEstimateList::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  if (!Initializing) LoadData();
}

TEstimateDocument* TFormEstimateList::CurrentTemplate() const {
  const int i = TabsTemplate->currentIndex();
  return i < 0 ? nullptr : static_cast<TEstimateDocument*>(TabsTemplate->tabData(i).value<void*>());
}

TEstimateDocument* TFormEstimateList::CurrentSheet() const {
  const int col = GridStaffs->Col();
  const int row = GridStaffs->Row();
  if (col < 1 || row < 1 || col >= GridStaffs->ColCount() || row >= GridStaffs->RowCount()) return nullptr;
  return static_cast<TEstimateDocument*>(GridStaffs->Objects(col, row));
}

int TFormEstimateList::MonthKey() const { return EstimateMonthKey(StartDate); }

void TFormEstimateList::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  TEstimateDocument* templ = CurrentTemplate();
  if (!templ) {
    UpdateButtons();
    return;
  }
  try {
    GetDModuleEstimate()->LoadResults(Shop, templ, FSheets.get(), StartDate);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [スタッフ評価表] ") + QString::fromUtf8(e.what()));
    FSheets->Clear();
  }
  FillGrid();
}

void TFormEstimateList::FillGrid() {
  TStaffList* staff = Shop ? Shop->StaffList() : ActiveStaffList;
  const int n = staff ? staff->Count() : 0;
  for (int r = 0; r < GridStaffs->RowCount(); ++r)
    for (int c = 0; c < GridStaffs->ColCount(); ++c) {
      GridStaffs->SetCells(c, r, QString());
      GridStaffs->SetObjects(c, r, nullptr);
    }
  GridStaffs->SetColCount(std::max(2, n + 1));
  GridStaffs->SetRowCount(std::max(2, n + 1));
  GridStaffs->SetColWidths(0, 100);
  for (int i = 0; i < n; ++i) {
    TStaff* s = staff->GetItem(i);
    GridStaffs->SetCells(i + 1, 0, s->GetFullName());
    GridStaffs->SetObjects(i + 1, 0, s);
    GridStaffs->SetCells(0, i + 1, s->GetFullName());
    GridStaffs->SetObjects(0, i + 1, s);
  }
  const auto indexOf = [&](const TStaff* s) {
    if (!s) return -1;
    for (int i = 0; i < n; ++i)
      if (staff->GetItem(i)->ID() == s->ID()) return i;
    return -1;
  };
  for (TEstimateDocument* sheet : *FSheets) {
    const int row = indexOf(sheet->Writer);
    const int col = indexOf(sheet->Target);
    if (row < 0 || col < 0) continue;
    GridStaffs->SetCells(col + 1, row + 1, QStringLiteral("評価済み"));
    GridStaffs->SetObjects(col + 1, row + 1, sheet);
  }
  GridStaffs->InvalidateGrid();
  UpdateButtons();
}

void TFormEstimateList::UpdateButtons() {
  const bool cell = CurrentTemplate() && GridStaffs->Col() >= 1 && GridStaffs->Row() >= 1 &&
                    GridStaffs->Objects(0, GridStaffs->Row()) && GridStaffs->Objects(GridStaffs->Col(), 0);
  const bool sheet = CurrentSheet() != nullptr;
  const bool editable = !Environment || Environment->Estimate.EditType == 0;
  ButtonAdd->setEnabled(cell && !sheet);
  ButtonEdit->setEnabled(cell && sheet && editable);
  ButtonDel->setEnabled(cell && sheet && editable);
  GridStaffs->InvalidateGrid();
}

void TFormEstimateList::GridDblClick() {
  if (CurrentSheet()) {
    if (ButtonEdit->isEnabled()) ButtonEditClick();
  } else if (ButtonAdd->isEnabled()) {
    ButtonAddClick();
  }
}

bool TFormEstimateList::StoreSheet(TEstimateDocument* sheet) {
  const bool stored = GetDModuleEstimate()->SaveResult(sheet);
  if (!stored) EstimateListFailed(QStringLiteral("保存"));
  LoadData();
  return stored;
}

void TFormEstimateList::ButtonAddClick() {
  UpdateButtons();
  if (!ButtonAdd->isEnabled()) return;
  auto* writer = static_cast<TStaff*>(GridStaffs->Objects(0, GridStaffs->Row()));
  auto* target = static_cast<TStaff*>(GridStaffs->Objects(GridStaffs->Col(), 0));
  auto sheet = TEstimateDocument::CreateFromTemplate(CurrentTemplate(), writer, target);
  sheet->SetID(MonthKey());
  sheet->Shop = Shop;
  TEstimateDocumentEditor* dlg = GetEstimateDocumentEditor();
  dlg->SetDocument(sheet.get());
  if (!dlg->Execute()) return;
  sheet->Assign(dlg->Document());
  StoreSheet(sheet.get());
}

void TFormEstimateList::ButtonEditClick() {
  UpdateButtons();
  TEstimateDocument* sheet = CurrentSheet();
  if (!sheet || !ButtonEdit->isEnabled()) return;
  TEstimateDocumentEditor* dlg = GetEstimateDocumentEditor();
  dlg->SetDocument(sheet, true);
  if (!dlg->Execute()) return;
  // The sheet stays the one of its writer and member.
  TStaff* writer = sheet->Writer;
  TStaff* target = sheet->Target;
  sheet->Assign(dlg->Document());
  sheet->Writer = writer;
  sheet->Target = target;
  StoreSheet(sheet);
}

void TFormEstimateList::ButtonDelClick() {
  UpdateButtons();
  TEstimateDocument* sheet = CurrentSheet();
  if (!sheet || !ButtonDel->isEnabled()) return;
  const QString writer = sheet->Writer ? sheet->Writer->GetFullName() : QString();
  const QString target = sheet->Target ? sheet->Target->GetFullName() : QString();
  if (!ConfirmYesNo(writer + QStringLiteral("が") + target + QStringLiteral("を評価した") + sheet->GetCaption() +
                    QStringLiteral("評価表を削除します。\r\nよろしいですか？")))
    return;
  if (!GetDModuleEstimate()->DeleteResult(sheet)) EstimateListFailed(QStringLiteral("削除"));
  LoadData();
}

void TFormEstimateList::DrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridStaffs->Cells(col, row);
  const bool currentCol = col == GridStaffs->Col();
  const bool currentRow = row == GridStaffs->Row();
  TColor color = clWhite;
  if (row == 0) {
    color = currentCol ? (clGridFixed | 0x206020) : clGridFixed;
  } else if (col == 0) {
    color = currentRow ? (clGridRowLabel | 0xCCCCCC) : clGridRowLabel;
  } else if (currentCol && currentRow) {
    color = clGridCurrentRow;
  }
  EstimatePaintCell(canvas, rect, text, color, ecaLeft);
}

TFormEstimateList* GetFormEstimateList() {
  static QPointer<TFormEstimateList> page;
  if (!page) page = CreateChildPage<TFormEstimateList>();
  return page;
}
