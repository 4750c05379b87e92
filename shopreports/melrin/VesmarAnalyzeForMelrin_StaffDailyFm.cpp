/*
 * Builds a day by day result sheet for one staff member or for a shop range, with a second grid of
 * period totals below it. A load first checks the category IDs, then SumSlips reads the slips into
 * sums per day and for the period, BuildDayTable writes the day, subtotal and total rows, and
 * FillTotals writes the lower grid; both builders need the sums of SumSlips. FStaff chooses the
 * form: null means the shop range, otherwise retail and introduction figures come from the
 * member's own lines. FTotalRows and FRowCounts run parallel to the rows of the day grid and must
 * be resized with it.
 */
#include "shopreports/melrin/VesmarAnalyzeForMelrin_StaffDailyFm.h"

#include "reports/VesmarReturnRateDm.h"
#include "backoffice/dailylist/DailyTotalRows.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/original/VesmarOriginalDm.h"
#include "ui/controls/BasisLine.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Columns before the large categories.
enum : int {
  // The values are grid column numbers and also indexes into kMdFixedHeadings, so both must keep
  // the same order. The numeric columns start at mdTechCnt; the summing loops rely on that.
  mdDay = 0,
  mdWeekday = 1,
  mdTechCnt = 2,
  mdNew = 3,
  mdReturn = 4,
  mdFixed = 5,
  mdShopCustomer = 6,
  mdNamed = 7,
  mdIntro = 8,
  mdItemCnt = 9,
  mdNamedItem = 10,
  // With 5 large categories these fill columns 11 to 15, T is 16, and the six closing columns are
  // 16 to 21.
  mdFirstCategory = 11,
};
// Offsets from T, the column after the last large category.
enum : int { mdTechSales = 0, mdItemSales = 1, mdTechUnit = 2, mdTotalUnit = 3, mdItemRatio = 4, mdNamedItemRatio = 5 };
// This limit sets the SQL column list, the row width and the loops over Categories. That array
// needs exactly 13 elements, because SumSlips reads one result column per element and the sums
// follow directly after them.
constexpr int kMdLastCategoryID = 12;  // the queries give LT_00 to LT_12

const char* const kMdFixedHeadings[] = {"日",       "曜日",     "主担客数", "新規客数", "再来客数", "固定客数",
                                      "店舗客数", "指名客数", "紹介客数", "店販客数", "指名店販客数"};
const char* const kMdTailHeadings[] = {"技術売上", "店販売上", "技術客単価", "総客単価", "店販客比率", "指名店販客比率"};
// The position in this list is the value handed to IsDailyTotalRowDate, so entries cannot be
// reordered or inserted without changing that function too.
const char* const kMdInsertTotalRowItems[] = {
    "挿入しない",
    "月の10日、20日、月末に挿入",
    "指定期間で10日ごとに挿入",
    "週ごとに挿入（日曜の後）",
    "週ごとに挿入（月曜の後）",
    "週ごとに挿入（火曜の後）",
    "週ごとに挿入（水曜の後）",
    "週ごとに挿入（木曜の後）",
    "週ごとに挿入（金曜の後）",
    "週ごとに挿入（土曜の後）",
};
constexpr TColor kMdPanelStaffColor = 0x77FAFD;
constexpr TColor kMdTotalCaptionColor = 0xFFB9B9;

// The staff member's retail lines ("Slip_AP.db", item type 1), by day or for the period.
QString MdRetailSql(bool byDay) {
  // By day, the date is added to both the column list and the GROUP BY. Without them the statement
  // is a plain aggregate that gives exactly one row even when no line matches, which is why
  // FillTotals reads it without looking for a row first.
  return QStringLiteral("SELECT %1SUM(A.ApCount) AS CNT, COUNT(DISTINCT A.SlipID) AS CustCNT, SUM(A.ApSales) AS Sales "
                        "FROM \"Slip_AP.db\" A WHERE (A.ItemType = 1) AND (A.\"Date\" BETWEEN :START AND :END) "
                        "AND (A.StaffID = :STAFFID)%2")
      .arg(byDay ? QStringLiteral("A.\"Date\", ") : QString(), byDay ? QStringLiteral(" GROUP BY A.\"Date\"") : QString());
}

// STAFFID is set only when a staff member is given, so a statement that names it must not be
// opened with a null staff.
void MdOpenQuery(TQuery& query, const QString& sql, const TFormStaffDaily_Melrin* page, const TStaff* staff) {
  query.Close();
  query.SetSQLText(sql);
  SetSheetRangeParams(query, page->StartShopID, page->EndShopID, page->StartDate, page->EndDate);
  if (staff) query.Params().ParamByName(QStringLiteral("STAFFID")).SetAsInteger(staff->ID());
  query.Open();
}

// Cuts off the time of day, so 45000.75 and 45000.0 share the key 45000. The slip sums and the
// retail rows are both keyed this way, which lets the day loop match them.
int MdDayKey(TDateTime date) { return static_cast<int>(std::floor(date)); }

QString MdCountText(int64_t value) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(value)); }
QString MdMoneyText(Currency value) { return FormatFloat(QStringLiteral(",0"), value.ToExtended()); }
// The caller must rule out a whole of zero first. A part of 3 and a whole of 8 hand 37.5 to the
// formatter.
QString MdPercentText(const QString& format, double part, double whole) {
  return FormatFloat(format, part / whole * 100);
}

// Where each day's row of a query lies (a query of one row per day).
QHash<int, QVariant> MdRowsByDay(TQuery& query) {
  // One pass over the open query notes a bookmark per day, so the day loop can jump to a row
  // without searching. The bookmarks hold only while the query stays open; of two rows on the same
  // day the later one would win.
  QHash<int, QVariant> rows;
  TField& date = query.FieldByName(QStringLiteral("Date"));
  for (query.First(); !query.Eof(); query.Next()) rows.insert(MdDayKey(date.AsDateTime()), query.GetBookmark());
  return rows;
}
// Positions the query on the day's row; false when the day has none.
bool MdGoToDay(TQuery& query, const QHash<int, QVariant>& rows, int day) {
  const auto found = rows.constFind(day);
  return found != rows.constEnd() && query.GotoBookmark(found.value());
}

QString MdHeadingForPainting(const QString& text) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Headings are written one character below the other, where a horizontal dash or long-vowel mark
  // would look wrong; an upright bar takes its place. Only the painted text changes, the cell
  // keeps its own.
  for (const QChar dash : {QChar(u'ー'), QChar(u'－'), QChar(u'-')}) shown.replace(dash, QChar(u'｜'));
  return shown;
}

