/*
 * The page lists customers by visit or planned date, visit type, staff member and a further
 * condition, lets the user mark rows, and passes the marked ones to the report or the DM creation.
 * A change in the choices runs LoadList, which builds the statement, fills FInfos and redraws the
 * grid through ShowList. FInfos is the state everything shares: the marks live in its items, and
 * the grid rows point to them. While FLoading is set LoadList returns at once, so the combo boxes
 * can be filled without a query for each change. The report draws preview and print with the same
 * DrawPage.
 */
#include "customerlists/CustomerListByStaff.h"

#include "core/model/CustomerExInfoClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/DModuleLastVisit.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customerlists/CustomerListHooks.h"
#include "customerlists/CustomerListQueries.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QComboBox>
#include <algorithm>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Titles and widths are matched by index with the cells of FillRow, and the same column numbers go
// to CompareCustomerExInfos for sorting. A column moved here has to move in all these places.
const char* const ByStaffTitles[9] = {"",       "店名",   "ID",         "名前", "性別",
                                      "来店日", "予定日", "最終来店日", "DM"};
const int ByStaffWidths[9] = {32, 64, 48, 88, 28, 110, 110, 110, 150};
// The widths add up to 722, the width DrawPage uses for the title and the footer, so the table
// fills exactly that line.
constexpr int ByStaffPrintWidths[7] = {60, 130, 40, 130, 130, 130, 102};

// The size is in pixels, like the boxes of DrawPage, so the text keeps its proportion to them.
QFont ByStaffFont(int pixelSize, bool bold = false) {
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

// The quoted characters are taken literally, and m and d have no leading zero: 2024年4月1日.
QString ByStaffYmd(TDateTime d) { return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), d); }

}  // namespace

// ---- the report ----

TFormCustomerListByStaffPrint::TFormCustomerListByStaffPrint(QPrinter* printer, QWidget* parent)
    : TFormLRPreview(printer, parent) {
  setObjectName(QStringLiteral("FormCustomerListByStaffPrint"));
  setWindowTitle(QStringLiteral("顧客一覧"));
}

// Rounds up, and an empty list still gives one page with an empty table. If RowsPerPage were 40,
// 40 rows would take (40 + 39) / 40 = 1 page and 41 rows would take 2.
int TFormCustomerListByStaffPrint::CountPages() const {
  return FRows.isEmpty() ? 1 : (static_cast<int>(FRows.size()) + RowsPerPage - 1) / RowsPerPage;
}

// The result has seven texts in every case, so DrawPage can index it without a test. An index past
// the end or a row without a customer gives blanks, which is how the last page gets its empty
// lines.
QStringList TFormCustomerListByStaffPrint::LineTexts(int index) const {
  if (index < 0 || index >= FRows.size() || !FRows[index]->Customer()) return QStringList(7, QString());
  const TCustomerExInfo* r = FRows[index];
  return {QString::number(r->Customer()->ID()),
          r->Customer()->GetFullName(),
          r->Customer()->GetSexName(),
          CustomerListByStaffDateText(r->VisitDate),
          CustomerListByStaffDateText(r->NextDate),
          CustomerListByStaffDateText(r->LastVisitDate),
          r->ActionText};
}

// Draws one page from top to bottom, with y as the running position. Title, subtitle and heading
// take 34 + 20 + 22, so the first row starts 76 below the top margin. Pages are counted from 1.
void TFormCustomerListByStaffPrint::DrawPage(QPainter& p, int pageNo, int pageCount) {
  const int left = LightRep1.MarginLeft, width = 722;
  int y = LightRep1.MarginTop;
  p.setPen(Qt::black);
  p.setFont(ByStaffFont(20, true));
  p.drawText(QRect(left, y, width, 34), Qt::AlignCenter, FTitle);
  y += 34;
  p.setFont(ByStaffFont(11));
  p.drawText(QRect(left, y, width, 20), Qt::AlignLeft | Qt::AlignVCenter, FSubTitle);
  y += 20;
  const char* heads[7] = {"顧客ID", "名前", "性別", "来店日", "予定日", "最終来店日", "DM"};
  int x = left;
  p.setFont(ByStaffFont(11, true));
  for (int c = 0; c < 7; ++c) {
    const QRect r(x, y, ByStaffPrintWidths[c], 22);
    p.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
    p.drawRect(r);
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8(heads[c]));
    x += ByStaffPrintWidths[c];
  }
  y += 22;
  p.setFont(ByStaffFont(11));
  // The loop runs over all the rows of a page and not just the filled ones, so the table has the
  // same height on each page and the page number the same place.
  for (int row = 0; row < RowsPerPage; ++row, y += 22) {
    // Page 1 starts at index 0, page 2 at RowsPerPage, and so on.
    const QStringList texts = LineTexts((pageNo - 1) * RowsPerPage + row);
    x = left;
    for (int c = 0; c < 7; ++c) {
      const QRect r(x, y, ByStaffPrintWidths[c], 22);
      p.drawRect(r);
      // The text is inset by 3 on both sides to keep it off the cell lines; the customer number
      // alone is aligned to the right.
      p.drawText(r.adjusted(3, 0, -3, 0), (c == 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                 texts[c]);
      x += ByStaffPrintWidths[c];
    }
  }
  // A report of a single page carries no page number.
  if (pageCount >= 2)
    p.drawText(QRect(left, y + 8, width, 20), Qt::AlignCenter, QStringLiteral("- %1 -").arg(pageNo));
}

