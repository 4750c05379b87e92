// The customer editor's further pages: next-visit memos and the last staff, the visit
// history, the DM campaigns, relations with their diagram, photos with the default photo
// and dropped files, the ABC figures and the prepaid courses.
#include "customers/editor/VesmarCustomerEditorFm.h"

#include "core/model/ABCVisitClasses.h"
#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/editor/CustomerEditorSupport.h"
#include "customers/editor/CustomerEditorWidgets.h"
#include "customers/data/CustomerRelation.h"
#include "customers/editor/VesmarCustomerEditorDlgs.h"
#include "customers/photos/VesmarPhotoDm.h"
#include "customers/photos/VesmarPhotos.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"
#include "ui/controls/VesmarDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

// The page is created without a parent because addTab reparents it, and from then on the tab
// control's side owns and deletes it. The object name goes through fromLatin1, so names passed in
// should stay plain ASCII.
QWidget* CustPgSheet(QTabWidget* pages, const char* name, const QString& caption) {
  auto* sheet = new QWidget;
  sheet->setObjectName(QString::fromLatin1(name));
  pages->addTab(sheet, caption);
  return sheet;
}

// Header row and widths of a grid; at least one data row.
void CustPgHeader(TStringGrid* grid, const QStringList& captions, const QList<int>& widths, int fixedCols) {
  // Sizing to 2 rows before filling does two jobs: rows 2 and up of the previous fill fall away,
  // and one data row stays under the fixed header even when the list is empty. Callers that show a
  // list then grow the grid again with max(2, n + 1), so 0 entries keep 2 rows and 5 entries give
  // 6.
  grid->SetColCount(captions.size());
  grid->SetRowCount(2);
  grid->SetFixedRows(1);
  grid->SetFixedCols(fixedCols);
  // The data row left of an earlier customer goes.
  for (int c = 0; c < captions.size(); ++c) {
    // The grid stores bare pointers as row objects. If the old one stayed in row 1, an empty list
    // would leave a selectable row for which CustPgRowObject returns an entry that is gone or
    // belongs to the customer shown before.
    grid->SetCells(c, 1, QString());
    grid->SetObjects(c, 1, nullptr);
  }
  for (int c = 0; c < captions.size(); ++c) {
    grid->SetCells(c, 0, captions[c]);
    // The width list may be shorter than the caption list; a column without an entry keeps the
    // width it has.
    if (c < widths.size()) grid->SetColWidths(c, widths[c]);
  }
}


// Formats with thousands separators and no decimals: 12345 becomes "12,345".
QString CustPgMoney(Currency value) { return FormatFloat(QStringLiteral(",0"), value.ToDouble()); }

// Selected grid row's object of column 0, or nil.
void* CustPgRowObject(const TStringGrid* grid) {
  // The header row, a row outside the grid and the blank row of an empty list all come out as
  // nullptr, so callers need one test. The pointer is untyped: the cast at the call must match
  // what the filling method stored in column 0, such as TCustomerNextMemo for GridNextMemo or
  // TPhotoFile for GridPhoto.
  const int row = grid->Row();
  return (row >= 1 && row < grid->RowCount()) ? grid->Objects(0, row) : nullptr;
}

}  // namespace

// ---- building ----------------------------------------------------------------------------

void TCustomerEditor::BuildElsePage() {
  SheetElse = CustPgSheet(PageCustomer, "SheetElse", QStringLiteral("　その他の情報　"));
  QWidget* s = SheetElse;
  // The three style combos live in a panel that is hidden again a few lines down. They are still
  // created and connected, so code that uses these fields finds real widgets. The memo caption and
  // grid take the same area, so showing the panel would need a new layout.
  auto* hidden = CustEdWidget<QWidget>(s, "PanelStyles", 4, 4, 400, 30);
  CustEdLabel(hidden, QStringLiteral("ヘアスタイル"), 0, 4);
  ComboHairStyle = CustEdWidget<QComboBox>(hidden, "ComboHairStyle", 80, 4, 80);
  CustEdLabel(hidden, QStringLiteral("パーマ"), 166, 4, 40);
  ComboPermaStyle = CustEdWidget<QComboBox>(hidden, "ComboPermaStyle", 206, 4, 80);
  CustEdLabel(hidden, QStringLiteral("カラー"), 290, 4, 40);
  ComboColorStyle = CustEdWidget<QComboBox>(hidden, "ComboColorStyle", 330, 4, 70);
  hidden->hide();
  CustEdLabel(s, QStringLiteral("次回来店メモ"), 4, 4, 100);
  GridNextMemo = CustEdWidget<TStringGrid>(s, "GridNextMemo", 4, 30, 820, 330);
  ButtonAddNextMemo = CustEdButton(s, "ButtonAddNextMemo", QStringLiteral("追加"), 4, 366);
  ButtonEditNextMemo = CustEdButton(s, "ButtonEditNextMemo", QStringLiteral("編集"), 88, 366);
  ButtonDelNextMemo = CustEdButton(s, "ButtonDelNextMemo", QStringLiteral("削除"), 172, 366);
  ButtonNextMemoFixedWord = CustEdButton(s, "ButtonNextMemoFixedWord", QStringLiteral("定型文"), 256, 366);
  CBoxShowAllNextMemo = CustEdWidget<QCheckBox>(s, "CBoxShowAllNextMemo", 360, 368, 200);
  CBoxShowAllNextMemo->setText(QStringLiteral("非表示のメモも表示"));
  ButtonAddNextMemo->OnClick = [this](QObject*) { ButtonAddNextMemoClick(); };
  ButtonEditNextMemo->OnClick = [this](QObject*) { ButtonEditNextMemoClick(); };
  ButtonDelNextMemo->OnClick = [this](QObject*) { ButtonDelNextMemoClick(); };
  ButtonNextMemoFixedWord->OnClick = [this](QObject*) { ButtonFixedWordClick(2); };
  GridNextMemo->OnDblClick = [this](QObject*) {
    // A double click reaches the grid even while the button is disabled. Asking the button reuses
    // the two rules ShowNextMemos put into its state: at least one row, and not read-only.
    if (ButtonEditNextMemo->isEnabled()) ButtonEditNextMemoClick();
  };
  connect(CBoxShowAllNextMemo, &QCheckBox::toggled, this, [this](bool) { ShowNextMemos(); });
  const std::pair<QComboBox*, int> combos[] = {{ComboHairStyle, 7}, {ComboPermaStyle, 8}, {ComboColorStyle, 9}};
  for (const auto& [combo, tag] : combos) {
    // A structured binding cannot be captured by a lambda in C++17, so both parts are copied to
    // plain locals first. Capturing the copies by value also lets the handler outlive the local
    // array.
    QComboBox* c = combo;
    const int t = tag;
    connect(c, &QComboBox::currentIndexChanged, this, [this, c, t](int) { ComboChange(t, c); });
  }
}