// Each column at least as wide as its widest text from the first row on needs with the blank
// the painters add, never below the width it was given: a long total or a caption is never cut.
void MdWidenToFit(TStringGrid* grid, int fromRow) {
  // BuildDayTable starts at row 1 because its heading row holds stacked text, while FillTotals has
  // no heading row and starts at 0. The width already set is the lower limit, so columns only grow
  // here.
  for (int c = 0; c < grid->ColCount(); ++c) {
    int width = grid->ColWidths(c);
    for (int r = fromRow; r < grid->RowCount(); ++r)
      width = std::max(width, GridValueWidth(grid, grid->Cells(c, r) + u' ', 0));
    grid->SetColWidths(c, width);
  }
}

TStringGrid* MdMakeMelrinGrid(QWidget* host, const char* name) {
  TStringGrid* grid = MakeSheetGrid(host, name);
  QFont font(QStringLiteral("ＭＳ ゴシック"));
  font.setPixelSize(12);
  grid->setFont(font);
  return grid;
}

}  // namespace

TFormStaffDaily_Melrin::TFormStaffDaily_Melrin(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormStaffDaily_Melrin"));
  SetCaption(QStringLiteral("個人別実績表"));

  // The subtotal choice on a second line of the period band.
  PanelTerm->setFixedHeight(56);
  Label5 = MakeAnalyzeLabel(PanelTerm, "Label5", QStringLiteral("集計行"));
  Label5->setGeometry(8, 30, 100, 24);
  ComboInsertTotalRow = new QComboBox(PanelTerm);
  ComboInsertTotalRow->setObjectName(QStringLiteral("ComboInsertTotalRow"));
  for (const char* item : kMdInsertTotalRowItems) ComboInsertTotalRow->addItem(QString::fromUtf8(item));
  ComboInsertTotalRow->setMaxVisibleItems(ComboDropDownCount);
  // Subtotals after the 10th, the 20th and the month's end are the choice the page starts with.
  ComboInsertTotalRow->setCurrentIndex(1);
  ComboInsertTotalRow->setGeometry(108, 30, 177, 24);
  KeepComboEntriesWhole(ComboInsertTotalRow);
  // The activated signal comes only from a choice by the user, so setting the index in code starts
  // no load. It also comes when the same entry is picked again, which then reloads the page.
  connect(ComboInsertTotalRow, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboInsertTotalRowChange(); });

  PanelStaff = MakeAnalyzeSelector(PanelAnalyzeOption, "PanelStaff", "Label1", QStringLiteral("スタッフ"), "ComboStaff", 121,
                                   Label1, ComboStaff);
  PanelStaff->setMinimumWidth(200);
  PanelStaff->setAutoFillBackground(true);
  QPalette staffPalette = PanelStaff->palette();
  staffPalette.setColor(QPalette::Window, ToQColor(kMdPanelStaffColor));
  PanelStaff->setPalette(staffPalette);
  if (auto* band = qobject_cast<QBoxLayout*>(PanelAnalyzeOption->layout())) band->insertWidget(1, PanelStaff);
  connect(ComboStaff, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboStaffChange(); });

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(0, 0, 0, 0);
  client->setSpacing(0);
  GridData = MdMakeMelrinGrid(ClientArea, "GridData");
  // The day grid takes the stretch while the caption and the total grid below get fixed heights,
  // so a taller window shows more days.
  client->setStretchFactor(GridData, 1);
  Label2 = new QLabel(QStringLiteral("  合計"), ClientArea);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setFixedHeight(18);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Label2->setAutoFillBackground(true);
  QPalette captionPalette = Label2->palette();
  captionPalette.setColor(QPalette::Window, ToQColor(kMdTotalCaptionColor));
  Label2->setPalette(captionPalette);
  client->addWidget(Label2);
  GridTotal = MdMakeMelrinGrid(ClientArea, "GridTotal");
  GridTotal->setFixedHeight(125);
  LabelBasis = MakeBasisLine(ClientArea);
  client->addWidget(LabelBasis);

  for (TStringGrid* grid : {GridData, GridTotal}) {
    // A selected row is coloured across its whole width, so moving the selection has to repaint
    // more than the two cells concerned.
    grid->OnSelectCell = [grid](QObject*, int, int, bool&) { grid->InvalidateGrid(); };
    grid->OnTopLeftChanged = [grid](QObject*) { grid->InvalidateGrid(); };
  }
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridTotal->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridTotalDrawCell(canvas, col, row, rect);
  };
}

TFormStaffDaily_Melrin* GetFormStaffDaily_Melrin() {
  static QPointer<TFormStaffDaily_Melrin> page;
  if (!page) page = CreateChildPage<TFormStaffDaily_Melrin>();
  return page;
}

// ---- hooks ------------------------------------------------------------------------------------

void TFormStaffDaily_Melrin::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  // Used by PrintReport when it gets no print parameters.
  PrintOrientation = 0;
}

// The first entry stands for the whole shop and the others for staff members; ComboStaffChange
// reads the member back from the entry's object. Without a shop the list is that of all staff.
void TFormStaffDaily_Melrin::FillStaffSelector() {
  TStringList strings;
  const TStaffList* staff = Shop ? Shop->StaffList() : AllStaffList;
  if (staff)
    staff->FillStrings(&strings, QStringLiteral("店舗全体"), true, false);
  else
    strings.AddObject(QStringLiteral("店舗全体"), nullptr);
  // Refilling the list and resetting the index would otherwise send change signals from a
  // half-filled selector.
  const QSignalBlocker block(ComboStaff);
  AssignItems(ComboStaff, strings);
  ComboStaff->setMaxVisibleItems(ComboDropDownCount);
  ComboStaff->setCurrentIndex(0);
}

void TFormStaffDaily_Melrin::ShopChanged() {
  // The selector is refilled and FStaff cleared before the title and the load, because both depend
  // on FStaff and the former member may not belong to the new shop. During initialization only the
  // title is updated; the base class is told last.
  FillStaffSelector();
  // As when the staff pick "店舗全体": the page shows the new shop at once.
  FStaff = nullptr;
  UpdateTitle();
  if (!Initializing) RunLoadData();
  TFormCustomTermAnalyze::ShopChanged();
}

