// Store barcodes: check digits, the parser with its messages, and barcode sheets printed
// to PDF and read back with poppler (and the barcodes on them with zbarimg).
#include "ui/barcode/StoreBarcode.h"

#include "support/TestSupport.h"

#include <QPrinter>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// Checks store barcodes from the digits up to the printed page. The first tests compute check
// digits and split 13-digit codes into kind, category and ID, or expect the matching exception.
// The BarcodePrint tests then print to a PDF between BeginBarcodePrint and EndBarcodePrint, and
// only after the end do they read the file back through external programs. Expected codes are
// built with AddJanCheckDigit, so the printing tests rely on the check digits tested here.
TEST(StoreBarcode, CheckDigits) {
  struct Row {
    QString Body;
    int Check;
  };
  // Digits in even places count three times. 210000001234 gives 6 + 3 x 7 = 27, so 3 is missing to
  // the next ten; 250100000000 gives 2 + 3 x 6 = 20, where the check must be 0 and not 10.
  for (const Row& r : {Row{"490123456789", 4}, Row{"210000001234", 3}, Row{"250100000000", 0},
                       Row{"250100000001", 7}, Row{"200000000000", 8}, Row{"000000000000", 0}}) {
    EXPECT_EQ(CalcJanCheckDigit(r.Body), r.Check) << r.Body.toStdString();
    EXPECT_EQ(AddJanCheckDigit(r.Body), r.Body + QChar(u'0' + r.Check));
  }
  for (const QString& bad : {QStringLiteral("49012345678"), QStringLiteral("4901234567894"), QString()}) {
    try {
      CalcJanCheckDigit(bad);
      ADD_FAILURE() << "accepted " << bad.toStdString();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("コードの長さが不正です"));
    }
  }
  EXPECT_THROW(CalcJanCheckDigit(QStringLiteral("49012345678X")), EConvertError);
  EXPECT_THROW(AddJanCheckDigit(QStringLiteral("4901 2345678")), EConvertError);
}

TEST(StoreBarcode, ParseEveryKind) {
  struct Row {
    QString Body;
    int Kind, Category;
    QString ID;
  };
  // Kinds 20, 21, 45 and 49 have no category: it is reported as 0 and all ten digits after the
  // kind are the ID. Kinds 22 to 27 use two of them for the category, so 269900000000 is kind 26,
  // category 99 and an ID of eight zeros. The ID stays text and keeps its leading zeros.
  const std::vector<Row> rows = {
      {"200000000123", 20, 0, "0000000123"}, {"210000004567", 21, 0, "0000004567"},
      {"451234567890", 45, 0, "1234567890"}, {"490123456789", 49, 0, "0123456789"},
      {"220112345678", 22, 1, "12345678"},   {"230200000001", 23, 2, "00000001"},
      {"240300000002", 24, 3, "00000002"},   {"250300000042", 25, 3, "00000042"},
      {"250100000001", 25, 1, "00000001"},   {"269900000000", 26, 99, "00000000"},
      {"270499999999", 27, 4, "99999999"},
  };
  for (const Row& r : rows) {
    // No valid code gives -1, so a result the parser failed to set would show.
    int kind = -1, category = -1;
    QString id;
    EXPECT_TRUE(ParseStoreBarcode(AddJanCheckDigit(r.Body), kind, category, id));
    EXPECT_EQ(kind, r.Kind) << r.Body.toStdString();
    EXPECT_EQ(category, r.Category) << r.Body.toStdString();
    EXPECT_EQ(id, r.ID) << r.Body.toStdString();
  }
}