void TFormCustomerListByStaffPrint::MakePages() {
  const int pages = CountPages();
  LightRep1.Title = FTitle;
  LightRep1.BeginLayout();
  // The total is computed once before the loop, because each page needs it to decide on its page
  // number.
  for (int page = 1; page <= pages; ++page)
    LightRep1.LayoutPage([this, page, pages](QPainter& p) { DrawPage(p, page, pages); });
  LightRep1.EndLayout();
  ItemCount = static_cast<int>(FRows.size());
}

void TFormCustomerListByStaffPrint::Preview() {
  TFormLRPreview::Preview();
  Dialogs().ExecForm(*this, QStringLiteral("TFormCustomerListByStaffPrint"));
}

void TFormCustomerListByStaffPrint::Print() {
  TFormLRPreview::Print();
  const int pages = CountPages();
  LightRep1.Title = FTitle;
  LightRep1.BeginPrint();
  for (int page = 1; page <= pages; ++page) {
    // NewPage stands between pages only: three pages need two calls, and one more would add an
    // empty sheet.
    if (page > 1) LightRep1.NewPage();
    LightRep1.PrintPage([this, page, pages](QPainter& p) { DrawPage(p, page, pages); });
    CurrentPage = page;
  }
  LightRep1.EndPrint();
}