void TFormStaffDaily_Melrin::UpdateTitle() {
  // A chosen staff member comes before the shop, and without either the title speaks of all shops.
  const QString subject = FStaff ? FStaff->GetFullName() : Shop ? Shop->GetCaption() : QStringLiteral("全店合計");
  QString period;
  // Mode 1 names only year and month, mode 2 a single day, and other modes give both ends of the
  // period.
  if (TermMode == 1)
    period = FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\""), StartDate);
  else if (TermMode == 2)
    period = AnalyzeDayText(StartDate);
  else
    period = AnalyzeDayText(StartDate) + QStringLiteral("～") + AnalyzeDayText(EndDate);
  QString title = QStringLiteral("  ") + period + QStringLiteral("の") + subject;
  if (TaxType != 0) title += u'[' + GetTaxTypeName(TaxType, 2) + u']';
  SetTitle(title);
}

// The one way to change the person shown, used by the selector too; null returns to the shop form.
// Title and figures are renewed after FStaff is set because both read it.
void TFormStaffDaily_Melrin::SetStaff(TStaff* staff) {
  FStaff = staff;
  {
    // The selector names whom the page shows, also when the staff member was set from outside.
    const QSignalBlocker block(ComboStaff);
    SelectItemObject(ComboStaff, staff, false);
  }
  UpdateTitle();
  RunLoadData();
}

bool TFormStaffDaily_Melrin::IsTotalRowDay(TDateTime date) const {
  // Reads the selector at the moment of the load, so a new choice takes effect only when the table
  // is built again.
  return IsDailyTotalRowDate(ComboInsertTotalRow->currentIndex(), date, StartDate, EndDate);
}

// Puts each character on its own line: a text of three characters becomes three lines with two
// breaks between them, and an empty text stays empty. MdHeadingForPainting later turns these
// breaks into plain line feeds.
QString TFormStaffDaily_Melrin::VerticalText(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (i > 0) out += QStringLiteral("\r\n");
    out += text.at(i);
  }
  return out;
}

// Gives the message for the first large category or setting whose ID lies outside 0 to 12, or an
// empty text when all fit. BuildDayTable and FillTotals use these IDs directly as indexes into
// Categories, so an ID of 13 would read past its end. LoadData must therefore ask here before
// building anything.
QString TFormStaffDaily_Melrin::UncountedCategory() const {
  if (TechLargeCategoryList)
    for (const TVesmarLargeCategory* category : *TechLargeCategoryList)
      if (category->ID() < 0 || category->ID() > kMdLastCategoryID)
        return QStringLiteral("技術の大分類「%1」(ID %2) は個人別実績表で集計できません。\n"
                              "集計できる大分類のIDは0～%3です。大分類の設定を確認してください。")
            .arg(category->GetCaption())
            .arg(category->ID())
            .arg(kMdLastCategoryID);
  const TOriginal_MelrinEnv& melrin = Environment->Original_Melrin;
  const std::pair<const char*, int> settings[] = {{"LargeCategoryID_Perma", melrin.LargeCategoryID_Perma},
                                                  {"LargeCategoryID_Color", melrin.LargeCategoryID_Color},
                                                  {"LargeCategoryID_Treatment", melrin.LargeCategoryID_Treatment}};
  for (const auto& [key, id] : settings)
    if (id < 0 || id > kMdLastCategoryID)
      return QStringLiteral("設定 [Original_Melrin] %1 の大分類ID %2 は個人別実績表で集計できません。\n"
                            "0～%3の大分類IDを設定してください。")
          .arg(QString::fromLatin1(key))
          .arg(id)
          .arg(kMdLastCategoryID);
  return {};
}

// Adds field by field, for the day sums as well as the period's. A new member of the struct has to
// be added here too, or it stays at zero in both.
void TFormStaffDaily_Melrin::TSlipSums::Add(const TSlipSums& day) {
  Slips += day.Slips;
  TechCnt += day.TechCnt;
  ItemCnt += day.ItemCnt;
  NewCnt += day.NewCnt;
  RetCnt += day.RetCnt;
  FixCnt += day.FixCnt;
  ShopCustomerCnt += day.ShopCustomerCnt;
  NamedCnt += day.NamedCnt;
  NamedItemCnt += day.NamedItemCnt;
  IntroCnt += day.IntroCnt;
  for (int i = 0; i <= kMdLastCategoryID; ++i) Categories[i] += day.Categories[i];
  TechSales += day.TechSales;
  ItemSales += day.ItemSales;
  NewSales += day.NewSales;
  RetSales += day.RetSales;
  FixSales += day.FixSales;
  NamedSales += day.NamedSales;
  IntroSales += day.IntroSales;
}

