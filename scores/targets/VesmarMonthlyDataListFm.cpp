#include "scores/targets/VesmarMonthlyDataListFm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbField.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "scores/targets/VesmarScoreSettingDlg.h"
#include "scores/targets/VesmarTargetEditor.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QAction>
#include <QComboBox>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include <cstdint>
#include <memory>

namespace {

constexpr int kMonthlyListNoteMinHeight = 78;
constexpr int kMonthlyListNoteMaxHeight = 134;
constexpr int kMonthlyListMaxMonths = 1200;  // a hundred years, far beyond any period chosen

QString MonthlyListSaveFailedText(const QString& caption) {
  return QStringLiteral("「") + caption + QStringLiteral("」を保存できませんでした。") + QStringLiteral("\r\n") +
         QStringLiteral("他のパソコンで目標を保存している途中の可能性があります。") + QStringLiteral("\r\n") +
         QStringLiteral("再試行を押すともう一度保存します。キャンセルを押すと入力した内容は保存されません。");
}

}  // namespace

TFormMonthlyDataList::TFormMonthlyDataList(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormMonthlyDataList"));
  SetCaption(QStringLiteral("目標入力"));

  ButtonTarget = MakeAnalyzeToolButton(ToolBar, "ButtonTarget", QStringLiteral("目標入力"),
                                       QStringLiteral("選択した月の目標を入力します"), 1);
  ButtonScoreSetting = MakeAnalyzeToolButton(ToolBar, "ButtonScoreSetting", QStringLiteral("項目設定"),
                                             QStringLiteral("目標に表示する成績項目を設定します"), 2);
  PopupOwnerType = new QMenu(this);
  PopupOwnerType->setObjectName(QStringLiteral("PopupOwnerType"));
  popShopTargetSetting = PopupOwnerType->addAction(QStringLiteral("店舗目標"));
  popShopTargetSetting->setObjectName(QStringLiteral("popShopTargetSetting"));
  popShopTargetSetting->setData(0);
  popStaffTargetSetting = PopupOwnerType->addAction(QStringLiteral("個人目標"));
  popStaffTargetSetting->setObjectName(QStringLiteral("popStaffTargetSetting"));
  popStaffTargetSetting->setData(1);
  for (QAction* item : {popShopTargetSetting, popStaffTargetSetting})
    connect(item, &QAction::triggered, this, [this, item] { popShopTargetSettingClick(item); });
  ButtonTarget->OnClick = [this](QObject*) { ButtonTargetClick(); };

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(4, 4, 4, 4);
  client->setSpacing(4);
  auto* band = new QHBoxLayout;
  band->setSpacing(6);

  PanelTerm = new QWidget(ClientArea);
  PanelTerm->setObjectName(QStringLiteral("PanelTerm"));
  auto* term = new QHBoxLayout(PanelTerm);
  term->setContentsMargins(0, 0, 0, 0);
  LabelTerm = MakeAnalyzeLabel(PanelTerm, "LabelTerm", QStringLiteral("集計期間"));
  ButtonStartMonth = MakeAnalyzeButton(PanelTerm, "ButtonStartMonth", QStringLiteral("月を指定"), 1, 100);
  ButtonEndMonth = MakeAnalyzeButton(PanelTerm, "ButtonEndMonth", QStringLiteral("月を指定"), 2, 100);
  ButtonPrevYear = MakeAnalyzeButton(PanelTerm, "ButtonPrevYear", QStringLiteral("1年戻る"), -1, 70);
  ButtonNextYear = MakeAnalyzeButton(PanelTerm, "ButtonNextYear", QStringLiteral("1年進む"), 1, 70);
  term->addWidget(LabelTerm);
  term->addWidget(ButtonStartMonth);
  term->addWidget(MakeAnalyzeLabel(PanelTerm, "LabelTermTo", QStringLiteral("～")));
  term->addWidget(ButtonEndMonth);
  term->addSpacing(8);
  term->addWidget(ButtonPrevYear);
  term->addWidget(ButtonNextYear);
  for (TXvButton* b : {ButtonStartMonth, ButtonEndMonth, ButtonPrevYear, ButtonNextYear}) {
    b->SetShowRect(true);
    b->setMinimumSize(std::max(b->width(), b->minimumSizeHint().width()), 26);
  }
  ButtonStartMonth->OnClick = [this](QObject*) { ButtonStartMonthClick(ButtonStartMonth); };
  ButtonEndMonth->OnClick = [this](QObject*) { ButtonStartMonthClick(ButtonEndMonth); };
  ButtonPrevYear->OnClick = [this](QObject*) { ButtonPrevYearClick(ButtonPrevYear); };
  ButtonNextYear->OnClick = [this](QObject*) { ButtonPrevYearClick(ButtonNextYear); };
  PopupMonth = new QMenu(this);
  PopupMonth->setObjectName(QStringLiteral("PopupMonth"));

  QLabel* shopLabel = nullptr;
  PanelOffice = MakeAnalyzeSelector(ClientArea, "PanelOffice", "LabelShop", QStringLiteral("店舗"), "ComboShop", 160,
                                    shopLabel, ComboShop);
  connect(ComboShop, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboShopChange(); });
  band->addWidget(PanelTerm);
  band->addSpacing(16);
  band->addWidget(PanelOffice);
  band->addStretch();
  client->addLayout(band);

  Splitter1 = new QSplitter(Qt::Vertical, ClientArea);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(true);
  GridTotal = new TStringGrid(Splitter1);
  GridTotal->setObjectName(QStringLiteral("GridTotal"));
  GridTotal->SetDefaultRowHeight(18);
  GridTotal->SetDefaultColWidth(80);
  GridTotal->SetDefaultDrawing(false);
  GridTotal->SetColCount(2);
  GridTotal->SetRowCount(2);
  GridTotal->SetFixedRows(1);
  GridTotal->SetFixedCols(1);
  GridTotal->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridTotalDrawCell(canvas, col, row, rect);
  };
  GridTotal->OnTopLeftChanged = [this](QObject*) { GridTotal->InvalidateGrid(); };
  GridTotal->OnSelectCell = [this](QObject*, int, int, bool&) { GridTotal->InvalidateGrid(); };
  GridTotal->OnDblClick = [this](QObject*) { ButtonTargetClick(); };
  // The note with 26 pixels left and right, on the note's own white.
  PanelNote = new QWidget(Splitter1);
  PanelNote->setObjectName(QStringLiteral("PanelNote"));
  PanelNote->setAutoFillBackground(true);
  QPalette white = PanelNote->palette();
  white.setColor(QPalette::Window, Qt::white);
  PanelNote->setPalette(white);
  auto* noteLayout = new QVBoxLayout(PanelNote);
  noteLayout->setContentsMargins(26, 0, 26, 0);
  MemoNote = new QPlainTextEdit(PanelNote);
  MemoNote->setObjectName(QStringLiteral("MemoNote"));
  MemoNote->setReadOnly(true);
  MemoNote->setFrameShape(QFrame::NoFrame);
  noteLayout->addWidget(MemoNote);
  Splitter1->addWidget(GridTotal);
  Splitter1->addWidget(PanelNote);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  client->addWidget(Splitter1, 1);
}

