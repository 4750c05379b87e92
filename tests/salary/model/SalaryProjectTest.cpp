// The salary settings in the main INI, the monthly project with its score period, the
// ledger, the score catalogue, the staff order and the slip grid.

#include "salary/SalaryTestFolder.h"

#include "core/model/MenuClasses.h"
#include "platform/rtl/Cp932.h"
#include "ui/controls/StringGrid.h"

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// The [Salary] section of the file as it stands, lines joined by "\n".
QString SalarySection(const QString& fileName) {
  const QStringList lines = FromCp932(ReadBytes(fileName)).split(QStringLiteral("\r\n"));
  QStringList section;
  bool in = false;
  for (const QString& line : lines) {
    if (line.startsWith(u'[')) in = line == u"[Salary]"_qs;
    else if (in && !line.isEmpty()) section.append(line);
  }
  return section.join(u'\n');
}

TEST(SalarySettingsTest, DefaultSaveWritesTheExactKeys) {
  TSalaryTestFolder folder(u"[Salary]\nEndOfScoreTerm=20\n"_qs);
  ASSERT_NE(SalaryConfig, nullptr);
  ASSERT_NE(SalaryCalculator, nullptr);
  EXPECT_EQ(SalaryCalculator->Calculate(u"1+2*3"_qs), 7);
  TCalculaterComponent* calculator = SalaryCalculator;
  InitializeSalaryGlobals();  // a second start keeps the objects
  EXPECT_EQ(SalaryCalculator, calculator);
  EXPECT_EQ(SalaryConfig->FileName, folder.IniFile());
  SalaryConfig->SaveToFile();
  EXPECT_EQ(SalarySection(folder.IniFile()),
            u"EndOfScoreTerm=20\nRowColors[0]=clBtnFace\nRowColors[1]=clYellow\nRowColors[2]=clWhite\n"
            u"RowColors[3]=clLime\nCalcTypeColors[0]=clAqua\nCalcTypeColors[1]=clFuchsia\n"
            u"CalcTypeColors[2]=clBtnFace\nPrintMemo=1\nPrintCountPerPage=2\nPrintDirection=1\nPrintDetail=0\n"
            u"PrintShop=1\nPrintRank=0\nPrintSalarySystem=0"_qs);
}