namespace {
// One report form is kept for preview and print, so title, subtitle and rows must be set before
// each use; otherwise those of the last report would appear again.
TFormCustomerListByStaffPrint* ByStaffReport() {
  static QPointer<TFormCustomerListByStaffPrint> form;
  if (!form) {
    form = new TFormCustomerListByStaffPrint();
    form->Init();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
}  // namespace

// ---- the page ----

int TFormCustomerListByStaff::SortColumn = 0;
// Both sort members are static: they are shared by all instances and survive the closing of the
// page. SortByColumn flips the direction before it sorts, so the first click sorts in descending
// order.
bool TFormCustomerListByStaff::SortDescending = false;

TFormCustomerListByStaff::TFormCustomerListByStaff(QWidget* parent)
    : TFormCustomChild(parent), FInfos(std::make_unique<TCustomerExInfoList>(true)) {
  setObjectName(QStringLiteral("FormCustomerListByStaff"));
  SetCaption(QStringLiteral("スタッフ別顧客管理"));
  auto* v = new QVBoxLayout(ClientArea);
  auto* top = new QHBoxLayout();
  DBoxStartDate = new TXvDatePicker(ClientArea);
  DBoxEndDate = new TXvDatePicker(ClientArea);
  top->addWidget(DBoxStartDate);
  top->addWidget(new QLabel(QStringLiteral("～"), ClientArea));
  top->addWidget(DBoxEndDate);
  ButtonMonthDirect = new TXvButton(ClientArea);
  ButtonMonthDirect->SetCaption(QStringLiteral("適用"));
  top->addWidget(ButtonMonthDirect);
  RadioVisitDate = new QRadioButton(QStringLiteral("来店日"), ClientArea);
  RadioNextDate = new QRadioButton(QStringLiteral("来店予定日"), ClientArea);
  top->addWidget(RadioVisitDate);
  top->addWidget(RadioNextDate);
  top->addStretch(1);
  // The choices on a row of their own below the period: one row holds them all only on a
  // screen much wider than a counter PC's.
  auto* choices = new QHBoxLayout();
  const auto combo = [this, choices](const char* caption) {
    choices->addWidget(new QLabel(QString::fromUtf8(caption), ClientArea));
    auto* c = new QComboBox(ClientArea);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    choices->addWidget(c);
    return c;
  };
  ComboVisitType = combo("来店種別");
  ComboStaff = combo("スタッフ");
  ComboNamed = combo("条件");
  // The position in this list is the NamedMode of the query, so the order has to agree with
  // CustomerListByStaffSQL.
  for (const char* m : {"全て", "指名のみ", "フリーのみ", "新規のみ", "再来のみ", "固定のみ"})
    ComboNamed->addItem(QString::fromUtf8(m));
  ButtonSelect = new TXvButton(ClientArea);
  ButtonSelect->SetCaption(QStringLiteral("選択"));
  choices->addWidget(ButtonSelect);
  PanelOffice = new QWidget(ClientArea);
  auto* office = new QHBoxLayout(PanelOffice);
  office->addWidget(new QLabel(QStringLiteral("店舗"), PanelOffice));
  ComboShop = new QComboBox(PanelOffice);
  office->addWidget(ComboShop);
  choices->addWidget(PanelOffice);
  choices->addStretch(1);
  v->addLayout(top);
  v->addLayout(choices);
  LabelResult = new QLabel(ClientArea);
  v->addWidget(LabelResult);
  GridInfo = new TStringGrid(ClientArea);
  GridInfo->setObjectName(QStringLiteral("GridInfo"));
  v->addWidget(GridInfo, 1);

  PopupSelect = new QMenu(this);
  // The tags are the cases of popSelectClick: 1 to 3 mark by date state, 11 to 13 act without
  // looking at it.
  const struct {
    int tag;
    const char* caption;
  } items[] = {{1, "予定日を過ぎても来店していない顧客を選択"},
               {2, "予定日前でまだ来店していない顧客"},
               {3, "来店済みの顧客を選択"},
               {11, "すべて選択"},
               {12, "すべて解除"},
               {13, "選択の切り替え"}};
  for (const auto& item : items) {
    // The number is copied out for the lambda, because the table is local to the constructor and
    // gone when the menu is used.
    const int tag = item.tag;
    PopupSelect->addAction(QString::fromUtf8(item.caption), this, [this, tag] { popSelectClick(tag); });
  }
  const auto tool = [this](const char* caption) {
    auto* b = new TXvButton(ToolBar);
    b->SetCaption(QString::fromUtf8(caption));
    return b;
  };
  ButtonEditCustomer = tool("顧客編集");
  ButtonDM = tool("DM作成");
  ButtonPreview = tool("プレビュー");
  ButtonPrint = tool("印刷");

  connect(ButtonMonthDirect, &TXvButton::clicked, this, [this] { LoadList(); });
  connect(ButtonSelect, &TXvButton::clicked, this,
          [this] { PopupSelect->popup(ButtonSelect->mapToGlobal(QPoint(0, ButtonSelect->height()))); });
  // The two radio buttons exclude each other, so watching one of them is enough to follow the
  // choice.
  connect(RadioVisitDate, &QRadioButton::toggled, this, [this](bool on) { FDateKind = on ? 0 : 1; });
  // A new visit type changes which staff can be chosen, so the staff box is refilled first;
  // FillStaffCombo then loads the list itself.
  connect(ComboVisitType, &QComboBox::currentIndexChanged, this, [this] { FillStaffCombo(); });
  connect(ComboStaff, &QComboBox::currentIndexChanged, this, [this] { LoadList(); });
  connect(ComboNamed, &QComboBox::currentIndexChanged, this, [this] { LoadList(); });
  // The shop box is visible to administrators only; for others a change of its index does not
  // refill the staff.
  connect(ComboShop, &QComboBox::currentIndexChanged, this, [this] {
    if (Environment && Environment->HasRole(akAdmin)) FillStaffCombo();
  });
  connect(ButtonEditCustomer, &TXvButton::clicked, this, [this] { ButtonEditCustomerClick(); });
  connect(ButtonDM, &TXvButton::clicked, this, [this] { ButtonDMClick(); });
  connect(ButtonPreview, &TXvButton::clicked, this, [this] { ButtonPreviewClick(); });
  connect(ButtonPrint, &TXvButton::clicked, this, [this] { ButtonPrintClick(); });
  GridInfo->OnDblClick = [this](QObject*) { ButtonEditCustomerClick(); };
  // The title row sorts and the first column toggles the mark; a point outside the cells is
  // ignored.
  GridInfo->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = 0, row = 0;
    if (!GridInfo->MouseToCell(x, y, col, row)) return;
    if (row == 0) {
      // An override cursor means that some work is under way; sorting is held off until it is
      // finished.
      if (!QGuiApplication::overrideCursor()) SortByColumn(col);
    } else if (col == 0) {
      GridInfoCheckCellClick(row);
    }
  };
}

TFormCustomerListByStaff::~TFormCustomerListByStaff() = default;

// Fills the boxes and sets the defaults without running a query, as FLoading is set until the end.
// The first list comes with RefreshPage.
void TFormCustomerListByStaff::FormCreate() {
  TFormCustomChild::FormCreate();
  FLoading = true;
  const bool admin = Environment && Environment->HasRole(akAdmin);
  PanelOffice->setVisible(admin);
  int current = 0;
  if (ShopList)
    for (TShop* s : *ShopList)
      if (s->GetEnabled()) {
        // The count before the insertion is the index the new entry will get. Disabled shops are
        // skipped, so the position in ShopList would not do.
        if (s == CurrentShop) current = ComboShop->count();
        ComboShop->addItem(s->GetCaption(), QVariant::fromValue<void*>(s));
      }
  ComboShop->setCurrentIndex(current);
  if (VisitTypeList)
    for (TVisitType* t : *VisitTypeList)
      ComboVisitType->addItem(t->GetCaption(), QVariant::fromValue<void*>(t));
  ComboVisitType->setCurrentIndex(ComboVisitType->count() > 0 ? 0 : -1);
  ComboNamed->setCurrentIndex(0);
  for (QComboBox* combo : {ComboShop, ComboVisitType, ComboNamed}) KeepComboEntriesWhole(combo);
  RadioNextDate->setChecked(true);
  // Set by hand because the handler hangs on RadioVisitDate, which emits nothing if it was not
  // checked before.
  FDateKind = 1;
  DBoxStartDate->SetDate(Date());
  // Adding 7 to a date moves it by days, so the default period runs from today to the same weekday
  // of next week.
  DBoxEndDate->SetDate(Date() + 7);
  LabelResult->clear();
  LabelResult->hide();
  // FLoading is still set here, so the LoadList at the end of this call returns at once.
  FillStaffCombo();
  FLoading = false;
}

void TFormCustomerListByStaff::RefreshPage() {
  TFormCustomChild::RefreshPage();
  LoadList();
}

// Values other than 0 count as 1, the planned date. The list is not reloaded; the caller does that
// when its settings are complete.
void TFormCustomerListByStaff::SetDateKind(int kind) {
  FDateKind = kind == 0 ? 0 : 1;
  (FDateKind == 0 ? RadioVisitDate : RadioNextDate)->setChecked(true);
}

// The date boxes have no handler on this page, so new dates take effect with the next LoadList,
// for example through ButtonMonthDirect.
void TFormCustomerListByStaff::SetDates(TDateTime startDate, TDateTime endDate) {
  DBoxStartDate->SetDate(startDate);
  DBoxEndDate->SetDate(endDate);
}

// Null means no shop is chosen, as when the box is empty; the callers then work with all the staff
// and with shop number 0.
TShop* TFormCustomerListByStaff::ChosenShop() const {
  return ComboShop->currentIndex() >= 0 ? static_cast<TShop*>(ComboShop->currentData().value<void*>())
                                        : nullptr;
}

// Offers the staff who have the chosen visit type and, when a shop is chosen, belong to it, below
// an entry for the whole shop that carries a null pointer. The former choice is not kept. Without
// a visit type that entry is the only one.
void TFormCustomerListByStaff::FillStaffCombo() {
  auto* type = static_cast<TVisitType*>(ComboVisitType->currentData().value<void*>());
  TShop* shop = ChosenShop();
  TStaffList* staffs = shop ? shop->StaffList() : AllStaffList;
  // The former value is restored instead of false, because FormCreate calls this with FLoading
  // already set and needs it to stay so.
  const bool loading = FLoading;
  FLoading = true;
  ComboStaff->clear();
  ComboStaff->addItem(QStringLiteral("店舗全体"), QVariant::fromValue<void*>(nullptr));
  if (staffs)
    for (TStaff* s : *staffs)
      if (type && s->HasVisitType(type) && (!shop || s->Shop() == shop))
        ComboStaff->addItem(s->GetFullName(), QVariant::fromValue<void*>(s));
  FLoading = loading;
  KeepComboEntriesWhole(ComboStaff);
  ComboStaff->setCurrentIndex(0);
  // Called directly because the box already stands at index 0 after its first entry, so
  // setCurrentIndex emits no signal that would load the list.
  LoadList();
}

// Turns the choices into the fields of the query. The numbers for "no choice" differ: 0 for shop
// and visit type, but -1 for staff. The combo boxes hold plain pointers as void*, so the cast must
// name the type that was stored.
QStringList TFormCustomerListByStaff::BuildSQL() const {
  TCustomerListByStaffQuery q;
  TShop* shop = ChosenShop();
  auto* staff = static_cast<TStaff*>(ComboStaff->currentData().value<void*>());
  auto* type = static_cast<TVisitType*>(ComboVisitType->currentData().value<void*>());
  q.ShopID = shop ? shop->ID() : 0;
  q.ByNextDate = RadioNextDate->isChecked();
  q.StartDate = DBoxStartDate->Date();
  q.EndDate = DBoxEndDate->Date();
  q.VisitTypeID = type ? type->ID() : 0;
  q.StaffID = staff ? staff->ID() : -1;
  q.NamedMode = std::max(0, ComboNamed->currentIndex());
  return CustomerListByStaffSQL(q);
}

// Without a visit type no query is run and the grid is shown empty. FInfos is emptied while the
// grid still points to its items, so ShowList has to follow on every path.
void TFormCustomerListByStaff::LoadList() {
  if (FLoading) return;
  auto* type = static_cast<TVisitType*>(ComboVisitType->currentData().value<void*>());
  FInfos->Clear();
  if (type) {
    const QStringList sql = BuildSQL();
    // The trace file is overwritten each time and holds just the latest statement. If it cannot be
    // opened, the list is loaded all the same.
    if (Environment && !Environment->LogDir.isEmpty()) {
      QFile trace(QDir(Environment->LogDir).filePath(QStringLiteral("custsql.txt")));
      if (trace.open(QIODevice::WriteOnly | QIODevice::Truncate))
        trace.write(ToCp932(sql.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    // The query joins the last-visit work table, which its module builds when it is made:
    // the list may be the first thing to need it after the start.
    GetDModuleLastVisit();
    GetDModuleCustomer()->LoadCustomerExInfos(sql, FInfos.get(), type);
  }
  ShowList();
}

// Writes one grid row from its item; ShowList uses it for the whole list and
// ButtonEditCustomerClick for the edited row. The pointer stored in column 0 is the way back from
// a clicked row to its item.
void TFormCustomerListByStaff::FillRow(int row, TCustomerExInfo* info) {
  const TCustomer* c = info->Customer();
  TShop* shop = ChosenShop();
  GridInfo->SetObjects(0, row, info);
  GridInfo->SetCells(0, row, info->GetEnabled() ? QStringLiteral("○") : QString());
  // The shop is named when it differs from the chosen one or when none is chosen; otherwise it
  // would repeat the same name in each row.
  GridInfo->SetCells(1, row, c && c->Shop && (!shop || c->Shop != shop) ? c->Shop->GetCaption() : QString());
  GridInfo->SetCells(2, row, c ? QString::number(c->ID()) : QString());
  GridInfo->SetCells(3, row, c ? c->GetFullName() : QString());
  GridInfo->SetCells(4, row, c ? c->GetSexName() : QString());
  GridInfo->SetCells(5, row, CustomerListByStaffDateText(info->VisitDate));
  GridInfo->SetCells(6, row, CustomerListByStaffDateText(info->NextDate));
  // The last visit appears for state 1 alone, the state the menu calls 来店済み.
  GridInfo->SetCells(
      7, row, info->GetDateState() == 1 ? CustomerListByStaffDateText(info->LastVisitDate) : QString());
  // The DM text disappears once the visit is later than the action. With an action on 10 May, a
  // visit on 12 May blanks it, while a visit on 8 May leaves it.
  GridInfo->SetCells(
      8, row, info->ActionID > 0 && !(info->VisitDate > info->ActionDate) ? info->ActionText : QString());
}

void TFormCustomerListByStaff::ShowList() {
  GridInfo->SetColCount(9);
  GridInfo->SetFixedCols(0);
  // A fixed title row needs at least one ordinary row below it, so an empty list gets 2 rows, the
  // second one blank.
  GridInfo->SetRowCount(std::max(FInfos->Count() + 1, 2));
  GridInfo->SetFixedRows(1);
  // Everything is cleared first, the pointers too: after LoadList the old ones would refer to
  // items that FInfos no longer holds.
  for (int r = 0; r < GridInfo->RowCount(); ++r)
    for (int c = 0; c < 9; ++c) {
      GridInfo->SetCells(c, r, r == 0 ? QString::fromUtf8(ByStaffTitles[c]) : QString());
      GridInfo->SetObjects(c, r, nullptr);
    }
  bool shopShown = false;
  for (int i = 0; i < FInfos->Count(); ++i) {
    FillRow(i + 1, FInfos->GetItem(i));
    shopShown = shopShown || !GridInfo->Cells(1, i + 1).isEmpty();
  }
  // The fixed widths go first, because the loop below can just widen from them. A date 120 wide
  // makes its column 126, while one 90 wide leaves it at 110.
  for (int c = 0; c < 9; ++c) GridInfo->SetColWidths(c, ByStaffWidths[c]);
  // Digits and weekday names differ in width: the date columns take their widest date whole.
  const QFontMetrics metrics(GridInfo->font());
  for (int c = 5; c <= 7; ++c)
    for (int r = 1; r < GridInfo->RowCount(); ++r)
      GridInfo->SetColWidths(c, std::max(GridInfo->ColWidths(c), metrics.horizontalAdvance(GridInfo->Cells(c, r)) + 6));
  // When no row names a shop, the column is hidden with width -1.
  if (!shopShown) GridInfo->SetColWidths(1, -1);
  LabelResult->setText(CustomerListByStaffResultText(*FInfos, !RadioNextDate->isChecked()));
  LabelResult->show();
}

// Tags 1 to 3 replace the selection instead of adding to it, as rows in another state lose their
// mark. State 2 is a planned date passed without a visit, 0 one still ahead and 1 a visit made.
void TFormCustomerListByStaff::popSelectClick(int tag) {
  for (int i = 0; i < FInfos->Count(); ++i) {
    TCustomerExInfo* info = FInfos->GetItem(i);
    const int state = info->GetDateState();
    switch (tag) {
      case 1:
        info->SetEnabled(state == 2);
        break;
      case 2:
        info->SetEnabled(state == 0);
        break;
      case 3:
        info->SetEnabled(state == 1);
        break;
      case 11:
        info->SetEnabled(true);
        break;
      case 12:
        info->SetEnabled(false);
        break;
      case 13:
        info->SetEnabled(!info->GetEnabled());
        break;
      default:
        break;
    }
  }
  ShowList();
}

// The blank row of an empty list has no item behind it and is ignored. Just the one cell is
// rewritten, so the grid is not rebuilt for a single mark.
void TFormCustomerListByStaff::GridInfoCheckCellClick(int row) {
  if (row < 1 || row >= GridInfo->RowCount()) return;
  auto* info = static_cast<TCustomerExInfo*>(GridInfo->Objects(0, row));
  if (!info) return;
  info->SetEnabled(!info->GetEnabled());
  GridInfo->SetCells(0, row, info->GetEnabled() ? QStringLiteral("○") : QString());
  GridInfo->SetRow(row);
}

// The direction flips at every call, for a new column as well: after a descending sort by column
// 3, a click on column 5 sorts ascending.
void TFormCustomerListByStaff::SortByColumn(int column) {
  SortDescending = !SortDescending;
  SortColumn = column;
  const bool descending = SortDescending;
  FInfos->Sort([column, descending](const TNumberedObject* a, const TNumberedObject* b) {
    const int r = CompareCustomerExInfos(static_cast<const TCustomerExInfo*>(a),
                                         static_cast<const TCustomerExInfo*>(b), column);
    // Negating the result reverses the order and keeps equal items equal.
    return descending ? -r : r;
  });
  ShowList();
}

// The rows come in the present order of FInfos, so the report follows the sorting on the screen.
// The items still belong to FInfos and must not be used after LoadList has emptied it.
QList<TCustomerExInfo*> TFormCustomerListByStaff::CheckedRows() const {
  QList<TCustomerExInfo*> rows;
  for (int i = 0; i < FInfos->Count(); ++i)
    if (FInfos->GetItem(i)->GetEnabled()) rows << FInfos->GetItem(i);
  return rows;
}

// Builds the subtitle of the report, such as 2024年4月1日～2024年4月8日に来店予定の, then the visit type and
// の顧客. The staff member follows in brackets if one is chosen. It reads the boxes, not the loaded
// list, so dates changed but not yet applied already show here.
QString TFormCustomerListByStaff::BuildTitle() const {
  auto* type = static_cast<TVisitType*>(ComboVisitType->currentData().value<void*>());
  auto* staff = static_cast<TStaff*>(ComboStaff->currentData().value<void*>());
  QString title =
      ByStaffYmd(DBoxStartDate->Date()) + QStringLiteral("～") + ByStaffYmd(DBoxEndDate->Date()) +
      (RadioNextDate->isChecked() ? QStringLiteral("に来店予定の") : QStringLiteral("に来店した")) +
      (type ? type->GetCaption() : QString()) + QStringLiteral("の顧客");
  if (staff) title += QStringLiteral("（担当：") + staff->GetFullName() + QStringLiteral("）");
  return title;
}

void TFormCustomerListByStaff::ButtonEditCustomerClick() {
  const int row = GridInfo->Row();
  auto* info = row >= 1 ? static_cast<TCustomerExInfo*>(GridInfo->Objects(0, row)) : nullptr;
  if (!info || !info->Customer() || !CustomerListHooks().EditCustomer) return;
  TCustomer* c = info->Customer();
  TDModuleCustomer* cm = GetDModuleCustomer();
  // The customer is read again before editing, so the editor does not start from the state the
  // list was loaded with.
  cm->LoadCustomer(c->Shop ? c->Shop->ID() : 0, c->ID(), c);
  if (!CustomerListHooks().EditCustomer(c)) return;
  // A result above 0 means saved. The item refers to the same customer object, so redrawing its
  // row is enough to show the changes.
  if (cm->SaveCustomer(c, false) > 0)
    FillRow(row, info);
  else
    ShowError(QStringLiteral("保存に失敗しました"));
}

void TFormCustomerListByStaff::ButtonDMClick() {
  if (!CustomerListHooks().CreateDM) return;
  // The hook gets a list that lives for this call alone, so it must not keep the pointer. Rows
  // without a customer are left out.
  TCustomerList copies(true);
  for (TCustomerExInfo* r : CheckedRows())
    if (r->Customer()) copies.AddItem(r->Customer(), true);
  auto* staff = static_cast<TStaff*>(ComboStaff->currentData().value<void*>());
  // A true result reloads the list, because the DM column is filled from the query.
  if (CustomerListHooks().CreateDM(&copies, QString(), QString(), 2, staff, false)) LoadList();
}

// The password comes first, so a refusal leaves the shared report as it was.
void TFormCustomerListByStaff::ButtonPreviewClick() {
  if (!AskFunctionPassword()) return;
  TFormCustomerListByStaffPrint* report = ByStaffReport();
  report->FTitle = Caption();
  report->FSubTitle = BuildTitle();
  report->SetRows(CheckedRows());
  report->Preview();
}

void TFormCustomerListByStaff::ButtonPrintClick() {
  if (!AskFunctionPassword()) return;
  TFormCustomerListByStaffPrint* report = ByStaffReport();
  report->FTitle = Caption();
  report->FSubTitle = BuildTitle();
  report->SetRows(CheckedRows());
  QPrinter* printer = report->LightRep1.Printer();
  // Without the dialog hook or a printer the question is skipped and printing starts directly; a
  // refusal in the dialog ends here.
  if (report->AskPrintDialog && printer && !report->AskPrintDialog(*printer)) return;
  report->Print();
}

// One page is kept while it is open. After it has been destroyed QPointer is null, and the next
// call creates a new page.
TFormCustomerListByStaff* GetFormCustomerListByStaff() {
  static QPointer<TFormCustomerListByStaff> page;
  if (!page) page = CreateChildPage<TFormCustomerListByStaff>();
  return page;
}
