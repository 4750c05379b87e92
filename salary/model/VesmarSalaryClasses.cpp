#include "salary/model/VesmarSalaryClasses.h"

#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"

#include <QFontMetrics>

// ---- print options ----------------------------------------------------------------------

std::unique_ptr<TQaSalaryConfig> TVesmarSalaryConfig::NewInstance() const {
  return std::make_unique<TVesmarSalaryConfig>();
}

void TVesmarSalaryConfig::LoadFromIni(const TCustomIniFile& ini) {
  TQaSalaryConfig::LoadFromIni(ini);
  PrintMemo = ini.ReadBool(Section, QStringLiteral("PrintMemo"), PrintMemo);
  PrintCountPerPage = ini.ReadInteger(Section, QStringLiteral("PrintCountPerPage"), PrintCountPerPage);
  PrintDirection = static_cast<uint8_t>(ini.ReadInteger(Section, QStringLiteral("PrintDirection"), PrintDirection));
  PrintDetail = ini.ReadBool(Section, QStringLiteral("PrintDetail"), PrintDetail);
  PrintShop = ini.ReadBool(Section, QStringLiteral("PrintShop"), PrintShop);
  PrintRank = ini.ReadBool(Section, QStringLiteral("PrintRank"), PrintRank);
  PrintSalarySystem = ini.ReadBool(Section, QStringLiteral("PrintSalarySystem"), PrintSalarySystem);
}

void TVesmarSalaryConfig::SaveToIni(TCustomIniFile& ini) const {
  TQaSalaryConfig::SaveToIni(ini);
  ini.WriteBool(Section, QStringLiteral("PrintMemo"), PrintMemo);
  ini.WriteInteger(Section, QStringLiteral("PrintCountPerPage"), PrintCountPerPage);
  ini.WriteInteger(Section, QStringLiteral("PrintDirection"), PrintDirection);
  ini.WriteBool(Section, QStringLiteral("PrintDetail"), PrintDetail);
  ini.WriteBool(Section, QStringLiteral("PrintShop"), PrintShop);
  ini.WriteBool(Section, QStringLiteral("PrintRank"), PrintRank);
  ini.WriteBool(Section, QStringLiteral("PrintSalarySystem"), PrintSalarySystem);
}

void TVesmarSalaryConfig::Assign(const TObject* source) {
  if (const auto* s = dynamic_cast<const TVesmarSalaryConfig*>(source)) {
    PrintMemo = s->PrintMemo;
    PrintCountPerPage = s->PrintCountPerPage;
    PrintDirection = s->PrintDirection;
    PrintDetail = s->PrintDetail;
    PrintShop = s->PrintShop;
    PrintRank = s->PrintRank;
    PrintSalarySystem = s->PrintSalarySystem;
  }
  TQaSalaryConfig::Assign(source);
}

// ---- salary staff -----------------------------------------------------------------------

std::unique_ptr<TSalaryStaff> TSalaryStaff::CreateFrom(const TStaff* staff) {
  auto s = New();
  s->Assign(staff);
  return s;
}

void TSalaryStaff::Create() {
  TStaff::Create();
  SalaryEnabled = true;
  Template = nullptr;
  BaseSalary = Currency();
}

void TSalaryStaff::Assign(const TNumberedObject* source) {
  if (const auto* s = dynamic_cast<const TSalaryStaff*>(source)) {
    SalaryEnabled = s->SalaryEnabled;
    Template = s->Template;
    BaseSalary = s->BaseSalary;
  }
  TStaff::Assign(source);
}

void SortSalaryStaffs(TSalaryStaffList* list, bool descending) {
  if (!list) return;
  list->Sort([descending](const TNumberedObject* a, const TNumberedObject* b) {
    const auto* x = static_cast<const TStaff*>(a);
    const auto* y = static_cast<const TStaff*>(b);
    const int64_t shopX = x->Shop() ? x->Shop()->ID() : 9999;
    const int64_t shopY = y->Shop() ? y->Shop()->ID() : 9999;
    int64_t d = shopX != shopY ? shopX - shopY : static_cast<int64_t>(x->ID()) - y->ID();
    if (descending) d = -d;
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
  });
}

// ---- project ----------------------------------------------------------------------------

namespace {

QString SalaryMonthText(int year, int month) {
  TDateTime first = 0;
  if (!TryEncodeDate(year, month, 1, first)) return QString();
  return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\""), first);
}

}  // namespace