TEST(SalarySettingsTest, ValuesRoundTripAndMissingKeysKeepTheirValue) {
  TempFolder temp;
  const QString file = temp.File(u"Vesmar_J.ini"_qs);
  WriteBytes(file, ToCp932(u"[General]\r\nShopID=1\r\n"_qs));
  TVesmarSalaryConfig missing(file);
  missing.LoadFromFile();  // no [Salary]: the defaults
  EXPECT_EQ(missing.GetRowColor(0), clBtnFace);
  EXPECT_EQ(missing.GetCalcTypeColor(1), clFuchsia);
  EXPECT_TRUE(missing.PrintShop);
  EXPECT_EQ(missing.PrintCountPerPage, 2);

  TVesmarSalaryConfig config(file);
  config.SetRowColor(2, 0x00123456);
  config.SetCalcTypeColor(0, clRed);
  config.PrintMemo = false;
  config.PrintCountPerPage = 3;
  config.PrintDirection = 0;
  config.PrintDetail = true;
  config.PrintShop = false;
  config.PrintRank = true;
  config.PrintSalarySystem = true;
  config.SaveToFile();
  EXPECT_TRUE(SalarySection(file).contains(u"RowColors[2]=$00123456"_qs));
  TVesmarSalaryConfig back(file);
  back.LoadFromFile();
  EXPECT_EQ(back.GetRowColor(2), 0x00123456);
  EXPECT_EQ(back.GetCalcTypeColor(0), clRed);
  EXPECT_EQ(back.GetRowColor(1), clYellow);
  EXPECT_FALSE(back.PrintMemo);
  EXPECT_EQ(back.PrintCountPerPage, 3);
  EXPECT_EQ(back.PrintDirection, 0);
  EXPECT_TRUE(back.PrintDetail);
  EXPECT_FALSE(back.PrintShop);
  EXPECT_TRUE(back.PrintRank);
  EXPECT_TRUE(back.PrintSalarySystem);

  // Names without case, any non-zero integer is true, an unknown colour text raises after
  // the keys before it.
  WriteBytes(file, ToCp932(u"[salary]\r\nrowcolors[0]=CLRED\r\nRowColors[1]=$0000FF00\r\nPrintMemo=-1\r\n"
                           u"PrintShop=0\r\nRowColors[3]=nocolour\r\n"_qs));
  TVesmarSalaryConfig loose(file);
  EXPECT_THROW(loose.LoadFromFile(), EConvertError);
  EXPECT_EQ(loose.GetRowColor(0), clRed);
  EXPECT_EQ(loose.GetRowColor(1), clLime);
  WriteBytes(file, ToCp932(u"[Salary]\r\nPrintMemo=0\r\nPrintShop=7\r\nPrintRank=yes\r\n"_qs));
  TVesmarSalaryConfig flags(file);
  flags.LoadFromFile();
  EXPECT_FALSE(flags.PrintMemo);
  EXPECT_TRUE(flags.PrintShop);
  EXPECT_FALSE(flags.PrintRank);

  TVesmarSalaryConfig copy;
  copy.Assign(&back);
  EXPECT_EQ(copy.FileName, file);
  EXPECT_EQ(copy.GetRowColor(2), 0x00123456);
  EXPECT_EQ(copy.PrintCountPerPage, 3);
  TQaSalaryConfig base;
  base.Assign(&back);
  EXPECT_EQ(base.GetRowColor(2), 0x00123456);
  copy.Assign(&base);  // from the base class: the colours only
  EXPECT_EQ(copy.PrintCountPerPage, 3);
  TQaSalaryRow notAConfig;
  EXPECT_THROW(copy.Assign(&notAConfig), EAssignError);
  EXPECT_THROW(copy.GetRowColor(4), EListError);
  EXPECT_THROW(copy.SetRowColor(4, 0), EListError);
  EXPECT_THROW(copy.SetRowColor(-1, 0), EListError);
  EXPECT_THROW(copy.GetCalcTypeColor(3), EListError);
  EXPECT_THROW(copy.GetCalcTypeColor(-1), EListError);
  // Keys beyond the four row and three calculation-type colours are no colours of the settings.
  WriteBytes(file, ToCp932(u"[Salary]\r\nRowColors[4]=none\r\nCalcTypeColors[3]=none\r\nRowColors[-1]=none\r\n"_qs));
  TVesmarSalaryConfig beyond(file);
  EXPECT_NO_THROW(beyond.LoadFromFile());
  EXPECT_THROW(copy.SetCalcTypeColor(3, 0), EListError);
}

TEST(SalarySettingsTest, EveryColourIsSavedLoadedAndCopied) {
  TempFolder temp;
  const QString file = temp.File(u"Vesmar_J.ini"_qs);
  TVesmarSalaryConfig config(file);
  // Seven colours that no default shares, the first of each array included.
  for (int i = 0; i < TQaSalaryConfig::RowColorCount; ++i) config.SetRowColor(i, 0x00010101 * (i + 1));
  for (int i = 0; i < TQaSalaryConfig::CalcTypeColorCount; ++i) config.SetCalcTypeColor(i, 0x00020000 + i);
  config.SaveToFile();
  TVesmarSalaryConfig loaded(file);
  loaded.LoadFromFile();
  TVesmarSalaryConfig copied;
  copied.Assign(&config);
  for (const TVesmarSalaryConfig* other : {&loaded, &copied}) {
    for (int i = 0; i < TQaSalaryConfig::RowColorCount; ++i)
      EXPECT_EQ(other->GetRowColor(i), config.GetRowColor(i)) << "RowColors " << i;
    for (int i = 0; i < TQaSalaryConfig::CalcTypeColorCount; ++i)
      EXPECT_EQ(other->GetCalcTypeColor(i), config.GetCalcTypeColor(i)) << "CalcTypeColors " << i;
  }
}

struct SalaryTermCase {
  const char16_t* Ini;
  int Year, Month;
  int ScoreYear, ScoreMonth;
  const char16_t* Start;
  const char16_t* End;
  bool Result;
};

