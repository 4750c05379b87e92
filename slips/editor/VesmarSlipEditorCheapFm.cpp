/*
 * Runs the simplified slip window, where customer, staff, sales lines and payment of one slip are
 * edited on a single form. Execute fills the lists and grids from the master data, binds the
 * caller's slip and shows the form modally; handlers then write straight into the slip and call
 * the Show methods, which read everything back from it. Grid cells carry pointers to master
 * records or slip lines, so a click is resolved through the cell's object and not its text.
 * FShowing is raised while the form fills its own controls, to keep those changes from being taken
 * for user input. An entry object at the end offers the form through the common slip editor
 * interface.
 */
#include "slips/editor/VesmarSlipEditorCheapFm.h"

#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/editor/CustomerEditorEntry.h"
#include "customers/quicksearch/EasySearchEntry.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "slips/editor/FormSlip.h"
#include "slips/editor/MenuSelectDlg.h"
#include "slips/editor/SlipEditorEntry.h"
#include "slips/storage/SlipEditorServices.h"
#include "slips/editor/VesmarOffInputDlg.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdint>

namespace {

const QString kCheapUnsetText = QStringLiteral("(未指定)");
// TColor keeps blue in the high byte, so this is a light blue.
constexpr TColor kCheapSelectedColor = 0x00FFD8B0;  // a chosen cell
constexpr TColor kCheapKeyColor = 0x00E0E0E0;       // the row captions
constexpr int kCheapUnsetMarker = 9999;

// The cell values that are no master record: the two sexes and the "(未指定)" marker.
const int kCheapSexValues[2] = {1, 2};  // sex + 1
// Only its address matters: the choice code compares a cell's pointer with &kCheapUnset and never
// reads the number. It must therefore remain a variable that outlives the grid's contents.
const int kCheapUnset = kCheapUnsetMarker;

QString CheapYen(Currency value) { return FormatFloat(QStringLiteral(",0"), value.ToExtended()); }

// Accepts grouped input, so "1,980" gives 1980. Empty text, other characters or a number beyond
// int return false and leave 0 in value, so callers must test the result before using it.
bool CheapReadWhole(const QString& text, int& value) {
  QString t = text.trimmed();
  t.remove(u',');
  bool ok = false;
  value = t.toInt(&ok);
  return ok;
}

TXvButton* CheapButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setMinimumHeight(28);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// The number of heads sets the column count even where no header is shown, which is why headerless
// grids pass empty strings. widths needs at least as many entries. A grid with a header starts
// with one blank row below it.
TStringGrid* CheapGrid(QWidget* parent, const char* name, const QStringList& heads, const std::vector<int>& widths,
                       bool header) {
  auto* g = new TStringGrid(parent);
  g->setObjectName(QString::fromLatin1(name));
  g->SetColCount(int(heads.size()));
  g->SetFixedCols(1);
  g->SetFixedRows(header ? 1 : 0);
  g->SetRowCount(header ? 2 : 1);
  for (int c = 0; c < heads.size(); ++c) {
    if (header) g->SetCells(c, 0, heads[c]);
    g->SetColWidths(c, widths[size_t(c)]);
  }
  return g;
}

QLabel* CheapSectionLabel(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  // A QLabel paints no background of its own by default; without this the Window colour set below
  // would not show.
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, ToQColor(Environment ? Environment->CheapSlipEditor.LabelColor : 0x00BCFCDE));
  l->setPalette(p);
  return l;
}

// In the choice and staff grids, column 0 holds the row's kind as a number stored in the pointer
// slot. It must never be dereferenced. The line grids use the same slot for a real line pointer,
// so this is not for them.
int CheapKindOf(TStringGrid* grid, int row) { return int(reinterpret_cast<intptr_t>(grid->Objects(0, row))); }

// The window's font size: the setting, 12 points where it holds none (0 or less). The line
// columns are widened from the same size, so the 12 points of an empty setting get the wider
// columns too.
int CheapFontSize() {
  return Environment && Environment->CheapSlipEditor.FontSize > 0 ? Environment->CheapSlipEditor.FontSize : 12;
}

}  // namespace

