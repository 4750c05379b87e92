// Today's No.1 bulletin over a real data folder: three shops, a closed day, a claim-only day;
// the grids, the No.1 shops, a slip saved after the first look, the settings dialog, the
// printed header and the CSV file of the shown grid.
#include "shopreports/sorbe/VesmarNo1OfTodayConfigFm.h"
#include "shopreports/sorbe/VesmarNo1OfTodayDm.h"
#include "shopreports/sorbe/VesmarNo1OfTodayFm.h"

#include "core/model/MenuClasses.h"
#include "database/DModuleUpgrade.h"
#include "platform/rtl/Cp932.h"
#include "shopreports/ShopReportFixture.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/VesmarPrinter.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>

namespace vesmar::test {
namespace {

TDateTime Day(int month, int day) { return EncodeDate(2024, month, day); }

class No1Bulletin : public ShopReportFixture {
 protected:
  void SetUp() override {
    ShopReportFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip_R.db", "D_Shop.db", "Target.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {3, 0});
    upgrade.RunAllUpgradeSteps();
    // 10 April: shop 1 has 5,000 + 1,000 and a claim of 2,000 (8,000 of technique), shop 2
    // the same 8,000 (a tie: shop 1 is further left) and more retail; shop 3 only a claim of
    // 9,000, so its day has no row. 3 April: one more slip of shop 1.
    AddSlip(1, 1, Day(4, 10), 5000, 1000, 1, 1, 3);
    AddSlip(1, 2, Day(4, 10), 1000, 0, 2, 2, 1, false, true);
    AddSlip(1, 3, Day(4, 10), 2000, 0, 2, 0, 0, true);
    AddSlip(2, 1, Day(4, 10), 8000, 1500, 2, 0, 2);
    AddSlip(3, 1, Day(4, 10), 9000, 0, 2, 0, 0, true);
    AddSlip(1, 4, Day(4, 3), 1000, 0, 2, 1, 0);
    // Shop 1's day records: closed on 7 April, weight 2 on the 10th, 1 on the other days;
    // shop 2 has none.
    for (int d = 1; d <= 30; ++d)
      Exec(QStringLiteral("INSERT INTO D_Shop (ShopID, \"Date\", IsHoliday, SalesWeight) VALUES (1, ?, ?, ?)"),
           {Day(4, d), d == 7 ? 1 : 0, d == 10 ? 2 : 1});
    // Shop 1's targets of April: 300 customers, technique 300,000, retail 30,000.
    AddTarget(1, 14, 300, 0);
    AddTarget(1, 11, 0, 300000);
    AddTarget(1, 12, 0, 30000);
  }
  void AddSlip(int shop, int slip, TDateTime date, int tech, int item, int customerType, int sex, int category,
               bool claim = false, bool shopCustomer = false) {
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", TechSalesWithoutTax, ItemSalesWithoutTax, "
                        "TotalSalesWithoutTax, CustomerTypeID, Sexuality, IsClaim, IsShopCustomer, LargeTechCategory_01, "
                        "LargeTechCategory_02, LargeTechCategory_03) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {shop, slip, date, tech, item, tech + item, customerType, sex, claim ? 1 : 0, shopCustomer ? 1 : 0,
          category == 1 ? 1 : 0, category == 2 ? 1 : 0, category == 3 ? 1 : 0});
  }
  void AddTarget(int shop, int item, int count, int money) {
    Exec(QStringLiteral("INSERT INTO Target (\"Year\", \"Month\", OwnerType, OwnerID, ItemID, Value_Integer, Value_Currency) "
                        "VALUES (2024, 4, 1, ?, ?, ?, ?)"),
         {shop, item, count, money});
  }
  TFormNo1OfToday* Open(TDateTime day) {
    TFormNo1OfToday* page = Keep(GetFormNo1OfToday());
    page->SetStartDate(day);
    return page;
  }
};