TEST(SalaryProjectTest, ScoreMonthAndPeriod) {
  const SalaryTermCase cases[] = {
      {u"", 2014, 4, 2014, 3, u"2014/03/01", u"2014/03/31", true},
      {u"EndOfScoreTerm=20", 2014, 4, 2014, 3, u"2014/03/21", u"2014/04/20", true},
      {u"", 2014, 1, 2013, 12, u"2013/12/01", u"2013/12/31", true},
      {u"ScoreMonthDec=0\nEndOfScoreTerm=27", 2014, 2, 2014, 2, u"2014/02/28", u"2014/03/27", true},
      {u"ScoreMonthDec=0\nEndOfScoreTerm=28", 2014, 2, 2014, 2, u"2014/02/01", u"2014/02/28", false},
      {u"ScoreMonthDec=0\nEndOfScoreTerm=28", 2016, 2, 2016, 2, u"2016/02/29", u"2016/03/28", true},
      {u"EndOfScoreTerm=30", 2014, 3, 2014, 2, u"2014/02/01", u"2014/02/28", false},
      {u"EndOfScoreTerm=31", 2014, 2, 2014, 1, u"2014/01/01", u"2014/01/31", false},
      {u"EndOfScoreTerm=29", 2014, 2, 2014, 1, u"2014/01/30", u"2014/02/27", true},
      {u"ScoreMonthDec=-13", 2014, 4, 2013, 3, u"2013/03/01", u"2013/03/31", true},
      {u"ScoreMonthDec=2", 2014, 11, 2015, 1, u"2015/01/01", u"2015/01/31", true},
  };
  for (const SalaryTermCase& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Ini).toStdString() + " " + std::to_string(c.Month));
    TSalaryTestFolder folder(u"[Salary]\n"_qs + QString::fromUtf16(c.Ini) + u"\n"_qs);
    TVesmarSalaryProject p;
    p.Year = c.Year;
    p.Month = c.Month;
    EXPECT_EQ(p.SetScoreTerm(), c.Result);
    EXPECT_EQ(p.ScoreYear, c.ScoreYear);
    EXPECT_EQ(p.ScoreMonth, c.ScoreMonth);
    EXPECT_EQ(DateToStr(p.ScoreStartDate), QString::fromUtf16(c.Start));
    EXPECT_EQ(DateToStr(p.ScoreEndDate), QString::fromUtf16(c.End));
  }
  TSalaryTestFolder folder;
  TVesmarSalaryProject p;
  p.ScoreYear = 2014;
  p.ScoreMonth = 13;
  EXPECT_FALSE(p.CalcScoreTerm());
}

TEST(SalaryProjectTest, ProjectCaptionsAndLookups) {
  TSalaryTestFolder folder(u"[General]\nTaxType=2\n"_qs);
  FixedClock clock(EncodeDateTime(2019, 10, 5, 10, 0, 0, 0));
  TVesmarSalaryProject p;
  EXPECT_EQ(p.Year, 2019);
  EXPECT_EQ(p.Month, 10);
  EXPECT_EQ(p.TaxRate, 0.10);
  EXPECT_EQ(p.InputTaxRate, 0.10);
  EXPECT_EQ(p.TaxType, Environment->TaxType);
  EXPECT_EQ(p.InputTaxType, p.TaxType);
  p.Year = 2013;
  p.Month = 12;
  EXPECT_EQ(p.GetProjectID(), 201312);
  p.Year = 2014;
  p.Month = 4;
  EXPECT_EQ(p.GetMonthText(), u"2014年4月"_qs);
  EXPECT_EQ(p.GetCaption(), u"2014年4月 の給与計算"_qs);
  p.SetScoreTerm();
  EXPECT_EQ(p.GetScoreMonthText(), u"2014年3月"_qs);

  auto staff = TStaff::NewWithID(42, QString());
  auto slip = std::make_unique<TQaSalarySlip>();
  slip->ID = u"42"_qs;
  TQaSalarySlip* raw = slip.get();
  p.Slips()->Add(std::move(slip));
  auto score = std::make_unique<TQaScore>();
  score->ID = u"42"_qs;
  TQaScore* rawScore = score.get();
  p.Scores()->Add(score.release());
  EXPECT_EQ(p.FindStaffSlip(staff.get()), raw);
  EXPECT_EQ(raw->Caption, u"2014年4月度給与明細書"_qs);
  EXPECT_EQ(p.FindStaffScore(staff.get()), rawScore);
  EXPECT_EQ(p.FindStaffSlip(nullptr), nullptr);
  EXPECT_EQ(p.FindStaffScore(nullptr), nullptr);
  auto other = TStaff::NewWithID(4, QString());
  EXPECT_EQ(p.FindStaffSlip(other.get()), nullptr);

  TVesmarSalaryLedger ledger;
  EXPECT_EQ(ledger.FindMonthSlip(2014, 4, false), nullptr);
  TQaSalarySlip* april = ledger.FindMonthSlip(2014, 4, true);
  ASSERT_NE(april, nullptr);
  EXPECT_EQ(april->ID, u"201404"_qs);
  EXPECT_EQ(ledger.FindMonthSlip(2014, 4, true), april);
  EXPECT_EQ(ledger.Slips()->Count(), 1);
}