// Lays out three columns, the customer, the staff with the sales lines, and the totals with the
// payment, stretched 2:3:2, and then connects the handlers. No slip exists yet, so the handlers
// have to cope with a null FSlip.
TCheapSlipEditor::TCheapSlipEditor(QWidget* parent) : TXvModalForm(parent) {
  setObjectName(QStringLiteral("CheapSlipEditor"));
  setWindowTitle(QStringLiteral("伝票"));
  auto* main = new QHBoxLayout(this);

  // The customer part.
  auto* left = new QVBoxLayout;
  left->addWidget(CheapSectionLabel(this, QStringLiteral("ID指定")));
  EBoxCustomerID = new QLineEdit(this);
  EBoxCustomerID->setObjectName(QStringLiteral("EBoxCustomerID"));
  left->addWidget(EBoxCustomerID);
  left->addWidget(CheapSectionLabel(this, QStringLiteral("顧客情報")));
  LabelCustomerName = new QLabel(this);
  LabelCustomerName->setObjectName(QStringLiteral("LabelCustomerName"));
  left->addWidget(LabelCustomerName);
  GridChoice = CheapGrid(this, "GridChoice", {QString(), QString(), QString(), QString(), QString()}, {40, 80, 80, 80, 80}, false);
  GridChoice->SetFixedCols(1);
  left->addWidget(GridChoice, 1);
  struct ListRow {
    // Points at the member that will hold the list box, so the loop below can create each widget
    // and store it in its own field.
    QListWidget** Box;
    const char* Name;
    const char* Caption;
  };
  const ListRow lists[] = {{&LBoxJob, "LBoxJob", "　職業"},
                           {&LBoxReason, "LBoxReason", "　来店動機"},
                           {&LBoxGeneration, "LBoxGeneration", "　年代"},
                           {&LBoxSex, "LBoxSex", "　性別"},
                           {&LBoxCustomerType, "LBoxCustomerType", "　顧客種別"}};
  // Each list box shows all its items: together they scroll below the choice grid.
  auto* listPane = new QWidget(this);
  auto* listLayout = new QVBoxLayout(listPane);
  listLayout->setContentsMargins(0, 0, 0, 0);
  for (const ListRow& l : lists) {
    listLayout->addWidget(CheapSectionLabel(listPane, QString::fromUtf8(l.Caption)));
    *l.Box = new QListWidget(listPane);
    (*l.Box)->setObjectName(QString::fromLatin1(l.Name));
    listLayout->addWidget(*l.Box);
  }
  listLayout->addStretch(1);
  auto* listScroll = new QScrollArea(this);
  listScroll->setObjectName(QStringLiteral("ScrollLists"));
  listScroll->setWidgetResizable(true);
  listScroll->setFrameShape(QFrame::NoFrame);
  listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  listScroll->setWidget(listPane);
  left->addWidget(listScroll, 1);
  auto* ops = new QHBoxLayout;
  ops->addWidget(CheapSectionLabel(this, QStringLiteral("顧客操作")));
  ButtonSearch = CheapButton(this, "ButtonSearch", QStringLiteral("検索"));
  ButtonInfo = CheapButton(this, "ButtonInfo", QStringLiteral("情報"));
  ButtonRegist = CheapButton(this, "ButtonRegist", QStringLiteral("登録"));
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonSearch, ButtonInfo, ButtonRegist}) ops->addWidget(w);
  left->addLayout(ops);
  main->addLayout(left, 2);

  // Staff, lines and totals.
  auto* right = new QVBoxLayout;
  right->addWidget(CheapSectionLabel(this, QStringLiteral("　担当者")));
  LBoxStaff = new QListWidget(this);
  LBoxStaff->hide();
  GridStaff = CheapGrid(this, "GridStaff", {QString(), QString(), QString(), QString(), QString()}, {60, 90, 90, 90, 90}, false);
  right->addWidget(GridStaff);
  CBoxNamed = new QCheckBox(QStringLiteral("指名"), this);
  CBoxNamed->setObjectName(QStringLiteral("CBoxNamed"));
  right->addWidget(CBoxNamed);
  // From 12 points up, each line column gets 10 more pixels, for example 140 becomes 150. The
  // widths are set once, when the form is built.
  const int plus = CheapFontSize() >= 12 ? 10 : 0;
  auto* techBar = new QHBoxLayout;
  techBar->addWidget(CheapSectionLabel(this, QStringLiteral("　技術売上")));
  ButtonTechAdd = CheapButton(this, "ButtonTechAdd", QStringLiteral("追加"));
  ButtonTechDelete = CheapButton(this, "ButtonTechDelete", QStringLiteral("削除"));
  ButtonAllOff = CheapButton(this, "ButtonAllOff", QStringLiteral("全値引"));
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonTechAdd, ButtonTechDelete, ButtonAllOff}) techBar->addWidget(w);
  right->addLayout(techBar);
  GridTech = CheapGrid(this, "GridTech", {QString(), QStringLiteral("名称"), QStringLiteral("料金"), QStringLiteral("値引き"), QStringLiteral("売上")},
                       {20 + plus, 140 + plus, 50 + plus, 50 + plus, 50 + plus}, true);
  // Uses the widths of the line grid above it, so that each total stands under its own column.
  // Change both together.
  GridTechTotal = CheapGrid(this, "GridTechTotal", {QString(), QString(), QString(), QString(), QString()},
                            {20 + plus, 140 + plus, 50 + plus, 50 + plus, 50 + plus}, false);
  right->addWidget(GridTech, 1);
  right->addWidget(GridTechTotal);
  auto* itemBar = new QHBoxLayout;
  itemBar->addWidget(CheapSectionLabel(this, QStringLiteral("　店販売上")));
  ButtonItemAdd = CheapButton(this, "ButtonItemAdd", QStringLiteral("追加"));
  ButtonItemDelete = CheapButton(this, "ButtonItemDelete", QStringLiteral("削除"));
  itemBar->addWidget(ButtonItemAdd);
  itemBar->addWidget(ButtonItemDelete);
  right->addLayout(itemBar);
  const std::vector<int> itemWidths{20 + plus, 140 + plus, 50 + plus, 40 + plus, 50 + plus, 50 + plus, 50 + plus};
  GridItem = CheapGrid(this, "GridItem",
                       {QString(), QStringLiteral("商品名称"), QStringLiteral("価格"), QStringLiteral("個数"), QStringLiteral("小計"),
                        QStringLiteral("値引き"), QStringLiteral("売上")},
                       itemWidths, true);
  GridItemTotal = CheapGrid(this, "GridItemTotal", {QString(), QString(), QString(), QString(), QString(), QString(), QString()},
                            itemWidths, false);
  right->addWidget(GridItem, 1);
  right->addWidget(GridItemTotal);
  main->addLayout(right, 3);

  // The totals and the payment.
  auto* pays = new QVBoxLayout;
  pays->addWidget(CheapSectionLabel(this, QStringLiteral("　合計 / 支払い")));
  GridTotal = CheapGrid(this, "GridTotal", {QString(), QString()}, {120, 120}, false);
  // ShowTotals addresses rows 0 to 4 directly.
  GridTotal->SetRowCount(5);
  pays->addWidget(GridTotal);
  auto* pay = new QGridLayout;
  pay->addWidget(new QLabel(QStringLiteral("お支払い総額"), this), 0, 0);
  LabelTotal = new QLabel(this);
  LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
  pay->addWidget(LabelTotal, 0, 1);
  pay->addWidget(new QLabel(QStringLiteral("お預り金額"), this), 1, 0);
  EBoxReceived = new QLineEdit(this);
  EBoxReceived->setObjectName(QStringLiteral("EBoxReceived"));
  pay->addWidget(EBoxReceived, 1, 1);
  pay->addWidget(new QLabel(QStringLiteral("おつり"), this), 2, 0);
  LabelChange = new QLabel(this);
  LabelChange->setObjectName(QStringLiteral("LabelChange"));
  pay->addWidget(LabelChange, 2, 1);
  pays->addLayout(pay);
  ButtonOK = CheapButton(this, "ButtonOK", QStringLiteral("精算"));
  ButtonOK->setToolTip(QStringLiteral("この伝票を保存します"));
  pays->addWidget(ButtonOK);
  pays->addStretch(1);
  main->addLayout(pays, 2);

  QFont total = LabelTotal->font();
  total.setPointSize(total.pointSize() + 2);
  total.setBold(true);
  LabelTotal->setFont(total);
  LabelChange->setFont(total);
  QPalette blue = LabelTotal->palette();
  // With blue in the high byte, 0xFF0000 is blue, and 0x0000FF further down is red.
  blue.setColor(QPalette::WindowText, ToQColor(0xFF0000));
  LabelTotal->setPalette(blue);
  QPalette red = LabelChange->palette();
  red.setColor(QPalette::WindowText, ToQColor(0x0000FF));
  LabelChange->setPalette(red);
  // Room for the choice grid and the lines on a counter's 1366×768 screen.
  resize(1180, 680);

  // Handlers.
  for (TStringGrid* g : {GridChoice, GridStaff}) {
    g->OnDrawCell = [this, g](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      DrawChoiceCell(g, canvas, col, row, rect);
    };
    // Selecting a cell is the click here. The caption column is refused, and while FShowing is up
    // a selection changes nothing in the slip.
    g->OnSelectCell = [this, g](QObject*, int col, int row, bool& can) {
      can = col >= 1;
      if (can && !FShowing) ChoiceCellClick(g, col, row);
    };
  }
  connect(CBoxNamed, &QCheckBox::clicked, this, [this] { CBoxNamedClick(); });
  // Here and in the methods below, kind 0 means the technique lines and kind 1 the retail lines.
  for (int kind = 0; kind < 2; ++kind) {
    TStringGrid* g = LineGrid(kind);
    g->SetOptions(g->Options() | goEditing);
    // Editing starts from plain digits: a cell showing "1,980" opens as "1980".
    g->OnGetEditText = [](QObject*, int, int, QString& value) { value.remove(u','); };
    g->OnSetEditText = [this, kind](QObject*, int col, int row, const QString& value) {
      if (!FShowing) SetLineCell(kind, col, row, value);
    };
    g->OnSelectCell = [kind](QObject*, int col, int row, bool& can) {
      // Only stored values can be edited: price and discount for techniques, and price, count and
      // discount for retail. The amount and net columns are computed from them. The header row is
      // refused.
      can = row >= 1 && (kind == 0 ? (col == 2 || col == 3) : (col == 2 || col == 3 || col == 5));
    };
  }
  // A double-click on the header needs no test here, because OffButtonClick finds no line for row
  // 0.
  GridTech->OnDblClick = [this](QObject*) {
    if (GridTech->Col() == 3) OffButtonClick(GridTech->Row());
  };
  ButtonTechAdd->OnClick = [this](QObject*) { ButtonAddClick(0); };
  ButtonItemAdd->OnClick = [this](QObject*) { ButtonAddClick(1); };
  ButtonTechDelete->OnClick = [this](QObject*) { ButtonDeleteClick(0); };
  ButtonItemDelete->OnClick = [this](QObject*) { ButtonDeleteClick(1); };
  ButtonAllOff->OnClick = [this](QObject*) { ButtonAllOffClick(); };
  connect(EBoxCustomerID, &QLineEdit::returnPressed, this, [this] { EBoxCustomerIDEnter(); });
  ButtonSearch->OnClick = [this](QObject*) { ButtonSearchClick(); };
  ButtonInfo->OnClick = [this](QObject*) { ButtonInfoClick(); };
  ButtonRegist->OnClick = [this](QObject*) { ButtonRegistClick(); };
  // textEdited is emitted for the user's typing but not for setText, so filling the box from
  // ShowTotals does not come back here.
  connect(EBoxReceived, &QLineEdit::textEdited, this, [this] { EBoxReceivedChange(); });
  connect(EBoxReceived, &QLineEdit::returnPressed, this, [this] { ButtonOK->setFocus(); });
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  // Turns a list selection into a click on the matching grid cell, so the slip is changed in one
  // place only. The match is by kind and caption: with equal captions the first cell wins, and an
  // entry that has no cell in the grid changes nothing in the slip.
  auto listChanged = [this](QListWidget* box, int kind) {
    connect(box, &QListWidget::currentRowChanged, this, [this, box, kind](int row) {
      // A row of -1 means the list lost its selection, which is not a choice.
      if (FShowing || !FSlip || row < 0) return;
      // The list boxes hold the same values as the choice grid.
      for (int r = 0; r < GridChoice->RowCount(); ++r) {
        if (CheapKindOf(GridChoice, r) != kind) continue;
        for (int c = 1; c < GridChoice->ColCount(); ++c)
          if (GridChoice->Cells(c, r) == box->item(row)->text()) {
            ChoiceCellClick(GridChoice, c, r);
            return;
          }
      }
    });
  };
  listChanged(LBoxCustomerType, ckCustomerType);
  listChanged(LBoxSex, ckSex);
  listChanged(LBoxGeneration, ckGeneration);
  listChanged(LBoxReason, ckReason);
  listChanged(LBoxJob, ckJob);
}