void TCustomerEditor::BuildHistoryPage() {
  SheetHistory = CustPgSheet(PageCustomer, "SheetHistory", QStringLiteral("　来店履歴　"));
  QWidget* s = SheetHistory;
  CustEdLabel(s, QStringLiteral("表示する履歴："), 4, 4, 90);
  ComboHistoryType = CustEdWidget<QComboBox>(s, "ComboHistoryType", 96, 4, 140);
  LabelLimitInfo = CustEdWidget<QLabel>(s, "LabelLimitInfo", 244, 4, 240);
  const char* captions[] = {"来店回数", "技術売上", "店販売上", "総売上(税抜)", "技術回数", "総単価", "技術単価", "来店間隔"};
  // Holds the addresses of the label fields, so the loop below can create a widget and store it in
  // its member in one step. Captions, fields and object names are matched by position: an entry
  // added or moved in one array must be added or moved in the other two, and the loop bound of 8
  // raised with them.
  QLabel** labels[] = {&LabelCount, &LabelTechSalesWithoutTax, &LabelItemSalesWithoutTax, &LabelTotalSalesWithoutTax,
                       &LabelTechCount, &LabelAvgTotal, &LabelAvgTech, &LabelInterval};
  const char* names[] = {"LabelCount",     "LabelTechSalesWithoutTax", "LabelItemSalesWithoutTax",
                         "LabelTotalSalesWithoutTax", "LabelTechCount", "LabelAvgTotal",
                         "LabelAvgTech",   "LabelInterval"};
  for (int i = 0; i < 8; ++i) {
    // Lays the pairs out four to a line. For i = 5, 技術単価's left neighbour 総単価, x is 4 + 1 * 205 =
    // 209 and y is 30 + 1 * 24 = 54.
    const int x = 4 + (i % 4) * 205, y = 30 + (i / 4) * 24;
    CustEdLabel(s, QString::fromUtf8(captions[i]), x, y, 90);
    *labels[i] = CustEdWidget<QLabel>(s, names[i], x + 92, y, 110);
    (*labels[i])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  PageHistory = CustEdWidget<QTabWidget>(s, "PageHistory", 4, 82, 824, 350);
  SheetHistoryDetail = CustPgSheet(PageHistory, "SheetHistoryDetail", QStringLiteral("来店の概要"));
  SheetSlipList = CustPgSheet(PageHistory, "SheetSlipList", QStringLiteral("伝票一覧"));
  GridHistoryDetail = CustEdWidget<TStringGrid>(SheetHistoryDetail, "GridHistoryDetail", 4, 4, 810, 310);
  GridSlip = CustEdWidget<TStringGrid>(SheetSlipList, "GridSlip", 4, 32, 810, 282);
  CustEdLabel(SheetSlipList, QStringLiteral("表示順序："), 4, 4, 70);
  ComboSortType = CustEdWidget<QComboBox>(SheetSlipList, "ComboSortType", 76, 4, 180);
  // The items go in before the signal is connected. Adding the first item to an empty combo
  // selects index 0 and emits currentIndexChanged, which could otherwise write 0 over the
  // remembered HistorySortType.
  ComboSortType->addItems({QStringLiteral("最近の伝票から順に表示"), QStringLiteral("古い伝票から順に表示")});
  ButtonOpenSlip = CustEdButton(SheetSlipList, "ButtonOpenSlip", QStringLiteral("伝票を開く"), 270, 3, 100);
  connect(ComboHistoryType, &QComboBox::currentIndexChanged, this, [this](int) { ComboHistoryTypeChange(); });
  connect(ComboSortType, &QComboBox::currentIndexChanged, this, [this](int) { ComboSortTypeChange(); });
  // Connected after both pages exist, because adding the first tab also changes the current index.
  // The FLoading test lets ShowHistory switch tabs without that being stored as the user's choice.
  // The stored index is the tab position: 0 for 来店の概要, 1 for 伝票一覧.
  connect(PageHistory, &QTabWidget::currentChanged, this, [this](int index) {
    if (!FLoading && Environment) Environment->CustomerEditor.LastHistoryTab = index;
  });
  ButtonOpenSlip->OnClick = [this](QObject*) { ButtonOpenSlipClick(); };
  GridSlip->OnDblClick = [this](QObject*) { ButtonOpenSlipClick(); };
}

void TCustomerEditor::BuildActionPage() {
  SheetAction = CustPgSheet(PageCustomer, "SheetAction", QStringLiteral("　活動履歴　"));
  auto* pages = CustEdWidget<QTabWidget>(SheetAction, "PageAction", 4, 4, 824, 430);
  QWidget* dm = CustPgSheet(pages, "SheetDM", QStringLiteral("DM一覧"));
  GridDM = CustEdWidget<TStringGrid>(dm, "GridDM", 4, 32, 810, 360);
  ButtonOpenDM = CustEdButton(dm, "ButtonOpenDM", QStringLiteral("DMを開く"), 4, 3, 100);
  ButtonOpenDM->OnClick = [this](QObject*) { ButtonOpenDMClick(); };
  // The double click does not look at the button's enabled state; ButtonOpenDMClick itself checks
  // for a selected row and for the hook.
  GridDM->OnDblClick = [this](QObject*) { ButtonOpenDMClick(); };
}

void TCustomerEditor::BuildRelationPage() {
  SheetRelation = CustPgSheet(PageCustomer, "SheetRelation", QStringLiteral("　交友関係　"));
  QWidget* s = SheetRelation;
  ButtonAddRelation = CustEdButton(s, "ButtonAddRelation", QStringLiteral("追加"), 4, 4);
  ButtonEditRelation = CustEdButton(s, "ButtonEditRelation", QStringLiteral("編集"), 88, 4);
  ButtonDeleteRelation = CustEdButton(s, "ButtonDeleteRelation", QStringLiteral("削除"), 172, 4);
  GridRelation = CustEdWidget<TStringGrid>(s, "GridRelation", 4, 34, 360, 400);
  SCBoxRelation = CustEdWidget<QScrollArea>(s, "SCBoxRelation", 370, 4, 458, 430);
  // Created without a parent because QScrollArea::setWidget takes ownership of the label.
  ImageRelation = new QLabel;
  ImageRelation->setObjectName(QStringLiteral("ImageRelation"));
  SCBoxRelation->setWidget(ImageRelation);
  SCBoxRelation->setAlignment(Qt::AlignCenter);
  // QLabel has no click signal, so the editor watches the label's events through its own
  // eventFilter. Positions on this label are map coordinates, which is what SelectRelationAt
  // expects.
  ImageRelation->installEventFilter(this);
  ButtonAddRelation->OnClick = [this](QObject*) { ButtonAddRelationClick(); };
  ButtonEditRelation->OnClick = [this](QObject*) { ButtonEditRelationClick(); };
  ButtonDeleteRelation->OnClick = [this](QObject*) { ButtonDeleteRelationClick(); };
  GridRelation->OnDblClick = [this](QObject*) {
    if (ButtonEditRelation->isEnabled()) ButtonEditRelationClick();
  };
  // The highlight of the selected relation is painted into the pixmap, so a new selection in the
  // grid needs the whole map drawn again.
  GridRelation->OnClick = [this](QObject*) { DrawRelationMap(); };
}

void TCustomerEditor::BuildPhotoPage() {
  SheetPhoto = CustPgSheet(PageCustomer, "SheetPhoto", QStringLiteral("　写真　"));
  QWidget* s = SheetPhoto;
  ButtonAddPhoto = CustEdButton(s, "ButtonAddPhoto", QStringLiteral("追加"), 4, 4);
  ButtonEditPhoto = CustEdButton(s, "ButtonEditPhoto", QStringLiteral("編集"), 88, 4);
  ButtonDeletePhoto = CustEdButton(s, "ButtonDeletePhoto", QStringLiteral("削除"), 172, 4);
  ButtonApplyDefault = CustEdButton(s, "ButtonApplyDefault", QStringLiteral("標準に設定"), 256, 4, 90);
  CBoxStretch = CustEdWidget<QCheckBox>(s, "CBoxStretch", 370, 6, 240);
  CBoxStretch->setText(QStringLiteral("枠内に拡大・縮小して表示"));
  // Ticked before the toggled signal is connected. At this point GridPhoto does not exist yet, and
  // ShowSelectedPhoto, which the signal runs, reads the selected row from it.
  CBoxStretch->setChecked(true);
  GridPhoto = CustEdWidget<TStringGrid>(s, "GridPhoto", 4, 34, 330, 400);
  SCBoxPhoto = CustEdWidget<QScrollArea>(s, "SCBoxPhoto", 340, 34, 488, 400);
  ImgPhoto = new QLabel;
  ImgPhoto->setObjectName(QStringLiteral("ImgPhoto"));
  SCBoxPhoto->setWidget(ImgPhoto);
  ButtonAddPhoto->OnClick = [this](QObject*) { ButtonAddPhotoClick(); };
  ButtonEditPhoto->OnClick = [this](QObject*) { ButtonEditPhotoClick(); };
  ButtonDeletePhoto->OnClick = [this](QObject*) { ButtonDeletePhotoClick(); };
  ButtonApplyDefault->OnClick = [this](QObject*) { ButtonApplyDefaultClick(); };
  GridPhoto->OnDblClick = [this](QObject*) {
    if (ButtonEditPhoto->isEnabled()) ButtonEditPhotoClick();
  };
  GridPhoto->OnClick = [this](QObject*) { ShowSelectedPhoto(); };
  connect(CBoxStretch, &QCheckBox::toggled, this, [this](bool) { ShowSelectedPhoto(); });
}

void TCustomerEditor::BuildABCPage() {
  SheetABC = CustPgSheet(PageCustomer, "SheetABC", QStringLiteral("　ABC分析　"));
  QWidget* s = SheetABC;
  CustEdLabel(s, QStringLiteral("長さ"), 4, 4, 40);
  ComboHairLength = CustEdWidget<QComboBox>(s, "ComboHairLength", 50, 4, 110);
  CustEdLabel(s, QStringLiteral("商圏"), 4, 30, 40);
  ComboArea2 = CustEdWidget<QComboBox>(s, "ComboArea2", 50, 30, 110);
  CustEdLabel(s, QStringLiteral("年代"), 4, 56, 40);
  ComboABCGeneration = CustEdWidget<QComboBox>(s, "ComboABCGeneration", 50, 56, 110);
  CustEdLabel(s, QStringLiteral("ランク"), 4, 82, 40);
  ComboCustomerRank2 = CustEdWidget<QComboBox>(s, "ComboCustomerRank2", 50, 82, 110);
  CustEdLabel(s, QStringLiteral("技術"), 4, 108, 40);
  CLBoxRegularTech = CustEdWidget<QListWidget>(s, "CLBoxRegularTech", 50, 108, 200, 200);
  auto* panel = CustEdWidget<QWidget>(s, "PanelVisit", 270, 4, 550, 300);
  CustEdLabel(panel, QStringLiteral("来店状況"), 0, 0);
  CustEdLabel(panel, QStringLiteral("集計期間："), 0, 26, 70);
  ComboABCTermType = CustEdWidget<QComboBox>(panel, "ComboABCTermType", 72, 26, 150);
  LabelABCTermStart = CustEdWidget<QLabel>(panel, "LabelABCTermStart", 230, 26, 200);
  const char* captions[] = {"来店回数", "技術売上", "店販売上", "総売上", "紹介客数", "初回来店", "単価", "サイクル", "最終来店"};
  // Matched by position with the captions and object names, as on the history page: the three
  // arrays and the loop bound of 9 have to change together. ShowABC later writes into the labels
  // through the member fields set here.
  QLabel** labels[] = {&LabelABCCount, &LabelABCTechSales, &LabelABCItemSales, &LabelABCTotalSales,
                       &LabelABCIntroduceCount, &LabelABCFirstDate, &LabelABCAvgTechSales, &LabelABCAvgCycle,
                       &LabelABCLastDate};
  const char* names[] = {"LabelABCCount",     "LabelABCTechSales",   "LabelABCItemSales",
                         "LabelABCTotalSales", "LabelABCIntroduceCount", "LabelABCFirstDate",
                         "LabelABCAvgTechSales", "LabelABCAvgCycle",  "LabelABCLastDate"};
  // Lines are 26 pixels apart from y = 56, so the ninth one (i = 8) starts at 56 + 208 = 264,
  // inside the panel's height of 300. One more line would begin at 290 and be cut off.
  for (int i = 0; i < 9; ++i) {
    CustEdLabel(panel, QString::fromUtf8(captions[i]), 0, 56 + 26 * i, 70);
    *labels[i] = CustEdWidget<QLabel>(panel, names[i], 72, 56 + 26 * i, 320);
  }
  const std::pair<QComboBox*, int> combos[] = {
      {ComboHairLength, 7}, {ComboArea2, 15}, {ComboABCGeneration, 14}, {ComboCustomerRank2, 16}};
  for (const auto& [combo, tag] : combos) {
    QComboBox* c = combo;
    const int t = tag;
    connect(c, &QComboBox::currentIndexChanged, this, [this, c, t](int) { ComboChange(t, c); });
  }
  connect(ComboABCTermType, &QComboBox::currentIndexChanged, this, [this](int) { ComboABCTermTypeChange(); });
}

void TCustomerEditor::BuildPrepaidPage() {
  SheetPrepaid = CustPgSheet(PageCustomer, "SheetPrepaid", QStringLiteral("　プリペイド　"));
  QWidget* s = SheetPrepaid;
  ButtonEditPrepaid = CustEdButton(s, "ButtonEditPrepaid", QStringLiteral("伝票を確認"), 4, 4, 100);
  CBoxShowAllPrepaid = CustEdWidget<QCheckBox>(s, "CBoxShowAllPrepaid", 120, 6, 200);
  CBoxShowAllPrepaid->setText(QStringLiteral("使用済みの分も表示する"));
  CBoxShowDose = CustEdWidget<QCheckBox>(s, "CBoxShowDose", 330, 6, 200);
  CBoxShowDose->setText(QStringLiteral("使用状況も表示する"));
  GridPrepaid = CustEdWidget<TStringGrid>(s, "GridPrepaid", 4, 34, 820, 400);
  // Both boxes decide which rows exist, not just how they look, so a change goes through a full
  // refill in ShowPrepaids.
  connect(CBoxShowAllPrepaid, &QCheckBox::toggled, this, [this](bool) { ShowPrepaids(); });
  connect(CBoxShowDose, &QCheckBox::toggled, this, [this](bool) { ShowPrepaids(); });
  ButtonEditPrepaid->OnClick = [this](QObject*) { ButtonEditPrepaidClick(); };
  GridPrepaid->OnDblClick = [this](QObject*) { ButtonEditPrepaidClick(); };
}

// ---- page selection ----------------------------------------------------------------------

void TCustomerEditor::PageCustomerChange() {
  // While FLoading is set, tab changes come from code that is setting up the window, and loading
  // here would work on a half-prepared customer.
  if (FLoading) return;
  // A page is filled when it is opened, so the cost of reading falls on the tabs the user visits.
  // Coming back fills it again, but LoadHistory can keep the slips it already has and ShowDMList
  // keeps a list that was not empty. A page without a branch here has nothing to load at this
  // moment.
  QWidget* page = PageCustomer->currentWidget();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Qt stacks override cursors, so one set needs exactly one restore. Doing it in a destructor
  // covers the normal end and an exception out of a load; otherwise the wait cursor would stay for
  // the whole application.
  struct TRestoreCursor {
    ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  if (page == SheetHistory) {
    LoadHistory();
    ShowHistory();
  } else if (page == SheetAction) {
    ShowDMList();
  } else if (page == SheetRelation) {
    ShowRelations();
  } else if (page == SheetPhoto) {
    ShowPhotos();
  } else if (page == SheetABC) {
    ShowABC();
  } else if (page == SheetPrepaid) {
    ShowPrepaids();
  }
}

// ---- last staff and next-visit memos -----------------------------------------------------

void TCustomerEditor::ShowLastStaffs() {
  CustPgHeader(GridLastStaffs, {QStringLiteral("種別"), QStringLiteral("担当者"), QStringLiteral("来店日")}, {64, 96, 110},
               0);
  GridLastStaffs->SetRowHeights(0, 16);
  const auto& load = CustomerEditorHooks().LoadLastSlips;
  // The headings are already in place, so a customer without a stored ID, or a missing hook,
  // leaves an empty table instead of the previous customer's staff.
  if (!load || FCustomer->ID() <= 0) return;
  // A temporary slip that serves to carry the customer into the hook. The hook fills in, for the
  // visit types of this slip, the earlier slip and visit that the loop reads. The cells receive
  // text and no pointers, so nothing refers to the slip after it is freed at the end of the
  // method.
  auto slip = TVesmarSlip::New();
  slip->AssignCustomer(FCustomer.get());
  load(slip.get());
  TVesmarSlipVisitTypeList* types = slip->VisitTypes();
  GridLastStaffs->SetRowCount(std::max(2, types->Count() + 1));
  for (int i = 0; i < types->Count(); ++i) {
    TVesmarSlipVisitType* vt = types->GetItem(i);
    GridLastStaffs->SetCells(0, i + 1, vt->GetCaption());
    const TVesmarSlip* last = vt->PreviousSlip();
    const TVesmarSlipVisitType* lastVisit = vt->PreviousVisit;
    // The date comes from the earlier slip and the staff member from the earlier visit, so both
    // must be there. A visit type without them keeps its name in the first column and two empty
    // cells.
    if (last && lastVisit) {
      QString staff = lastVisit->Staff ? lastVisit->Staff->GetFullName() : QString();
      if (lastVisit->Nominated) staff = QStringLiteral("［指名］") + staff;
      GridLastStaffs->SetCells(1, i + 1, staff);
      GridLastStaffs->SetCells(2, i + 1, FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), last->Date));
    }
  }
}

