#include "salary/pages/VesmarSalaryPrintDlgFm.h"

#include "salary/model/VesmarSalaryClasses.h"

#include "core/model/ShopClasses.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/forms/FormUtility.h"
#include "ui/pages/FormCustomChild.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TXvButton* SalaryPrintButton(QWidget* parent, const char* name, const QString& caption, int tag, const QString& hint) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->Tag = tag;
  b->setMinimumSize(120, 26);
  SetControlHint(b, hint);
  return b;
}

// The number of lines of a caption (CR LF or LF breaks).
int SalaryPrintCaptionLines(const QString& caption) {
  if (caption.isEmpty()) return 0;
  QString t = caption;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  return static_cast<int>(t.count(u'\n')) + 1;
}

}  // namespace

TSalaryPrintDlg::TSalaryPrintDlg(QPrinter* printer, QWidget* parent)
    : TCustomPrintDlg(printer, parent), GridPrinter(&Printer().Printer()) {
  setObjectName(QStringLiteral("SalaryPrintDlg"));
  setWindowTitle(QStringLiteral("給与明細印刷"));
  SetHeaderText(QStringLiteral("給与明細を印刷します。スタッフと印刷の方法を選んでください"));
  QWidget* body = BodyLayout->parentWidget();

  auto* group1 = new QGroupBox(QStringLiteral("印刷するスタッフ"), body);
  group1->setObjectName(QStringLiteral("GroupBox1"));
  auto* staffRow = new QHBoxLayout(group1);
  CLBoxStaffs = new QListWidget(group1);
  CLBoxStaffs->setObjectName(QStringLiteral("CLBoxStaffs"));
  CLBoxStaffs->setMinimumSize(200, 160);
  staffRow->addWidget(CLBoxStaffs, 1);
  auto* selectColumn = new QVBoxLayout;
  ButtonSelectAll = SalaryPrintButton(group1, "ButtonSelectAll", QStringLiteral("全員選択"), 1,
                                      QStringLiteral("スタッフ全員を選択します"));
  ButtonUnSelectAll = SalaryPrintButton(group1, "ButtonUnSelectAll", QStringLiteral("選択解除"), 0,
                                        QStringLiteral("スタッフ全員の選択を解除します"));
  ButtonByShop = SalaryPrintButton(group1, "ButtonByShop", QStringLiteral("店舗から選択"), 0,
                                   QStringLiteral("店舗を指定して選択します"));
  ButtonByRank = SalaryPrintButton(group1, "ButtonByRank", QStringLiteral("ランクから選択"), 1,
                                   QStringLiteral("ランクを指定して選択します"));
  ButtonBySystem = SalaryPrintButton(group1, "ButtonBySystem", QStringLiteral("給与システムから選択"), 2,
                                     QStringLiteral("給与システムを指定して選択します"));
  for (TXvButton* b : {ButtonSelectAll, ButtonUnSelectAll}) {
    selectColumn->addWidget(b);
    b->OnClick = [this, b](QObject*) { ButtonSelectAllClick(b); };
  }
  selectColumn->addSpacing(8);
  for (TXvButton* b : {ButtonByShop, ButtonByRank, ButtonBySystem}) {
    selectColumn->addWidget(b);
    b->OnClick = [this, b](QObject*) { ButtonByShopClick(b); };
  }
  selectColumn->addStretch(1);
  staffRow->addLayout(selectColumn);

  auto* group2 = new QGroupBox(QStringLiteral("印刷オプション"), body);
  group2->setObjectName(QStringLiteral("GroupBox2"));
  auto* options = new QGridLayout(group2);
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(new QLabel(QStringLiteral("一枚の用紙につき明細を"), group2));
  SBoxSlipCountPerPage = new TXvSpinEdit(group2);
  SBoxSlipCountPerPage->setObjectName(QStringLiteral("SBoxSlipCountPerPage"));
  SBoxSlipCountPerPage->SetMinValue(1);
  SBoxSlipCountPerPage->SetMaxValue(99);
  SBoxSlipCountPerPage->SetValue(1);
  countRow->addWidget(SBoxSlipCountPerPage);
  countRow->addWidget(new QLabel(QStringLiteral("個印刷する"), group2));
  countRow->addStretch(1);
  options->addLayout(countRow, 0, 0, 1, 2);
  RadioGridDirection = new TXvRadioGroup(group2);
  RadioGridDirection->setObjectName(QStringLiteral("RadioGridDirection"));
  RadioGridDirection->setTitle(QStringLiteral("並べる方向"));
  RadioGridDirection->SetItems({QStringLiteral("縦"), QStringLiteral("横")});
  RadioGridDirection->SetColumns(2);
  RadioGridDirection->setMinimumHeight(44);
  options->addWidget(RadioGridDirection, 1, 0, 1, 2);
  CBoxPrintMemo = new QCheckBox(QStringLiteral("備考を印刷"), group2);
  CBoxPrintMemo->setObjectName(QStringLiteral("CBoxPrintMemo"));
  CBoxDetail = new QCheckBox(QStringLiteral("摘要を詳細表示"), group2);
  CBoxDetail->setObjectName(QStringLiteral("CBoxDetail"));
  CBoxPrintShop = new QCheckBox(QStringLiteral("店舗名を印刷"), group2);
  CBoxPrintShop->setObjectName(QStringLiteral("CBoxPrintShop"));
  CBoxPrintRank = new QCheckBox(QStringLiteral("ランクを印刷"), group2);
  CBoxPrintRank->setObjectName(QStringLiteral("CBoxPrintRank"));
  CBoxPrintSystem = new QCheckBox(QStringLiteral("給与システムを印刷"), group2);
  CBoxPrintSystem->setObjectName(QStringLiteral("CBoxPrintSystem"));
  options->addWidget(CBoxPrintMemo, 2, 0);
  options->addWidget(CBoxDetail, 2, 1);
  options->addWidget(CBoxPrintShop, 3, 0);
  options->addWidget(CBoxPrintRank, 3, 1);
  options->addWidget(CBoxPrintSystem, 4, 0);
  BodyLayout->insertWidget(0, group1, 1);
  BodyLayout->insertWidget(1, group2);

  connect(SBoxSlipCountPerPage, &QSpinBox::valueChanged, this, [this] { SBoxSlipCountPerPageChange(); });
  for (QRadioButton* r : RadioGridDirection->findChildren<QRadioButton*>())
    connect(r, &QRadioButton::clicked, this, [this] { RadioGridDirectionClick(); });
  connect(CBoxPrintMemo, &QCheckBox::clicked, this, [this](bool on) { SalaryConfig->PrintMemo = on; });
  connect(CBoxDetail, &QCheckBox::clicked, this, [this](bool on) { SalaryConfig->PrintDetail = on; });
  connect(CBoxPrintShop, &QCheckBox::clicked, this, [this](bool on) { SalaryConfig->PrintShop = on; });
  connect(CBoxPrintRank, &QCheckBox::clicked, this, [this](bool on) { SalaryConfig->PrintRank = on; });
  connect(CBoxPrintSystem, &QCheckBox::clicked, this, [this](bool on) { SalaryConfig->PrintSalarySystem = on; });
  PopupSelect = new QMenu(this);
  PopupSelect->setObjectName(QStringLiteral("PopupSelect"));
}