// May be null, without a slip or when the slip gives none, so callers test it before use.
TVesmarSlipVisitType* TCheapSlipEditor::VisitType() const { return FSlip ? FSlip->GetFirstEnabledVisitType() : nullptr; }

TVesmarSlipItemList* TCheapSlipEditor::Lines(int kind) const {
  if (!FSlip) return nullptr;
  return kind == 0 ? FSlip->Techs() : FSlip->Items();
}

// Borrows the slip for the duration of the modal loop. The lists must be filled before SetSlip,
// which selects rows in them. Edits go into the slip at once and are not undone here on cancel, so
// false does not mean an unchanged slip.
bool TCheapSlipEditor::Execute(TVesmarSlip* slip) {
  if (!slip) return false;
  FInShopSlipID = -1;
  PrepareLayout();
  SetSlip(slip);
  const int result = ShowModal();
  // The form outlives this call; clearing the pointer makes later events stop at their null
  // checks.
  FSlip = nullptr;
  return result == mrOk;
}

// ---- preparation ---------------------------------------------------------------------------

void TCheapSlipEditor::PrepareLayout() {
  // Clearing and filling the list boxes can change their current row, which would otherwise be
  // passed on as a user's choice.
  FShowing = true;
  QFont f = font();
  f.setPointSize(CheapFontSize());
  setFont(f);
  auto fill = [](QListWidget* box, const TNumberedList* list, bool unset) {
    box->clear();
    // This extra first entry moves the master records down by one; SelectListValues adds 1 to the
    // index for the lists filled this way.
    if (unset) box->addItem(kCheapUnsetText);
    if (list)
      for (int i = 0; i < list->Count(); ++i) box->addItem(list->GetItem(i)->GetCaption());
    // Tall enough for all entries, so the surrounding scroll area does the scrolling. With a 20
    // pixel font height, five entries take 5 * 24 + 4 = 124 pixels; an empty list keeps the height
    // of one.
    box->setFixedHeight(std::max(1, box->count()) * (box->fontMetrics().height() + 4) + 4);
  };
  fill(LBoxGeneration, GenerationList, false);
  fill(LBoxReason, ReasonList, true);
  fill(LBoxJob, JobList, true);
  fill(LBoxCustomerType, CustomerTypeList, false);
  LBoxSex->clear();
  // The row number equals the customer's Sexuality value, so the order of these two entries
  // matters.
  LBoxSex->addItem(GetSexName(0));
  LBoxSex->addItem(GetSexName(1));
  // One and a half times the font height plus 4: a height of 20 gives rows of 34 pixels.
  const int rowHeight = QFontMetrics(f).height() * 3 / 2 + 4;
  for (TStringGrid* g : {GridChoice, GridStaff, GridTech, GridTechTotal, GridItem, GridItemTotal, GridTotal})
    g->SetDefaultRowHeight(rowHeight);
  BuildChoiceGrid();
  BuildStaffGrid();
  FitGridsToColumns(rowHeight);
  FShowing = false;
}