void TCustomerEditor::PageCustomerDrawTab(QPainter& canvas, QTabWidget* control, int tabIndex, const QRect& rect,
                                          bool active) {
  FormUtility()->TabDrawCentered(canvas, control, tabIndex, rect, active);
}

void TCustomerEditor::ShowNextMemos() {
  CustPgHeader(GridNextMemo, {QString(), QStringLiteral("内容"), QStringLiteral("登録日"), QStringLiteral("次回来店後の処理")},
               {20, 300, 130, 200}, 0);  // a date of two-digit month and day whole
  TCustomerNextMemoList* memos = FCustomer->NextMemos();
  // The row counter runs apart from i because hidden memos are skipped. With three memos of which
  // the second is hidden and the box off, the first goes to row 1 and the third to row 2. The row
  // object, not the row number, therefore links a row to its memo.
  int row = 1;
  for (int i = 0; i < memos->Count(); ++i) {
    TCustomerNextMemo* memo = memos->GetItem(i);
    if (!memo->Visible && !CBoxShowAllNextMemo->isChecked()) continue;
    GridNextMemo->SetRowCount(std::max(2, row + 1));
    // The picture number is shown counting from one: ImageIndex 0 gives "1", and a negative index,
    // meaning no picture, gives an empty cell.
    GridNextMemo->SetCells(0, row, memo->ImageIndex >= 0 ? QString::number(memo->ImageIndex + 1) : QString());
    GridNextMemo->SetObjects(0, row, memo);
    GridNextMemo->SetCells(1, row, memo->Caption);
    GridNextMemo->SetCells(2, row, FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日(\"ddd\")\""), memo->RegisterDate));
    GridNextMemo->SetCells(3, row, GetNextMemoMethodName(memo->MethodOnNextTime));
    ++row;
  }
  // The notice goes by the count of visible memos, not by the rows of the grid. If the box is
  // ticked and the customer has nothing but hidden memos, the grid has rows while the notice stays
  // off.
  LabelNextMemoInfo->setVisible(memos->GetVisibleCount() > 0);
  // The counter started at 1, so a higher value means at least one memo was written. The buttons
  // depend on this, since the blank row of an empty grid can be selected too.
  const bool any = row > 1;
  ButtonEditNextMemo->setEnabled(any && !FReadOnly);
  ButtonDelNextMemo->setEnabled(any && !FReadOnly);
}

void TCustomerEditor::AddNextMemoWithText(const QString& text) {
  // The unique_ptr owns the new memo until it is stored. Cancelling the dialog or a failed save
  // returns early and frees it, so the customer's list does not receive a memo that has no stored
  // record.
  auto memo = TCustomerNextMemo::New();
  memo->SetCaption(text);
  memo->RegisterDate = Date();
  if (!CustomerNextMemoDlg()->Execute(memo.get())) return;
  if (GetDModuleCustomer()->SaveNextMemo(FCustomer.get(), memo.get(), nullptr) < 0) {
    ShowError(QStringLiteral("次回来店メモを保存できませんでした。"));
    return;
  }
  // From here the list owns the memo. The order matters: save first, then release into the list,
  // then refill so the grid row gets its pointer.
  FCustomer->NextMemos()->Add(memo.release());
  ShowNextMemos();
}

void TCustomerEditor::ButtonAddNextMemoClick() { AddNextMemoWithText(QString()); }