TSalaryPrintDlg::~TSalaryPrintDlg() { FreeGrids(); }

int TSalaryPrintDlg::Execute() {
  ApplyConfig();
  FillStaffList();
  return TCustomPrintDlg::Execute();
}

void TSalaryPrintDlg::ApplyConfig() {
  if (!SalaryConfig) InitializeSalaryGlobals();
  SalaryConfig->LoadFromFile();
  const QSignalBlocker spin(SBoxSlipCountPerPage);
  SBoxSlipCountPerPage->SetValue(SalaryConfig->PrintCountPerPage);
  RadioGridDirection->SetItemIndex(SalaryConfig->PrintDirection);
  CBoxPrintMemo->setChecked(SalaryConfig->PrintMemo);
  CBoxDetail->setChecked(SalaryConfig->PrintDetail);
  CBoxPrintShop->setChecked(SalaryConfig->PrintShop);
  CBoxPrintRank->setChecked(SalaryConfig->PrintRank);
  CBoxPrintSystem->setChecked(SalaryConfig->PrintSalarySystem);
  SBoxSlipCountPerPageChange();
  // One slip to a sheet is printed upright.
  if (SalaryConfig->PrintCountPerPage == 1) Printer().SetOrientation(0);
}

void TSalaryPrintDlg::SBoxSlipCountPerPageChange() {
  SalaryConfig->PrintCountPerPage = SBoxSlipCountPerPage->Value();
  RadioGridDirection->setEnabled(SBoxSlipCountPerPage->Value() > 1);
}