TVesmarSalaryProject::TVesmarSalaryProject() : FStaffs(std::make_unique<TSalaryStaffList>()) {
  const TDateTime today = Date();
  Year = YearOf(today);
  Month = MonthOf(today);
  TaxType = Environment ? Environment->TaxType : 1;
  TaxRate = GetConsumptionTaxRate(today);
  InputTaxType = TaxType;
  InputTaxRate = TaxRate;
}

TVesmarSalaryProject::~TVesmarSalaryProject() = default;

QString TVesmarSalaryProject::GetCaption() const { return GetMonthText() + QStringLiteral(" の給与計算"); }
QString TVesmarSalaryProject::GetMonthText() const { return SalaryMonthText(Year, Month); }
QString TVesmarSalaryProject::GetScoreMonthText() const { return SalaryMonthText(ScoreYear, ScoreMonth); }

bool TVesmarSalaryProject::SetScoreTerm() {
  const int shift = Environment ? Environment->Salary.ScoreMonthDec : -1;
  const TDateTime month = IncMonth(EncodeDate(Year, Month, 1), shift);
  ScoreYear = YearOf(month);
  ScoreMonth = MonthOf(month);
  return CalcScoreTerm();
}

bool TVesmarSalaryProject::CalcScoreTerm() {
  TDateTime start = 0;
  if (!TryEncodeDate(ScoreYear, ScoreMonth, 1, start)) return false;
  ScoreStartDate = start;
  ScoreEndDate = IncMonth(start, 1) - 1;
  const int closingDay = Environment ? Environment->Salary.EndOfScoreTerm : 0;
  if (closingDay <= 0) return true;
  TDateTime first = 0;
  if (closingDay >= 31 || !TryEncodeDate(ScoreYear, ScoreMonth, closingDay + 1, first)) return false;
  ScoreStartDate = first;
  ScoreEndDate = IncMonth(first, 1) - 1;
  return true;
}

TQaScore* TVesmarSalaryProject::FindStaffScore(const TStaff* staff) const {
  return staff ? Scores()->FindByID(QString::number(staff->ID())) : nullptr;
}

TQaSalarySlip* TVesmarSalaryProject::FindStaffSlip(const TStaff* staff) const {
  if (!staff) return nullptr;
  TQaSalarySlip* slip = Slips()->FindByID(QString::number(staff->ID()));
  if (slip) slip->Caption = GetMonthText() + QStringLiteral("度給与明細書");
  return slip;
}

std::unique_ptr<TQaSalarySlip> TVesmarSalaryProject::NewStaffSlip(const TSalaryStaff* member,
                                                                   const TQaSalarySlip* templ,
                                                                   const TVesmarSalaryProject* previous) const {
  auto slip = std::make_unique<TQaSalarySlip>();
  slip->ID = QString::number(member->ID());
  slip->ApplyTemplate(templ);
  slip->Caption = GetMonthText() + QStringLiteral("度給与明細書 ") + member->GetFullName();
  if (member->Shop()) slip->Caption += QStringLiteral(" (") + member->Shop()->GetCaption() + u')';
  slip->EmployeeCode = QString::number(member->ID());
  slip->EmployeeName = member->GetFullName();
  if (previous)
    if (const TQaSalarySlip* last = previous->Slips()->FindByID(QString::number(member->ID())))
      slip->CopyManualValues(last);
  // The base salary of the staff assignment is the pay of the base salary row.
  if (member->BaseSalary > Currency())
    for (int i = 0; i < slip->Rows()->Count(); ++i) {
      TQaSalaryRow* row = slip->Rows()->GetItem(i);
      if (row->RowType == srAmount && row->ValueType == svManual && row->Caption == QStringLiteral("基本給"))
        row->Value = member->BaseSalary;
    }
  if (const TQaScore* score = FindStaffScore(member)) slip->Score()->Assign(score);
  slip->Recalculate();
  return slip;
}

TQaSalarySlip* TVesmarSalaryLedger::FindMonthSlip(int year, int month, bool create) {
  const QString id = FormatFloat(QStringLiteral("0000"), double(year)) + FormatFloat(QStringLiteral("00"), double(month));
  if (TQaSalarySlip* slip = Slips()->FindByID(id)) return slip;
  if (!create) return nullptr;
  auto slip = std::make_unique<TQaSalarySlip>();
  slip->ID = id;
  TQaSalarySlip* raw = slip.get();
  Slips()->Add(std::move(slip));
  return raw;
}