void TCheapSlipEditor::FitGridsToColumns(int rowHeight) {
  // Every column in sight: the grids as wide as their columns (and a vertical scroll bar where
  // their rows may scroll); the total rows and the totals grid show their rows whole.
  const auto columnsWidth = [](TStringGrid* g) {
    int width = 2 * g->frameWidth();
    for (int c = 0; c < g->ColCount(); ++c) width += std::max(0, g->ColWidths(c)) + g->GridLineWidth();
    return width;
  };
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  for (TStringGrid* g : {GridChoice, GridStaff, GridTech, GridItem}) g->setMinimumWidth(columnsWidth(g) + bar);
  for (TStringGrid* g : {GridTechTotal, GridItemTotal, GridTotal}) {
    g->SetScrollBars(ssNone);
    g->setMinimumWidth(columnsWidth(g));
    // With no scroll bars, a row that did not fit could not be reached, so the height is fixed to
    // the exact row count: five rows of 34 pixels with 1 pixel lines take 175, plus the frame.
    g->setFixedHeight(g->RowCount() * (rowHeight + g->GridLineWidth()) + 2 * g->frameWidth());
  }
}

// Collects the cells first, because the number of rows is known only after all groups are laid
// out, and then writes them to the grid. Each cell's object points to the master record, or to one
// of the static values above, and remains owned elsewhere.
void TCheapSlipEditor::BuildChoiceGrid() {
  struct Cell {
    int Row, Col;
    QString Text;
    const void* Value;
  };
  std::vector<Cell> cells;
  std::vector<std::pair<QString, int>> heads;  // per grid row: caption, kind
  auto group = [&](const QString& caption, int kind, const std::vector<std::pair<QString, const void*>>& values) {
    // Starting past the last column makes the first value open a new row. Each row takes four
    // values, so seven values fill one row of four and one of three.
    int col = 5;
    for (const auto& v : values) {
      if (col > 4) {
        // The caption appears on a group's first row only, but the kind is stored for each row,
        // because clicks and drawing look it up by row.
        heads.push_back({heads.empty() || heads.back().second != kind ? caption : QString(), kind});
        col = 1;
      }
      cells.push_back({int(heads.size()) - 1, col++, v.first, v.second});
    }
    // A group without values still gets its captioned row, with no cell to click.
    if (values.empty()) heads.push_back({caption, kind});
  };
  std::vector<std::pair<QString, const void*>> v;
  // Customer types are all listed, whereas generations, reasons and jobs are listed only when
  // enabled.
  if (CustomerTypeList)
    for (TCustomerType* t : *CustomerTypeList) v.push_back({t->GetCaption(), t});
  group(QStringLiteral("種\r\n別"), ckCustomerType, v);
  group(QStringLiteral("性\r\n別"), ckSex, {{GetSexName(0), &kCheapSexValues[0]}, {GetSexName(1), &kCheapSexValues[1]}});
  v.clear();
  if (GenerationList)
    for (int i = 0; i < GenerationList->Count(); ++i)
      if (GenerationList->GetItem(i)->GetEnabled()) v.push_back({GenerationList->GetItem(i)->GetCaption(), GenerationList->GetItem(i)});
  group(QStringLiteral("年\r\n代"), ckGeneration, v);
  for (auto [caption, kind, list] : {std::tuple{QStringLiteral("動\r\n機"), int(ckReason), static_cast<TNumberedList*>(ReasonList)},
                                     std::tuple{QStringLiteral("職\r\n業"), int(ckJob), static_cast<TNumberedList*>(JobList)}}) {
    // Replaces the previous group's values and puts the "(未指定)" cell first, so a reason or job can
    // be cleared again.
    v.assign(1, {kCheapUnsetText, &kCheapUnset});
    if (list)
      for (int i = 0; i < list->Count(); ++i)
        if (list->GetItem(i)->GetEnabled()) v.push_back({list->GetItem(i)->GetCaption(), list->GetItem(i)});
    group(caption, kind, v);
  }
  GridChoice->SetRowCount(std::max<int>(1, int(heads.size())));
  // The grid is reused from one Execute to the next, so old captions and pointers are wiped before
  // the new ones go in.
  for (int r = 0; r < GridChoice->RowCount(); ++r)
    for (int c = 0; c < 5; ++c) {
      GridChoice->SetCells(c, r, QString());
      GridChoice->SetObjects(c, r, nullptr);
    }
  for (int r = 0; r < int(heads.size()); ++r) {
    GridChoice->SetCells(0, r, heads[size_t(r)].first);
    GridChoice->SetObjects(0, r, reinterpret_cast<void*>(intptr_t(heads[size_t(r)].second)));
  }
  for (const Cell& c : cells) {
    GridChoice->SetCells(c.Col, c.Row, c.Text);
    // The cast only satisfies the grid's pointer type; the static numbers are read through it and
    // not written.
    GridChoice->SetObjects(c.Col, c.Row, const_cast<void*>(c.Value));
  }
}