TEST(SalaryProjectTest, CatalogueAndVariableNames) {
  {
    TSalaryTestFolder folder;
    EXPECT_EQ(SalaryVariableNames().Count(), 0);  // filled at start from the empty catalogue
    BuildSalaryScoreItems();
    ASSERT_EQ(SalaryScoreItems->Count(), 84);
    EXPECT_EQ(SalaryScoreItems->GetItem(0)->Caption, u"総客数"_qs);
    EXPECT_EQ(SalaryScoreItems->GetItem(83)->Caption, u"総再来率母数"_qs);
    EXPECT_EQ(SalaryScoreItems->FindByName(u"店長手当"_qs), nullptr);
    const struct {
      const char16_t* Caption;
      uint8_t Kind;
    } kinds[] = {{u"紹介客数", 0}, {u"技術売上", 1}, {u"技術AP回数", 0}, {u"新規再来率", 2}, {u"作業ポイント", 2},
                 {u"作業時間", 0}, {u"店舗スタッフ数", 0}, {u"勤務日数", 0}, {u"1H分配技術売上", 1},
                 {u"トリートメント比率", 2}, {u"目標客数", 0}, {u"店長店舗総生産性", 1}, {u"ランクID", 0}};
    for (const auto& k : kinds) {
      const TQaScoreItem* item = SalaryScoreItems->FindByName(QString::fromUtf16(k.Caption));
      ASSERT_NE(item, nullptr) << QString::fromUtf16(k.Caption).toStdString();
      EXPECT_EQ(item->Kind, k.Kind) << QString::fromUtf16(k.Caption).toStdString();
      EXPECT_EQ(item->Value, 0);
    }
    QString allKinds;
    for (const TQaScoreItem* item : *SalaryScoreItems) allKinds += QString::number(item->Kind);
    EXPECT_EQ(allKinds, u"000000111111110101222221011111100011111101111111001111222111011100110110122200000000"_qs);
    FillVariableNames();
    EXPECT_EQ(SalaryVariableNames().Count(), 84);
    EXPECT_EQ(SalaryVariableNames()[6], u"技術売上"_qs);
  }
  TSalaryTestFolder chain(u"[Salary]\nForNelva=1\n"_qs);
  auto cut = TVisitType::NewWithID(1, u"カット"_qs);
  VisitTypeList->AddItem(cut.get(), false);
  auto colour = TVisitType::NewWithID(2, u"カラー"_qs);
  VisitTypeList->AddItem(colour.get(), false);
  BuildSalaryScoreItems();
  VisitTypeList->SetOwnsObjects(false);
  VisitTypeList->Clear();
  VisitTypeList->SetOwnsObjects(true);
  ASSERT_EQ(SalaryScoreItems->Count(), 84 + 9 + 10);
  EXPECT_EQ(SalaryScoreItems->GetItem(84)->Caption, u"基本給"_qs);
  EXPECT_EQ(SalaryScoreItems->GetItem(92)->Caption, u"マネージャ手当"_qs);
  const char16_t* perVisit[] = {u"客数(カット)", u"技術売上(カット)", u"店販売上(カット)", u"総売上(カット)", u"指名売上(カット)"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SalaryScoreItems->GetItem(93 + i)->Caption, QString::fromUtf16(perVisit[i]));
  EXPECT_EQ(SalaryScoreItems->GetItem(93)->Kind, 0);
  EXPECT_EQ(SalaryScoreItems->GetItem(97)->Kind, 1);
  QString chainKinds;
  for (int i = 84; i < 93; ++i) chainKinds += QString::number(SalaryScoreItems->GetItem(i)->Kind);
  EXPECT_EQ(chainKinds, u"000000000"_qs);
  QString visitKinds;
  for (int i = 93; i < 98; ++i) visitKinds += QString::number(SalaryScoreItems->GetItem(i)->Kind);
  EXPECT_EQ(visitKinds, u"01111"_qs);
  EXPECT_EQ(SalaryScoreItems->GetItem(98)->Caption, u"客数(カラー)"_qs);
}