TEST_F(No1Bulletin, TheDayTableDropsClaimOnlyDaysAndCountsClaimSales) {
  GetDModuleNo1OfToday()->BuildDayTable(Day(4, 1), Day(4, 30));
  const auto rows = Db().SelectRows(QStringLiteral(
      "SELECT ShopID, CNT, TechSales, NormalCustomerCount, NotNewCount, FemaleCount, CutCount, ColorCount, PermCount, "
      "ShopCustomerCount FROM temp.\"~No1OfToday_01\" WHERE \"Date\" = ? ORDER BY ShopID"),
                                    {Day(4, 10)});
  ASSERT_EQ(rows.size(), 2u) << "shop 3's day of claims only has no row";
  const std::vector<int> shop1 = {1, 2, 8000, 1, 0, 1, 1, 0, 1, 1};
  for (size_t i = 0; i < shop1.size(); ++i) EXPECT_EQ(rows[0][i].toInt(), shop1[i]) << "column " << i;
  EXPECT_EQ(rows[1][5].toInt(), 0) << "sex code 2 is no woman";
  EXPECT_EQ(rows[1][9].toInt(), 0) << "no slip of the shop customer";
  // Large category 0 has a column of its own; shop customers are no new customers.
  Exec(QStringLiteral("UPDATE Slip_R SET LargeTechCategory_00 = 1 WHERE ShopID = 2"));
  AddSlip(2, 2, Day(4, 10), 100, 0, 1, 0, 0);
  AddSlip(2, 3, Day(4, 10), 100, 0, 1, 0, 0);
  AddSlip(2, 4, Day(4, 10), 100, 0, 1, 0, 0, false, true);
  Environment->No1OfToday.Cut_LargeCategoryID = 0;
  GetDModuleNo1OfToday()->BuildDayTable(Day(4, 1), Day(4, 30));
  const auto shop2 = Db().SelectRows(QStringLiteral(
      "SELECT CNT, NormalCustomerCount - NotNewCount, CutCount FROM temp.\"~No1OfToday_01\" WHERE ShopID = 2 AND \"Date\" = ?"),
                                     {Day(4, 10)});
  ASSERT_EQ(shop2.size(), 1u);
  EXPECT_EQ(shop2[0][0].toInt(), 4);
  EXPECT_EQ(shop2[0][1].toInt(), 2) << "two new customers; the shop customer's slip is none";
  EXPECT_EQ(shop2[0][2].toInt(), 1) << "large category 0";
  // A category whose column the slip table lacks counts nothing and breaks nothing.
  Environment->No1OfToday.Cut_LargeCategoryID = 77;
  GetDModuleNo1OfToday()->BuildDayTable(Day(4, 1), Day(4, 30));
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT SUM(CutCount) FROM temp.\"~No1OfToday_01\"")).toInt(), 0);
  // A two-digit category is its column in decimal.
  Exec(QStringLiteral("UPDATE Slip_R SET LargeTechCategory_10 = 1 WHERE ShopID = 2 AND SlipID = 1"));
  Environment->No1OfToday.Cut_LargeCategoryID = 10;
  GetDModuleNo1OfToday()->BuildDayTable(Day(4, 1), Day(4, 30));
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT SUM(CutCount) FROM temp.\"~No1OfToday_01\"")).toInt(), 1);
}