void TCustomerEditor::ButtonEditNextMemoClick() {
  auto* memo = static_cast<TCustomerNextMemo*>(CustPgRowObject(GridNextMemo));
  // The dialog receives the memo held by the customer's list, not a copy, so accepted changes are
  // already in FCustomer when they are saved, and the refill at the end reads them from there.
  if (!memo || !CustomerNextMemoDlg()->Execute(memo)) return;
  if (GetDModuleCustomer()->SaveNextMemo(FCustomer.get(), memo, nullptr) < 0)
    ShowError(QStringLiteral("次回来店メモを保存できませんでした。"));
  ShowNextMemos();
}

void TCustomerEditor::ButtonDelNextMemoClick() {
  auto* memo = static_cast<TCustomerNextMemo*>(CustPgRowObject(GridNextMemo));
  if (!memo) return;
  if (Dialogs().MessageDlg(QStringLiteral("「") + memo->Caption + QStringLiteral("」\nを削除します。よろしいですか？"),
                           TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  // The stored record goes first. When that fails the memo stays in the list and in the grid, so
  // the screen still matches the data.
  if (GetDModuleCustomer()->DeleteNextMemo(FCustomer.get(), memo) < 0) {
    ShowError(QStringLiteral("次回来店メモを削除できませんでした。"));
    return;
  }
  FCustomer->NextMemos()->Remove(memo);
  // Required after Remove: until the refill the grid row still carries the pointer of the memo
  // just taken out.
  ShowNextMemos();
}

// ---- visit history -----------------------------------------------------------------------

void TCustomerEditor::LoadHistory() {
  // The combo index is the limit itself, and 0 is the entry without a limit text. An empty combo
  // reports -1, which is raised to 0.
  const int limit = std::max(0, ComboHistoryType->currentIndex());
  const auto& load = CustomerEditorHooks().LoadHistory;
  TCustomerEditorEnv* env = Environment ? &Environment->CustomerEditor : nullptr;
  // Clearing before the hook runs keeps slips from being listed twice. A customer without a stored
  // ID ends with an empty list that still counts as loaded. GridSlip keeps pointers to the slips,
  // so after a reload ShowHistory has to run before the grid is used; both callers here do that at
  // once.
  const auto reload = [&] {
    FHistory->Clear();
    if (load && FCustomer->ID() > 0) load(FCustomer.get(), FHistory.get(), limit);
    FHistoryLoaded = true;
  };
  if (!FHistoryLoaded) {
    reload();
  } else if (!env || limit != env->HistoryLoadType) {
    // The limit differs from the one last loaded. TrimHistoryList gets the first chance to cut the
    // present list down to it, which saves a read; when it returns false the slips are loaded
    // anew. If the limit is unchanged neither happens and the list is kept as it is.
    if (TrimHistoryList(FHistory.get(), limit, Date())) {
      if (env && env->HistorySortType == 1) FHistory->SortByDate(false);
    } else {
      reload();
    }
  }
  // Remembers the limit the list now stands for; the next call compares against it. It has to be
  // written after the comparison above, or a changed limit would look unchanged.
  if (env) env->HistoryLoadType = static_cast<uint8_t>(limit);
  LabelLimitInfo->setText(limit == 0 ? QString() : HistoryLimitName(limit) + QStringLiteral("のデータです"));
}

void TCustomerEditor::ComboHistoryTypeChange() {
  // On another page a changed limit needs no work yet: PageCustomerChange calls LoadHistory when
  // the history page is opened, and that reads the combo's index then.
  if (FLoading || PageCustomer->currentWidget() != SheetHistory) return;
  LoadHistory();
  ShowHistory();
}

void TCustomerEditor::ComboSortTypeChange() {
  if (FLoading) return;
  if (Environment) Environment->CustomerEditor.HistorySortType = ComboSortType->currentIndex();
  // A new order needs no read. ShowHistory sorts the loaded slips by the setting just stored; if
  // nothing is loaded yet, the setting waits for the first display.
  if (FHistoryLoaded) ShowHistory();
}

void TCustomerEditor::ShowHistory() {
  // SortByDate takes true for newest first, so the flag is inverted. HistorySortType 1 is the
  // second combo entry, 古い伝票から順に表示; without an Environment the newest slip comes first. The list
  // itself is reordered, and the grid rows below follow its order.
  const bool oldestFirst = Environment && Environment->CustomerEditor.HistorySortType == 1;
  FHistory->SortByDate(!oldestFirst);
  // Slip list.
  CustPgHeader(GridSlip, {QStringLiteral("日付"), QStringLiteral("伝票番号"), QStringLiteral("総売上"), QString(),
                          QStringLiteral("技術売上"), QStringLiteral("店販売上")},
               {110, 70, 90, -1, 90, 90}, 0);
  GridSlip->SetRowCount(std::max(2, FHistory->Count() + 1));
  for (int i = 0; i < FHistory->Count(); ++i) {
    TVesmarSlip* slip = FHistory->GetItem(i);
    GridSlip->SetObjects(0, i + 1, slip);
    GridSlip->SetCells(0, i + 1, FormatDateTime(QStringLiteral("yyyy/mm/dd(ddd)"), slip->Date));
    GridSlip->SetCells(1, i + 1, QString::number(slip->ID()));
    // The argument of GetSales picks the figure: here 3 fills 総売上, 4 技術売上 and 5 店販売上. Column 3 has
    // no caption and is left unfilled, hence the jump from cell 2 to cell 4.
    GridSlip->SetCells(2, i + 1, CustPgMoney(slip->GetSales(3)));
    GridSlip->SetCells(4, i + 1, CustPgMoney(slip->GetSales(4)));
    GridSlip->SetCells(5, i + 1, CustPgMoney(slip->GetSales(5)));
  }
  // Overview by month and large category.
  const TDateTime today = Date();
  // Starting from today makes the range end in the current month and gives one month column when
  // there are no slips. The minimum is searched for because the sort direction varies.
  TDateTime first = today;
  for (int i = 0; i < FHistory->Count(); ++i) first = std::min(first, FHistory->GetItem(i)->Date);
  int fy, fm, fd, ty, tm, td;
  DecodeDate(first, fy, fm, fd);
  DecodeDate(today, ty, tm, td);
  // Counts both end months. A first slip in November 2023 and today in February 2024 give 12 + (2
  // - 11) + 1 = 4 columns: November, December, January, February.
  const int months = (ty - fy) * 12 + (tm - fm) + 1;
  const TVesmarLargeCategoryList* cats = TechLargeCategoryList;
  const int catCount = cats ? cats->Count() : 0;
  // Two fixed columns and one fixed row need at least one more of each to leave a data cell, hence
  // the minimum of 3 columns and 2 rows when there are no categories.
  GridHistoryDetail->SetColCount(std::max(3, months + 2));
  GridHistoryDetail->SetRowCount(std::max(2, catCount + 1));
  GridHistoryDetail->SetFixedRows(1);
  GridHistoryDetail->SetFixedCols(2);
  // The cells must be empty before counting, because the counting loop further down uses the cell
  // text as its counter. Numbers from an earlier display would be added to.
  for (int r = 0; r < GridHistoryDetail->RowCount(); ++r)
    for (int c = 0; c < GridHistoryDetail->ColCount(); ++c) GridHistoryDetail->SetCells(c, r, QString());
  for (int m = 0; m < months; ++m) {
    // Works from month zero-based and carries into the year. With a start in November 2023, m = 2
    // gives (10 + 2) / 12 = 1 year more and 12 % 12 + 1 = 1, so January 2024. The year is written
    // in the first column and at each January.
    const int y = fy + (fm - 1 + m) / 12, mo = (fm - 1 + m) % 12 + 1;
    const bool yearShown = m == 0 || mo == 1;
    GridHistoryDetail->SetCells(m + 2, 0, (yearShown ? QStringLiteral("%1年").arg(y) : QString()) +
                                              QStringLiteral("\n%1月").arg(mo));
  }
  for (int r = 0; r < catCount; ++r) GridHistoryDetail->SetCells(0, r + 1, cats->GetItem(r)->GetCaption());
  for (int i = 0; i < FHistory->Count(); ++i) {
    TVesmarSlip* slip = FHistory->GetItem(i);
    int y, mo, d;
    DecodeDate(slip->Date, y, mo, d);
    // Same counting as the headings, shifted past the two fixed columns. With November 2023 as
    // start, a slip of January 2024 gives 12 + (1 - 11) + 2 = 4, the column filled above for m =
    // 2.
    const int col = (y - fy) * 12 + (mo - fm) + 2;
    for (int r = 0; r < catCount; ++r) {
      if (!(slip->LargeCategoryCounts() && slip->LargeCategoryCounts()->GetValue(cats->GetItem(r)) > 0)) continue;
      // Counts slips, not items: a slip raises a category by one however many items of it were
      // sold. An empty cell reads as 0, so the first slip gives 1 and categories without a slip
      // stay blank rather than showing 0.
      const int count = GridHistoryDetail->Cells(col, r + 1).toInt() + 1;
      GridHistoryDetail->SetCells(col, r + 1, QString::number(count));
    }
  }
  // Summary: the technique, goods and total sales without tax, whatever tax type each slip
  // was entered in (the total is the one captioned 総売上(税抜)).
  int visits = 0, techVisits = 0;
  Currency techSum, itemSum, totalSum;
  TDateTime firstDate = 0, lastDate = 0;
  for (int i = 0; i < FHistory->Count(); ++i) {
    TVesmarSlip* slip = FHistory->GetItem(i);
    techSum += slip->GetSalesWithoutTax(4);
    itemSum += slip->GetSalesWithoutTax(5);
    totalSum += slip->GetSalesWithoutTax(1);
    // Claim slips are left out of the number of visits and of the first and last date, but their
    // amounts have already gone into the three sums above. The averages below therefore divide
    // sums that include claims by visits that do not.
    if (slip->IsClaim()) continue;
    ++visits;
    if (slip->GetSales(4) > Currency(0)) ++techVisits;
    if (firstDate == 0 || slip->Date < firstDate) firstDate = slip->Date;
    if (slip->Date > lastDate) lastDate = slip->Date;
  }
  LabelCount->setText(QString::number(visits) + QStringLiteral(" 回 "));
  LabelTechSalesWithoutTax->setText(CustPgMoney(techSum) + u' ');
  LabelItemSalesWithoutTax->setText(CustPgMoney(itemSum) + u' ');
  LabelTotalSalesWithoutTax->setText(CustPgMoney(totalSum) + u' ');
  LabelTechCount->setText(QString::number(techVisits) + QStringLiteral(" 人 "));
  LabelAvgTech->setText(techVisits > 0 ? CustPgMoney(techSum / techVisits) : QStringLiteral(" - "));
  LabelAvgTotal->setText(visits > 0 ? CustPgMoney(totalSum / visits) : QStringLiteral(" - "));
  // The mean gap between visits, in whole days: three visits on 1 January, 31 January and 2 March
  // of a common year span 60 days over 2 gaps, giving 30. One visit has no gap, and the test also
  // keeps the divisor from being 0. floor drops the time of day.
  LabelInterval->setText(visits >= 2 ? FormatFloat(QStringLiteral("0"), (std::floor(lastDate) - std::floor(firstDate)) /
                                                                           (visits - 1)) +
                                           QStringLiteral("日")
                                     : QStringLiteral(" - "));
  // Setting the tab fires currentChanged, and FLoading stops its handler from storing the change
  // as the user's choice. The former value is put back instead of false, so a call made during
  // loading does not end that state early. Without a remembered tab the slip list opens.
  const bool wasLoading = FLoading;
  FLoading = true;
  const int tab = Environment ? Environment->CustomerEditor.LastHistoryTab : -1;
  PageHistory->setCurrentWidget(tab != 0 ? SheetSlipList : SheetHistoryDetail);
  FLoading = wasLoading;
}

void TCustomerEditor::ButtonOpenSlipClick() {
  auto* slip = static_cast<TVesmarSlip*>(CustPgRowObject(GridSlip));
  if (!slip || !CustomerEditorHooks().OpenHistorySlip) return;
  CustomerEditorHooks().OpenHistorySlip(slip, FCustomer.get());
}

// ---- DM ----------------------------------------------------------------------------------

void TCustomerEditor::ShowDMList() {
  const auto& load = CustomerEditorHooks().LoadDMRows;
  // Loaded once and then reused. An empty result does not count as loaded, so the hook is asked
  // again the next time the page opens.
  if (!FDMLoaded && load) {
    *FDMRows = load(FCustomer.get());
    FDMLoaded = !FDMRows->isEmpty();
  }
  CustPgHeader(GridDM, {QStringLiteral("日付"), QStringLiteral("イベント名"), QStringLiteral("状態"), QStringLiteral("内容種別"),
                        QStringLiteral("媒体種別"), QStringLiteral("備考")},
               {100, 170, 64, 88, 88, 140}, 2);
  static const char16_t* const states[] = {u"実施前", u"実施中", u"済"};
  static const char16_t* const media[] = {u"ハガキ", u"封書", u"電子メール", u"電話"};
  GridDM->SetRowCount(std::max(2, int(FDMRows->size()) + 1));
  for (int i = 0; i < FDMRows->size(); ++i) {
    const TCustomerDMRow& r = (*FDMRows)[i];
    // The row object points into the storage of FDMRows. A change to that list can move its
    // elements, so the grid must be refilled after it, as happens here right after loading.
    GridDM->SetObjects(0, i + 1, &(*FDMRows)[i]);
    GridDM->SetCells(0, i + 1, FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), r.Date));
    GridDM->SetCells(1, i + 1, r.Caption);
    // State and medium index fixed text tables, so a number outside them yields an empty cell
    // instead of a read past the end.
    GridDM->SetCells(2, i + 1, r.State >= 0 && r.State < 3 ? QString::fromUtf16(states[r.State]) : QString());
    GridDM->SetCells(3, i + 1, r.Kind);
    GridDM->SetCells(4, i + 1, r.Medium >= 0 && r.Medium < 4 ? QString::fromUtf16(media[r.Medium]) : QString());
    GridDM->SetCells(5, i + 1, r.Memo);
  }
  ButtonOpenDM->setEnabled(!FDMRows->isEmpty() && bool(CustomerEditorHooks().EditDM));
}