TEST(StoreBarcode, ParseRefusesBadCodes) {
  struct Row {
    const char* Name;
    QString Code;
    QString Message;  // empty: the conversion error of a non-digit
  };
  const QString length = QStringLiteral("コードの長さが不正です");
  const QString check = QStringLiteral("チェックディジットが不正です");
  const QString unknown = QStringLiteral("不明なコードです");
  // A letter is reported by its place: as the check digit it is just a wrong check digit, in the
  // body it is a conversion error. The unknown kinds carry a correct check digit, so that only the
  // kind can be at fault.
  const std::vector<Row> rows = {
      {"12 digits", "210000001234", length},
      {"14 digits", "21000000123430", length},
      {"empty", "", length},
      {"check off by one", "2100000012344", check},
      {"check is a letter", "210000001234X", check},
      {"kind 28", AddJanCheckDigit("280000001234"), unknown},
      {"kind 19", AddJanCheckDigit("190000001234"), unknown},
      {"kind 46", AddJanCheckDigit("460000001234"), unknown},
      {"letter in the body", "21000A0012343", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    int kind, category;
    QString id;
    try {
      ParseStoreBarcode(r.Code, kind, category, id);
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError&) {
      EXPECT_TRUE(r.Message.isEmpty()) << "conversion error instead of " << r.Message.toStdString();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message().toStdString(), r.Message.toStdString());
      // The handler also takes derived exceptions, so the class name is compared to make sure it
      // is a plain Exception.
      EXPECT_EQ(e.ClassName(), QStringLiteral("Exception"));
    }
  }
}

// ---- printing --------------------------------------------------------------------------

class BarcodePrint : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing poppler gives one
    // clear message.
    ASSERT_TRUE(HasProgram(QStringLiteral("pdfinfo"))) << "scripts/setup.sh installs poppler-utils";
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setResolution(300);
    Printer.setOutputFileName(Pdf);
  }
  int Pages() {
    const ProcessResult r = RunProgram(QStringLiteral("pdfinfo"), {Pdf});
    for (const QString& line : QString::fromUtf8(r.Out).split(u'\n'))
      if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    // No page count was found, for instance because the file is missing or can't be read; -1
    // matches no expected count.
    return -1;
  }
  QString Info() { return QString::fromUtf8(RunProgram(QStringLiteral("pdfinfo"), {Pdf}).Out); }
  QString PageText(int page) {
    const QString n = QString::number(page);
    // simplified() turns line breaks and the layout's runs of blanks into single spaces, so a page
    // can be compared as one line.
    return QString::fromUtf8(
               RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                                                        QStringLiteral("-layout"), Pdf, QStringLiteral("-")})
                   .Out)
        .simplified();
  }
  // The barcodes zbarimg finds on a page rendered at the printer's resolution.
  QString PageBarcodes(int page) {
    const QString n = QString::number(page);
    const QString base = Tmp.File(QStringLiteral("page") + n);
    // With -singlefile the image is named after the base alone, without a page number added, so
    // the name passed to zbarimg below is known.
    RunProgram(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                QStringLiteral("-singlefile"), QStringLiteral("-png"), QStringLiteral("-gray"), Pdf, base});
    return QString::fromUtf8(
               RunProgram(QStringLiteral("zbarimg"), {QStringLiteral("-q"), base + QStringLiteral(".png")})
                   .Out)
        .trimmed();
  }

  TempFolder Tmp;
  // Built from Tmp, which therefore has to be declared before it: members are initialized in the
  // order of declaration.
  QString Pdf = Tmp.File(QStringLiteral("barcodes.pdf"));
  QPrinter Printer{QPrinter::HighResolution};
};

std::unique_ptr<TVesmarMenuItem> Menu(int itemType, int id, const QString& caption, int price,
                                      const QString& memo) {
  auto menu = TVesmarMenuItem::NewWithKind(itemType);
  menu->SetID(id);
  menu->SetCaption(caption);
  menu->Price = Currency(price);
  menu->Memo = memo;
  // Comes after SetID because the barcode carries the ID: item type 0 with ID 12 gives
  // 200000000012 plus its check digit, and type 1 begins with 21.
  menu->MakeBarcode();
  return menu;
}