void TFormStaffDaily_Melrin::SumSlips() {
  // All four results are emptied first because the row loop only adds to them; without this a
  // second load would double the figures.
  FDaySums.clear();
  FTotalSums = {};
  FIntroDays.clear();
  FIntroTotal = {};
  const bool staffForm = FStaff != nullptr;
  // The slips that are no claim of the member (every shop) or of the shop range in the period,
  // read once: per day the counts (new, returning and fixed customers without the shop
  // customer), the slips with a line of each large category and the sales; for a member also
  // the slips of any staff member he introduced, per day.
  const QString count = QStringLiteral("SUM(CASE WHEN %1 THEN 1 ELSE 0 END)");
  // TS is the technique amount without tax, so the sales by customer type, named and introduced
  // carry no retail sales.
  const QString money = QStringLiteral("SUM(CASE WHEN %1 THEN TS ELSE 0 END)");
  // A slip with no value in this column counts as one of an ordinary customer.
  const QString real = QStringLiteral("(IsShopCustomer IS NULL OR IsShopCustomer = 0)");
  QString columns, categories;
  for (int id = 0; id <= kMdLastCategoryID; ++id) {
    // The ID is padded to two digits, so 3 gives LargeTechCategory_03. Each category counts slips
    // that have a non-zero value there, not the lines on them.
    const QString column = QStringLiteral("LargeTechCategory_%1").arg(id, 2, 10, QLatin1Char('0'));
    columns += QStringLiteral(", R.") + column;
    categories += QStringLiteral(", ") + count.arg(column + QStringLiteral(" <> 0"));
  }
  // The materialized part is read once and serves both halves of the union. In the member form it
  // keeps slips the member served or introduced, and each half then picks its own; a slip where
  // the member is both counts in both. In the shop form only the shop range limits it. The nine
  // texts go into one arg call, so they are all placed in a single pass.
  QString sql =
      QStringLiteral(
          "WITH P AS MATERIALIZED (SELECT R.\"Date\" AS D, R.StaffID, R.TechCount, R.ItemCount, R.CustomerTypeID, "
          "R.IsShopCustomer, R.NamedStaffID, R.IntroducedStaffID, R.TechSalesWithoutTax AS TS, "
          "R.ItemSalesWithoutTax AS ITS%1 FROM Slip_R R WHERE (R.IsClaim IS NULL OR R.IsClaim = 0) "
          "AND R.\"Date\" BETWEEN ?1 AND ?2 AND %2) "
          "SELECT 0, D, COUNT(*), %3, %4, %5, %6, %7, %8, %9")
          .arg(columns,
               staffForm ? QStringLiteral("(R.StaffID = ?3 OR R.IntroducedStaffID = ?3)")
                         : QStringLiteral("R.ShopID BETWEEN ?3 AND ?4"),
               count.arg(QStringLiteral("TechCount <> 0")), count.arg(QStringLiteral("ItemCount <> 0")),
               count.arg(QStringLiteral("CustomerTypeID = 1 AND ") + real),
               count.arg(QStringLiteral("CustomerTypeID = 2 AND ") + real),
               count.arg(QStringLiteral("CustomerTypeID = 3 AND ") + real), count.arg(QStringLiteral("IsShopCustomer = 1")),
               count.arg(QStringLiteral("NamedStaffID <> 0 AND TechCount <> 0")));
  // The order of these columns is the contract with the row loop below: ten counts, then the
  // categories, then seven sums. A column added here needs its place in the pointer lists there
  // and in the width.
  sql += QStringLiteral(", %1, %2%3, SUM(TS), SUM(ITS), %4, %5, %6, %7, %8 FROM P%9 GROUP BY D")
             .arg(count.arg(QStringLiteral("NamedStaffID <> 0 AND ItemCount <> 0")),
                  count.arg(QStringLiteral("IntroducedStaffID <> 0")), categories,
                  money.arg(QStringLiteral("CustomerTypeID = 1 AND ") + real),
                  money.arg(QStringLiteral("CustomerTypeID = 2 AND ") + real),
                  money.arg(QStringLiteral("CustomerTypeID = 3 AND ") + real), money.arg(QStringLiteral("NamedStaffID <> 0")),
                  money.arg(QStringLiteral("IntroducedStaffID <> 0")),
                  staffForm ? QStringLiteral(" WHERE StaffID = ?3") : QString());
  // 12 + 13 + 7 gives 32 columns. The introduced half has 5 of its own and is filled up with 27
  // zeros, since both sides of a UNION ALL need the same number of columns.
  const int width = 12 + kMdLastCategoryID + 1 + 7;  // kind, day, ten counts, the categories, seven sums
  if (staffForm)
    sql += QStringLiteral(" UNION ALL SELECT 1, D, COUNT(*), SUM(TS), SUM(ITS)%1 FROM P WHERE IntroducedStaffID = ?3 GROUP BY D")
               .arg(QString(QStringLiteral(", 0")).repeated(width - 5));
  // The third parameter is the staff ID in one form and the first shop in the other, matching the
  // condition chosen in the statement.
  const QVariantList params = staffForm ? QVariantList{StartDate, EndDate, FStaff->ID()}
                                        : QVariantList{StartDate, EndDate, StartShopID, EndShopID};
  const auto money4 = [](const QVariant& v) { return Currency(v.toDouble()); };
  for (const auto& row : GetDModuleOriginal()->Session()->SelectRows(sql, params)) {
    const int day = MdDayKey(row[1].toDouble());
    // Kind 1 rows hold introduced slips, whoever served them. They go into their own sums and must
    // not reach the reading below, where their filler zeros would be taken as figures.
    if (row[0].toInt() == 1) {
      TIntroSums& intro = FIntroDays[day];
      intro.Slips += row[2].toInt();
      intro.TechSales += money4(row[3]);
      intro.ItemSales += money4(row[4]);
      FIntroTotal.Slips += row[2].toInt();
      FIntroTotal.TechSales += money4(row[3]);
      FIntroTotal.ItemSales += money4(row[4]);
      continue;
    }
    TSlipSums sums;
    // The pointers stand in the order of the selected columns. The index then runs over 2 to 11
    // for the counts, 12 to 24 for the categories and 25 to 31 for the sums.
    int* const counts[] = {&sums.Slips,  &sums.TechCnt,         &sums.ItemCnt,  &sums.NewCnt,       &sums.RetCnt,
                           &sums.FixCnt, &sums.ShopCustomerCnt, &sums.NamedCnt, &sums.NamedItemCnt, &sums.IntroCnt};
    int c = 2;
    for (int* n : counts) *n = row[c++].toInt();
    for (int& n : sums.Categories) n = row[c++].toInt();
    for (Currency* m : {&sums.TechSales, &sums.ItemSales, &sums.NewSales, &sums.RetSales, &sums.FixSales, &sums.NamedSales,
                        &sums.IntroSales})
      *m = money4(row[c++]);
    // Added rather than assigned, so result rows whose dates differ only in the time of day still
    // end up in one day.
    FDaySums[day].Add(sums);
    FTotalSums.Add(sums);
  }
}

void TFormStaffDaily_Melrin::LoadData() {
  TAnalyzeWaitCursor cursor;
  TFormCustomTermAnalyze::LoadData();
  TDModuleOriginal* dm = GetDModuleOriginal();
  TDataSetCloser closeRetail(dm->QueryAnalyze2);
  // Checked before any figures are read. On a bad ID both grids are emptied and the row marks
  // dropped, so that the painters do not colour rows of a table that is gone.
  const QString uncounted = UncountedCategory();
  if (!uncounted.isEmpty()) {
    ClearAnalyzeGrid(GridData);
    ClearAnalyzeGrid(GridTotal);
    FTotalRows.clear();
    FRowCounts.clear();
    ShowError(uncounted);
    return;
  }
  SumSlips();
  BuildDayTable();
  // BuildDayTable leaves the member's retail query open by day; FillTotals opens the same query
  // object with another statement. The closer above covers the case that a step throws.
  dm->QueryAnalyze2.Close();
  FillTotals();
  QString basis = QStringLiteral("客数と売上はクレーム来店を除く来店の集計です（店舗日集計・期間集計などの技術売上はクレーム来店を"
                                 "含みます）。");
  if (FStaff)
    basis += QStringLiteral("　スタッフの主担当の伝票で、店販売上・店販客数はこのスタッフの店販アプローチ（勧めた商品）の売上と"
                            "伝票数です。");
  // The return rates are of an earlier month than the period (their window has passed).
  const TOriginal_MelrinEnv& melrin = Environment->Original_Melrin;
  int returnYear = 0, returnMonth = 0;
  // The same call with the same arguments as in FillTotals, so the month named in this line is the
  // one the rates were taken from.
  TDModuleOriginal::StaffReturnRateMonth(EndDate, melrin.DecMonthsForReturnRate, returnYear, returnMonth);
  basis += QStringLiteral("　再来率（%1）は、期間の終わりの%2か月前、%3年%4月の来店客のうち%1日以内に再来した割合です。")
               .arg(melrin.DaysOfReturnRate)
               .arg(melrin.DecMonthsForReturnRate)
               .arg(returnYear)
               .arg(returnMonth);
  SetBasisLine(LabelBasis, basis);
}