TEST_F(No1Bulletin, TheGridsAndTheNo1Shops) {
  TFormNo1OfToday* page = Open(Day(4, 10));
  EXPECT_TRUE(page->PanelOffice->isHidden());
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年4月10日(水)の本日のNo.1"));
  // Sales: the tie goes to shop 1; the claim-only shop shows nothing.
  EXPECT_EQ(page->TopTechShop, ShopList->FindByID(1));
  EXPECT_EQ(page->TopItemShop, ShopList->FindByID(2));
  EXPECT_EQ(page->LabelTopOfTechSales->text(), QStringLiteral("店1"));
  TStringGrid* sales = page->GridSales;
  EXPECT_EQ(sales->Cells(1, 4), QStringLiteral("8,000"));
  EXPECT_EQ(sales->Cells(3, 4), QString());
  // Shop 1's day weighs 2 of the 30 of its 29 open days: 300,000 × 2/30.
  EXPECT_EQ(sales->Cells(1, 3), QStringLiteral("20,000"));
  EXPECT_EQ(sales->Cells(1, 5), QStringLiteral("40.0%"));
  EXPECT_EQ(sales->Cells(2, 3), QStringLiteral("0")) << "shop 2 has no target";
  EXPECT_EQ(sales->Cells(2, 5), QString());
  // Customers: month to date in the first column of a shop, the day in the second; a name
  // without a blank is cut in half over the two.
  TStringGrid* customers = page->GridCustomerCount;
  EXPECT_EQ(customers->Cells(1, 1), QStringLiteral("店"));
  EXPECT_EQ(customers->Cells(2, 1), QStringLiteral("1"));
  EXPECT_EQ(customers->Cells(2, 2), QStringLiteral("本日"));
  EXPECT_EQ(customers->Cells(1, 3), QStringLiteral("300"));
  EXPECT_EQ(customers->Cells(2, 3), QStringLiteral("20"));
  EXPECT_EQ(customers->Cells(1, 4), QStringLiteral("3")) << "claims are no customers";
  EXPECT_EQ(customers->Cells(2, 4), QStringLiteral("2"));
  EXPECT_EQ(customers->Cells(2, 5), QStringLiteral("1")) << "new: not the shop customer, type 1";
  EXPECT_EQ(customers->Cells(1, 9), QStringLiteral("1")) << "men of the month: sex code 2 counts as no woman";
  EXPECT_EQ(customers->Cells(1, 10), QStringLiteral("33.3%"));
  // Running totals: 営業日数 leaves the closed day out.
  TStringGrid* total = page->GridTotal;
  EXPECT_EQ(total->Cells(1, 2), QStringLiteral("29"));
  EXPECT_EQ(total->Cells(2, 2), QStringLiteral("30"));
  EXPECT_EQ(total->Cells(1, 3), QStringLiteral("2"));
  EXPECT_EQ(total->Cells(1, 5), QStringLiteral("9,000"));
  EXPECT_EQ(total->Cells(2, 10), QStringLiteral("17,000"));
  EXPECT_EQ(total->Cells(5, 10), QStringLiteral("総合売上"));

  // The closed day: no day target, no ratio; a day without sales: no No.1.
  page->SetStartDate(Day(4, 7));
  EXPECT_EQ(page->GridSales->Cells(1, 3), QStringLiteral("0"));
  EXPECT_EQ(page->GridSales->Cells(1, 5), QString());
  EXPECT_EQ(page->TopTechShop, nullptr);
  EXPECT_EQ(page->LabelTopOfTechSales->text(), QStringLiteral("該当なし"));
  EXPECT_EQ(page->LabelTopOfItemSales->text(), QStringLiteral("該当なし"));

  // A slip saved after the first look of the month shows on the next load.
  AddSlip(3, 2, Day(4, 11), 20000, 0, 2, 0, 0);
  page->SetStartDate(Day(4, 11));
  EXPECT_EQ(page->TopTechShop, ShopList->FindByID(3));
}

TEST_F(No1Bulletin, CancelLeavesTheSettingsAndOkStoresThem) {
  auto cut = TVesmarLargeCategory::NewWithID(1, QStringLiteral("カット"));
  auto perm = TVesmarLargeCategory::NewWithID(5, QStringLiteral("ストレート"));
  TechLargeCategoryList->AddItem(cut.release(), false);
  TechLargeCategoryList->AddItem(perm.release(), false);
  const QString ini = Environment->EnvironmentFileName;
  SaveNo1OfTodayEnv(Environment->No1OfToday);
  QFile before(ini);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray bytes = before.readAll();
  before.close();
  const TNo1OfTodayEnv kept = Environment->No1OfToday;
  TNo1OfTodayConfigDlg* dlg = GetNo1OfTodayConfigDlg();
  const auto change = [](QDialog& d) {
    auto& c = static_cast<TNo1OfTodayConfigDlg&>(d);
    c.ComboPermLargeCategory->setCurrentIndex(1);
    c.ComboCutLargeCategoryChange(c.ComboPermLargeCategory, 3);
    c.ButtonBrowseTitleColorClick(1);
    c.CBoxStretch->click();
  };
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& d) {
    change(d);
    EXPECT_EQ(dlg->WorkingCopy().Perm_LargeCategoryID, 5);
    return int(mrCancel);
  }));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::Color, QStringLiteral("clRed")));
  EXPECT_FALSE(dlg->Execute());
  QFile after(ini);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), bytes) << "the INI file is untouched";
  EXPECT_EQ(Environment->No1OfToday.Perm_LargeCategoryID, kept.Perm_LargeCategoryID);
  EXPECT_EQ(Environment->No1OfToday.TitleColor, kept.TitleColor);

  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& d) {
    change(d);
    return int(mrOk);
  }));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::Color, QStringLiteral("clRed")));
  EXPECT_TRUE(dlg->Execute());
  EXPECT_EQ(Environment->No1OfToday.Perm_LargeCategoryID, 5);
  EXPECT_EQ(Environment->No1OfToday.StretchGraphic, !kept.StretchGraphic);
  const std::unique_ptr<TIniFile> stored = Environment->CreateIniFile();
  EXPECT_EQ(stored->ReadInteger(QStringLiteral("No1OfToday"), QStringLiteral("Perm_LargeCategoryID"), 0), 5);
  EXPECT_EQ(StringToColor(stored->ReadString(QStringLiteral("No1OfToday"), QStringLiteral("TitleColor"), QString())),
            StringToColor(QStringLiteral("clRed")));
  // A category the master does not have: no selection, the ID kept.
  Environment->No1OfToday.Cut_LargeCategoryID = 42;
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& d) {
    EXPECT_EQ(static_cast<TNo1OfTodayConfigDlg&>(d).ComboCutLargeCategory->currentIndex(), -1);
    return int(mrOk);
  }));
  EXPECT_TRUE(dlg->Execute());
  EXPECT_EQ(Environment->No1OfToday.Cut_LargeCategoryID, 42);
  delete dlg;
  TechLargeCategoryList->Clear();
}