void TCheapSlipEditor::BuildStaffGrid() {
  std::vector<TStaff*> staffs;
  // The current shop's staff takes precedence; the general list serves only when there is no shop
  // or the shop has no list.
  if (CurrentShop && CurrentShop->ActiveStaffList())
    for (TStaff* s : *CurrentShop->ActiveStaffList()) staffs.push_back(s);
  else if (ActiveStaffList)
    for (TStaff* s : *ActiveStaffList) staffs.push_back(s);
  // Rounds up to full rows of four: nine people give (9 + 3) / 4 = 3 rows.
  const int rows = std::max<int>(1, int((staffs.size() + 3) / 4));
  GridStaff->SetRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    GridStaff->SetCells(0, r, r == 0 ? QStringLiteral("担当者") : QString());
    GridStaff->SetObjects(0, r, reinterpret_cast<void*>(intptr_t(ckStaff)));
    for (int c = 1; c < 5; ++c) {
      // Row 2, column 1 gives 2 * 4 + 1 - 1 = 8, the ninth person. Places past the end get a null
      // object, which makes them grey and not clickable.
      const size_t i = size_t(r * 4 + c - 1);
      GridStaff->SetCells(c, r, i < staffs.size() ? staffs[i]->GetFullName() : QString());
      GridStaff->SetObjects(c, r, i < staffs.size() ? staffs[i] : nullptr);
    }
  }
}

// ---- binding -------------------------------------------------------------------------------

void TCheapSlipEditor::SetSlip(TVesmarSlip* slip) {
  FSlip = slip;
  FRegisteredHere = false;
  if (!slip) return;
  slip->AutoCalc = true;
  if (ShopCustomer) InitShopCustomer();
  EBoxCustomerID->setText(QString::number(slip->Customer() ? slip->Customer()->ID() : 0));
  ShowCustomer();
  ShowTechLines();
  ShowItemLines();
  ShowTotals();
}

// Mirrors the slip's values in the list boxes. FSlip must be set: ShowCustomer checks it before
// calling. FShowing is false on return, whatever it was before.
void TCheapSlipEditor::SelectListValues() {
  TVesmarSlip* slip = FSlip;
  TCustomer* c = slip->Customer();
  FShowing = true;
  LBoxSex->setCurrentRow(c && c->Sexuality <= 1 ? c->Sexuality : -1);
  LBoxGeneration->setCurrentRow(GenerationList && slip->Generation ? GenerationList->IndexOf(slip->Generation) : -1);
  // Row 0 is "(未指定)", so the reason at index 2 is row 3, and no reason selects row 0. The lists
  // without that entry use -1 instead, which selects nothing.
  LBoxReason->setCurrentRow(ReasonList && slip->Reason ? ReasonList->IndexOf(slip->Reason) + 1 : 0);
  LBoxJob->setCurrentRow(JobList && c && c->Job ? JobList->IndexOf(c->Job) + 1 : 0);
  TVesmarSlipVisitType* vt = VisitType();
  LBoxCustomerType->setCurrentRow(CustomerTypeList && vt && vt->CustomerType ? CustomerTypeList->IndexOf(vt->CustomerType) : -1);
  FShowing = false;
}

void TCheapSlipEditor::ShowCustomer() {
  if (!FSlip) return;
  LabelCustomerName->setText(FSlip->GetCustomerName());
  SelectListValues();
  ButtonInfo->setEnabled(FSlip->Customer() && !FSlip->Customer()->IsShopCustomer());
  TVesmarSlipVisitType* vt = VisitType();
  // Has to be raised again, because SelectListValues lowered it on its way out.
  FShowing = true;
  CBoxNamed->setChecked(vt && vt->NamedStaff);
  FShowing = false;
  // The highlight is worked out while painting and no cell text changes, so the grids must be told
  // to repaint.
  GridChoice->InvalidateGrid();
  GridStaff->InvalidateGrid();
  // An ID below 1 means the slip has no number yet.
  setWindowTitle(FSlip->ID() >= 1 ? QStringLiteral("伝票番号:") + QString::number(FSlip->ID()) : QStringLiteral("新規伝票"));
}

// ---- choice grids ----------------------------------------------------------------------------

bool TCheapSlipEditor::IsChosenCell(TStringGrid* grid, int col, int row) const {
  if (!FSlip || col < 1) return false;
  const void* value = grid->Objects(col, row);
  if (!value) return false;
  const bool unset = value == &kCheapUnset;
  TCustomer* c = FSlip->Customer();
  TVesmarSlipVisitType* vt = VisitType();
  switch (CheapKindOf(grid, row)) {
    case ckCustomerType: return vt && value == vt->CustomerType;
    // The stored number is the sex plus 1, so cell value 1 stands for Sexuality 0.
    case ckSex: return c && *static_cast<const int*>(value) - 1 == c->Sexuality;
    case ckGeneration: return value == FSlip->Generation;
    case ckReason: return unset ? !FSlip->Reason : value == FSlip->Reason;
    // The "(未指定)" cell lights up when the customer has no job; without a customer, no job cell
    // does.
    case ckJob: return c && (unset ? !c->Job : value == c->Job);
    case ckStaff: return vt && value == vt->Staff;
    default: return false;
  }
}

// Writes the clicked cell's record into the slip, its visit type or its customer, according to the
// row's kind, and then shows the customer part again. Both choice grids and the list boxes end
// here. Empty cells are ignored.
void TCheapSlipEditor::ChoiceCellClick(TStringGrid* grid, int col, int row) {
  if (!FSlip || col < 1 || row < 0 || row >= grid->RowCount()) return;
  void* value = grid->Objects(col, row);
  if (!value) return;
  const bool unset = value == &kCheapUnset;
  TCustomer* c = FSlip->Customer();
  TVesmarSlipVisitType* vt = VisitType();
  switch (CheapKindOf(grid, row)) {
    case ckCustomerType:
      if (vt) vt->CustomerType = static_cast<TCustomerType*>(value);
      FSlip->UpdateIsNewCustomer();
      break;
    case ckSex:
      if (c) c->Sexuality = static_cast<uint8_t>(*static_cast<const int*>(value) - 1);
      break;
    case ckGeneration:
      FSlip->Generation = unset ? nullptr : static_cast<TGeneration*>(value);
      // Generation and reason belong to the slip. They are copied to the customer only if that
      // customer was registered from this form; others keep their own values. Job and sex are
      // always set on the customer.
      if (FRegisteredHere && c) c->Generation = FSlip->Generation;
      break;
    case ckReason:
      FSlip->Reason = unset ? nullptr : static_cast<TNumberedObject*>(value);
      if (FRegisteredHere && c) c->Reason = FSlip->Reason;
      break;
    case ckJob:
      if (c) c->Job = unset ? nullptr : static_cast<TNumberedObject*>(value);
      break;
    case ckStaff:
      if (vt) {
        vt->SetStaff(static_cast<TStaff*>(value));
        // While the box is ticked, the nomination follows the newly chosen person.
        if (CBoxNamed->isChecked()) vt->SetNominatedStaff(vt->Staff);
      }
      break;
    default:
      return;
  }
  ShowCustomer();
}