void TSalaryPrintDlg::RadioGridDirectionClick() {
  SalaryConfig->PrintDirection = static_cast<uint8_t>(std::max(0, RadioGridDirection->ItemIndex()));
}

TStaff* TSalaryPrintDlg::LineStaff(int line) const {
  const QListWidgetItem* item = CLBoxStaffs->item(line);
  return item ? static_cast<TStaff*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

void TSalaryPrintDlg::FillStaffList() {
  CLBoxStaffs->clear();
  if (Project)
    for (TNumberedObject* m : *Project->Staffs()) {
      auto* member = static_cast<TStaff*>(m);
      auto* item = new QListWidgetItem(member->GetFullName(), CLBoxStaffs);
      item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(member)));
      Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
      if (Project->FindStaffSlip(member)) flags |= Qt::ItemIsEnabled;
      item->setFlags(flags);
      item->setCheckState(Qt::Unchecked);
    }
  SelectAllStaffs(true);
}

void TSalaryPrintDlg::SelectAllStaffs(bool Tick) {
  for (int i = 0; i < CLBoxStaffs->count(); ++i) {
    QListWidgetItem* item = CLBoxStaffs->item(i);
    const bool enabled = item->flags() & Qt::ItemIsEnabled;
    item->setCheckState(enabled && Tick ? Qt::Checked : Qt::Unchecked);
  }
}

void TSalaryPrintDlg::ButtonSelectAllClick(TXvButton* button) { SelectAllStaffs(button->Tag == 1); }