TEST(SalaryProjectTest, StaffOrderAndCopies) {
  TSalaryTestFolder folder;
  auto shop2 = TShop::NewWithID(2, u"二号店"_qs);
  auto shop10 = TShop::NewWithID(10, u"十号店"_qs);
  TSalaryStaffList list;
  const struct {
    int ID;
    TShop* Shop;
  } members[] = {{5, nullptr}, {3, shop10.get()}, {9, shop2.get()}, {1, shop10.get()}, {2, nullptr}};
  for (const auto& m : members) {
    auto s = TSalaryStaff::NewWithID(m.ID, QString());
    s->SetShop(m.Shop);
    list.Add(std::move(s));
  }
  QString order;
  SortSalaryStaffs(&list, false);
  for (const TSalaryStaff* s : list) order += QString::number(s->ID()) + u' ';
  EXPECT_EQ(order, u"9 1 3 2 5 "_qs);
  SortSalaryStaffs(&list, true);
  order.clear();
  for (const TSalaryStaff* s : list) order += QString::number(s->ID()) + u' ';
  EXPECT_EQ(order, u"5 2 3 1 9 "_qs);
  for (TSalaryStaff* s : list) s->SetShop(nullptr);

  TQaSalarySlip templ;
  auto staff = TSalaryStaff::NewWithID(7, QString());
  EXPECT_TRUE(staff->SalaryEnabled);
  staff->FamilyName = u"山田"_qs;
  staff->SalaryEnabled = false;
  staff->Template = &templ;
  staff->BaseSalary = Currency(250000);
  auto copy = TSalaryStaff::CreateFrom(staff.get());
  EXPECT_EQ(copy->ID(), 7);
  EXPECT_EQ(copy->FamilyName, u"山田"_qs);
  EXPECT_FALSE(copy->SalaryEnabled);
  EXPECT_EQ(copy->Template, &templ);
  EXPECT_EQ(copy->BaseSalary, Currency(250000));
  auto plain = TStaff::NewWithID(8, QString());
  plain->FamilyName = u"佐藤"_qs;
  auto fromPlain = TSalaryStaff::CreateFrom(plain.get());
  EXPECT_EQ(fromPlain->FamilyName, u"佐藤"_qs);
  EXPECT_TRUE(fromPlain->SalaryEnabled);
  TSalaryStaffList copies;
  copies.AddItem(staff.get(), true);
  EXPECT_EQ(static_cast<TSalaryStaff*>(copies.GetItem(0))->BaseSalary, Currency(250000));

  TQaSalarySlipList slips;
  for (int i = 0; i < 3; ++i) {
    auto s = std::make_unique<TQaSalarySlip>();
    s->Caption = QStringLiteral("体系%1").arg(i);
    s->Status = i == 1 ? 1 : 0;
    slips.Add(std::move(s));
  }
  TStringList strings;
  strings.Add(u"old"_qs);
  FillSlipStrings(&slips, &strings, false);
  EXPECT_EQ(strings.ToQStringList(), (QStringList{u"体系0"_qs, u"体系2"_qs}));
  EXPECT_EQ(strings.Objects(1), slips.GetItem(2));
  FillSlipStrings(&slips, &strings, true);
  EXPECT_EQ(strings.Count(), 3);
}