void TCustomerEditor::ButtonOpenDMClick() {
  auto* row = static_cast<TCustomerDMRow*>(CustPgRowObject(GridDM));
  if (!row || !CustomerEditorHooks().EditDM) return;
  if (CustomerEditorHooks().EditDM(row->ID)) {
    // Dropping the loaded flag forces a fresh read, since the edit may have changed what the list
    // shows. The ID was read before this, because the refill replaces the rows and leaves the row
    // pointer dangling.
    FDMLoaded = false;
    ShowDMList();
  }
}

// ---- relations ---------------------------------------------------------------------------

void TCustomerEditor::ShowRelations() {
  TDModuleCustomer* dm = GetDModuleCustomer();
  // Both lists are emptied before loading. The second load starts from the people found by the
  // first, so the order is fixed; it supplies the links among those people that DrawRelationMap
  // adds between the outer cells.
  FRelations->Clear();
  FRelatedRelations->Clear();
  dm->LoadRelations(FCustomer.get(), FRelations.get());
  dm->LoadRelationsOfRelated(FRelations.get(), FRelatedRelations.get());
  RelationRowsRefresh();
}

void TCustomerEditor::RelationRowsRefresh() {
  CustPgHeader(GridRelation, {QString(), QStringLiteral("ID"), QStringLiteral("名前"), QStringLiteral("続柄"),
                              QStringLiteral("備考"), QStringLiteral("Col"), QStringLiteral("Row")},
               {0, 52, 80, 52, 100, 0, 0}, 3);
  const int ownShop = CustomerShopID(FCustomer.get());
  bool otherShop = false;
  int row = 1;
  for (int i = 0; i < FRelations->Count(); ++i) {
    TCustomerRelation* rel = FRelations->GetItem(i);
    // Relations without a customer on the other side get no row. DrawRelationMap leaves them out
    // of its count in the same way, and the two must agree or the cells would be shared out for
    // the wrong number.
    if (!rel->Related) continue;
    GridRelation->SetRowCount(std::max(2, row + 1));
    const bool foreign = CustomerShopID(rel->Related) != ownShop;
    otherShop = otherShop || foreign;
    GridRelation->SetObjects(0, row, rel);
    GridRelation->SetCells(0, row, foreign && rel->Related->Shop ? rel->Related->Shop->GetCaption() : QString());
    GridRelation->SetCells(1, row, QString::number(rel->Related->ID()));
    GridRelation->SetCells(2, row, rel->Related->GetFullName());
    GridRelation->SetCells(3, row, rel->GetCaption());
    GridRelation->SetCells(4, row, rel->Memo);
    // Placeholder for the map position until DrawRelationMap, called below, writes the real cell
    // into these two columns.
    GridRelation->SetCells(5, row, QStringLiteral("-1"));
    GridRelation->SetCells(6, row, QStringLiteral("-1"));
    ++row;
  }
  // The shop column gets width when at least one related customer belongs to another shop;
  // otherwise it is collapsed. The two position columns are collapsed as well and serve
  // RelationRowCell as storage.
  GridRelation->SetColWidths(0, otherShop ? 64 : -1);
  GridRelation->SetColWidths(5, -1);
  GridRelation->SetColWidths(6, -1);
  ButtonEditRelation->setEnabled(row > 1 && !FReadOnly);
  ButtonDeleteRelation->setEnabled(row > 1 && !FReadOnly);
  DrawRelationMap();
  SCBoxRelation->horizontalScrollBar()->setValue(0);
  SCBoxRelation->verticalScrollBar()->setValue(0);
  // The scroll bars go back to the start, then the middle of the map is brought into view with
  // margins of half the scroll area, which puts the edited customer's own cell near the centre.
  SCBoxRelation->ensureVisible(ImageRelation->width() / 2, ImageRelation->height() / 2, SCBoxRelation->width() / 2,
                               SCBoxRelation->height() / 2);
}

QPoint TCustomerEditor::RelationRowCell(int row) const {
  // The position is read back from the text of the hidden columns. The blank row of an empty list
  // has no text there, so the conversion fails and it gives (-1, -1), like a row outside the grid.
  if (row < 1 || row >= GridRelation->RowCount()) return {-1, -1};
  bool okC = false, okR = false;
  const int c = GridRelation->Cells(5, row).toInt(&okC), r = GridRelation->Cells(6, row).toInt(&okR);
  return (okC && okR) ? QPoint(c, r) : QPoint(-1, -1);
}