void TFormStaffDaily_Melrin::BuildDayTable() {
  TStringGrid* g = GridData;
  // Texts and objects are cleared over the old size, before the column count changes with the
  // category list.
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  FTotalRows.clear();
  FRowCounts.clear();

  // Columns and headings.
  const int categories = TechLargeCategoryList ? TechLargeCategoryList->Count() : 0;
  // T depends on the number of categories, so the closing columns must be reached through T plus
  // an offset and not by a fixed number.
  const int T = mdFirstCategory + categories;
  FTotalColumn = T;
  const int columns = T + 6;  // the count of all slips is kept beside the grid
  g->SetColCount(columns);
  g->SetFixedCols(2);
  g->SetDefaultColWidth(30);
  g->SetColWidths(mdDay, 36);
  g->SetColWidths(mdWeekday, 28);
  for (int c = T; c < columns; ++c) g->SetColWidths(c, 64);
  g->SetCells(mdDay, 0, QString::fromUtf8(kMdFixedHeadings[mdDay]));
  for (int c = mdWeekday; c < mdFirstCategory; ++c) g->SetCells(c, 0, VerticalText(QString::fromUtf8(kMdFixedHeadings[c])));
  int longest = 4;  // "技術売上"
  for (int i = 0; i < categories; ++i) {
    // Columns follow the order of the category list, not the IDs; the heading cell keeps the
    // category object. The longest caption decides how many lines the heading row gets.
    TVesmarLargeCategory* category = TechLargeCategoryList->GetItem(i);
    g->SetCells(mdFirstCategory + i, 0, VerticalText(category->GetCaption()));
    g->SetObjects(mdFirstCategory + i, 0, category);
    longest = std::max(longest, static_cast<int>(category->GetCaption().size()));
  }
  for (int i = 0; i < 6; ++i) g->SetCells(T + i, 0, VerticalText(QString::fromUtf8(kMdTailHeadings[i])));

  // The slips' sums by day (SumSlips) and the member's retail lines by day.
  TDModuleOriginal* dm = GetDModuleOriginal();
  TQuery& retail = dm->QueryAnalyze2;
  retail.Close();
  const bool staffForm = FStaff != nullptr;
  QHash<int, QVariant> retailDays;
  if (staffForm) {
    MdOpenQuery(retail, MdRetailSql(true), this, FStaff);
    retailDays = MdRowsByDay(retail);
  }
  const auto count = [&](TQuery& q, const char* name) { return q.FieldByName(QString::fromLatin1(name)).AsInteger(); };
  const auto money = [&](TQuery& q, const char* name) { return q.FieldByName(QString::fromLatin1(name)).AsCurrency(); };

  // The running sums of the columns 2 to T+5 and of the hidden count.
  QVector<int64_t> subtotal(columns + 1, 0), total(columns + 1, 0);
  int row = 1;
  // Grows the grid and both parallel lists together. New list elements start as false and 0, so a
  // day without slips adds nothing to the hidden count.
  const auto ensureRow = [&](int r) {
    if (g->RowCount() <= r) g->SetRowCount(r + 1);
    if (FTotalRows.size() <= r) {
      FTotalRows.resize(r + 1);
      FRowCounts.resize(r + 1);
    }
  };
  // Writes all sums first and then replaces the four averages and ratios, because adding up daily
  // ratios would mean nothing. They are worked out again from the summed columns: 60,000 technique
  // sales and 8 technique customers give 7,500. A divisor of zero shows a dash.
  const auto writeTotalRow = [&](int r, const QVector<int64_t>& sums, const QString& caption) {
    ensureRow(r);
    FTotalRows[r] = true;
    g->SetCells(mdDay, r, caption);
    for (int c = mdTechCnt; c < columns; ++c) g->SetCells(c, r, MdCountText(sums[c]));
    FRowCounts[r] = static_cast<int>(sums[columns]);
    const int64_t slips = sums[columns];
    g->SetCells(T + mdTechUnit, r,
                sums[mdTechCnt] == 0
                    ? QStringLiteral("-")
                    : FormatFloat(QStringLiteral(",0"), double(sums[T + mdTechSales]) / double(sums[mdTechCnt])));
    g->SetCells(T + mdTotalUnit, r,
                slips == 0 ? QStringLiteral("-")
                           : FormatFloat(QStringLiteral(",0"),
                                         double(sums[T + mdTechSales] + sums[T + mdItemSales]) / double(slips)));
    g->SetCells(T + mdItemRatio, r,
                slips == 0 ? QStringLiteral("-") : MdPercentText(QStringLiteral("0.0%"), double(sums[mdItemCnt]), double(slips)));
    g->SetCells(T + mdNamedItemRatio, r,
                sums[mdNamed] == 0 ? QStringLiteral("-")
                                   : MdPercentText(QStringLiteral("0.0%"), double(sums[mdNamedItem]), double(sums[mdNamed])));
  };

  const int first = MdDayKey(StartDate), last = MdDayKey(EndDate);
  int shownMonth = -1;
  // The row moves on with the day, and once more for each subtotal. For the 1st to the 20th with
  // subtotals after the 10th and 20th, the days take rows 1 to 10 and 12 to 21, the subtotals rows
  // 11 and 22, and the total row 23.
  for (int day = first; day <= last; ++day, ++row) {
    ensureRow(row);
    const TDateTime date = day;
    // The month is written on the first row and wherever it changes: from 30 April to 2 May the
    // cells read 4月30, 5月01 and 02.
    g->SetCells(mdDay, row,
                FormatDateTime(MonthOf(date) != shownMonth ? QStringLiteral("m\"月\"dd") : QStringLiteral("dd"), date));
    shownMonth = MonthOf(date);
    g->SetCells(mdWeekday, row, FormatDateTime(QStringLiteral("ddd"), date));
    // A day without slips keeps its date and weekday and leaves the other cells empty.
    if (const auto found = FDaySums.constFind(day); found != FDaySums.constEnd()) {
      const TSlipSums& sums = found.value();
      const int slips = sums.Slips;
      const int techCnt = sums.TechCnt;
      const int named = sums.NamedCnt;
      const int namedItems = sums.NamedItemCnt;
      g->SetCells(mdTechCnt, row, MdCountText(techCnt));
      g->SetCells(mdNew, row, MdCountText(sums.NewCnt));
      g->SetCells(mdReturn, row, MdCountText(sums.RetCnt));
      g->SetCells(mdFixed, row, MdCountText(sums.FixCnt));
      g->SetCells(mdShopCustomer, row, MdCountText(sums.ShopCustomerCnt));
      g->SetCells(mdNamed, row, MdCountText(named));
      g->SetCells(mdNamedItem, row, MdCountText(namedItems));
      int itemCustomers = 0;
      QString itemSales;
      if (staffForm) {
        // For a member this counts slips of customers the member introduced, whoever served them,
        // while the shop form counts the slips in range with an introducer. Using value() gives
        // zero for a missing day without adding an entry.
        g->SetCells(mdIntro, row, MdCountText(FIntroDays.value(day).Slips));
        // Without retail lines on the day both retail cells stay empty, which the sums below read
        // as 0.
        if (MdGoToDay(retail, retailDays, day)) {
          itemCustomers = count(retail, "CustCNT");
          g->SetCells(mdItemCnt, row, MdCountText(itemCustomers));
          itemSales = MdMoneyText(ToDisplayAmount(money(retail, "Sales")));
        }
      } else {
        g->SetCells(mdIntro, row, MdCountText(sums.IntroCnt));
        itemCustomers = sums.ItemCnt;
        g->SetCells(mdItemCnt, row, MdCountText(itemCustomers));
        itemSales = MdMoneyText(ToDisplayAmount(sums.ItemSales));
      }
      for (int i = 0; i < categories; ++i)
        g->SetCells(mdFirstCategory + i, row, MdCountText(sums.Categories[TechLargeCategoryList->GetItem(i)->ID()]));
      // The stored sums are without tax, so each amount passes through ToDisplayAmount before it
      // is shown or divided.
      const Currency techSales = ToDisplayAmount(sums.TechSales);
      g->SetCells(T + mdTechSales, row, MdMoneyText(techSales));
      g->SetCells(T + mdItemSales, row, itemSales);
      g->SetCells(T + mdTechUnit, row,
                  techCnt == 0 ? QStringLiteral("-")
                               : FormatFloat(QStringLiteral(",0"), techSales.ToExtended() / techCnt));
      g->SetCells(T + mdTotalUnit, row,
                  slips == 0 ? QStringLiteral("-")
                             : FormatFloat(QStringLiteral(",0"),
                                           ToDisplayAmount(sums.TechSales + sums.ItemSales).ToExtended() / slips));
      g->SetCells(T + mdItemRatio, row,
                  slips == 0 ? QStringLiteral("-") : MdPercentText(QStringLiteral("0.0%"), itemCustomers, slips));
      g->SetCells(T + mdNamedItemRatio, row,
                  named == 0 ? QStringLiteral("-") : MdPercentText(QStringLiteral("0.0%"), namedItems, named));
      FRowCounts[row] = slips;
    }
    // The sums read the row's texts, as the staff see them ("-" and empty cells count 0).
    for (int c = mdTechCnt; c < columns; ++c) {
      // Adding the shown, rounded figures makes each total agree with its column: three days of
      // 100.4 show 100 each and total 300, not 301. Averages and ratios pass through here too, but
      // writeTotalRow overwrites their sums.
      const int value = StrToIntLoose(g->Cells(c, row));
      subtotal[c] += value;
      total[c] += value;
    }
    subtotal[columns] += FRowCounts[row];
    total[columns] += FRowCounts[row];
    if (IsTotalRowDay(date)) {
      // The row index is raised first, so the subtotal gets its own row below the day. Only the
      // subtotal is reset afterwards; the total runs on to the end of the period.
      writeTotalRow(++row, subtotal, QStringLiteral("小計"));
      std::fill(subtotal.begin(), subtotal.end(), 0);
    }
  }
  writeTotalRow(row, total, QStringLiteral("合計"));
  // Cuts off rows left from a longer period, with at least 3 kept. The two lists are then brought
  // to the same length, so every grid row has its mark.
  g->SetRowCount(std::max(row + 1, 3));
  FTotalRows.resize(g->RowCount());
  FRowCounts.resize(g->RowCount());
  g->SetFixedRows(1);
  MdWidenToFit(g, 1);
  const QFontMetrics metrics(g->font());
  // One text line per character of the longest caption: 6 characters at 14 pixels give 92. The
  // extra 8 are the margins of 4 above and below that GridDataDrawCell leaves.
  g->SetRowHeights(0, metrics.boundingRect(QStringLiteral("Wg")).height() * longest + 8);
}