void TSalaryPrintDlg::ButtonByShopClick(TXvButton* button) {
  PopupSelect->clear();
  switch (button->Tag) {
    case 0:
      BuildShopMenu();
      break;
    case 1:
      BuildRankMenu();
      break;
    default:
      BuildSystemMenu();
      break;
  }
  PopupSelect->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TSalaryPrintDlg::BuildShopMenu() {
  FMenuTag = 0;
  if (ShopList)
    for (TNumberedObject* shop : *ShopList) {
      QAction* item = PopupSelect->addAction(shop->GetCaption());
      item->setData(shop->ID());
      connect(item, &QAction::triggered, this, [this, item] { SelectStaffsBy(item); });
    }
}

void TSalaryPrintDlg::BuildRankMenu() {
  FMenuTag = 1;
  if (RankList)
    for (TNumberedObject* rank : *RankList) {
      QAction* item = PopupSelect->addAction(rank->GetCaption());
      item->setData(rank->ID());
      connect(item, &QAction::triggered, this, [this, item] { SelectStaffsBy(item); });
    }
}

void TSalaryPrintDlg::BuildSystemMenu() {
  FMenuTag = 2;
  if (SalaryTemplates)
    for (int i = 0; i < SalaryTemplates->Count(); ++i) {
      const TQaSalarySlip* templ = SalaryTemplates->GetItem(i);
      if (templ->Status != 0) continue;
      QAction* item = PopupSelect->addAction(templ->Caption);
      item->setStatusTip(templ->ID);
      connect(item, &QAction::triggered, this, [this, item] { SelectStaffsBy(item); });
    }
}

void TSalaryPrintDlg::SelectStaffsBy(QAction* item) {
  for (int i = 0; i < CLBoxStaffs->count(); ++i) {
    QListWidgetItem* line = CLBoxStaffs->item(i);
    auto* member = static_cast<TSalaryStaff*>(LineStaff(i));
    bool match = false;
    switch (FMenuTag) {
      case 0:
        match = member->Shop() && member->Shop()->ID() == item->data().toInt();
        break;
      case 1:
        match = member->Rank && member->Rank->ID() == item->data().toInt();
        break;
      default:
        match = member->Template && member->Template->ID == item->statusTip();
        break;
    }
    const bool enabled = line->flags() & Qt::ItemIsEnabled;
    line->setCheckState(enabled && match ? Qt::Checked : Qt::Unchecked);
  }
}

// ---- the sheets ------------------------------------------------------------------------

void TSalaryPrintDlg::PrepareGrids() {
  FreeGrids();
  GridPrinter.ResetLayout();
  GridPrinter.SideBySide = SalaryConfig->PrintDirection == 1;
  GridPrinter.SetOrientation(RadioPortrait->isChecked() ? 0 : 1);
}

void TSalaryPrintDlg::FreeGrids() {
  GridPrinter.GridList.Clear();
  SlipGrids.clear();
}

QString TSalaryPrintDlg::SlipBlockCaption(TStaff* member, const TQaSalarySlip* slip) const {
  QString caption = slip->Caption + QStringLiteral("\r\n") + member->GetFullName();
  if (SalaryConfig->PrintShop && member->Shop()) caption += QStringLiteral(" [") + member->Shop()->GetCaption() + u']';
  if (SalaryConfig->PrintRank && member->Rank) caption += u'[' + member->Rank->GetCaption() + u']';
  if (SalaryConfig->PrintSalarySystem) {
    const auto* salaryMember = dynamic_cast<const TSalaryStaff*>(member);
    if (!slip->TemplateName.isEmpty())
      caption += u'(' + slip->TemplateName + u')';
    else if (salaryMember && salaryMember->Template)
      caption += u'(' + salaryMember->Template->Caption + u')';
  }
  return caption;
}

bool TSalaryPrintDlg::AddSlipGrid(TStaff* member) {
  TQaSalarySlip* slip = Project ? Project->FindStaffSlip(member) : nullptr;
  if (!slip) return false;
  // A grid of the dialog but never shown (below the screen), so that its texts are measured
  // in its font.
  auto grid = std::make_unique<TStringGrid>(this);
  grid->hide();
  const QScreen* screen = this->screen();
  grid->move(0, (screen ? screen->geometry().height() : 768) + 1000);
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(12);
  grid->setFont(font);
  SalaryGrid::FillSlipGrid(slip, grid.get(), false, CBoxDetail->isChecked());
  grid->SetColWidths(4, SalaryConfig->PrintMemo ? 180 : -1);
  GridPrinter.AddGrid(
      SlipBlockCaption(member, slip), grid.get(),
      [this](TStringGrid* g, QPainter&, int col, int row, TCellParam& p) { SlipCellFormat(g, col, row, p); },
      [this](TGridParam* block, QPainter& canvas, int& x, int& y) { DrawSlipMemo(block, canvas, x, y); },
      reinterpret_cast<intptr_t>(slip));
  SlipGrids.push_back(std::move(grid));
  return true;
}

void TSalaryPrintDlg::SizeSheet() {
  TVesmarGridPrinter& p = GridPrinter;
  const int lineH = QFontMetrics(ScreenPixelFont(p.TitleFont)).height();
  int totalW = 0, totalH = 0;
  for (int i = 0; i < p.GridList.Count(); ++i) {
    TGridParam* block = p.GridList.Items(i);
    int w = 0, h = 0;
    GetGridExtent(block->Grid, w, h);
    // The caption's lines and one empty line above the grid, and the memo area below it.
    h += lineH * (SalaryPrintCaptionLines(block->Caption) + 1);
    if (SalaryConfig->PrintMemo) h += 6 * block->Grid->DefaultRowHeight();
    if (p.SideBySide) {
      totalW += w + p.Spacing;
      totalH = std::max(totalH, h);
    } else {
      totalW = std::max(totalW, w);
      totalH += h + p.Spacing;
    }
  }
  p.SetContentSize(p.MarginLeft + totalW + p.MarginRight, p.MarginTop + p.TitleHeight + totalH + p.MarginBottom);
}

void TSalaryPrintDlg::CheckSlipsToPrint(int fromLine) const {
  bool anySlip = false;
  for (int i = 0; i < CLBoxStaffs->count(); ++i) {
    const bool slip = Project && Project->FindStaffSlip(LineStaff(i));
    anySlip = anySlip || slip;
    if (i >= fromLine && slip && CLBoxStaffs->item(i)->checkState() == Qt::Checked) return;
  }
  ShowWarning(anySlip ? QStringLiteral("印刷するスタッフにチェックが付いていません。\r\n"
                                       "「印刷するスタッフ」の一覧でスタッフにチェックを付けてください。")
                      : QStringLiteral("この月の給与明細はまだ作られていません。\r\n"
                                       "給与計算の一覧でスタッフの「給与明細」を開いて明細を作ってから印刷してください。"));
  throw EAbort(QStringLiteral("印刷する給与明細がありません"));
}

void TSalaryPrintDlg::DoPrint() {
  TCustomPrintDlg::DoPrint();
  CheckSlipsToPrint(0);
  PrepareGrids();
  GridPrinter.BeginPrint();
  try {
    int sheet = 1, count = 0;
    const int perPage = std::max(1, SalaryConfig->PrintCountPerPage);
    for (int i = 0; i < CLBoxStaffs->count(); ++i) {
      if (CLBoxStaffs->item(i)->checkState() == Qt::Checked && AddSlipGrid(LineStaff(i))) ++count;
      if (count > 0 && (count >= perPage || i == CLBoxStaffs->count() - 1)) {
        if (sheet > 1) GridPrinter.NewPage();
        SizeSheet();
        GridPrinter.PrintPage();
        ++sheet;
        GridPrinter.ResetLayout();
        count = 0;
      }
    }
    GridPrinter.EndPrint();
  } catch (...) {
    try {
      GridPrinter.EndPrint();
    } catch (...) {
    }
    FreeGrids();
    throw;
  }
  FreeGrids();
}

void TSalaryPrintDlg::DoPreview() {
  TCustomPrintDlg::DoPreview();
  CheckSlipsToPrint(std::max(0, CLBoxStaffs->currentRow()));
  PrepareGrids();
  const int perPage = std::max(1, SalaryConfig->PrintCountPerPage);
  int count = 0;
  for (int i = std::max(0, CLBoxStaffs->currentRow()); i < CLBoxStaffs->count() && count < perPage; ++i)
    if (CLBoxStaffs->item(i)->checkState() == Qt::Checked && AddSlipGrid(LineStaff(i))) ++count;
  SizeSheet();
  try {
    GridPrinter.Preview();
  } catch (...) {
    FreeGrids();
    throw;
  }
  FreeGrids();
}

void TSalaryPrintDlg::ButtonOKClick() {
  TCustomPrintDlg::ButtonOKClick();
  SalaryConfig->SaveToFile();
}

void TSalaryPrintDlg::SlipCellFormat(TStringGrid* grid, int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = clGridHeader;
    param.Font.setBold(true);
    param.HorzAlign = 1;
    return;
  }
  const auto* slipRow = static_cast<const TQaSalaryRow*>(grid->Objects(0, row));
  const int type = slipRow ? int(slipRow->RowType) : int(srBlank);
  if (type == srHeading) {
    param.Font.setBold(true);
    param.Color = clGridRowLabel;
    if (col >= 1) param.Rect = param.Rect.adjusted(-2, 0, 0, 0);
  } else if (type == srTotal) {
    param.Color = clGridFixedGreen;
    if (col == 1 || col == 3) param.HorzAlign = 2;
  } else {
    if (col == 3) param.HorzAlign = 2;
    if (col == 2 || col == 4) param.WordWrap = true;
  }
}

void TSalaryPrintDlg::DrawSlipMemo(TGridParam* block, QPainter& canvas, int& X, int& Y) {
  if (!SalaryConfig->PrintMemo) return;
  const auto* slip = reinterpret_cast<const TQaSalarySlip*>(block->Tag);
  const int h = block->Grid->DefaultRowHeight();
  const QRect area = MakeRect(X, Y + h, X + block->Width, Y + 5 * h);
  canvas.save();
  canvas.fillRect(area, Qt::white);
  canvas.setPen(Qt::black);
  const QRect text = MakeRect(area.x() + block->Grid->ColWidths(0), area.y() + block->Grid->RowHeights(0),
                              RectRight(area), RectBottom(area));
  if (slip) canvas.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, slip->Memo);
  canvas.restore();
  Y += 6 * h;
}

TSalaryPrintDlg* GetSalaryPrintDlg() {
  static QPointer<TSalaryPrintDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TSalaryPrintDlg>();
  return dlg;
}