TFormMonthlyDataList::~TFormMonthlyDataList() = default;

void TFormMonthlyDataList::FormCreate() {
  TFormCustomChild::FormCreate();
  FLoaded = false;
  InitControls();
  RefreshList();
  ButtonScoreSetting->SetDropdownMenu(PopupOwnerType);
}

void TFormMonthlyDataList::InitControls() {
  const bool allShops = Environment && Environment->HasRole(akOffice);
  PanelOffice->setVisible(allShops);
  ComboShop->setEnabled(allShops);
  {
    const QSignalBlocker block(ComboShop);
    TStringList shops;
    if (ShopList) ShopList->FillStrings(&shops, QStringLiteral("全店合計"), false, true);
    AssignItems(ComboShop, shops);
    ComboShop->setMaxVisibleItems(ComboDropDownCount);
  }
  TakeAnalyzeStartShop(ComboShop, [this](TShop* shop) { SetShop(shop); });
  int year = 0, month = 0, day = 0;
  DecodeDate(Date(), year, month, day);
  SetMonth(year, 1, false, ButtonStartMonth);
  SetMonth(year, 12, false, ButtonEndMonth);
  FLoaded = true;
}

void TFormMonthlyDataList::SetShop(TShop* shop) { FShop = shop; }

void TFormMonthlyDataList::ComboShopChange() {
  if (!Environment || !Environment->HasRole(akOffice)) return;
  const int index = ComboShop->currentIndex();
  SetShop(index >= 0 ? static_cast<TShop*>(ItemObject(ComboShop, index)) : nullptr);
  RefreshList();
}

void TFormMonthlyDataList::SetMonth(int year, int month, bool build, TXvButton* button) {
  if (!button) return;
  TDateTime first = 0;
  if (!TryEncodeDate(year, month, 1, first)) return;
  button->SetCaption(AnalyzeMonthText(first));
  int& storedYear = button->Tag == 1 ? FStartYear : FEndYear;
  int& storedMonth = button->Tag == 1 ? FStartMonth : FEndMonth;
  const bool changed = storedYear != year || storedMonth != month;
  storedYear = year;
  storedMonth = month;
  if (build && changed) RefreshList();
}