namespace {

void CustPgDrawNode(QPainter& p, const QRect& cell, const TCustomer* customer, unsigned fill) {
  p.setPen(QPen(QColor(0x00, 0x00, 0x80)));
  p.setBrush(ToQColor(fill));
  // Reduced by one pixel because drawRect with a one-pixel pen paints one pixel beyond the width
  // and height; the border then stays within the cell.
  p.drawRect(cell.adjusted(0, 0, -1, -1));
  p.setPen(Qt::black);
  const QString sex = customer->Sexuality == 0 ? QStringLiteral("♂") : customer->Sexuality == 1 ? QStringLiteral("♀")
                                                                                                   : QString();
  p.drawText(cell.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, sex);
  p.drawText(cell.adjusted(2, 18, -2, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
             QString::number(customer->ID()) + u'\n' + customer->GetFullName());
}

QPoint CustPgSidePoint(const QRect& cell, int side) {
  // Gives the middle of one edge of a cell: 1 right, 2 bottom, 3 left, 4 top. It is the point
  // where a link from the centre meets the cell; another value falls back to the cell's own
  // centre.
  switch (side) {
    case 1: return {cell.right(), cell.center().y()};
    case 2: return {cell.center().x(), cell.bottom()};
    case 3: return {cell.left(), cell.center().y()};
    case 4: return {cell.center().x(), cell.top()};
    default: return cell.center();
  }
}

void CustPgDrawLabel(QPainter& p, const QPoint& at, const QString& text, bool introduced) {
  const QFontMetrics fm(p.font());
  // The box is sized from the text, 6 pixels wider and 2 higher, and then centred on the given
  // point, so long and short captions sit alike on their line.
  QRect box(0, 0, fm.horizontalAdvance(text) + 6, fm.height() + 2);
  box.moveCenter(at);
  p.setPen(QColor(0x00, 0x80, 0x00));
  p.setBrush(QColor(0x00, 0xFF, 0x00));
  p.drawRect(box);
  p.setPen(Qt::black);
  p.drawText(box, Qt::AlignCenter, text);
  if (!introduced) return;
  QFont bold = p.font();
  bold.setBold(true);
  // save and restore keep the bold font from carrying over to the labels and nodes painted
  // afterwards with the same painter. The red mark goes one pixel below the green box and has its
  // size.
  p.save();
  p.setFont(bold);
  QRect red = box.translated(0, box.height() + 1);
  p.setPen(Qt::red);
  p.setBrush(Qt::red);
  p.drawRect(red);
  p.setPen(Qt::white);
  p.drawText(red, Qt::AlignCenter, QStringLiteral("紹介"));
  p.restore();
}

}  // namespace

void TCustomerEditor::DrawRelationMap() {
  int count = 0;
  // Counted before drawing because the number decides both the size of the map and, through
  // RelationMapCell, the place of a relation in it.
  for (int i = 0; i < FRelations->Count(); ++i)
    if (FRelations->GetItem(i)->Related) ++count;
  FMapCells = RelationMapCells(count);
  const int size = FMapCells * RelationCellSize;
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  // The click areas belong to the map being replaced and hold pointers to its customers, so they
  // are built again together with the picture.
  FMapHits.clear();
  // The customer being edited takes the middle cell: with 5 cells a side this is 5 / 2 = 2, the
  // third column and row counted from zero.
  const int c = FMapCells / 2;
  const auto cellRect = [](int col, int row) {
    return QRect(col * RelationCellSize, row * RelationCellSize, RelationCellSize, RelationCellSize);
  };
  const QRect centre = cellRect(c, c);
  auto* selected = static_cast<TCustomerRelation*>(CustPgRowObject(GridRelation));
  QHash<const TCustomer*, QRect> cells;
  // Links first, nodes over them.
  struct TLink {
    QRect Node;
    int Side;
    TCustomerRelation* Relation;
  };
  QList<TLink> links;
  int index = 0;
  for (int row = 1; row < GridRelation->RowCount(); ++row) {
    auto* rel = static_cast<TCustomerRelation*>(GridRelation->Objects(0, row));
    if (!rel) continue;
    // The index advances for rows that hold a relation, so the positions follow the grid's order.
    // An empty list has count 0 and a blank row without an object, which was skipped just above.
    const TRelationCell cell = RelationMapCell(index++, count);
    GridRelation->SetCells(5, row, QString::number(cell.Col));
    GridRelation->SetCells(6, row, QString::number(cell.Row));
    const QRect r = cellRect(cell.Col, cell.Row);
    cells.insert(rel->Related, r);
    links.append({r, cell.Side, rel});
  }
  p.setPen(Qt::black);
  // Painting order makes the layers: lines first, then captions, then cells. The opaque cells
  // cover the line ends that start at a centre point.
  for (const TLink& l : links) p.drawLine(centre.center(), CustPgSidePoint(l.Node, l.Side));
  for (int i = 0; i < FRelatedRelations->Count(); ++i) {
    TCustomerRelation* rel = FRelatedRelations->GetItem(i);
    // Links back to the edited customer are skipped, as the lines from the centre already show
    // them.
    if (!rel->Owner || !rel->Related || rel->Related->IsSameCustomer(FCustomer.get())) continue;
    const TCustomer* ownerKey = nullptr;
    const TCustomer* relatedKey = nullptr;
    // The two relation lists are loaded separately, so the same person may be two different
    // objects. The cells are therefore searched with IsSameCustomer instead of looking up the
    // pointer, and the key found gives access to the rectangle. A line is drawn when both ends are
    // on the map.
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
      if (it.key()->IsSameCustomer(rel->Owner)) ownerKey = it.key();
      if (it.key()->IsSameCustomer(rel->Related)) relatedKey = it.key();
    }
    if (ownerKey && relatedKey) p.drawLine(cells[ownerKey].center(), cells[relatedKey].center());
  }
  for (const TLink& l : links) {
    const QPoint mid = (centre.center() + CustPgSidePoint(l.Node, l.Side)) / 2;
    // The two directions of an introduction are shown differently: a person the customer
    // introduced gets a red mark under the caption, while the person who introduced the customer
    // gets a separate red line, drawn below.
    const bool introduced = FCustomer->IntroducedCustomers()->ContainsCustomer(l.Relation->Related);
    CustPgDrawLabel(p, mid, l.Relation->GetCaption(), introduced);
    if (FCustomer->IntroducedCustomer && FCustomer->IntroducedCustomer->IsSameCustomer(l.Relation->Related)) {
      const QLineF line(centre.center(), l.Node.center());
      const QLineF normal = line.normalVector().unitVector();
      const QPointF off(normal.dx() * 16, normal.dy() * 16);
      p.save();
      p.setPen(QPen(Qt::red, 2));
      const QPointF from = line.pointAt(0.75) + off, to = line.pointAt(0.25) + off;
      p.drawLine(from, to);
      p.restore();
      CustPgDrawLabel(p, ((from + to) / 2).toPoint(), QStringLiteral("紹介"), false);
    }
  }
  CustPgDrawNode(p, centre, FCustomer.get(), 0xDEFCBC);
  // Lets a click on the centre be recognised as the customer's own cell. No grid row holds this
  // customer object, so SelectRelationAt selects nothing for it.
  FMapHits.append({centre, FCustomer.get()});
  for (const TLink& l : links) {
    CustPgDrawNode(p, l.Node, l.Relation->Related, l.Relation == selected ? 0xFFBB3E : 0xF9F580);
    FMapHits.append({l.Node, l.Relation->Related});
  }
  // The painter must be finished before the pixmap is handed on; a pixmap still being painted on
  // should not be copied or shown.
  p.end();
  ImageRelation->setPixmap(pixmap);
  // The scroll area does not resize the label by itself, so the label takes the map's size here;
  // this is also what gives the scroll bars their range.
  ImageRelation->resize(size, size);
}

void TCustomerEditor::SelectRelationAt(const QPoint& imagePos) {
  for (const auto& hit : FMapHits) {
    if (!hit.first.contains(imagePos)) continue;
    for (int row = 1; row < GridRelation->RowCount(); ++row) {
      auto* rel = static_cast<TCustomerRelation*>(GridRelation->Objects(0, row));
      // Comparing pointers is enough here, because the click areas were filled from the same
      // relation objects that the grid rows hold.
      if (rel && rel->Related == hit.second) {
        GridRelation->SetRow(row);
        DrawRelationMap();
        // Leaving at once is necessary: DrawRelationMap has just cleared and refilled FMapHits,
        // the list this loop is walking through, so going on would use invalid iterators.
        return;
      }
    }
  }
}

void TCustomerEditor::ButtonAddRelationClick() {
  auto relation = TCustomerRelation::NewFor(FCustomer.get(), 0, nullptr);
  if (!RelationEditor()->Execute(relation.get())) return;
  TDModuleCustomer* dm = GetDModuleCustomer();
  // Saved while the unique_ptr still owns the relation, so after a failure it is freed and the
  // list stays unchanged.
  if (!dm->SaveRelation(relation.get())) {
    ShowError(QStringLiteral("関連する顧客を保存できませんでした。"));
    return;
  }
  // A relation is stored once from either side, so the other customer shows it too. The reverse
  // has to be made before the next line, since release leaves this pointer empty.
  auto reverse = relation->CreateReverse();
  FRelations->AddItem(relation.release(), false);
  FRelations->SortByRelatedID(false);
  dm->SaveRelation(reverse.get());
  RelationRowsRefresh();
}