TEST(SalaryProjectTest, SlipGridInBothViews) {
  TSalaryTestFolder folder;
  TStringGrid grid;
  grid.SetRowCount(9);
  grid.SetColCount(7);
  grid.SetFixedCols(1);
  grid.SetCells(3, 7, u"残り"_qs);
  TQaSalarySlip empty;
  SalaryGrid::FillSlipGrid(&empty, &grid, false, false);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.FixedCols(), 0);
  EXPECT_EQ(grid.DefaultRowHeight(), 18);
  EXPECT_EQ(grid.Rows(0), (QStringList{QString(), u"項目"_qs, u"摘要"_qs, u"金額"_qs, u"備考"_qs}));
  EXPECT_EQ(grid.Rows(1).join(QString()), QString());
  EXPECT_EQ(grid.Objects(0, 1), nullptr);
  const int widths[] = {20, 140, 200, 64, 180};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(grid.ColWidths(c), widths[c]);

  TQaSalarySlip slip;
  auto add = [&](uint8_t type, const QString& caption, uint8_t valueType, double value, const QString& memo) {
    auto* row = new TQaSalaryRow();
    row->RowType = type;
    row->Caption = caption;
    row->ValueType = valueType;
    row->Value = Currency(value);
    row->Memo = memo;
    slip.Rows()->Add(row);
    return row;
  };
  add(srBlank, u"空"_qs, svManual, 0, QString());
  add(srHeading, u"支給"_qs, svManual, 0, QString());
  add(srAmount, u"基本給"_qs, svManual, 200000, u"月額"_qs);
  TQaSalaryRow* commission = add(srAmount, u"歩合"_qs, svAuto, 123456.7, u"1234567*0.1"_qs);
  commission->Expression()->Expression()->Symbols()->Add(TQaCalcSymbol::CreateFromText(u"技術売上"_qs));
  add(srTotal, u"総支給額"_qs, svManual, 323456.7, QString());

  SalaryGrid::FillSlipGrid(&slip, &grid, true, false);
  ASSERT_EQ(grid.RowCount(), 6);
  EXPECT_EQ(grid.Rows(1), (QStringList{QString(), u"( 空行 )"_qs, QString(), QString(), QString()}));
  EXPECT_EQ(grid.Rows(2), (QStringList{QString(), u"支給"_qs, u"見出し行"_qs, QString(), QString()}));
  EXPECT_EQ(grid.Rows(3), (QStringList{QString(), u"基本給"_qs, u"金額を手入力"_qs, u"手入力"_qs, u"月額"_qs}));
  EXPECT_EQ(grid.Rows(4), (QStringList{QString(), u"歩合"_qs, u"技術売上"_qs, u"自動計算"_qs, u"1234567*0.1"_qs}));
  EXPECT_EQ(grid.Rows(5), (QStringList{QString(), u"総支給額"_qs, u"合計を自動計算"_qs, u"合計値"_qs, QString()}));
  EXPECT_EQ(grid.Objects(0, 4), commission);

  SalaryGrid::FillSlipGrid(&slip, &grid, false, false);
  EXPECT_EQ(grid.Rows(1).join(u'|'), u"||||"_qs);
  EXPECT_EQ(grid.Rows(2), (QStringList{QString(), u"支給"_qs, QString(), QString(), QString()}));
  EXPECT_EQ(grid.Rows(3), (QStringList{QString(), u"基本給"_qs, QString(), u"200,000"_qs, u"月額"_qs}));
  EXPECT_EQ(grid.Rows(4), (QStringList{QString(), u"歩合"_qs, u"技術売上"_qs, u"123,457"_qs, u"1234567*0.1"_qs}));
  EXPECT_EQ(grid.Cells(3, 5), u"323,457"_qs);
  EXPECT_EQ(grid.RowHeights(4), 18);  // no parent: nothing measured

  // On a page: a detailed formula of several lines makes its row higher and its column wider.
  QWidget page;
  TStringGrid shown(&page);
  TQaSimpleRangeSelector s;
  s.ParamName = u"技術売上"_qs;
  auto* node = new TQaRangeNode();
  node->SetMin(100000);
  node->Expression()->Symbols()->Add(TQaCalcSymbol::CreateFromText(QString(40, u'長')));
  s.Ranges()->Add(node);
  commission->Expression()->SetSelector(&s);
  SalaryGrid::FillSlipGrid(&slip, &shown, false, true);
  EXPECT_TRUE(shown.Cells(2, 4).contains(u"\r\n"_qs));
  EXPECT_GT(shown.RowHeights(4), 18 + 4);
  EXPECT_GT(shown.ColWidths(2), 200);
  EXPECT_EQ(shown.ColWidths(4), 180);
  EXPECT_EQ(shown.RowHeights(3), 18);
  // A long remark of one line wraps in its column, which keeps its width.
  commission->Memo = QString(30, u'備');
  SalaryGrid::FillSlipGrid(&slip, &shown, false, true);
  EXPECT_EQ(shown.ColWidths(4), 180);
  // A remark of several lines widens its column to the longest line.
  commission->Memo = QString(30, u'備') + u"\r\n短い"_qs;
  SalaryGrid::FillSlipGrid(&slip, &shown, false, true);
  EXPECT_GT(shown.ColWidths(4), 180);
  // The template view keeps the short description, whatever the detailed flag.
  SalaryGrid::FillSlipGrid(&slip, &shown, true, true);
  EXPECT_EQ(shown.Cells(2, 4), u"「技術売上」について場合わけ"_qs);
}

}  // namespace