void TFormStaffDaily_Melrin::PrintReport(TVesmarCustomPrintDlg*, TVesmarPrintParam* Param) {
  // Both grids go into one print job, each with its own colour callback, and the size is fitted
  // after both have been added. Without parameters the page's own orientation is used and the job
  // is printed directly, not previewed.
  TVesmarGridPrinter printer(&VesmarPrinterDevice());
  printer.SetOrientation(Param ? Param->Orientation : PrintOrientation);
  printer.ResetLayout();
  printer.Title = Title();
  printer.AddGrid(Title(), GridData, [this](TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
    GridDataPrintColor(col, row, param);
  });
  printer.AddGrid(QStringLiteral("合計"), GridTotal, [](TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
    GridTotalPrintColor(col, row, param);
  });
  printer.AutoSize(0);
  if (Param && Param->Preview)
    printer.Preview();
  else
    printer.Print();
}

// Gives the same colours as GridDataDrawCell, except that the selected row is not marked on paper.
// A change of colour on screen has to be repeated here.
void TFormStaffDaily_Melrin::GridDataPrintColor(int col, int row, TCellParam& param) const {
  const bool totalRow = IsTotalRow(row);
  if (row == 0) {
    param.Text = MdHeadingForPainting(param.Text);
    param.Color = clSheetTitle;
    param.Font.setBold(true);
    param.HorzAlign = 1;
    param.VertAlign = 0;
    param.WordWrap = true;
  } else if (col == mdDay) {
    param.Color = totalRow ? clSheetTotalRow : clSheetDateCol;
    param.HorzAlign = 2;
  } else if (col == mdWeekday) {
    param.Color = totalRow ? clSheetTotalRow : clSheetFirstCol;
    param.HorzAlign = 1;
  } else {
    param.Color = totalRow ? clSheetTotalRow : clWhite;
    param.HorzAlign = 2;
  }
}