// The printed cells take the screen's colours and alignment; the cells a text runs across
// (the title row, the second half of a split name, the section rows of the sales grid) are
// widened to the left.
// The settings dialog shows the picture file and its preview (none for a missing file), and
// each category list sets its own category.
TEST_F(No1Bulletin, TheSettingsDialogShowsThePictureAndTakesEachCategory) {
  for (auto [id, caption] : {std::pair{1, "カット"}, std::pair{2, "カラー"}, std::pair{5, "ストレート"}})
    TechLargeCategoryList->AddItem(TVesmarLargeCategory::NewWithID(id, QString::fromUtf8(caption)).release(), false);
  const QString picture = Folder.File(QStringLiteral("preview.png"));
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture));
  Environment->No1OfToday.GraphicFileName = picture;
  Environment->No1OfToday.Cut_LargeCategoryID = 1;
  Environment->No1OfToday.Color_LargeCategoryID = 2;
  Environment->No1OfToday.Perm_LargeCategoryID = 2;
  TNo1OfTodayConfigDlg* dlg = GetNo1OfTodayConfigDlg();
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& d) {
    auto& c = static_cast<TNo1OfTodayConfigDlg&>(d);
    EXPECT_EQ(c.LabelGraphicFile->text(), picture);
    EXPECT_FALSE(c.ImagePreview->pixmap().isNull()) << "the picture previewed";
    struct TPick {
      QComboBox* Box;
      int Cut, Color, Perm;
    } picks[] = {{c.ComboCutLargeCategory, 5, 2, 2}, {c.ComboColorLargeCategory, 5, 5, 2}, {c.ComboPermLargeCategory, 5, 5, 5}};
    for (const TPick& p : picks) {
      p.Box->setCurrentIndex(2);
      Q_EMIT p.Box->activated(2);
      EXPECT_EQ(c.WorkingCopy().Cut_LargeCategoryID, p.Cut) << p.Box->objectName().toStdString();
      EXPECT_EQ(c.WorkingCopy().Color_LargeCategoryID, p.Color) << p.Box->objectName().toStdString();
      EXPECT_EQ(c.WorkingCopy().Perm_LargeCategoryID, p.Perm) << p.Box->objectName().toStdString();
    }
    return int(mrCancel);
  }));
  EXPECT_FALSE(dlg->Execute());
  Environment->No1OfToday.GraphicFileName = Folder.File(QStringLiteral("missing.png"));
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& d) {
    EXPECT_TRUE(static_cast<TNo1OfTodayConfigDlg&>(d).ImagePreview->pixmap().isNull()) << "no file, no preview";
    return int(mrCancel);
  }));
  EXPECT_FALSE(dlg->Execute());
  delete dlg;
  TechLargeCategoryList->Clear();
}