// Ticking nominates the visit's present staff member, and unticking removes the nomination.
void TCheapSlipEditor::CBoxNamedClick() {
  TVesmarSlipVisitType* vt = VisitType();
  if (!vt || FShowing) return;
  vt->SetNominatedStaff(CBoxNamed->isChecked() ? vt->Staff : nullptr);
}

// The first matching case decides the colour: caption, chosen, selectable, then grey for a place
// with nothing in it.
void TCheapSlipEditor::DrawChoiceCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  QColor back;
  if (col == 0)
    back = ToQColor(kCheapKeyColor);
  else if (IsChosenCell(grid, col, row))
    back = ToQColor(kCheapSelectedColor);
  else if (grid->Objects(col, row))
    back = Qt::white;
  else
    back = ToQColor(0x808080);
  canvas.fillRect(rect, back);
  canvas.setPen(Qt::black);
  canvas.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter, grid->Cells(col, row));
  // The kind of the next row tells whether a group ends here. The last row and the staff grid,
  // which has a single kind, get no line.
  if (col == 0 || row + 1 >= grid->RowCount() || CheapKindOf(grid, row + 1) == CheapKindOf(grid, row)) return;
  canvas.drawLine(rect.bottomLeft(), rect.bottomRight());  // a thin line between the groups
}

// ---- lines ---------------------------------------------------------------------------------

TVesmarSlipItem* TCheapSlipEditor::RowLine(int kind, int row) const {
  if (row < 1) return nullptr;
  return static_cast<TVesmarSlipItem*>(LineGrid(kind)->Objects(0, row));
}

void TCheapSlipEditor::ShowTechLines() { ShowLines(0); }
void TCheapSlipEditor::ShowItemLines() { ShowLines(1); }

void TCheapSlipEditor::ShowLines(int kind) {
  TStringGrid* g = LineGrid(kind);
  TVesmarSlipItemList* lines = Lines(kind);
  const int n = lines ? lines->Count() : 0;
  FShowing = true;
  // One row for the header plus one per line, but at least two, so three lines make 4 rows and an
  // empty list keeps one blank row.
  g->SetRowCount(std::max(2, n + 1));
  for (int r = 1; r < g->RowCount(); ++r) {
    for (int c = 0; c < g->ColCount(); ++c) g->SetCells(c, r, QString());
    // Must come before ShowLineRow, which finds its line through this object.
    g->SetObjects(0, r, r <= n ? lines->GetItem(r - 1) : nullptr);
    ShowLineRow(kind, r);
  }
  FShowing = false;
  ShowLineTotal(kind);
}

// Rewrites one row from its line and leaves a row without a line as it is. The column numbers
// match those tested in SetLineCell and in the constructor's selection handler.
void TCheapSlipEditor::ShowLineRow(int kind, int row) {
  TVesmarSlipItem* line = RowLine(kind, row);
  if (!line) return;
  TStringGrid* g = LineGrid(kind);
  g->SetCells(0, row, QString::number(row));
  g->SetCells(1, row, line->GetCaption());
  g->SetCells(2, row, CheapYen(line->Price));
  if (kind == 0) {
    g->SetCells(3, row, CheapYen(line->Off));
    g->SetCells(4, row, CheapYen(line->GetNetAmount()));
  } else {
    g->SetCells(3, row, QString::number(line->Count));
    g->SetCells(4, row, CheapYen(line->GetAmount()));
    g->SetCells(5, row, CheapYen(line->Off));
    g->SetCells(6, row, CheapYen(line->GetNetAmount()));
  }
}

// Retail leaves the total of the price column empty and sums the counts instead; techniques have
// no count column, so their amount stands under the price.
void TCheapSlipEditor::ShowLineTotal(int kind) {
  TVesmarSlipItemList* lines = Lines(kind);
  TStringGrid* t = kind == 0 ? GridTechTotal : GridItemTotal;
  t->SetCells(1, 0, QStringLiteral("小計"));
  if (!lines) return;
  if (kind == 0) {
    t->SetCells(2, 0, CheapYen(lines->GetAmountTotal()));
    t->SetCells(3, 0, CheapYen(lines->GetDiscountTotal()));
    t->SetCells(4, 0, CheapYen(lines->GetNetTotal()));
  } else {
    t->SetCells(3, 0, QString::number(lines->GetCountTotal()));
    t->SetCells(4, 0, CheapYen(lines->GetAmountTotal()));
    t->SetCells(5, 0, CheapYen(lines->GetDiscountTotal()));
    t->SetCells(6, 0, CheapYen(lines->GetNetTotal()));
  }
}

// Takes an edited cell into its line. Text that is no whole number and a count outside 1 to 99 are
// not stored: a count of 120 leaves the old one, which then reappears in the cell.
void TCheapSlipEditor::SetLineCell(int kind, int col, int row, const QString& text) {
  TVesmarSlipItem* line = RowLine(kind, row);
  if (!line) return;
  int value = 0;
  if (CheapReadWhole(text, value)) {
    if (col == 2)
      line->Price = Currency(value);
    else if (kind == 0 && col == 3)
      line->Off = Currency(value);
    else if (kind == 1 && col == 3 && value >= 1 && value <= 99)
      line->Count = value;
    else if (kind == 1 && col == 5)
      line->Off = Currency(value);
  }
  // Whatever was typed, the row shows what the line holds.
  FShowing = true;
  // Writing the cells with FShowing raised keeps the edit handler from calling this method again.
  ShowLineRow(kind, row);
  FShowing = false;
  ShowLineTotal(kind);
  ShowTotals();
}