void TCustomerEditor::ButtonEditRelationClick() {
  auto* relation = static_cast<TCustomerRelation*>(CustPgRowObject(GridRelation));
  if (!relation || !RelationEditor()->Execute(relation)) return;
  TDModuleCustomer* dm = GetDModuleCustomer();
  if (!dm->SaveRelation(relation)) ShowError(QStringLiteral("関連する顧客を保存できませんでした。"));
  RelationRowsRefresh();
  // The reverse is built after the dialog, so that it mirrors the edited values when the other
  // customer's side is saved.
  auto reverse = relation->CreateReverse();
  dm->SaveRelation(reverse.get());
}

void TCustomerEditor::ButtonDeleteRelationClick() {
  auto* relation = static_cast<TCustomerRelation*>(CustPgRowObject(GridRelation));
  if (!relation) return;
  TDModuleCustomer* dm = GetDModuleCustomer();
  // When the stored relation cannot be deleted nothing else is touched: the reverse record, the
  // list and the map stay as they were.
  if (!dm->DeleteRelation(relation)) return;
  // Built from the relation before it leaves the list, because it is needed to find the other
  // customer's side of the same link.
  auto reverse = relation->CreateReverse();
  dm->DeleteRelation(reverse.get());
  // Grid row and map still refer to the removed relation at this point; RelationRowsRefresh on the
  // next line replaces both.
  FRelations->Remove(relation);
  RelationRowsRefresh();
}

// ---- photos ------------------------------------------------------------------------------

TPhotoFile* TCustomerEditor::SelectedPhoto() const { return static_cast<TPhotoFile*>(CustPgRowObject(GridPhoto)); }

void TCustomerEditor::ShowPhotos() {
  // Emptying the list invalidates the pointers in the photo grid. SetPhotoPage has to follow, and
  // selects the first photo.
  FPhotos->Clear();
  GetDModulePhoto()->LoadPhotoFiles(FCustomer.get(), FPhotos.get());
  SetPhotoPage(1);
}

void TCustomerEditor::SetPhotoPage(int row) {
  CustPgHeader(GridPhoto, {QString(), QStringLiteral("撮影日"), QStringLiteral("備考"), QStringLiteral("ファイルの場所"),
                           QStringLiteral("ファイル名")},
               {32, 120, 140, -1, -1}, 0);
  GridPhoto->SetRowCount(std::max(2, FPhotos->Count() + 1));
  for (int i = 0; i < FPhotos->Count(); ++i) {
    TPhotoFile* photo = FPhotos->GetItem(i);
    const QFileInfo info(photo->FileName());
    GridPhoto->SetObjects(0, i + 1, photo);
    // The star marks the photo whose ID is the customer's default. With no valid default ID no row
    // is marked, although ShowDefaultPhoto then still displays the first photo.
    GridPhoto->SetCells(0, i + 1, photo->ID() == FCustomer->DefaultPhotoID ? QStringLiteral("★") : QString());
    GridPhoto->SetCells(1, i + 1, FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\""), photo->PhotoDate));
    GridPhoto->SetCells(2, i + 1, photo->Memo);
    GridPhoto->SetCells(3, i + 1, info.absolutePath());
    GridPhoto->SetCells(4, i + 1, info.fileName());
  }
  // The wanted row is brought into the present range. Row 4 asked for with 3 photos left gives 3,
  // and an empty list with its 2 grid rows gives row 1, which has no object.
  GridPhoto->SetRow(std::clamp(row, 1, GridPhoto->RowCount() - 1));
  const bool any = FPhotos->Count() > 0;
  ButtonEditPhoto->setEnabled(any && !FReadOnly);
  ButtonDeletePhoto->setEnabled(any && !FReadOnly);
  ButtonApplyDefault->setEnabled(any && !FReadOnly);
  // Both pictures are renewed here, so the photo actions need just this method after changing the
  // list or the default ID.
  ShowSelectedPhoto();
  ShowDefaultPhoto();
}

void TCustomerEditor::ShowSelectedPhoto() {
  TPhotoFile* photo = SelectedPhoto();
  // Cleared before the checks, so an empty selection, a missing file or an unreadable image leaves
  // a blank area and not the photo shown before.
  ImgPhoto->clear();
  if (!photo || !QFileInfo(photo->FileName()).isFile()) return;
  const QImage image = QImageReader(photo->FileName()).read();
  if (image.isNull()) return;
  if (CBoxStretch->isChecked()) {
    // The 8 pixels kept free on either dimension let the label fit inside the viewport without
    // scroll bars. KeepAspectRatio fits the picture into this box: a 2000 x 1000 image in a box of
    // 480 x 390 becomes 480 x 240. Small pictures are enlarged in the same way.
    const QSize box(SCBoxPhoto->viewport()->width() - 8, SCBoxPhoto->viewport()->height() - 8);
    ImgPhoto->setPixmap(QPixmap::fromImage(image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    ImgPhoto->resize(box);
    SCBoxPhoto->horizontalScrollBar()->setValue(0);
    SCBoxPhoto->verticalScrollBar()->setValue(0);
  } else {
    ImgPhoto->setPixmap(QPixmap::fromImage(image));
    ImgPhoto->resize(image.size());
  }
}

void TCustomerEditor::ShowDefaultPhoto() {
  TPhotoFile* photo = nullptr;
  if (FCustomer->DefaultPhotoID >= 1) photo = static_cast<TPhotoFile*>(FPhotos->FindByID(FCustomer->DefaultPhotoID));
  // Falls back to the first photo when no default is set or its ID is not in the list. The
  // customer's DefaultPhotoID is not changed by this; it affects the display alone.
  if (!photo && FPhotos->Count() > 0) photo = FPhotos->GetItem(0);
  ImagePic->clear();
  LabelPhotoInfo->clear();
  bool shown = false;
  if (photo && QFileInfo(photo->FileName()).isFile()) {
    const QImage image = QImageReader(photo->FileName()).read();
    // Tells a damaged picture from a missing one: an existing file that cannot be decoded is
    // reported in the info label, while a missing file leaves that label empty. In both cases the
    // no-photo label appears.
    if (image.isNull()) {
      LabelPhotoInfo->setText(QStringLiteral("読み込みエラー"));
    } else {
      ImagePic->setPixmap(QPixmap::fromImage(image.scaled(ImagePic->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
      LabelPhotoInfo->setText(QStringLiteral("撮影日：") +
                              FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\""), photo->PhotoDate));
      shown = true;
    }
  }
  LabelNoPhoto->setVisible(!shown);
}

void TCustomerEditor::ButtonAddPhotoClick() {
  TCustomerPhotoDlg* dlg = CustomerPhotoDlg();
  dlg->SetHeaderText(QStringLiteral("写真の追加"));
  if (!dlg->ExecuteAdd()) return;
  // The photo object refers to a copy made for the photo folder, which is why a failed save below
  // removes the file again: without a record nothing would point to it.
  std::unique_ptr<TPhotoFile> photo(CopyPhoto(FCustomer.get(), TDModulePhoto::PhotoFolder(), dlg->Working()));
  if (GetDModulePhoto()->SavePhoto(FCustomer.get(), photo.get()) < 0) {
    QFile::remove(photo->FileName());
    ShowError(QStringLiteral("写真を保存できませんでした。"));
    return;
  }
  // Keeps a plain pointer, because release empties the unique_ptr while the list goes on owning
  // the photo. Its ID is used two steps later, after SavePhoto has run.
  TPhotoFile* added = photo.get();
  FPhotos->AddItem(photo.release(), false);
  FPhotos->SortPhotos();
  // The first photo of a customer becomes the default without asking; a later one does so when the
  // box in the dialog is ticked. This changes the working copy, so the choice is kept with the
  // customer row, unlike the photo, which has been saved already.
  if (FPhotos->Count() == 1 || dlg->CBoxDefault->isChecked()) FCustomer->DefaultPhotoID = added->ID();
  SetPhotoPage(1);
}

void TCustomerEditor::ButtonEditPhotoClick() {
  TPhotoFile* photo = SelectedPhoto();
  if (!photo) return;
  TCustomerPhotoDlg* dlg = CustomerPhotoDlg();
  dlg->SetHeaderText(QStringLiteral("写真の編集"));
  if (!dlg->ExecuteEdit(photo)) return;
  if (GetDModulePhoto()->SavePhoto(FCustomer.get(), photo) < 0) ShowError(QStringLiteral("写真を保存できませんでした。"));
  FPhotos->SortPhotos();
  if (FPhotos->Count() == 1) FCustomer->DefaultPhotoID = photo->ID();
  SetPhotoPage(GridPhoto->Row());
}

void TCustomerEditor::ButtonDeletePhotoClick() {
  TPhotoFile* photo = SelectedPhoto();
  if (!photo) return;
  TCustomerPhotoDlg* dlg = CustomerPhotoDlg();
  dlg->SetHeaderText(QStringLiteral("写真の削除"));
  if (!dlg->ExecuteDelete(photo)) return;
  const int result = GetDModulePhoto()->DeletePhoto(FCustomer.get(), photo);
  // The result -2 is the one case that keeps the photo in the list. With other results the method
  // goes on and takes it out.
  if (result == -2) {
    ShowError(QStringLiteral("写真を削除できませんでした。"));
    return;
  }
  // Must come before Remove, which takes the photo out of the list it belongs to. With -1 as
  // default ID no row gets the star and ShowDefaultPhoto uses the first remaining photo.
  if (photo->ID() == FCustomer->DefaultPhotoID) FCustomer->DefaultPhotoID = -1;
  FPhotos->Remove(photo);
  SetPhotoPage(1);
}

void TCustomerEditor::ButtonApplyDefaultClick() {
  // Sets the default in the working copy of the customer; no photo record is written. The refill
  // afterwards moves the star and renews the picture in the top panel.
  if (TPhotoFile* photo = SelectedPhoto()) FCustomer->DefaultPhotoID = photo->ID();
  SetPhotoPage(GridPhoto->Row());
}

int TCustomerEditor::AddDroppedFiles(const QStringList& fileNames) {
  int added = 0;
  for (const QString& name : fileNames) {
    // Names that are not picture files, and folders or missing paths, are passed over without a
    // message; the rest of the drop goes on.
    if (!IsPhotoFile(name) || !QFileInfo(name).isFile()) continue;
    std::unique_ptr<TPhotoFile> photo(CreatePhotoFromFile(FCustomer.get(), TDModulePhoto::PhotoFolder(), name));
    if (GetDModulePhoto()->SavePhoto(FCustomer.get(), photo.get()) < 0) {
      // As with a photo added through the dialog, the file made for the photo folder is taken back
      // when its record could not be saved. One failure does not stop the others and is not
      // counted in the result.
      QFile::remove(photo->FileName());
      continue;
    }
    FPhotos->AddItem(photo.release(), false);
    ++added;
  }
  if (added == 0) return 0;
  FPhotos->SortPhotos();
  if (FPhotos->Count() == 1) FCustomer->DefaultPhotoID = FPhotos->GetItem(0)->ID();
  SetPhotoPage(1);
  return added;
}

void TCustomerEditor::dragEnterEvent(QDragEnterEvent* event) {
  // Accepting here is what makes Qt deliver the drop later. The test is for URLs in general;
  // dropEvent sorts out those that are local files.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TCustomerEditor::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files.append(url.toLocalFile());
  AddDroppedFiles(files);
  event->acceptProposedAction();
}

// ---- ABC ---------------------------------------------------------------------------------

void TCustomerEditor::ShowABC() {
  // An empty combo gives -1 and is treated as the first term. The term goes into FABC before the
  // calculation because GetStartDate and the label of the term's start are read from the same
  // object.
  const int term = std::max(0, ComboABCTermType->currentIndex());
  FABC->Clear();
  FABC->TermKind = static_cast<uint8_t>(term);
  if (CustomerEditorHooks().CalcABC)
    CustomerEditorHooks().CalcABC(CustomerShopID(FCustomer.get()), FCustomer->ID(), term, FABC.get());
  const TABCVisitParam& f = *FABC;
  LabelABCCount->setText(FormatFloat(QStringLiteral(",0"), double(f.VisitCount)) + QStringLiteral("回"));
  LabelABCIntroduceCount->setText(FormatFloat(QStringLiteral(",0"), double(f.IntroduceCount)) + QStringLiteral("人"));
  // Dates up to 15.0, counted in days as a TDateTime, are taken as not set and shown as "-". The
  // last visit date below follows the same rule.
  LabelABCFirstDate->setText(f.FirstVisitDate > 15.0
                                 ? FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), f.FirstVisitDate) +
                                       QStringLiteral("（") + f.GetElapsedText() + QStringLiteral("）")
                                 : QStringLiteral("-"));
  LabelABCTechSales->setText(CustPgMoney(f.TechSales));
  LabelABCItemSales->setText(CustPgMoney(f.ItemSales));
  LabelABCTotalSales->setText(CustPgMoney(f.TotalSales));
  LabelABCTermStart->setText(FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日～\""), f.GetStartDate()));
  LabelABCAvgTechSales->setText(CustPgMoney(f.GetTechSalesPerVisit()));
  const int cycle = f.GetAverageVisitDays();
  LabelABCAvgCycle->setText(cycle >= 1 ? FormatFloat(QStringLiteral(",0"), double(cycle)) + QStringLiteral("日")
                                       : QStringLiteral("-"));
  LabelABCLastDate->setText(f.LastDate > 15.0 ? FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日(\"ddd\")\""), f.LastDate)
                                              : QStringLiteral("-"));
  // Red means the usual cycle has passed without a visit. With the last visit on 1 June and a
  // cycle of 30 days the next is expected on 1 July, and the date turns red from 2 July. Without a
  // last date or a cycle of at least one day nothing is overdue.
  const bool overdue = f.LastDate > 15.0 && cycle >= 1 && std::floor(f.LastDate) + cycle < Date();
  LabelABCLastDate->setStyleSheet(overdue ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
  // Ticking the items from code raises the same signals as a click. FLoading marks these changes
  // as display, and the former value is put back in case the caller was already loading.
  const bool wasLoading = FLoading;
  FLoading = true;
  for (int i = 0; i < CLBoxRegularTech->count(); ++i) {
    QListWidgetItem* item = CLBoxRegularTech->item(i);
    const bool has = FCustomer->RegularTechs()->FindByID(item->data(Qt::UserRole).toInt()) != nullptr;
    item->setCheckState(has ? Qt::Checked : Qt::Unchecked);
  }
  FLoading = wasLoading;
}