TEST_F(BarcodePrint, OnePagePerMenuRecord) {
  std::vector<std::unique_ptr<TVesmarMenuItem>> menus;
  menus.push_back(Menu(0, 12, QStringLiteral("カット"), 4200, QStringLiteral("シャンプー込み")));
  menus.push_back(Menu(1, 345, QStringLiteral("トリートメント"), 1200, QStringLiteral("ホームケア")));
  menus.push_back(Menu(1, 7, QStringLiteral("ヘッドスパ"), 3000, QStringLiteral("未登録")));
  // Replaces the generated code with one of the wrong length, to get a record whose barcode can't
  // be drawn.
  menus[2]->Barcode = QStringLiteral("12345");
  ASSERT_EQ(menus[0]->Barcode, AddJanCheckDigit(QStringLiteral("200000000012")));
  ASSERT_EQ(menus[1]->Barcode, AddJanCheckDigit(QStringLiteral("210000000345")));
  BeginBarcodePrint(&Printer);
  // An ASSERT, since the next lines dereference the image; it exists only between begin and end.
  ASSERT_TRUE(BarcodePrintImage());
  EXPECT_EQ(BarcodePrintImage()->BarHeight(), 52);
  EXPECT_EQ(BarcodePrintImage()->Scale(), 2);
  EXPECT_TRUE(PrintMenuBarcode(*menus[0]));
  EXPECT_TRUE(PrintMenuBarcode(*menus[1]));
  EXPECT_FALSE(PrintMenuBarcode(*menus[2]));  // no 13-digit code: caption and price only
  // Ends the job, so that the PDF is complete before the programs below read it.
  EndBarcodePrint();
  EXPECT_EQ(BarcodePrintImage(), nullptr);

  // The record without a barcode has its page as well: false tells that no barcode was drawn, not
  // that nothing was printed.
  EXPECT_EQ(Pages(), 3);
  EXPECT_TRUE(Info().contains(QStringLiteral("バーコード"))) << Info().toStdString();
  EXPECT_EQ(PageText(1), QStringLiteral("カット ¥4,200 シャンプー込み"));
  EXPECT_EQ(PageText(2), QStringLiteral("トリートメント ¥1,200 ホームケア"));
  EXPECT_EQ(PageText(3), QStringLiteral("ヘッドスパ ¥3,000 未登録"));
  EXPECT_EQ(PageBarcodes(1), QStringLiteral("EAN-13:") + menus[0]->Barcode);
  EXPECT_EQ(PageBarcodes(2), QStringLiteral("EAN-13:") + menus[1]->Barcode);
  EXPECT_EQ(PageBarcodes(3), QString());  // the previous record's barcode is not repeated
}

TEST_F(BarcodePrint, SexBarcodesAndAttributeRecords) {
  auto office = TNumberedObject::NewWithID(3, QStringLiteral("会社員"));
  auto broken = TNumberedObject::NewWithID(-1, QStringLiteral("不正"));
  BeginBarcodePrint(&Printer);
  // Prints two pages in one call, kind 25 and category 1 with the IDs 0 and 1; the two records
  // after it bring the total to four.
  EXPECT_TRUE(PrintSexBarcodes());
  // The first argument becomes the category: 3 with ID 3 gives 250300000003 before the check
  // digit.
  EXPECT_TRUE(PrintObjectBarcode(3, *office));
  EXPECT_FALSE(PrintObjectBarcode(3, *broken));  // a negative ID has no code
  EndBarcodePrint();

  EXPECT_EQ(Pages(), 4);
  EXPECT_EQ(PageText(1), QStringLiteral("男性"));
  EXPECT_EQ(PageText(2), QStringLiteral("女性"));
  EXPECT_EQ(PageText(3), QStringLiteral("会社員"));
  EXPECT_EQ(PageText(4), QStringLiteral("不正"));
  EXPECT_EQ(PageBarcodes(1), QStringLiteral("EAN-13:2501000000000"));
  EXPECT_EQ(PageBarcodes(2), QStringLiteral("EAN-13:2501000000017"));
  EXPECT_EQ(PageBarcodes(3), QStringLiteral("EAN-13:") + AddJanCheckDigit("250300000003"));
  EXPECT_EQ(PageBarcodes(4), QString());
}

TEST_F(BarcodePrint, PrintingOutsideAJobIsRefused) {
  EXPECT_THROW(PrintSexBarcodes(), Exception);
  BeginBarcodePrint(&Printer);
  // The refused second begin must leave the first job usable, as the end and the page count after
  // it show.
  EXPECT_THROW(BeginBarcodePrint(&Printer), Exception);  // one job at a time
  EndBarcodePrint();
  EXPECT_EQ(Pages(), 1);  // an empty job still makes a valid one-page file
}

}  // namespace