// Adds what was picked in the menu dialog, each entry both as a sales line and to the slip's
// approaches, which ButtonDeleteClick later removes as a pair.
void TCheapSlipEditor::ButtonAddClick(int kind) {
  if (!FSlip) return;
  TMenuSelectDlg* dlg = MenuSelectDlg();
  if (!dlg->Execute(kind, nullptr, kind == 0)) return;
  TVesmarSlipItemList* lines = Lines(kind);
  for (TVesmarMenuItem* m : *dlg->SelectedMenus) {
    lines->AddMenu(m);
    FSlip->Approaches()->AddMenuItem(m);
  }
  for (TVesmarSetMenu* set : *dlg->SelectedSetMenus) {
    // Set menus are added to the slip as a whole and not to the list of this kind, so both line
    // grids are read again below.
    FSlip->AddSetMenu(set);
    FSlip->Approaches()->AddMenuItems(set);
  }
  ShowTechLines();
  ShowItemLines();
  ShowTotals();
  // Row n shows line n, so this moves to the last line; the header row is avoided when the list is
  // empty.
  LineGrid(kind)->SetRow(std::max(1, lines->Count()));
}

void TCheapSlipEditor::ButtonDeleteClick(int kind) {
  TStringGrid* g = LineGrid(kind);
  TVesmarSlipItem* line = RowLine(kind, g->Row());
  TVesmarSlipItemList* lines = Lines(kind);
  if (!line || !lines) return;
  // The approach is looked up by the line's ID, so this has to happen while the line still exists.
  if (TVesmarApproachItem* ap = FSlip->Approaches()->FindByMenu(kind == 0 ? 0 : 1, line->ID()))
    FSlip->Approaches()->Delete(FSlip->Approaches()->IndexOf(ap));
  lines->Delete(lines->IndexOf(line));
  // Also renumbers the rows and replaces the pointer to the deleted line.
  ShowLines(kind);
  ShowTotals();
}

// Discounts the technique lines together; retail lines are not touched. A percentage is passed on
// as the rate, so each way of closing the dialog uses its own list method and the yen value the
// dialog worked out goes unused for a rate.
void TCheapSlipEditor::ButtonAllOffClick() {
  if (!FSlip) return;
  TOffInputDlg* dlg = OffInputDlg();
  dlg->SetDivideTypeVisible(true);
  // The technique lines' amount before discounts: they are what it discounts.
  if (!dlg->Execute(FSlip->Techs()->GetAmountTotal(), Currency())) return;
  if (dlg->OffMode == 1)
    FSlip->Techs()->ApplyDiscountRate(dlg->OffRate);
  else
    FSlip->Techs()->DistributeDiscount(dlg->DivideType == 1, dlg->Value);
  ShowTechLines();
  ShowTotals();
}

// Sets the discount of one technique line. OffMode needs no check, because Execute has already
// turned a percentage into yen: 10% on a 4,000 yen line gives 400. The dialog starts from zero,
// not from the line's present discount.
void TCheapSlipEditor::OffButtonClick(int row) {
  TVesmarSlipItem* line = RowLine(0, row);
  if (!line) return;
  TOffInputDlg* dlg = OffInputDlg();
  dlg->SetDivideTypeVisible(false);
  if (!dlg->Execute(line->GetAmount(), Currency())) return;
  line->Off = dlg->Value;
  ShowLineRow(0, row);
  ShowLineTotal(0);
  ShowTotals();
}

// ---- totals --------------------------------------------------------------------------------

void TCheapSlipEditor::ShowTotals() {
  if (!FSlip) return;
  TStringGrid* g = GridTotal;
  // Which rows are filled depends on the tax type, so text from an earlier call has to go first.
  for (int r = 0; r < 5; ++r) {
    g->SetCells(0, r, QString());
    g->SetCells(1, r, QString());
  }
  g->SetCells(0, 0, QStringLiteral("技術売上"));
  g->SetCells(1, 0, CheapYen(FSlip->GetSales(4)));
  g->SetCells(0, 1, QStringLiteral("店販売上"));
  g->SetCells(1, 1, CheapYen(FSlip->GetSales(5)));
  const Currency tax = FSlip->GetSales(2);
  const Currency total = FSlip->GetSales(3);
  // Type 1 shows the subtotal and the tax apart, for example 1,000 and 100 for a total of 1,100.
  // Type 2 shows the tax in brackets and no subtotal, and other types show a subtotal without a
  // tax row.
  if (FSlip->TaxType == 1) {
    g->SetCells(0, 2, QStringLiteral("小計"));
    g->SetCells(1, 2, CheapYen(total - tax));
    g->SetCells(0, 3, QStringLiteral("消費税"));
    g->SetCells(1, 3, CheapYen(tax));
  } else if (FSlip->TaxType == 2) {
    g->SetCells(0, 3, QStringLiteral("(消費税)"));
    g->SetCells(1, 3, QStringLiteral("（") + CheapYen(tax) + QStringLiteral("）"));
  } else {
    g->SetCells(0, 2, QStringLiteral("小計"));
    g->SetCells(1, 2, CheapYen(total - tax));
  }
  g->SetCells(0, 4, QStringLiteral("合計"));
  g->SetCells(1, 4, CheapYen(total));
  const QString round = GetRoundTypeName(FSlip->RoundType);
  g->setToolTip(QStringLiteral("※消費税:") + GetTaxCaption(FSlip->TaxType, 0, FSlip->TaxRate) + QStringLiteral("\r\n※金額の丸め:") +
                (round.isEmpty() ? QStringLiteral("なし") : round) + QStringLiteral("\r\n※小数点以下:") +
                GetFractionTypeName(FSlip->FractionType));
  FSlip->CheckPayment(true);
  LabelTotal->setText(Format(QStringLiteral("%m"), {total}));
  FShowing = true;
  // While the user is typing in the box, its text is left alone, so an amount is not reformatted
  // under the cursor.
  if (!EBoxReceived->hasFocus()) EBoxReceived->setText(CheapYen(FSlip->ReceivedMoney));
  FShowing = false;
  const Currency change = FSlip->GetChange();
  // A negative change is shown as blank.
  LabelChange->setText(change >= Currency() ? Format(QStringLiteral("%m"), {change}) : QString());
}

// Empty or unreadable text counts as 0 received. The box itself is not rewritten here, so typing
// is not disturbed.
void TCheapSlipEditor::EBoxReceivedChange() {
  if (!FSlip || FShowing) return;
  int value = 0;
  if (!CheapReadWhole(EBoxReceived->text(), value)) value = 0;
  FSlip->ReceivedMoney = Currency(value);
  const Currency change = FSlip->GetChange();
  LabelChange->setText(change >= Currency() ? Format(QStringLiteral("%m"), {change}) : QString());
}

// ---- customer ------------------------------------------------------------------------------

void TCheapSlipEditor::CustomerChanged() {
  if (!FSlip) return;
  FSlip->TakeCustomerAttributes();
  GetDModuleSlip()->LoadLastSlips(FSlip, false);
  FSlip->UpdateIsNewCustomer();
  ShowCustomer();
}