void TCustomerEditor::ComboABCTermTypeChange() {
  // The chosen term is a setting of the program, not of the customer: it is stored at once and
  // applies to the next customer opened too. The FLoading test keeps filling the combo from saving
  // it again.
  if (FLoading || !Environment) return;
  Environment->ABC.VisitTermType = static_cast<uint8_t>(std::max(0, ComboABCTermType->currentIndex()));
  SaveABCEnv(Environment->ABC);
  ShowABC();
}

// ---- prepaid -----------------------------------------------------------------------------

void TCustomerEditor::ShowPrepaids() {
  TDModuleCustomer* dm = GetDModuleCustomer();
  // Reads the courses anew for each display, so the counts include slips changed since the last
  // one; the two check boxes come through here as well.
  dm->LoadCustomerPrepaids(FCustomer.get());
  const bool dose = CBoxShowDose->isChecked();
  CustPgHeader(GridPrepaid, {QString(), QStringLiteral("プリペイド名称"), dose ? QStringLiteral("購入日/使用日") : QStringLiteral("購入日"),
                             QStringLiteral("上限"), QStringLiteral("使用済"), QStringLiteral("残")},
               {20, 140, 120, 80, 80, 80}, 1);
  TVesmarMenuList* items = FCustomer->Menus();
  int row = 1;
  // Writes a cell of the current row and grows the grid as needed. The object is stored when it is
  // not null; the row counter is advanced by the callers, after the last cell of a row.
  const auto put = [&](int col, const QString& text, void* object = nullptr) {
    GridPrepaid->SetRowCount(std::max(2, row + 1));
    GridPrepaid->SetCells(col, row, text);
    if (object) GridPrepaid->SetObjects(col, row, object);
  };
  for (int i = 0; i < items->Count(); ++i) {
    TVesmarMenuItem* item = items->GetItem(i);
    // A course counts as used up when it is marked finished or when nothing remains, so one closed
    // early is hidden too although its remainder is above 0.
    const bool usedUp = item->PrepaidFinished || item->GetPrepaidRemaining() <= 0;
    if (usedUp && !CBoxShowAllPrepaid->isChecked()) continue;
    put(0, usedUp ? QStringLiteral("×") : QStringLiteral("○"), item);
    put(1, item->GetCaption());
    // The object of this column is not a pointer but the number of the slip, packed into the
    // pointer type. ButtonEditPrepaidClick unpacks it; it must not be dereferenced or freed.
    put(2, FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日(\"ddd\")\""), item->PrepaidDate),
        reinterpret_cast<void*>(static_cast<intptr_t>(item->Tag)));
    put(3, FormatFloat(QStringLiteral(",0"), double(item->PrepaidMax)));
    put(4, FormatFloat(QStringLiteral(",0"), double(item->PrepaidUsedCount)));
    put(5, FormatFloat(QStringLiteral(",0"), double(item->GetPrepaidRemaining())));
    ++row;
    if (!dose) continue;
    std::unique_ptr<TVesmarSlipItemList> uses(
        dm->GetPrepaidUses(CustomerShopID(FCustomer.get()), item->PrepaidRefID, item->ItemType));
    for (int u = 0; u < uses->Count(); ++u) {
      TVesmarSlipItem* use = uses->GetItem(u);
      // A line for one use has text in the date column alone and carries the number of its own
      // slip there. A course with 3 uses thus takes 4 rows, and opening one of the lower rows
      // leads to the slip of that use, not of the purchase.
      put(2, use->Memo, reinterpret_cast<void*>(static_cast<intptr_t>(use->Tag)));
      ++row;
    }
  }
}

void TCustomerEditor::ButtonEditPrepaidClick() {
  const int row = GridPrepaid->Row();
  if (row < 1 || row >= GridPrepaid->RowCount()) return;
  // Reads the slip number from column 2, since the lines of single uses have no object in column
  // 0. The blank row of an empty grid gives 0 and opens nothing.
  const int slipID = static_cast<int>(reinterpret_cast<intptr_t>(GridPrepaid->Objects(2, row)));
  if (slipID > 0 && CustomerEditorHooks().ShowSlip) CustomerEditorHooks().ShowSlip(CustomerShopID(FCustomer.get()), slipID);
}