TEST_F(No1Bulletin, PrintedCellStyles) {
  TFormNo1OfToday* page = Open(Day(4, 10));
  struct TCase {
    int Kind, Col, Row;
    TColor Color;
    int Align;
    bool Widened;
  } cases[] = {
      {0, 0, 0, clGridHighlight, 0, false},   {0, 2, 0, clGridHighlight, 0, true},
      {0, 1, 1, clGridHeaderLight, 2, false}, {0, 2, 1, clGridHeaderLight, 0, true},
      {0, 1, 2, clGridFixed, 1, false},       {0, 0, 4, clGridRowLabel, 0, false},
      {0, 1, 4, clWhite, 2, false},           {1, 1, 1, clGridHeaderLight, 1, false},
      {1, 1, 2, clGridHighlight, 0, true},    {1, 2, 6, clGridHighlight, 0, true},
      {1, 1, 4, clWhite, 2, false},           {1, 0, 7, clGridRowLabel, 0, false},
      {2, 1, 1, clGridHeaderLight, 1, false}, {2, 1, 10, clGridHighlight, 0, false},
      {2, 3, 10, clGridHighlight, 0, false},  {2, 5, 10, clGridHighlight, 0, false},
      {2, 4, 10, clWhite, 2, false},          {2, 0, 10, clGridRowLabel, 0, false},
      {2, 2, 5, clWhite, 2, false},
  };
  TStringGrid* grids[] = {page->GridCustomerCount, page->GridSales, page->GridTotal};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "grid " << c.Kind << " cell " << c.Col << "," << c.Row);
    TCellParam param;
    param.Rect = QRect(10, 0, 20, 10);
    TFormNo1OfToday::PrintCellStyle(grids[c.Kind], c.Kind, c.Col, c.Row, param);
    EXPECT_EQ(param.Color, c.Color);
    EXPECT_EQ(param.HorzAlign, c.Align);
    EXPECT_EQ(param.Rect.left(), c.Widened ? 8 : 10);
  }
}

// A No.1 box: the caption in the top third inset by 8, the shop's name (or "該当なし") in
// the shop colour below it, both inside the box; in a narrow box the caption fills the width.
TEST_F(No1Bulletin, TheNo1BoxKeepsItsTextsInside) {
  TFormNo1OfToday* page = Open(Day(4, 10));
  struct TBox {
    QRect Caption, Name;
  };
  const auto paint = [&](int width) {
    const QRect box(0, 0, width, 150);
    QImage image(box.size(), QImage::Format_RGB32), outline(box.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    outline.fill(Qt::white);
    {
      QPainter canvas(&image);
      page->DrawNo1Box(canvas, QStringLiteral("技術売上No.1"), nullptr, box);
      QPainter lines(&outline);  // the outline alone, to tell the texts from it
      lines.setPen(QPen(Qt::black, 2));
      lines.drawRoundedRect(box, 16, 16);
    }
    const auto onOutline = [&](int x, int y) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (outline.rect().contains(x + dx, y + dy) && qGray(outline.pixel(x + dx, y + dy)) < 250) return true;
      return false;
    };
    TBox found;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        if (onOutline(x, y)) continue;
        const QColor c = image.pixelColor(x, y);
        if (c.blue() > 150 && c.red() < 100 && c.green() < 100) found.Name |= QRect(x, y, 1, 1);
        else if (c.red() < 100 && c.green() < 100 && c.blue() < 100) found.Caption |= QRect(x, y, 1, 1);
      }
    return found;
  };
  for (const int width : {300, 150}) {
    SCOPED_TRACE(width);
    const TBox b = paint(width);
    ASSERT_FALSE(b.Caption.isEmpty());
    ASSERT_FALSE(b.Name.isEmpty()) << "該当なし in the shop colour";
    EXPECT_GE(b.Caption.top(), 8);
    EXPECT_LE(b.Caption.bottom(), 50 - 8);
    EXPECT_GE(b.Caption.left(), 8);
    EXPECT_LE(b.Caption.right(), width - 8);
    EXPECT_GE(b.Name.top(), 50);
    EXPECT_LE(b.Name.bottom(), 150 - 8);
    EXPECT_GE(b.Name.left(), 8);
    EXPECT_LE(b.Name.right(), width - 8);
    if (width == 150) {
      EXPECT_LE(b.Caption.left(), 14) << "the caption fills the narrow box's width";
      EXPECT_GE(b.Caption.right(), width - 14);
    }
  }
}