void TCheapSlipEditor::EBoxCustomerIDEnter() {
  if (!FSlip) return;
  bool ok = false;
  const int id = EBoxCustomerID->text().trimmed().toInt(&ok);
  const int current = FSlip->Customer() ? FSlip->Customer()->ID() : 0;
  // The number already shown is ignored as well, so pressing Enter on it does not load the
  // customer again.
  if (!ok || id <= 0 || id == current) return;
  const int shopID = FSlip->Shop ? FSlip->Shop->ID() : (CurrentShop ? CurrentShop->ID() : 0);
  // Loads into a separate object, so that an unknown number leaves the slip's present customer as
  // it was; the box then goes back to that customer's number.
  auto found = TCustomer::New();
  if (!GetDModuleCustomer()->LoadCustomer(shopID, id, found.get())) {
    ShowError(QStringLiteral("顧客番号 %1 の顧客はこの店舗に登録されていません。\r\n番号を確かめて入力し直してください。").arg(id));
    EBoxCustomerID->setText(QString::number(current));
    return;
  }
  // Ownership moves to the slip; found must not be used after this.
  FSlip->SetCustomer(std::move(found));
  FRegisteredHere = false;
  CustomerChanged();
}

void TCheapSlipEditor::ButtonSearchClick() {
  if (!FSlip) return;
  TCustomer* chosen = PickCustomerInQuickSearch();
  if (!chosen) return;
  FSlip->AssignCustomer(chosen);
  FRegisteredHere = false;
  // Reads the number from the slip's own customer, after the assignment.
  EBoxCustomerID->setText(QString::number(FSlip->Customer()->ID()));
  CustomerChanged();
}

// Edits the slip's customer in place, which is why the slip's attributes are taken over again
// afterwards. The placeholder shop customer cannot be edited, and nothing happens when no edit
// service is set.
void TCheapSlipEditor::ButtonInfoClick() {
  if (!FSlip || !FSlip->Customer() || FSlip->Customer()->IsShopCustomer()) return;
  const auto& edit = SlipEditorServices().EditCustomer;
  if (!edit) return;
  TCustomer* c = FSlip->Customer();
  GetDModuleCustomer()->LoadCustomer(c->Shop ? c->Shop->ID() : 0, c->ID(), c);
  // A cancelled edit ends here, before anything is saved.
  if (!edit(c)) return;
  FSlip->TakeCustomerAttributes();
  GetDModuleCustomer()->SaveCustomer(c, false);
  ShowCustomer();
}

void TCheapSlipEditor::ButtonRegistClick() {
  if (!FSlip) return;
  auto customer = TCustomer::New();
  // The shop is set before the registration runs, from the slip first and from the current shop
  // otherwise.
  customer->Shop = FSlip->Shop ? FSlip->Shop : CurrentShop;
  // On cancel the new object is dropped and the slip keeps its customer.
  if (!RegisterNewCustomer(customer.get())) return;
  FSlip->SetCustomer(std::move(customer));
  // From now on, generation and reason clicks are written to this customer too.
  FRegisteredHere = true;
  EBoxCustomerID->setText(QString::number(FSlip->Customer()->ID()));
  ShowCustomer();
}

// ---- "精算" --------------------------------------------------------------------------------

void TCheapSlipEditor::ButtonOKClick() {
  if (!FSlip) return;
  // The form's own hand-over comes before the general one. With neither, the slip is accepted
  // unchecked; a refusal by CheckSlip keeps the form open.
  TSlipEditorHandOver* h = FHandOver ? FHandOver : GetSlipEditorHandOver();
  if (h && !h->CheckSlip(FSlip)) return;
  if (FSlip->Status() == 1 || FSlip->Status() == 2) {
    // The in-shop rows stay until the caller's settled save has succeeded.
    FInShopSlipID = FSlip->ID();
    // The old ID has to be remembered before this: slip 57 leaves with ID -1, while InShopSlipID()
    // reports 57 to the caller. When the status is neither 1 nor 2, the ID is kept and
    // InShopSlipID() stays -1.
    FSlip->SetID(-1);
  }
  done(mrOk);
}

// ---- the instance --------------------------------------------------------------------------

namespace {
// Holds the one form weakly: it becomes null when the form is destroyed, and the next
// CheapSlipEditor() call creates another.
QPointer<TCheapSlipEditor>& CheapEditorSlot() {
  static QPointer<TCheapSlipEditor> slot;
  return slot;
}
}  // namespace

TCheapSlipEditor* CheapSlipEditor() {
  QPointer<TCheapSlipEditor>& slot = CheapEditorSlot();
  if (!slot) {
    slot = new TCheapSlipEditor(nullptr);
    // The form has no parent to delete it, so the application's end is used; FreeCheapSlipEditor
    // can do it earlier.
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, slot.data(), &QObject::deleteLater);
  }
  return slot;
}

void FreeCheapSlipEditor() { delete CheapEditorSlot().data(); }

namespace {

// Adapts the form to the common interface. Only editing a single slip uses this form; viewing and
// list editing are passed to the other entries.
class TCheapSlipEditorEntry final : public TSlipEditorEntry {
 public:
  bool EditSlip(TVesmarSlip* slip) override { return CheapSlipEditor()->Execute(slip); }
  bool ShowSlip(TVesmarSlip* slip) override { return SlipViewerEntry()->ShowSlip(slip); }
  void EditSlipList(TVesmarSlipList* list) override { SlipEditorEntry()->EditSlipList(list); }
  bool IsReadOnly() const override { return false; }
  // Valid after EditSlip and until the next one, since Execute resets it to -1.
  int InShopSlipID() const override { return CheapSlipEditor()->InShopSlipID(); }
  // The simplified editor keeps no diagnostic lists: what the caller hands in is dropped.
  TStringList* LoadLog() const override { return &FLoadLog; }
  bool PointPanelEnabled() const override { return false; }
  TVesmarCardData* GetCardDataOfSlip() const override { return nullptr; }

 private:
  // mutable lets the const LoadLog() hand out a list that callers can write to.
  mutable TStringList FLoadLog;
};

}  // namespace

// The entry lives until the program ends and belongs to this function, so callers must not delete
// it.
TSlipEditorEntry* CheapSlipEditorEntry() {
  static TCheapSlipEditorEntry entry;
  return &entry;
}