// ---- globals and the catalogue ----------------------------------------------------------

TQaScoreItemList* SalaryScoreItems = nullptr;
TQaSalarySlipList* SalaryTemplates = nullptr;
TQaSalaryRowList* SalaryTemplateRows = nullptr;
TSalaryStaffList* SalaryStaffs = nullptr;
TVesmarSalaryConfig* SalaryConfig = nullptr;

void InitializeSalaryGlobals() {
  if (!SalaryScoreItems) SalaryScoreItems = new TQaScoreItemList();
  if (!SalaryTemplates) SalaryTemplates = new TQaSalarySlipList();
  if (!SalaryTemplateRows) SalaryTemplateRows = new TQaSalaryRowList();
  if (!SalaryStaffs) SalaryStaffs = new TSalaryStaffList();
  if (!SalaryCalculator) SalaryCalculator = new TCalculater_MathsParser();
  if (!SalaryConfig) SalaryConfig = new TVesmarSalaryConfig(Environment ? Environment->EnvironmentFileName : QString());
  FillVariableNames();
}

void FinalizeSalaryGlobals() {
  delete SalaryConfig;
  SalaryConfig = nullptr;
  delete SalaryCalculator;
  SalaryCalculator = nullptr;
  delete SalaryStaffs;  // before the templates its members refer to
  SalaryStaffs = nullptr;
  delete SalaryTemplateRows;
  SalaryTemplateRows = nullptr;
  delete SalaryTemplates;
  SalaryTemplates = nullptr;
  delete SalaryScoreItems;
  SalaryScoreItems = nullptr;
  SalaryVariableNames().Clear();
}

namespace {

struct TSalaryCatalogueItem {
  const char16_t* Caption;
  uint8_t Kind;
};

constexpr TSalaryCatalogueItem SalaryCatalogue[] = {
    {u"総客数", 0}, {u"新規客数", 0}, {u"再来客数", 0}, {u"固定客数", 0}, {u"指名客数", 0}, {u"紹介客数", 0},
    {u"技術売上", 1}, {u"店販売上", 1}, {u"総売上", 1}, {u"新規客売上", 1}, {u"再来客売上", 1},
    {u"固定客売上", 1}, {u"指名客売上", 1}, {u"紹介客売上", 1}, {u"技術AP回数", 0}, {u"技術AP金額", 1},
    {u"店販AP本数", 0}, {u"店販AP金額", 1}, {u"新規再来率", 2}, {u"再来固定率", 2}, {u"固定再来率", 2},
    {u"総再来率", 2}, {u"作業ポイント", 2}, {u"作業売上", 1}, {u"作業時間", 0}, {u"新規再来売上", 1},
    {u"再来固定売上", 1}, {u"固定再来売上", 1}, {u"前担当技術売上", 1}, {u"前担当店販売上", 1},
    {u"前担当総売上", 1}, {u"前担当新規客数", 0}, {u"前担当再来客数", 0}, {u"前担当固定客数", 0},
    {u"前担当新規再来売上", 1}, {u"前担当再来固定売上", 1}, {u"前担当固定再来売上", 1}, {u"店舗技術売上", 1},
    {u"店舗店販売上", 1}, {u"店舗総売上", 1}, {u"店舗スタッフ数", 0}, {u"店舗1スタ売上", 1},
    {u"店舗総生産性", 1}, {u"分配技術売上", 1}, {u"分配店販売上", 1}, {u"分配総売上", 1},
    {u"分配特別技術売上", 1}, {u"分配特別店販売上", 1}, {u"勤務時間", 0}, {u"勤務日数", 0},
    {u"1H分配技術売上", 1}, {u"技術売上(AP無)", 1}, {u"店販売上(AP無)", 1}, {u"総売上(AP無)", 1},
    {u"カラー比率", 2}, {u"パーマ比率", 2}, {u"トリートメント比率", 2}, {u"目標技術売上", 1},
    {u"目標店販売上", 1}, {u"目標総売上", 1}, {u"目標客数", 0}, {u"店舗目標技術売上", 1},
    {u"店舗目標店販売上", 1}, {u"店舗目標総売上", 1}, {u"店舗目標客数", 0}, {u"管理店舗数", 0},
    {u"管理店舗総売上", 1}, {u"管理店舗目標総売上", 1}, {u"店長店舗数", 0}, {u"店長店舗総売上", 1},
    {u"店長店舗目標総売上", 1}, {u"店長店舗スタッフ数", 0}, {u"店長店舗総生産性", 1},
    {u"店舗総売上達成率", 2}, {u"管理店舗総売上達成率", 2}, {u"店長店舗総売上達成率", 2},
    {u"管理店舗目標入力数", 0}, {u"店長店舗目標入力数", 0}, {u"ランクID", 0}, {u"カテゴリ", 0},
    {u"新規再来率母数", 0}, {u"再来固定率母数", 0}, {u"固定再来率母数", 0}, {u"総再来率母数", 0},
};

// The chain add-on's allowance items.
constexpr TSalaryCatalogueItem SalaryChainCatalogue[] = {
    {u"基本給", 0}, {u"スタイリスト本給", 0}, {u"スタイリスト補助給", 0}, {u"アシスタント手当", 0}, {u"店長手当", 0},
    {u"店長手当(複数)", 0}, {u"副店長手当", 0}, {u"幹部手当", 0}, {u"マネージャ手当", 0},
};

void SalaryCatalogueAdd(const QString& caption, uint8_t kind) {
  SalaryScoreItems->Add(TQaScoreItem::CreateOfKind(caption, kind).release());
}

}  // namespace