TEST_F(No1Bulletin, PictureFitting) {
  struct TCase {
    const char* Name;
    QSize Picture, Box;
    bool Stretch;
    QSize Expected;
  } cases[] = {
      {"a small wide picture grows to the width", {40, 10}, {200, 100}, true, {200, 50}},
      {"a small tall picture grows to the height", {10, 40}, {200, 100}, true, {25, 100}},
      {"a large picture shrinks", {800, 800}, {200, 100}, true, {100, 100}},
      {"without stretch its own size", {40, 10}, {200, 100}, false, {40, 10}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TFormNo1OfToday::FittedPictureSize(c.Picture, c.Box, c.Stretch), c.Expected) << c.Name;
}

TEST_F(No1Bulletin, ThePrintedBulletinAndTheCsvFile) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  TFormNo1OfToday* page = Open(Day(4, 10));
  // A picture of one colour, small, so its grown area can be found on the page.
  const QString picture = Folder.File(QStringLiteral("no1.png"));
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(QColor(0, 200, 0));
  ASSERT_TRUE(image.save(picture));
  Environment->No1OfToday.GraphicFileName = picture;
  const QString pdf = Folder.File(QStringLiteral("no1.pdf"));
  const auto print = [&] {
    VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
    VesmarPrinterDevice().setOutputFileName(pdf);
    Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
      auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
    page->ButtonPrintClick();
    VesmarPrinterDevice().setOutputFileName(QString());
    VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  };
  // The picture as the PDF holds it: its bitmap's pixels and the share of the page's width it
  // is drawn on (pdfimages gives the bitmap's size and its resolution on the page).
  struct TPicture {
    int Width = 0, Height = 0;
    double PageShare = 0;
  };
  const auto printedPicture = [&] {
    TPicture found;
    const QString info = QString::fromUtf8(RunProgram(QStringLiteral("pdfinfo"), {pdf}).Out);
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x")).match(info);
    for (const QString& line : QString::fromUtf8(RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).Out)
                                   .split(u'\n')) {
      const QStringList f = line.simplified().split(u' ');
      if (f.size() < 14 || f[0] != QStringLiteral("1") || f[2] != QStringLiteral("image")) continue;
      found.Width = f[3].toInt();
      found.Height = f[4].toInt();
      if (size.hasMatch() && f[12].toDouble() > 0)
        found.PageShare = found.Width * 72.0 / f[12].toDouble() / size.captured(1).toDouble();
    }
    return found;
  };
  // Without StretchGraphic the small picture keeps its size; with it, it is resampled to fill
  // the middle third of the header, keeping its proportions.
  Environment->No1OfToday.StretchGraphic = false;
  print();
  const TPicture own = printedPicture();
  EXPECT_EQ(own.Width, 20);
  EXPECT_EQ(own.Height, 10);
  Environment->No1OfToday.StretchGraphic = true;
  print();
  const TPicture grown = printedPicture();
  EXPECT_GT(grown.Width, 100);
  EXPECT_NEAR(double(grown.Width) / std::max(1, grown.Height), 2.0, 0.05) << "the picture's 2:1 kept";
  EXPECT_NEAR(grown.PageShare, 1.0 / 3, 0.03) << "the width of the middle third";
  // The header keeps to the page's top quarter: beside the grids, below it, the page is blank.
  {
    const QString prefix = Folder.File(QStringLiteral("no1page"));
    RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-gray"),
                                            QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    const QImage image(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    int dark = 0;
    for (int y = image.height() * 31 / 100; y < image.height() * 55 / 100; ++y)
      for (int x = image.width() * 80 / 100; x < image.width() * 97 / 100; ++x)
        if (qGray(image.pixel(x, y)) < 200) ++dark;
    EXPECT_EQ(dark, 0);
    int header = 0;
    for (int y = 0; y < image.height() / 4; ++y)
      for (int x = image.width() * 80 / 100; x < image.width() * 97 / 100; ++x)
        if (qGray(image.pixel(x, y)) < 200) ++header;
    EXPECT_GT(header, 0) << "the right box is drawn in the header";
  }
  const QString text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
  for (const QString& part : {QStringLiteral("2024年04月10日（水）"), QStringLiteral("本日のNO.1 !"),
                              QStringLiteral("技術売上No.1"), QStringLiteral("店販売上No.1"), QStringLiteral("店1"),
                              QStringLiteral("店2")})
    EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();

  // The export of the customer-count tab: its name and that grid alone.
  page->PageMain->setCurrentIndex(0);
  EXPECT_TRUE(page->GetExportFileName().endsWith(QStringLiteral("-動員集計結果.csv")));
  const QString csv = Folder.File(QStringLiteral("no1.csv"));
  page->ExportCSV(csv);
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString written = FromCp932(file.readAll());
  EXPECT_TRUE(written.startsWith(QStringLiteral("動員集計結果"))) << written.toStdString();
  EXPECT_TRUE(written.contains(QStringLiteral("比率合計")));
  EXPECT_FALSE(written.contains(QStringLiteral("技術売上結果")));
}

}  // namespace
}  // namespace vesmar::test