// FillTotals puts captions in even columns and their values in the odd ones beside them, so the
// column number alone decides the look.
void TFormStaffDaily_Melrin::GridTotalPrintColor(int col, int, TCellParam& param) {
  const bool caption = col % 2 == 0;
  param.Color = caption ? clSheetTitle : clWhite;
  param.HorzAlign = caption ? 0 : 2;
}

void TFormStaffDaily_Melrin::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

// ---- handlers ---------------------------------------------------------------------------------

void TFormStaffDaily_Melrin::ComboStaffChange() {
  // No selection and the whole-shop entry both end as a null staff, which is the shop form.
  const int index = ComboStaff->currentIndex();
  SetStaff(index >= 0 ? static_cast<TStaff*>(ItemObject(ComboStaff, index)) : nullptr);
}

// Subtotal rows shift all rows below them, so the table is built anew instead of being patched.
void TFormStaffDaily_Melrin::ComboInsertTotalRowChange() { RunLoadData(); }

void TFormStaffDaily_Melrin::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridData->Cells(col, row);
  if (row == 0) {
    canvas.fillRect(rect, ToQColor(clSheetTitle));
    QFont bold = canvas.font();
    bold.setBold(true);
    canvas.setFont(bold);
    canvas.setPen(ToQColor(clBlack));
    const QRect inner = rect.adjusted(0, 4, 0, -4);
    canvas.save();
    canvas.setClipRect(inner, Qt::IntersectClip);
    // Anchored to the bottom: a text taller than the row loses its top lines.
    const QString lines = MdHeadingForPainting(text);
    // The text is measured first and its block placed so that it ends at the lower margin. With 84
    // pixels of room and a text of 98 the block starts 14 above the room, and the clipping cuts
    // off that part.
    const QRect needed = canvas.fontMetrics().boundingRect(inner, Qt::AlignHCenter | Qt::AlignTop, lines);
    const QRect block(inner.left(), inner.top() + inner.height() - needed.height(), inner.width(), needed.height());
    canvas.drawText(block, Qt::AlignHCenter | Qt::AlignTop, lines);
    canvas.restore();
    // The bold font was set before save, so restore brings it back; it is switched off here for
    // the cells painted next.
    bold.setBold(false);
    canvas.setFont(bold);
    return;
  }
  // The selected row wins over the total colour, but only right of the weekday column; day and
  // weekday keep their own colours.
  const bool totalRow = IsTotalRow(row);
  if (col == mdDay)
    DrawSheetCell(canvas, rect, text, totalRow ? clSheetTotalRow : clSheetDateCol, 2);
  else if (col == mdWeekday)
    DrawSheetCell(canvas, rect, text, totalRow ? clSheetTotalRow : clSheetFirstCol, 1);
  else
    DrawSheetCell(canvas, rect, text, row == GridData->Row() ? clSheetSelected : totalRow ? clSheetTotalRow : clWhite, 2);
}

void TFormStaffDaily_Melrin::GridTotalDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const bool caption = col % 2 == 0;
  DrawSheetCell(canvas, rect, GridTotal->Cells(col, row), caption ? clSheetTitle : clWhite, caption ? 0 : 2);
}

// ---- the totals -------------------------------------------------------------------------------