void TFormMonthlyDataList::BuildMonthMenu(int year) {
  BuildMonthPopupItems(PopupMonth, year, {}, 0, this, [this](QAction* item) { MonthMenuClick(item); });
}

void TFormMonthlyDataList::ButtonStartMonthClick(TXvButton* sender) {
  if (!sender) return;
  BuildMonthMenu(sender->Tag == 1 ? FStartYear : FEndYear);
  FMenuCaller = sender;
  PopupUnder(PopupMonth, sender);
}

void TFormMonthlyDataList::MonthMenuClick(QAction* item) {
  if (!item || !FMenuCaller) return;
  if (MonthPopupItemTag(item) == 1) {
    BuildMonthMenu(MonthPopupHintYear(MonthPopupItemHint(item)));
    PopupUnder(PopupMonth, FMenuCaller);
    return;
  }
  const QStringList parts = MonthPopupItemHint(item).split(u'/');
  if (parts.size() != 3) return;
  SetMonth(parts[0].toInt(), parts[1].toInt(), true, FMenuCaller);
}

void TFormMonthlyDataList::ButtonPrevYearClick(TXvButton* sender) {
  if (!sender) return;
  const int step = sender->Tag;
  SetMonth(FStartYear + step, FStartMonth, false, ButtonStartMonth);
  SetMonth(FEndYear + step, FEndMonth, true, ButtonEndMonth);
}

void TFormMonthlyDataList::RefreshList() {
  if (!FLoaded) return;
  TAnalyzeWaitCursor cursor;
  BuildStatusGrid();
}

int TFormMonthlyDataList::RowKey(int row) const {
  if (row < 1 || row >= GridTotal->RowCount()) return 0;
  return static_cast<int>(reinterpret_cast<std::intptr_t>(GridTotal->Objects(0, row)));
}

TStaff* TFormMonthlyDataList::ColumnStaff(int col) const {
  if (col < 2 || col >= GridTotal->ColCount()) return nullptr;
  return static_cast<TStaff*>(GridTotal->Objects(col, 0));
}

void TFormMonthlyDataList::BuildStatusGrid() {
  ++FBuildCount;
  // The columns: the month, the shop's own target, each staff member of the shop.
  QList<TStaff*> staff;
  if (FShop && FShop->StaffList())
    for (TStaff* s : *FShop->StaffList()) staff << s;
  // The rows: every month from the first to the last, at least the first.
  QList<int> keys;
  {
    int year = FStartYear, month = FStartMonth;
    const int last = EncodeYearMonth(FEndYear, FEndMonth);
    do {
      keys << EncodeYearMonth(year, month);
      if (keys.size() >= kMonthlyListMaxMonths) break;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    } while (EncodeYearMonth(year, month) <= last);
  }
  GridTotal->SetColCount(2 + static_cast<int>(staff.size()));
  GridTotal->SetRowCount(std::max(2, static_cast<int>(keys.size()) + 1));
  GridTotal->SetFixedCols(1);
  GridTotal->SetFixedRows(1);
  for (int r = 0; r < GridTotal->RowCount(); ++r)
    for (int c = 0; c < GridTotal->ColCount(); ++c) {
      GridTotal->SetCells(c, r, QString());
      GridTotal->SetObjects(c, r, nullptr);
    }
  GridTotal->SetCells(0, 0, QStringLiteral("月"));
  GridTotal->SetCells(1, 0, QStringLiteral("店舗目標"));
  for (int i = 0; i < staff.size(); ++i) {
    GridTotal->SetCells(2 + i, 0, staff[i]->GetFullName());
    GridTotal->SetObjects(2 + i, 0, staff[i]);
  }
  for (int c = 0; c < GridTotal->ColCount(); ++c) GridTotal->SetColWidths(c, c == 0 ? 100 : 80);

  TTable& table = GetDModuleMonthly()->TableTarget2;
  TDataSetCloser closer(table);
  table.Close();
  table.SetTableName(QStringLiteral("Target.db"));
  table.Open();
  const auto statusText = [&table](int year, int month, int ownerType, int ownerID) {
    if (!table.Locate(QStringLiteral("Year;Month;OwnerType;OwnerID"), {year, month, ownerType, ownerID}))
      return QString();
    return GetInputStatusCaption(static_cast<uint8_t>(table.FieldByName(QStringLiteral("Status")).AsInteger()));
  };
  int previousYear = 0;
  for (int i = 0; i < keys.size(); ++i) {
    const int row = i + 1;
    int year = 0, month = 0;
    DecodeYearMonth(keys[i], year, month);
    const TDateTime first = EncodeDate(year, month, 1);
    GridTotal->SetCells(0, row,
                        FormatDateTime(year != previousYear ? QStringLiteral("yyyy\"年\"mm\"月\"") : QStringLiteral("mm\"月\""),
                                       first));
    GridTotal->SetObjects(0, row, reinterpret_cast<void*>(static_cast<std::intptr_t>(keys[i])));
    previousYear = year;
    if (!FShop) continue;
    GridTotal->SetCells(1, row, statusText(year, month, sotShop, FShop->ID()));
    for (int s = 0; s < staff.size(); ++s) GridTotal->SetCells(2 + s, row, statusText(year, month, sotStaff, staff[s]->ID()));
  }
  table.Close();
  GridTotal->InvalidateGrid();
  UpdateNote();
}