void BuildSalaryScoreItems() {
  if (!SalaryScoreItems) SalaryScoreItems = new TQaScoreItemList();
  SalaryScoreItems->Clear();
  for (const TSalaryCatalogueItem& item : SalaryCatalogue) SalaryCatalogueAdd(QString::fromUtf16(item.Caption), item.Kind);
  if (Environment && Environment->Salary.ForNelva)
    for (const TSalaryCatalogueItem& item : SalaryChainCatalogue)
      SalaryCatalogueAdd(QString::fromUtf16(item.Caption), item.Kind);
  if (!VisitTypeList) return;
  for (TVisitType* visitType : *VisitTypeList) {
    const QString v = QStringLiteral("(") + visitType->GetCaption() + QStringLiteral(")");
    SalaryCatalogueAdd(QStringLiteral("客数") + v, 0);
    SalaryCatalogueAdd(QStringLiteral("技術売上") + v, 1);
    SalaryCatalogueAdd(QStringLiteral("店販売上") + v, 1);
    SalaryCatalogueAdd(QStringLiteral("総売上") + v, 1);
    SalaryCatalogueAdd(QStringLiteral("指名売上") + v, 1);
  }
}

void FillVariableNames() {
  TStringList& names = SalaryVariableNames();
  names.Clear();
  if (!SalaryScoreItems) return;
  for (const TQaScoreItem* item : *SalaryScoreItems) names.Add(item->Caption);
}

TSalarySlipTotals SalarySlipTotals(const TQaSalarySlip* slip) {
  TSalarySlipTotals t;
  if (!slip) return t;
  Currency payments, deductions;
  const TQaSalaryRowList* rows = slip->Rows();
  for (int i = 0; i < rows->Count(); ++i) {
    const TQaSalaryRow* row = rows->GetItem(i);
    if (row->Caption == QStringLiteral("総支給額")) {
      t.Gross += row->Value;
      t.HasGrossRow = true;
      continue;
    }
    if (row->Caption == QStringLiteral("控除計")) {
      t.Deductions += row->Value;
      t.HasDeductionRow = true;
      continue;
    }
    if (row->Caption == QStringLiteral("差引支給額")) {
      t.SlipNet += row->Value;
      t.HasNetRow = true;
      continue;
    }
    if (row->RowType != srAmount) continue;
    if (row->CalcType == scPayment) payments += row->Value;
    if (row->CalcType == scDeduction) deductions += row->Value;
  }
  if (!t.HasGrossRow) t.Gross = payments;
  if (!t.HasDeductionRow) t.Deductions = deductions;
  t.Net = t.Gross - t.Deductions;
  return t;
}

QString SalarySlipTotalsText(const TSalarySlipTotals& totals) {
  const auto yen = [](Currency value) { return FormatCurr(QStringLiteral(",0"), value) + QStringLiteral("円"); };
  QString text = QStringLiteral("総支給額 ") + yen(totals.Gross) + QStringLiteral(" − 控除計 ") + yen(totals.Deductions) +
                 QStringLiteral(" ＝ 差引支給額 ") + yen(totals.Net);
  if (!totals.NetAgrees())
    text += QStringLiteral("（明細の差引支給額 ") + yen(totals.SlipNet) +
            QStringLiteral(" と合いません。給与設定 → 給与システムで「差引支給額」を「計算する項目を指定」にし、総支給額と控除計を選んでください）");
  return text;
}