void TFormStaffDaily_Melrin::FillTotals() {
  TStringGrid* g = GridTotal;
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  // Five pairs of caption and value columns over six rows.
  g->SetColCount(10);
  g->SetRowCount(6);
  for (int c = 0; c < 10; ++c) g->SetColWidths(c, c % 2 == 0 ? 100 : 64);
  const TOriginal_MelrinEnv& melrin = Environment->Original_Melrin;
  const QString days = QString::number(melrin.DaysOfReturnRate);
  // The caption at row r, pair i goes to column i times 2 and its value one to the right. The
  // caption in row 3, pair 2 is thus in column 4 and its value is set at column 5, row 3; moving a
  // caption means moving its SetCells call below.
  const char* const captions[6][5] = {
      {"主担客数", "主担売上", "店販売上", "総売上", "店販客数"},
      {"指名客数", "指名売上", "技術客単価", "新規再来率(%1)", "店販客比率"},
      {"新規客数", "新規売上", "総客単価", "再来固定率(%1)", "指名店販客数"},
      {"再来客数", "再来売上", "パーマ比", "固定再来率(%1)", "指名店販客比率"},
      {"固定客数", "固定売上", "カラー比", "総再来率(%1)", "前回担当新規再来数"},
      {"紹介客数", "紹介売上", "トリート比", "店販売上比率", "前回担当総再来数"},
  };
  for (int r = 0; r < 6; ++r)
    for (int i = 0; i < 5; ++i) {
      // The last two rows of the fifth pair concern the staff member's earlier customers and stay
      // blank in the shop form.
      if (i == 4 && r >= 4 && !FStaff) continue;
      QString caption = QString::fromUtf8(captions[r][i]);
      if (caption.contains(QStringLiteral("%1"))) caption = caption.arg(days);
      g->SetCells(i * 2, r, caption);
    }

  TDModuleOriginal* dm = GetDModuleOriginal();
  TQuery& retail = dm->QueryAnalyze2;
  TDataSetCloser closeRetail(retail);
  retail.Close();
  const bool staffForm = FStaff != nullptr;
  // The shop form opens no retail query; its retail figures come from the slip sums.
  if (staffForm) MdOpenQuery(retail, MdRetailSql(false), this, FStaff);
  const auto count = [](TQuery& q, const char* name) { return q.FieldByName(QString::fromLatin1(name)).AsInteger(); };
  const auto money = [](TQuery& q, const char* name) { return q.FieldByName(QString::fromLatin1(name)).AsCurrency(); };
  const auto shown = [this](Currency amount) { return MdMoneyText(ToDisplayAmount(amount)); };

  // The period's sums (SumSlips): the days' sums added up.
  const TSlipSums& totals = FTotalSums;
  const int slips = totals.Slips;
  const int techCnt = totals.TechCnt;
  const int named = totals.NamedCnt;
  const int namedItems = totals.NamedItemCnt;
  const Currency techSales = totals.TechSales;
  const Currency itemSales = staffForm ? money(retail, "Sales") : totals.ItemSales;
  const int itemCustomers = staffForm ? count(retail, "CustCNT") : totals.ItemCnt;
  const QString dash = QStringLiteral("-");
  // Share of the technique customers having that category: 12 of 48 gives 25.0%. The ID indexes
  // the array directly and relies on the check by UncountedCategory.
  const auto share = [&](int categoryID) {
    return techCnt == 0 ? dash : MdPercentText(QStringLiteral(",0.0%"), totals.Categories[categoryID], techCnt);
  };

  g->SetCells(1, 0, MdCountText(techCnt));
  g->SetCells(1, 1, MdCountText(named));
  g->SetCells(1, 2, MdCountText(totals.NewCnt));
  g->SetCells(1, 3, MdCountText(totals.RetCnt));
  g->SetCells(1, 4, MdCountText(totals.FixCnt));
  g->SetCells(1, 5, MdCountText(staffForm ? FIntroTotal.Slips : totals.IntroCnt));
  g->SetCells(3, 0, shown(techSales));
  g->SetCells(3, 1, shown(totals.NamedSales));
  g->SetCells(3, 2, shown(totals.NewSales));
  g->SetCells(3, 3, shown(totals.RetSales));
  g->SetCells(3, 4, shown(totals.FixSales));
  // Introduced sales are technique sales in both forms; the introduced retail sum is not part of
  // them.
  g->SetCells(3, 5, shown(staffForm ? FIntroTotal.TechSales : totals.IntroSales));
  g->SetCells(5, 0, shown(itemSales));
  g->SetCells(5, 1, techCnt == 0 ? dash : FormatFloat(QStringLiteral(",0"), ToDisplayAmount(techSales).ToExtended() / techCnt));
  g->SetCells(5, 2,
              slips == 0 ? dash : FormatFloat(QStringLiteral(",0"), ToDisplayAmount(techSales + itemSales).ToExtended() / slips));
  g->SetCells(5, 3, share(melrin.LargeCategoryID_Perma));
  g->SetCells(5, 4, share(melrin.LargeCategoryID_Color));
  g->SetCells(5, 5, share(melrin.LargeCategoryID_Treatment));
  g->SetCells(7, 0, shown(techSales + itemSales));
  const Currency sales = techSales + itemSales;
  // Taken from the amounts without tax, not the displayed ones: 12,000 retail of 72,000 gives
  // 16.7%. A total of zero or below shows a dash.
  g->SetCells(7, 5, sales > Currency() ? MdPercentText(QStringLiteral("0.0%"), itemSales.ToDouble(), sales.ToDouble()) : dash);
  g->SetCells(9, 0, MdCountText(itemCustomers));
  g->SetCells(9, 1, slips == 0 ? dash : MdPercentText(QStringLiteral("0.0%"), itemCustomers, slips));
  g->SetCells(9, 2, MdCountText(namedItems));
  g->SetCells(9, 3, named == 0 ? dash : MdPercentText(QStringLiteral("0.0%"), namedItems, named));

  // Return rates of the reference month.
  int year = 0, month = 0;
  TDModuleOriginal::StaffReturnRateMonth(EndDate, melrin.DecMonthsForReturnRate, year, month);
  // A single dash means the row was found but has no customers; the double dash used below means
  // there is no row at all.
  const auto rateText = [&](int customers, int returns) {
    return customers > 0 ? MdPercentText(QStringLiteral("0.0%"), returns, customers) : dash;
  };
  TDModuleReturnRate* rates = GetDModuleReturnRate();
  if (staffForm) {
    // Rows 1 to 4: customer types 1, 2, 3 and every type, over one gathering of the month.
    rates->ReadReturnRatesByStaff(uint16_t(year), uint16_t(month), {1, 2, 3, 0}, melrin.DaysOfReturnRate, 0, 0, 1,
                                  [&](int type, TQuery& rate) {
                                    // Type 0 stands for all customer types and goes to row 4;
                                    // types 1 to 3 go to the row of the same number.
                                    g->SetCells(7, type == 0 ? 4 : type,
                                                rate.Locate(QStringLiteral("StaffID"), FStaff->ID())
                                                    ? rateText(count(rate, "CustomerCount"), count(rate, "ReturnCount"))
                                                    : QStringLiteral("--"));
                                  });
  } else {
    TQuery& rate = rates->GetReturnRateByCustomerType(uint16_t(year), uint16_t(month), melrin.DaysOfReturnRate, 0, StartShopID);
    TDataSetCloser closeRate(rate);
    rate.Open();
    // The overall rate is worked out from the added counts, not from the three rates. With 10 of
    // 40 and 30 of 60 it is 40.0%, where the mean of the rates would be 37.5%. A type without a
    // row adds nothing.
    int customers = 0, returns = 0;
    for (int type = 1; type <= 3; ++type) {
      if (!rate.Locate(QStringLiteral("CustomerTypeID"), type)) {
        g->SetCells(7, type, QStringLiteral("--"));
        continue;
      }
      const int c = count(rate, "CustomerCount"), r = count(rate, "ReturnCount");
      g->SetCells(7, type, rateText(c, r));
      customers += c;
      returns += r;
    }
    g->SetCells(7, 4, rateText(customers, returns));
  }

  // Returning customers whose previous visit the staff member served.
  if (staffForm) {
    // Fills the two values whose captions were written for the member form only.
    const TDModuleOriginal::TPreviousStaffReturns returned = dm->CountPreviousStaffReturns(FStaff->ID(), StartDate, EndDate);
    g->SetCells(9, 4, MdCountText(returned.NewCustomers));
    g->SetCells(9, 5, MdCountText(returned.All));
  }
  MdWidenToFit(g, 0);
  // No row or column is fixed here; the painter tells captions from values by the column number.
  g->SetFixedCols(0);
  g->SetFixedRows(0);
}