void TFormMonthlyDataList::UpdateNote() {
  const QString note = Environment ? Environment->Target.Note : QString();
  QStringList lines = note.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  if (lines.isEmpty()) {
    MemoNote->clear();
    PanelNote->hide();
    return;
  }
  MemoNote->setPlainText(QStringLiteral("\n") + lines.join(u'\n'));
  PanelNote->show();
  const int height = std::clamp(static_cast<int>(lines.size() + 1) * QFontInfo(MemoNote->font()).pixelSize(),
                                kMonthlyListNoteMinHeight, kMonthlyListNoteMaxHeight);
  PanelNote->setMinimumHeight(height);
  const int total = std::max(Splitter1->height(), height + 100);
  Splitter1->setSizes({total - height, height});
}

void TFormMonthlyDataList::ButtonTargetClick() {
  const int row = GridTotal->Row();
  const int col = GridTotal->Col();
  if (row < 1 || row >= GridTotal->RowCount()) return;
  int year = 0, month = 0;
  if (!DecodeYearMonth(RowKey(row), year, month)) return;
  if (col < 1) return;
  if (!FShop) {
    ShowMessage(QStringLiteral("目標は店舗ごとに入力します。") + QStringLiteral("\r\n") +
                QStringLiteral("店舗を選んでからもう一度開いてください。"));
    return;
  }
  TStaff* staff = ColumnStaff(col);
  if (col >= 2 && !staff) return;
  auto score = TVesmarScore::NewForOwner(staff ? sotStaff : sotShop);
  score->SetID(EncodeYearMonth(year, month));
  const QString owner = staff ? QStringLiteral("月度の個人目標（") + staff->GetFullName()
                              : QStringLiteral("月度の店舗目標（") + FShop->GetCaption();
  score->SetCaption(IntToStr(year) + QStringLiteral("年") + IntToStr(month) + owner + QStringLiteral("）"));
  const int ownerID = staff ? staff->ID() : FShop->ID();
  TDModuleMonthly* monthly = GetDModuleMonthly();
  monthly->LoadTarget(ownerID, year, month, score.get());
  TTargetEditor* editor = GetTargetEditor();
  editor->Shop = FShop;
  editor->Staff = staff;
  if (!editor->Execute(score.get())) return;
  // A save that fails says so and may be tried again; the table then shows what is stored.
  for (;;) {
    bool saved = false;
    try {
      saved = monthly->SaveTarget(ownerID, year, month, score.get());
    } catch (const std::exception& e) {
      AddErrorLogLine(QStringLiteral(" [TFormMonthlyDataList.ButtonTargetClick] ") + QString::fromUtf8(e.what()));
    }
    if (saved || !WarningRetryCancel(MonthlyListSaveFailedText(score->GetCaption()))) break;
  }
  RefreshList();
}

void TFormMonthlyDataList::popShopTargetSettingClick(QAction* sender) {
  if (!sender) return;
  GetScoreSettingDlg()->Execute(static_cast<uint8_t>(sender->data().toInt()));
}

void TFormMonthlyDataList::GridTotalDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  if (rect.height() <= 0) return;
  const QString text = GridTotal->Cells(col, row);
  if (row == 0)
    PaintAnalyzeCell(canvas, rect, text, clGridHeaderLight, 1);
  else if (col == 0)
    PaintAnalyzeCell(canvas, rect, text, clGridRowLabel, 2);
  else
    PaintAnalyzeCell(canvas, rect, text, col == GridTotal->Col() && row == GridTotal->Row() ? clGridCurrentRow : clWhite,
                     1);
}

TFormMonthlyDataList* GetFormMonthlyDataList() {
  static QPointer<TFormMonthlyDataList> page;
  if (!page) page = CreateChildPage<TFormMonthlyDataList>();
  return page;
}