QString SalaryNoSystemText() {
  return QStringLiteral("給与システムが割り当てられていません。給与設定 → スタッフへの割り当てで設定してください。");
}

void FillSlipStrings(const TQaSalarySlipList* slips, TStringList* strings, bool all) {
  if (!strings) return;
  strings->Clear();
  if (!slips) return;
  for (int i = 0; i < slips->Count(); ++i) {
    TQaSalarySlip* slip = slips->GetItem(i);
    if (all || slip->Status == 0) strings->AddObject(slip->Caption, slip);
  }
}

// ---- the slip grid ----------------------------------------------------------------------

namespace {

constexpr int SalaryGridWidths[5] = {20, 140, 200, 64, 180};
constexpr int SalaryGridRowHeight = 18;

QString SalaryGridMeasured(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  return t;
}

}  // namespace

void SalaryGrid::FillSlipGrid(TQaSalarySlip* slip, TStringGrid* grid, bool design, bool detailed) {
  if (!grid) return;
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  const int count = slip ? slip->Rows()->Count() : 0;
  grid->SetColCount(5);
  grid->SetFixedCols(0);
  grid->SetRowCount(std::max(count + 1, 2));
  grid->SetFixedRows(1);
  grid->SetDefaultRowHeight(SalaryGridRowHeight);
  const QString header[5] = {QString(), QStringLiteral("項目"), QStringLiteral("摘要"), QStringLiteral("金額"),
                             QStringLiteral("備考")};
  for (int c = 0; c < 5; ++c) {
    grid->SetCells(c, 0, header[c]);
    grid->SetColWidths(c, SalaryGridWidths[c]);
  }
  const bool measure = grid->parentWidget() != nullptr;
  const QFontMetrics metrics(grid->font());
  int widths[5] = {SalaryGridWidths[0], SalaryGridWidths[1], SalaryGridWidths[2], SalaryGridWidths[3],
                   SalaryGridWidths[4]};
  for (int i = 0; i < count; ++i) {
    const int r = i + 1;
    TQaSalaryRow* row = slip->Rows()->GetItem(i);
    grid->SetObjects(0, r, row);
    if (design) {
      grid->SetCells(1, r, row->RowType == srBlank ? QStringLiteral("( 空行 )") : row->Caption);
      grid->SetCells(2, r, row->GetDescription(false));
      if (row->RowType == srAmount)
        grid->SetCells(3, r, row->ValueType == svAuto ? QStringLiteral("自動計算") : QStringLiteral("手入力"));
      else if (row->RowType == srTotal)
        grid->SetCells(3, r, QStringLiteral("合計値"));
    } else {
      if (row->RowType != srBlank) grid->SetCells(1, r, row->Caption);
      if (row->RowType == srAmount && row->ValueType == svAuto) grid->SetCells(2, r, row->GetDescription(detailed));
      if (row->RowType == srAmount || row->RowType == srTotal)
        grid->SetCells(3, r, FormatCurr(QStringLiteral(",0"), row->Value));
    }
    grid->SetCells(4, r, row->Memo);
    if (!measure) continue;
    if (!design)
      for (int c : {2, 4}) {
        const QStringList lines = SalaryGridMeasured(grid->Cells(c, r)).split(u'\n');
        if (lines.size() < 2) continue;
        for (const QString& line : lines)
          widths[c] = std::max(widths[c], metrics.horizontalAdvance(line + QStringLiteral(" ")));
      }
    int height = SalaryGridRowHeight;
    for (int c = 0; c < 5; ++c) {
      const QString text = SalaryGridMeasured(grid->Cells(c, r));
      if (text.isEmpty()) continue;
      const QRect box = metrics.boundingRect(QRect(0, 0, SalaryGridWidths[c], 100000), Qt::TextWordWrap, text);
      height = std::max(height, box.height());
    }
    if (height > SalaryGridRowHeight) height += 4;
    grid->SetRowHeights(r, height);
  }
  if (measure) {
    grid->SetColWidths(2, widths[2]);
    grid->SetColWidths(4, widths[4]);
  }
}
