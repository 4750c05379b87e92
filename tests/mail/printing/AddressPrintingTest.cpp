// Address labels and post cards printed to PDF and read back with poppler, and the settings
// dialog of their layout, on a real data folder with the postal-code table.
#include "../../customers/data/CustomerFolder.h"

#include "core/model/AddressClasses.h"
#include "core/settings/PrintLabelEnvs.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/postal/PostNoDm.h"
#include "mail/printing/LightRepPost.h"
#include "ui/controls/XvButton.h"
#include "mail/printing/VesmarDMPostCardPrintFm.h"
#include "mail/printing/VesmarLabelPrintFm.h"
#include "mail/printing/VesmarPrintLabelConfigFm.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPageSize>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vesmar::test {
namespace {

// The path hangs on the VESMAR_SOURCE_DIR environment variable. When it is unset,
// qEnvironmentVariable gives an empty string and the path starts at the file system's root, so the
// postal table is looked for in the wrong place.
QString PostalFixture() {
  return qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/customers/postal/fixtures/KEN_ALL_SAMPLE.CSV");
}

// The forms take the raw pointer of this printer, so the caller keeps the unique_ptr alive for as
// long as the form that prints on it.
std::unique_ptr<QPrinter> PdfPrinter(const QString& fileName) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(fileName);
  return printer;
}

// The -layout switch keeps text at its place across the line, so labels standing side by side
// share a text line and a column can be compared from one line to the next. The final "-" sends
// the text to standard output, where Out picks it up.
QString PdfText(const QString& file) {
  return QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}).Out);
}
// simplified() squeezes runs of blanks and line ends into one blank, so the tests can look for
// "Pages: 1 " as plain text. The blank after the number matters: without it "Pages: 1" would also
// match 10 or 17 pages.
QString PdfInfo(const QString& file) {
  return QString::fromUtf8(RunProgram(QStringLiteral("pdfinfo"), {file}).Out).simplified();
}

// The words of the PDF with their boxes (points from the top-left corner), page by page.
struct TWord {
  QString Text;
  // XMin and YMin have no default, so a TWord has to be built with a value for both, as PdfWords
  // does from the captured attributes.
  double XMin, YMin, XMax = 0, YMax = 0;
  // Counted from 0, in the order of the pages in the file.
  int Page = 0;
};
// Runs through pdftotext's bounding-box output once, in document order, so the page a word belongs
// to is the last page tag passed before it. Text is taken as it stands in the markup; entities
// such as &amp; are not turned back.
QList<TWord> PdfWords(const QString& file) {
  const QString html =
      QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}).Out);
  // Two alternatives: a bare page tag, which fills no group, or a whole word element with its box
  // in groups 1 to 4 and its text in group 5.
  static const QRegularExpression word(QStringLiteral(
      "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
  QList<TWord> words;
  // Starts one below the first page because the page tag comes before its words: the first tag
  // makes it 0.
  int page = -1;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith(QStringLiteral("<page"))) {
      ++page;
      continue;
    }
    words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                     m.captured(4).toDouble(), page});
  }
  return words;
}

// Shared ground for the label and post card tests: a data folder, a temporary folder for the PDF
// files, and the customers to print. Members are destroyed in reverse order, so List goes first,
// then the customers it points to, and the data folder last.
class AddressPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table has to be in place before a test asks for a customer without a stored address
    // code, since such a code is worked out from it.
    GetDModulePostNo()->ImportPostNo(PostalFixture(), false);
    // 3 by 8 gives 24 cells a sheet, the number behind the page counts and blank cells expected
    // below. Tests that need another sheet change the layout after this.
    Layout().ColCount = 3;
    Layout().RowCount = 8;
    Layout().MarginLeft_MM = Layout().MarginRight_MM = 8;
    Layout().MarginTop_MM = Layout().MarginBottom_MM = 10;
    Layout().LabelMargin_H_MM = 3;
    Layout().LabelMargin_V_MM = 3;
    Layout().PrintState = true;
    Layout().PrintCustomerID = true;
    Layout().PostCardTopMargin = 60;
    Layout().PostCardLeftMargin = 10;
    // The customers belong to the unique_ptrs in Customers. A list that owned them too would
    // delete them a second time.
    List.SetOwnsObjects(false);
  }
  // Asks Environment anew at each call instead of keeping the reference, so it follows when a
  // settings test puts another layout in use.
  static TPrintLabelEnv& Layout() { return *Environment->GetPrintLabelEnv(); }

  // Builds a customer, keeps it in Customers and enters it in List, in printing order. The
  // returned pointer stays good as more are added: when the vector grows it moves the unique_ptrs,
  // not the customers. Without a code argument the address code is left a null string, which
  // stands for "none stored".
  TCustomer* Add(int id, const QString& family, const QString& post1, const QString& post2, const QString& a1,
                 const QString& a2, const QString& code = QString()) {
    Customers.push_back(CustomerFolderCustomer(1, id, family));
    TCustomer* c = Customers.back().get();
    c->Address()->SetPostNo1(post1);
    c->Address()->SetPostNo2(post2);
    c->Address()->SetAddress1(a1);
    c->Address()->SetAddress2(a2);
    c->Address()->AddressBarcode = code;
    List.Add(c);
    return c;
  }
  // Gives IDs 101 to 107 and post numbers 530-0001 to 530-0007, so each label can be told by its
  // post number. The stored codes follow the same pattern: for i = 1 it is 5300001-1-1.
  void AddSeven() {
    for (int i = 1; i <= 7; ++i)
      Add(100 + i, QStringLiteral("顧客%1").arg(i), QStringLiteral("530"), QStringLiteral("000%1").arg(i),
          QStringLiteral("大阪府大阪市北区"), QStringLiteral("梅田%1-1").arg(i), QStringLiteral("530000%1-1-1").arg(i));
  }

  TCustomerFolder Folder;
  TempFolder Tmp;
  std::vector<std::unique_ptr<TCustomer>> Customers;
  TCustomerList List;
};

TEST_F(AddressPrinting, SevenCustomersOnAThreeByEightSheetPrintOnePage) {
  AddSeven();
  auto printer = PdfPrinter(Tmp.File(QStringLiteral("labels.pdf")));
  TFormLabelPrint form(printer.get());
  form.Init();
  form.SetCustomerList(&List);
  form.FitPreviewImage();
  form.MakePages();
  // Seven customers in 24 cells need one page. The tags are looked at before Print, because the
  // mark must come from the finished job and not from laying out the pages.
  EXPECT_EQ(form.LightRep1.PageCount(), 1);
  for (TCustomer* c : List) EXPECT_EQ(c->Tag, 0) << "making pages marks nobody";
  form.Print();
  EXPECT_TRUE(PdfInfo(Tmp.File(QStringLiteral("labels.pdf"))).contains(QStringLiteral("Pages: 1 ")));
  const QString text = PdfText(Tmp.File(QStringLiteral("labels.pdf")));
  for (int i = 1; i <= 7; ++i) {
    EXPECT_TRUE(text.contains(QStringLiteral("顧客%1 花子 様").arg(i))) << i;
    EXPECT_TRUE(text.contains(QStringLiteral("〒530-000%1").arg(i))) << i;
    // The ID is printed as ten digits after "001-". For i = 1 the pattern gives 001-00000001
    // followed by 01, that is 001-0000000101, customer 101.
    EXPECT_TRUE(text.contains(QStringLiteral("001-00000001%1").arg(i, 2, 10, QChar(u'0')))) << i;
  }
  EXPECT_EQ(text.count(QStringLiteral("様")), 7) << "17 blank cells";
  EXPECT_TRUE(text.contains(QStringLiteral("大阪府大阪市北区")));
  for (TCustomer* c : List) EXPECT_EQ(c->Tag, 1) << "marked once the job ended";
  // Three columns share the A4 width inside the 8 mm margins: 194 / 3 mm from one to the next.
  double first = -1, second = -1;
  // pdftotext measures in points, 72 to the inch, so a factor of 25.4 / 72 gives millimetres. The
  // second customer is found one column to the right of the first, which shows that cells are
  // filled along the row.
  for (const TWord& w : PdfWords(Tmp.File(QStringLiteral("labels.pdf")))) {
    if (w.Text.startsWith(QStringLiteral("〒530-0001"))) first = w.XMin * 25.4 / 72;
    if (w.Text.startsWith(QStringLiteral("〒530-0002"))) second = w.XMin * 25.4 / 72;
  }
  // Both start at -1, so a first label that was not found stops the test here before a distance is
  // worked out from it.
  ASSERT_GE(first, 0);
  EXPECT_NEAR(second - first, 194.0 / 3, 0.5);
  EXPECT_EQ(form.ImagePreview->size(), QSize(form.LightRep1.Width, form.LightRep1.Height)) << "the preview: the page's size";

  // Eight more make a second page; a preview marks nobody.
  for (TCustomer* c : List) c->Tag = 0;
  // i runs from 8 to 25, so 18 customers join the seven: 25 in all, one more than the 24 cells of
  // a sheet, which is just enough for a second page.
  for (int i = 8; i <= 25; ++i)
    Add(100 + i, QStringLiteral("顧客%1").arg(i), QStringLiteral("530"), QStringLiteral("0001"),
        QStringLiteral("大阪府大阪市北区"), QStringLiteral("梅田1-1"));
  form.SetCustomerList(&List);
  TScriptedDialogs dialogs;
  // Preview opens a form and would wait for a user. The scripted answer closes it with Cancel; it
  // has to be pushed before Preview is called.
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  form.Preview();
  EXPECT_EQ(form.PageCount, 2);
  for (TCustomer* c : List) EXPECT_EQ(c->Tag, 0);
}

TEST_F(AddressPrinting, PrefectureLeftOutLineBreaksAtBlanksAndHiddenDetails) {
  // The first address has its prefecture and a blank in one field, the second has the blank in its
  // second field, so leaving out the prefecture and wrapping are tried on both fields and on two
  // prefectures.
  TCustomer* first = Add(1, QStringLiteral("山田"), QStringLiteral("530"), QStringLiteral("0001"), QStringLiteral("大阪府大阪市北区 梅田1-1"),
      QStringLiteral(""));
  Add(2, QStringLiteral("田中"), QStringLiteral("400"), QStringLiteral("0001"), QStringLiteral("山梨県甲府市本町"),
      QStringLiteral("三丁目 12番地"));
  struct TRow {
    const char* Name;
    bool PrintState, Wrap, Hidden;
    // Present holds texts that must be found; a "|" in one stands for a line break inside the
    // label. Absent holds texts that must appear nowhere in the file.
    QStringList Present, Absent;
  };
  // Wrapping is proved from both sides: the halves stand on two lines, and the joined form "北区 梅田"
  // is gone. With the details hidden, post number and address give way to asterisks while the name
  // and the customer ID still print.
  const TRow rows[] = {
      {"as stored", true, false, false, {QStringLiteral("大阪府大阪市北区 梅田1-1"), QStringLiteral("山梨県甲府市本町")}, {}},
      {"no prefecture", false, false, false, {QStringLiteral("大阪市北区 梅田1-1"), QStringLiteral("甲府市本町")},
       {QStringLiteral("大阪府"), QStringLiteral("山梨県")}},
      {"wrap at blanks", true, true, false, {QStringLiteral("大阪府大阪市北区|梅田1-1"), QStringLiteral("三丁目|12番地")},
       {QStringLiteral("北区 梅田")}},
      {"hidden", true, false, true, {QStringLiteral("***"), QStringLiteral("**********"), QStringLiteral("山田 花子 様"),
                                     QStringLiteral("001-0000000001")},
       {QStringLiteral("530-0001"), QStringLiteral("大阪")}},
  };
  for (const TRow& row : rows) {
    Layout().PrintState = row.PrintState;
    Layout().WrapAtSpace = row.Wrap;
    Environment->Security.HideCustomerAccess = row.Hidden;
    // Hiding is tested in the locked state, so an unlocking left over from elsewhere cannot show
    // the details.
    Environment->Security.CustomerAccessUnlocked = false;
    const QString file = Tmp.File(QString::fromLatin1(row.Name) + QStringLiteral(".pdf"));
    auto printer = PdfPrinter(file);
    TFormLabelPrint form(printer.get());
    form.Init();
    form.SetCustomerList(&List);
    form.Print();
    const QString text = PdfText(file);
    // "a|b": a line holding a, the next line holding b in the same column.
    const QStringList lines = text.split(u'\n');
    // Looks for the first half in a line and the second half in the next one. Labels stand side by
    // side in this text, so finding the second half is not enough: it has to start less than 4
    // characters from where the first half starts, otherwise it may belong to the neighbouring
    // label.
    auto present = [&](const QString& p) {
      const QStringList parts = p.split(u'|');
      for (int i = 0; i < lines.size(); ++i) {
        const int at = lines[i].indexOf(parts[0]);
        if (at < 0) continue;
        if (parts.size() == 1) return true;
        if (i + 1 < lines.size() && lines[i + 1].indexOf(parts[1]) >= 0 &&
            std::abs(lines[i + 1].indexOf(parts[1]) - at) < 4)
          return true;
      }
      return false;
    };
    for (const QString& p : row.Present) EXPECT_TRUE(present(p)) << row.Name << ": " << p.toStdString() << "\n" << text.toStdString();
    for (const QString& a : row.Absent) EXPECT_FALSE(text.contains(a)) << row.Name << ": " << a.toStdString();
  }
  // This switch sits in the shared Environment and not in the form, so the test puts it back once
  // the last row has run.
  Environment->Security.HideCustomerAccess = false;
  // The customer was added without a code and this test prints no barcode. A code found here would
  // mean that printing had worked one out and stored it needlessly.
  EXPECT_TRUE(first->Address()->AddressBarcode.isEmpty()) << "without barcode no address code is worked out";
}

// Six customers on a sheet of 2 by 4 cover the ways a label gets its code: stored, stored but
// unreadable, worked out, and none because the post number is too short. The test follows them
// from the list of codes to the item that draws them and on to the pixels of the page.
TEST_F(AddressPrinting, ABadAddressCodePrintsWithoutBarcodeAndTheOthersKeepTheirs) {
  Layout().PrintBarcode = true;
  Layout().ColCount = 2;
  Layout().RowCount = 4;
  Add(1, QStringLiteral("山田"), QStringLiteral("530"), QStringLiteral("0001"), QStringLiteral("大阪市北区"),
      QStringLiteral("梅田1-1"), QStringLiteral("5300001-1-1"));
  Add(2, QStringLiteral("田中"), QStringLiteral("530"), QStringLiteral("0001"), QStringLiteral("大阪市北区"),
      QStringLiteral("梅田1-1"), QStringLiteral("5300001#1"));
  // No stored code: worked out from the post number and the address with the table.
  TCustomer* third = Add(3, QStringLiteral("佐藤"), QStringLiteral("400"), QStringLiteral("0001"),
                         QStringLiteral("甲府市本町三丁目12番地"), QStringLiteral("5号"));
  // A post number of fewer than 7 characters: an empty code, a barcode of fill codes.
  Add(4, QStringLiteral("鈴木"), QStringLiteral("40"), QString(), QStringLiteral("甲府市"), QString());
  // Seven characters with the hyphen: worked out, from the six digits.
  Add(5, QStringLiteral("高橋"), QStringLiteral("400"), QStringLiteral("001"), QStringLiteral("甲府市本町三丁目12番地"),
      QStringLiteral("5号"));
  // Six: none.
  Add(6, QStringLiteral("伊藤"), QStringLiteral("400"), QStringLiteral("00"), QStringLiteral("甲府市本町三丁目12番地"),
      QStringLiteral("5号"));
  const auto printer = PdfPrinter(Tmp.File(QStringLiteral("b.pdf")));  // the form prints on it, not owning it
  TFormLabelPrint form(printer.get());
  form.Init();
  form.SetCustomerList(&List);
  form.FitPreviewImage();
  // The code each label's drawn barcode is given.
  QStringList drawn;
  // The form's own handler is kept and called first, because it puts the label's code into
  // LRItemCustBar; only then is Code() the one for this label. The lambda holds fill and drawn by
  // reference, so both have to live as long as the form can still print, as it does again at the
  // end of the test.
  const auto fill = form.SPanelLabel.BeforePrint;
  form.SPanelLabel.BeforePrint = [&](TLRSubPanel& panel) {
    fill(panel);
    drawn << form.LRItemCustBar->Code();
  };
  form.MakePages();
  ASSERT_EQ(form.BarcodeMode(), 1);
  // The third code is 4000001 followed by 3-12-5, taken from 三丁目12番地 and 5号. The fifth customer's
  // 400-001 counts seven characters with its hyphen, so it passes and gives 400001 followed by
  // 3-12-5. Numbers two, four and six are empty for different reasons: refused, and twice too
  // short.
  EXPECT_EQ(form.LabelCodes(), QStringList({QStringLiteral("5300001-1-1"), QString(), QStringLiteral("40000013-12-5"),
                                             QString(), QStringLiteral("4000013-12-5"), QString()}));
  // The handler may run for cells without a customer as well, so the comparison takes just the
  // first six entries.
  EXPECT_EQ(drawn.mid(0, 6), form.LabelCodes());
  // LabelCodes shows an empty string both for a refused code and for a missing one. CodeRefused
  // tells them apart, and on that hangs whether the label gets no barcode or one made of fill
  // codes.
  EXPECT_FALSE(form.CodeRefused(0));
  EXPECT_TRUE(form.CodeRefused(1));
  EXPECT_FALSE(form.CodeRefused(3));
  EXPECT_EQ(third->Address()->AddressBarcode, QStringLiteral("40000013-12-5")) << "kept for the run";

  // The page: each label's barcode row holds bars, except the refused one's.
  QImage page(form.LightRep1.Width, form.LightRep1.Height, QImage::Format_RGB32);
  // A new QImage has undefined contents; without the white fill, stray dark pixels could be
  // counted as bars.
  page.fill(Qt::white);
  QPainter p(&page);
  p.drawPicture(0, 0, form.LightRep1.Page(0));
  // Painting has to end before the pixels are read.
  p.end();
  // Counts the dark pixels on a single line through the middle of the barcode's height, over 276
  // pixels from the cell's left edge. Top is measured within the label, so the cell's own top is
  // added to it.
  auto barsIn = [&](int col, int row) {
    const QRect cell = form.LRGrid.CellRect(col, row);
    const int y = cell.top() + form.LRItemCustBar->Top + form.LRItemCustBar->Height / 2;
    int dark = 0;
    for (int x = cell.left(); x < cell.left() + 23 * 12; ++x) dark += qGray(page.pixel(x, y)) < 128;
    return dark;
  };
  EXPECT_GT(barsIn(0, 0), 40);
  EXPECT_EQ(barsIn(1, 0), 0) << "refused: no barcode";
  EXPECT_GT(barsIn(0, 1), 40);
  EXPECT_GT(barsIn(1, 1), 40) << "an empty code prints start, fills, check and stop";
  EXPECT_GT(barsIn(0, 2), 40);
  EXPECT_GT(barsIn(1, 2), 40);
  // Two columns put the six customers in rows 0 to 2, so row 3 is blank.
  EXPECT_EQ(barsIn(0, 3), 0) << "no customer left";

  // Printing goes on for the others; every printed customer is marked.
  form.Print();
  for (TCustomer* c : List) EXPECT_EQ(c->Tag, 1);
}

TEST_F(AddressPrinting, ATallAddressPushesTheNameDown) {
  Layout().WrapAtSpace = true;
  Layout().PrintCustomerID = false;
  // Two blanks break the first field into three lines, and the second field adds a fourth.
  Add(1, QStringLiteral("山田"), QStringLiteral("530"), QStringLiteral("0001"), QStringLiteral("大阪市 北区 梅田一丁目"),
      QStringLiteral("3階"));
  // One line so long that it wraps in its label without any blank.
  Add(2, QStringLiteral("田中"), QStringLiteral("530"), QStringLiteral("0001"),
      QStringLiteral("大阪府大阪市北区梅田一丁目一番一号大阪駅前第一ビル十二階"), QString());
  const QString file = Tmp.File(QStringLiteral("tall.pdf"));
  auto printer = PdfPrinter(file);
  TFormLabelPrint form(printer.get());
  form.Init();
  form.SetCustomerList(&List);
  form.Print();
  // Each name stands below the last line of its address.
  const QList<TWord> words = PdfWords(file);
  // Searches one column of labels, from minX up to but not including maxX, for words with the
  // given start. With last set it returns the lowest one's top edge, otherwise the highest one's.
  // YMin grows down the page, so the lowest line has the largest value; -1 means no such line was
  // found.
  auto top = [&](const QString& start, double minX, double maxX, bool last) {
    double y = last ? -1 : 1e9;
    for (const TWord& w : words)
      if (w.Text.startsWith(start) && w.XMin >= minX && w.XMin < maxX) y = last ? std::max(y, w.YMin) : std::min(y, w.YMin);
    return y;
  };
  // One column's width, 595 / 3 or about 198 points; the second column runs from there to twice
  // the value.
  const double half = 595.0 / 3;  // the first column of three on A4
  const double lastLine1 = top(QStringLiteral("3階"), 0, half, true);
  const double name1 = top(QStringLiteral("山田"), 0, half, false);
  ASSERT_GT(lastLine1, 0);
  EXPECT_GT(name1, lastLine1 + 5) << "four lines of address, the name below them";
  // The wrapped pieces of this address cannot be known beforehand, so the address is found by
  // exclusion: whatever stands in the second column and is neither the post number nor part of the
  // name 田中 花子 様. The greatest YMin is its last line.
  double address2 = -1;
  for (const TWord& w : words)
    if (w.XMin >= half && w.XMin < 2 * half && !w.Text.startsWith(QStringLiteral("〒")) && !w.Text.startsWith(QStringLiteral("田中")) &&
        !w.Text.startsWith(QStringLiteral("様")) && !w.Text.startsWith(QStringLiteral("花子")))
      address2 = std::max(address2, w.YMin);
  const double name2 = top(QStringLiteral("田中"), half, 2 * half, false);
  ASSERT_GT(address2, 0);
  EXPECT_GT(name2, address2 + 5) << "a wrapped line, the name below it";
}

// A 20,000-character address and a 500-digit post number: each label's text stays in its
// label (its name too), and on the post card within the card.
TEST_F(AddressPrinting, EveryTextStaysInItsLabelAndOnItsCard) {
  Layout().PrintCustomerID = false;
  // The piece has 10 characters, so 2,000 rounds give exactly 20,000, with no blank at which a
  // line could break.
  QString longAddress;
  while (longAddress.size() < 20000) longAddress += QStringLiteral("長い住所一丁目二番地");
  // The two oversized customers stand among ordinary ones on purpose. In three columns, the second
  // has the third on its right and the fifth right below it, so text running over would land in a
  // label that is in use.
  Add(1, QStringLiteral("山田"), QStringLiteral("530"), QStringLiteral("0001"), QStringLiteral("大阪府大阪市北区"), QStringLiteral("梅田1-1"));
  Add(2, QStringLiteral("住所長"), QStringLiteral("530"), QStringLiteral("0001"), longAddress, QString());
  Add(3, QStringLiteral("番号長"), QString(250, u'1'), QString(250, u'2'), QStringLiteral("大阪市"), QStringLiteral("梅田2-2"));
  Add(4, QStringLiteral("田中"), QStringLiteral("530"), QStringLiteral("0001"), QStringLiteral("大阪府大阪市北区"), QStringLiteral("梅田4-4"));
  Add(5, QStringLiteral("佐藤"), QStringLiteral("530"), QStringLiteral("0001"), QStringLiteral("大阪府大阪市北区"), QStringLiteral("梅田5-5"));
  const QString labels = Tmp.File(QStringLiteral("long.pdf"));
  {
    // The block ends the label form and its printer before the post card's printer of the same
    // name is made.
    auto printer = PdfPrinter(labels);
    TFormLabelPrint form(printer.get());
    form.Init();
    form.SetCustomerList(&List);
    form.Print();
    // Each word ends inside the label it starts in (layout units are 1/96 inch).
    const double pt = 72.0 / 96;
    const QList<TWord> words = PdfWords(labels);
    ASSERT_FALSE(words.isEmpty());
    // A word belongs to the label in which its top-left corner lies, moved half a point inwards so
    // that rounding at the edge does not put it outside. The label is smaller than its cell by the
    // inner margin, so a word starting in the gap between labels is in none and fails the check
    // after the loops.
    for (const TWord& w : words) {
      bool inLabel = false;
      for (int row = 0; row < form.LRGrid.RowCount && !inLabel; ++row)
        for (int col = 0; col < form.LRGrid.ColCount && !inLabel; ++col) {
          const QRect cell = form.LRGrid.CellRect(col, row);
          const double left = cell.left() * pt, top = cell.top() * pt;
          const double right = left + form.SPanelLabel.Width * pt, bottom = top + form.SPanelLabel.Height * pt;
          if (w.XMin + 0.5 < left || w.XMin + 0.5 > right || w.YMin + 0.5 < top || w.YMin + 0.5 > bottom) continue;
          inLabel = true;
          EXPECT_LE(w.XMax, right + 1) << w.Text.left(40).toStdString() << " runs over the label on its right";
          EXPECT_LE(w.YMax, bottom + 1) << w.Text.left(40).toStdString() << " runs over the label below";
        }
      EXPECT_TRUE(inLabel) << w.Text.left(40).toStdString() << " at " << w.XMin << ", " << w.YMin;
    }
    const QString text = PdfText(labels);
    for (const char* name : {"山田", "住所長", "番号長", "田中", "佐藤"}) EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(text.contains(QStringLiteral("〒1111"))) << "the long post number begins";
    // A text that is too long is cut to fit and ends in an ellipsis, so the reader of the label
    // can see that something is missing.
    EXPECT_TRUE(text.contains(QStringLiteral("…"))) << "and what is cut is marked";
  }
  // The post card: every word within the card's 100 mm, the name below the address.
  const QString cards = Tmp.File(QStringLiteral("long-cards.pdf"));
  auto printer = PdfPrinter(cards);
  TFormDMPostCardPrint card(printer.get());
  card.Init();
  card.SetCustomerList(&List);
  card.Print();
  // 100 by 148 mm in points, about 283.5 by 419.5.
  const double width = 100 * 72 / 25.4, height = 148 * 72 / 25.4;
  // A set of page numbers, so a card counts once however many matching words it has: five
  // customers must give five different pages.
  QSet<int> named;
  for (const TWord& w : PdfWords(cards)) {
    EXPECT_LE(w.XMax, width + 1) << w.Page << " " << w.Text.left(40).toStdString();
    EXPECT_LE(w.YMax, height + 1) << w.Page << " " << w.Text.left(40).toStdString();
    if (w.Text.contains(QStringLiteral("様"))) named.insert(w.Page);
  }
  EXPECT_EQ(named.size(), 5) << "every card has its name";
}

// The label by the sheet's column count: the grid's width shared out, the barcode smaller
// from three columns on; millimetres to pixels rounded to the nearest.
TEST_F(AddressPrinting, TheLabelByColumnCount) {
  Layout().PrintBarcode = true;
  const struct {
    int Cols;
    int BarcodeFontPx, DrawnBarcodeHeight;
  } rows[] = {{1, 10, 12}, {2, 10, 12}, {3, 8, 10}, {4, 8, 10}};
  auto printer = PdfPrinter(Tmp.File(QStringLiteral("cols.pdf")));
  TFormLabelPrint form(printer.get());
  form.Init();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Cols);
    Layout().ColCount = row.Cols;
    // The sizes come from FitPreviewImage and the grid's own BeforePrint handler. The test calls
    // both by hand, in this order, so no page has to be made. One form serves all rows, so sizes
    // left from the previous column count would show up here.
    form.FitPreviewImage();
    form.LRGrid.BeforePrint(form.LRGrid);
    EXPECT_EQ(form.LRGrid.ColCount, row.Cols);
    // The division is in whole pixels, and the 3 mm inner margin set in SetUp is 3 * 96 / 25.4 =
    // 11.34, rounded to 11.
    EXPECT_EQ(form.SPanelLabel.Width, form.LRGrid.Width / row.Cols - 11) << "3 mm is 11 pixels";
    EXPECT_EQ(form.LRItemBarcode->Font.pixelSize(), row.BarcodeFontPx);
    EXPECT_EQ(form.LRItemCustBar->Height, row.DrawnBarcodeHeight);
    EXPECT_EQ(form.LRItemCustBar->Width, form.SPanelLabel.Width);
  }
  const struct {
    int MM;
    int Pixels;
  } margins[] = {{2, 8}, {3, 11}, {5, 19}};  // 7.56, 11.34 and 18.90 pixels
  for (const auto& m : margins) {
    // LRItemTop is the empty strip above the first line, so its height shows the rounded margin
    // directly. Cutting off the fraction would give 7, 11 and 18 instead.
    Layout().LabelMargin_V_MM = m.MM;
    form.FitPreviewImage();
    EXPECT_EQ(form.LRItemTop->Height, m.Pixels) << m.MM;
  }
}

// The label's items stacked from the inner top margin, each right below the one above it,
// the customer ID and the barcode of the mode only when shown; the barcode text in the
// barcode font. No columns or no rows leave the label's size alone.
TEST_F(AddressPrinting, TheItemsStackByBarcodeModeAndCustomerID) {
  // Mode 0 prints no barcode, mode 1 draws bars with LRItemCustBar, and mode 2 prints text in the
  // barcode font with LRItemBarcode. The font switch is off in both rows of mode 0.
  const struct {
    bool PrintBarcode, UseFont, CustomerID;
    int Mode;
  } rows[] = {{true, true, false, 2},   {true, true, true, 2},  {false, false, false, 0},
              {false, false, true, 0}, {true, false, false, 1}, {true, false, true, 1}};
  Environment->BarcodeFontName = QStringLiteral("PB Barcode");
  ASSERT_NE(Environment->BarcodeFont, nullptr);
  // BarcodeFont is an object shared through Environment. Its value is copied here before the test
  // overwrites it and is written back at the end.
  const QFont keptFont = *Environment->BarcodeFont;
  *Environment->BarcodeFont = QFont(QStringLiteral("PB Barcode"));
  Layout().LabelMargin_V_MM = 3;
  auto printer = PdfPrinter(Tmp.File(QStringLiteral("stack.pdf")));
  TFormLabelPrint form(printer.get());
  form.Init();
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << row.Mode << ", customer ID " << row.CustomerID);
    Layout().PrintBarcode = row.PrintBarcode;
    Layout().UseBarcodeFont = row.UseFont;
    Layout().PrintCustomerID = row.CustomerID;
    form.FitPreviewImage();
    form.LRGrid.BeforePrint(form.LRGrid);
    ASSERT_EQ(form.BarcodeMode(), row.Mode);
    // The order of this vector is the order down the label: post number, address, name, then the
    // customer ID if shown, then the one barcode item of the mode.
    std::vector<TCustomLRItem*> shown{form.LRItemPostNo, form.LRItemAddress, form.LRItemName};
    if (row.CustomerID) shown.push_back(form.LRItemCustomerID);
    if (row.Mode == 1) shown.push_back(form.LRItemCustBar);
    if (row.Mode == 2) shown.push_back(form.LRItemBarcode);
    // Runs down the label: each item has to start where the heights above it add up to. An item
    // that is hidden but still took up room would push the next ones off the expected top.
    int top = 11;  // 3 mm
    for (TCustomLRItem* item : shown) {
      EXPECT_TRUE(item->Visible);
      EXPECT_EQ(item->Top, top);
      top += item->Height;
    }
    EXPECT_EQ(form.LRItemCustomerID->Visible, row.CustomerID);
    EXPECT_EQ(form.LRItemCustBar->Visible, row.Mode == 1);
    EXPECT_EQ(form.LRItemBarcode->Visible, row.Mode == 2);
    if (row.Mode == 2) EXPECT_EQ(form.LRItemBarcode->Font.family(), QStringLiteral("PB Barcode"));
  }
  // Taken from the last valid layout, to compare with after both counts go to 0, where a share of
  // the sheet cannot be worked out by division.
  const int width = form.SPanelLabel.Width, height = form.SPanelLabel.Height;
  Layout().ColCount = 0;
  Layout().RowCount = 0;
  form.FitPreviewImage();
  EXPECT_EQ(form.SPanelLabel.Width, width);
  EXPECT_EQ(form.SPanelLabel.Height, height);
  Environment->BarcodeFontName.clear();
  *Environment->BarcodeFont = keptFont;
}

// One column and one row make a page a label; a sheet of no columns or no rows has no cells
// to fill, so it makes one page and prints nobody.
TEST_F(AddressPrinting, SheetsOfOneLabelAndSheetsWithoutCells) {
  AddSeven();
  const struct {
    int Cols, Rows;
    int Pages;
    // Whether the customers get their mark. With 1 by 1 the seven need seven pages; 1 by 7 and 7
    // by 1 hold them all on one; with a count of 0 the one page stays empty and the tags stay 0.
    bool Printed;
  } rows[] = {{1, 1, 7, true}, {1, 7, 1, true}, {7, 1, 1, true}, {0, 8, 1, false}, {3, 0, 1, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Cols << " x " << row.Rows);
    // Earlier rows have marked the same customers, so without this the rows that print nobody
    // would find old marks.
    for (TCustomer* c : List) c->Tag = 0;
    Layout().ColCount = row.Cols;
    Layout().RowCount = row.Rows;
    auto printer = PdfPrinter(Tmp.File(QStringLiteral("one.pdf")));
    TFormLabelPrint form(printer.get());
    form.Init();
    form.SetCustomerList(&List);
    form.FitPreviewImage();
    form.MakePages();
    EXPECT_EQ(form.LightRep1.PageCount(), row.Pages);
    form.Print();
    for (TCustomer* c : List) EXPECT_EQ(c->Tag, row.Printed ? 1 : 0);
  }
}

TEST_F(AddressPrinting, BarcodeFontModePrintsTheBarcodeText) {
  // The font's name has to be set before printing: mode 2 needs the name as well as the two
  // switches of the layout.
  Environment->BarcodeFontName = QStringLiteral("PB Barcode");
  Layout().PrintBarcode = true;
  Layout().UseBarcodeFont = true;
  Add(1, QStringLiteral("山田"), QStringLiteral("530"), QStringLiteral("0001"), QStringLiteral("大阪市北区"),
      QStringLiteral("梅田1-1"), QStringLiteral("5300001-1-1"));
  Add(2, QStringLiteral("田中"), QStringLiteral("530"), QStringLiteral("0001"), QStringLiteral("大阪市北区"),
      QStringLiteral("梅田1-1"), QStringLiteral("5300001#2"));
  const QString file = Tmp.File(QStringLiteral("font.pdf"));
  auto printer = PdfPrinter(file);
  TFormLabelPrint form(printer.get());
  form.Init();
  form.SetCustomerList(&List);
  form.Print();
  Environment->BarcodeFontName.clear();
  // The name has been cleared by now, yet the mode is still 2: the form keeps the mode it printed
  // with.
  EXPECT_EQ(form.BarcodeMode(), 2);
  const QString text = PdfText(file);
  EXPECT_TRUE(text.contains(TDModulePostNo::MakeCustomerBarcode(QStringLiteral("5300001-1-1")))) << text.toStdString();
  // The "(" serves as a counter of barcode texts: two customers, one of them with a refused code,
  // leave a single one.
  EXPECT_EQ(text.count(u'('), 1) << "the refused code prints no barcode text";
  // The post card in font mode: its note says so, and the card prints the text.
  const auto cardPrinter = PdfPrinter(Tmp.File(QStringLiteral("fc.pdf")));
  TFormDMPostCardPrint card(cardPrinter.get());
  card.Init();
  // Set after Init this time. FitPreviewImage is what takes up the font's name, and the note
  // follows from it.
  Environment->BarcodeFontName = QStringLiteral("PB Barcode");
  card.FitPreviewImage();
  EXPECT_EQ(card.BarcodeNote(), QStringLiteral("バーコード印字[フォント使用]"));
  Environment->BarcodeFontName.clear();
}

TEST_F(AddressPrinting, PostCardPageAndPrintPosition) {
  AddSeven();
  const QString file = Tmp.File(QStringLiteral("cards.pdf"));
  auto printer = PdfPrinter(file);
  // A paper other than the card's, so that the check at the end can tell restored paper from card
  // paper left behind.
  printer->setPageSize(QPageSize(QPageSize::B5));
  const QPageSize::PageSizeId keptSize = printer->pageLayout().pageSize().id();
  TFormDMPostCardPrint form(printer.get());
  form.Init();
  form.SetCustomerList(&List);
  form.Print();
  const QString info = PdfInfo(file);
  EXPECT_TRUE(info.contains(QStringLiteral("Pages: 7 "))) << info.toStdString();
  // Works on the simplified text of PdfInfo, where single blanks separate the fields. Width and
  // height come in points and are turned into millimetres below.
  const QRegularExpression size(QStringLiteral("Page size: ([0-9.]+) x ([0-9.]+) pts"));
  const auto m = size.match(info);
  ASSERT_TRUE(m.hasMatch()) << info.toStdString();
  EXPECT_NEAR(m.captured(1).toDouble() * 25.4 / 72, 100.0, 0.3);
  EXPECT_NEAR(m.captured(2).toDouble() * 25.4 / 72, 148.0, 0.3);
  // The post number 60 mm below the top (its design top is 0) and the lines 10 mm in.
  bool found = false;
  for (const TWord& w : PdfWords(file)) {
    // Post number 530-0001 belongs to the first customer alone, so one card is measured. The 60
    // and 10 mm are PostCardTopMargin and PostCardLeftMargin from SetUp; the tolerance leaves room
    // between the item's edge and the word's box.
    if (!w.Text.startsWith(QStringLiteral("〒530-0001"))) continue;
    found = true;
    EXPECT_NEAR(w.YMin * 25.4 / 72, 60.0, 2.0);
    EXPECT_NEAR(w.XMin * 25.4 / 72, 10.0, 1.5);
  }
  EXPECT_TRUE(found);
  for (TCustomer* c : List) EXPECT_EQ(c->Tag, 1);
  EXPECT_TRUE(form.BarcodeNote().isEmpty()) << "no barcode, no note";
  // The lines below the post number, each its font's height and margins below the one before.
  const int post = form.LRItemPostNo->Top, address = form.LRItemAddress->Top, name = form.LRItemName->Top;
  const int id = form.LRItemCustomerID->Top;
  EXPECT_EQ(post, LabelMMToPixels(60));
  EXPECT_EQ(address, post + form.LRItemPostNo->Height + 2);
  EXPECT_EQ(name, address + form.LRItemAddress->Height + 2);
  EXPECT_EQ(id, name + form.LRItemName->Height + 2);
  // The barcode does not follow the 2-pixel step of the lines above: it stands three customer ID
  // heights below the top of the ID line.
  EXPECT_EQ(form.LRItemBarcode->Top, id + 3 * form.LRItemCustomerID->Height);
  // The printer's paper was the card for the job only: the shared printer has its own back.
  EXPECT_EQ(printer->pageLayout().pageSize().id(), keptSize);
  EXPECT_FALSE(printer->fullPage());
  // The note was empty until now. Switching the barcode on in the layout shows in the form after
  // the next FitPreviewImage.
  Layout().PrintBarcode = true;
  form.FitPreviewImage();
  EXPECT_EQ(form.BarcodeNote(), QStringLiteral("バーコード印字"));
}

// The labels and post cards name customers: their PDF files, printed or saved from the
// preview, never give others rights (nor the group write outside a shared folder),
// whatever the umask.
TEST_F(AddressPrinting, LabelAndPostCardFilesGiveOthersNothingWhateverTheUmask) {
  AddSeven();
  // A plain new file would come out as 0666 under umask 0 and as 0644 under 022. Both have to end
  // as 0640, so the rights must be set outright and not left to the umask.
  for (const unsigned umask : {0u, 022u}) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << umask);
    ScopedUmask mask(umask);
    // arg() writes the number in decimal, so umask 022 gives names ending in -18. The names have
    // to differ, because a file left from the first round would keep its rights when written
    // again.
    const QString labels = Tmp.File(QStringLiteral("labels-%1.pdf").arg(umask)),
                  saved = Tmp.File(QStringLiteral("saved-%1.pdf").arg(umask)),
                  cards = Tmp.File(QStringLiteral("cards-%1.pdf").arg(umask));
    auto labelPrinter = PdfPrinter(labels);
    TFormLabelPrint label(labelPrinter.get());
    label.Init();
    label.SetCustomerList(&List);
    label.Print();
    // Saves the pages that Print has just made, which covers the second way a file with customers'
    // names comes about.
    label.SavePagesToPdf(saved);
    auto cardPrinter = PdfPrinter(cards);
    TFormDMPostCardPrint card(cardPrinter.get());
    card.Init();
    card.SetCustomerList(&List);
    card.Print();
    for (const QString& file : {labels, saved, cards}) {
      // Makes sure the file was really written before its rights are judged.
      ASSERT_GT(QFileInfo(file).size(), 0) << file.toStdString();
      struct stat st {};
      ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
      // The mask 07777 takes in the set-user, set-group and sticky bits too, so none of these may
      // be set either.
      EXPECT_EQ(st.st_mode & 07777, 0640u) << file.toStdString();
    }
  }
}

TEST_F(AddressPrinting, PostCardBarcodeOfTheStoredCodeOnly) {
  Layout().PrintBarcode = true;
  Layout().UseBarcodeFont = false;
  Add(1, QStringLiteral("山田"), QStringLiteral("530"), QStringLiteral("0001"), QStringLiteral("大阪市北区"),
      QStringLiteral("梅田1-1"), QStringLiteral("5300001-1-1"));
  Add(2, QStringLiteral("田中"), QStringLiteral("530"), QStringLiteral("0001"), QStringLiteral("大阪市北区"),
      QStringLiteral("梅田1-1"), QStringLiteral("5300001#2"));
  const QString file = Tmp.File(QStringLiteral("c.pdf"));
  const auto printer = PdfPrinter(file);
  TFormDMPostCardPrint form(printer.get());
  form.Init();
  form.SetCustomerList(&List);
  form.FitPreviewImage();
  form.MakePages();
  ASSERT_EQ(form.LightRep1.PageCount(), 2);
  EXPECT_EQ(form.BarcodeNote(), QStringLiteral("バーコード印字"));
  // Draws one card on a white image at its layout size and counts the dark pixels along a line
  // through the middle of the barcode. There is one card to a page, so the item's Left and Top are
  // already the place on the page.
  auto dark = [&](int page) {
    QImage image(form.LightRep1.Width, form.LightRep1.Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawPicture(0, 0, form.LightRep1.Page(page));
    p.end();
    const int y = form.LRItemCustBar->Top + form.LRItemCustBar->Height / 2;
    int n = 0;
    for (int x = form.LRItemCustBar->Left; x < form.LRItemCustBar->Left + 23 * 12; ++x) n += qGray(image.pixel(x, y)) < 128;
    return n;
  };
  EXPECT_GT(dark(0), 40);
  EXPECT_EQ(dark(1), 0) << "a code that cannot be read: no barcode";
  // Bars, not the barcode font's text.
  form.Print();
  const QString text = PdfText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("山田"))) << text.toStdString();
  // The drawn bars are graphics and leave no text in the file. Finding the barcode's text here
  // would mean that the font was used although the layout switches it off.
  EXPECT_FALSE(text.contains(TDModulePostNo::MakeCustomerBarcode(QStringLiteral("5300001-1-1")))) << text.toStdString();
}

// Adds a folder with one named layout to the data of the printing tests, so the dialog has two
// entries: index 0 for the standard setting and index 1 for A4-12.
class LabelSettings : public AddressPrinting {
 protected:
  void SetUp() override {
    // Has to come first: it sets the 3 by 8 layout that is saved as the default a few lines below.
    AddressPrinting::SetUp();
    LabelDir = Folder.File(QStringLiteral("Labels"));
    QDir().mkpath(LabelDir);
    Environment->DefaultPrintLabelEnv->SaveToFile();
    TPrintLabelEnv named;
    named.ColCount = 2;
    named.RowCount = 6;
    named.Summary = QStringLiteral("A4 12面");
    named.SaveToFile(LabelDir + QStringLiteral("/A4-12.Label"));
    LoadPrintLabelEnvsFrom(LabelDir, *PrintLabelEnvs);
  }
  void TearDown() override {
    // The layout in use is let go before the list of named layouts is replaced. Loading from a
    // folder that these tests never make leaves no named layout for the next test.
    Environment->SetCurrentPrintLabelEnv(nullptr);
    LoadPrintLabelEnvsFrom(Folder.File(QStringLiteral("none")), *PrintLabelEnvs);
  }
  // Opens the settings dialog and lets drive act as the user while it is open. What drive returns
  // is the dialog's result, and Run passes on Execute's answer: true after OK, false after Cancel.
  // A dialog that nobody scripted fails the test instead of waiting for input.
  static bool Run(const std::function<int(TPrintLabelConfigDlg&)>& drive) {
    TScriptedDialogs dialogs;
    dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << q.toStdString(); };
    // The cast holds because the first form to open inside Execute is the settings dialog itself.
    dialogs.Push(TDialogAnswer::FormDriven([drive](QDialog& d) { return drive(static_cast<TPrintLabelConfigDlg&>(d)); }));
    return GetPrintLabelConfigDlg()->Execute();
  }
  QString LabelDir;
};

TEST_F(LabelSettings, CancelChangesNoFileAndChoosingTheDefaultKeepsTheName) {
  const QString labelFile = LabelDir + QStringLiteral("/A4-12.Label");
  // The files are compared byte by byte, so even a rewrite with the same settings in another form
  // would be noticed.
  const QByteArray labelBefore = ReadBytes(labelFile);
  const QByteArray iniBefore = ReadBytes(EnvironmentFileName);
  EXPECT_FALSE(Run([](TPrintLabelConfigDlg& d) {
    d.ComboEnvs->setCurrentIndex(1);
    // setCurrentIndex does not send QComboBox's activated signal, which comes from a user's
    // choice, so the test runs the change handler itself. The values set afterwards then go to the
    // chosen layout.
    d.ComboEnvsChange();
    d.SBoxColCount->setValue(5);
    d.CBoxPrintRect->setChecked(true);
    d.ButtonCancel->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(ReadBytes(labelFile), labelBefore);
  EXPECT_EQ(ReadBytes(EnvironmentFileName), iniBefore);
  EXPECT_EQ(Layout().ColCount, 3);

  // A named layout chosen and confirmed: stored in its own file, and in use.
  ASSERT_TRUE(Run([](TPrintLabelConfigDlg& d) {
    d.ComboEnvs->setCurrentIndex(1);
    d.ComboEnvsChange();
    EXPECT_EQ(d.MemoSummary->toPlainText(), QStringLiteral("A4 12面"));
    d.SBoxRowCount->setValue(7);
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(Environment->CurrentLabelEnvName, QStringLiteral("A4-12"));
  EXPECT_EQ(Environment->GetPrintLabelEnv()->RowCount, 7);
  // Read back into a fresh object, to show that the change reached the file and not just the
  // layout in memory. ColCount is still the 2 from SetUp, so the other values were kept.
  TPrintLabelEnv reread;
  reread.LoadFromFile(labelFile);
  EXPECT_EQ(reread.RowCount, 7);
  EXPECT_EQ(reread.ColCount, 2);
  EXPECT_EQ(Environment->DefaultPrintLabelEnv->RowCount, 8) << "the built-in layout untouched";

  // （標準設定） stands for the layout in use: chosen and confirmed, the name in use stays as it
  // was and the layout in use takes the change.
  ASSERT_TRUE(Run([](TPrintLabelConfigDlg& d) {
    EXPECT_EQ(d.ComboEnvs->currentIndex(), 1) << "the layout in use is selected";
    // Index 0 changes neither the name in use nor the stored setting; the new margin ends up in
    // the A4-12 file, because that is the layout in use.
    d.ComboEnvs->setCurrentIndex(0);
    d.ComboEnvsChange();
    d.SBoxMarginTop->setValue(12);
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(Environment->CurrentLabelEnvName, QStringLiteral("A4-12"));
  EXPECT_EQ(Environment->ReadString(QStringLiteral("PrintLabel"), QStringLiteral("CurrentLabelEnvName"), QString()),
            QStringLiteral("A4-12"));
  EXPECT_EQ(Environment->GetPrintLabelEnv()->MarginTop_MM, 12);
  reread.LoadFromFile(labelFile);
  EXPECT_EQ(reread.MarginTop_MM, 12);
}

TEST_F(LabelSettings, StandardFontsAndEachOpeningShowsTheLayoutInUse) {
  ASSERT_TRUE(Run([](TPrintLabelConfigDlg& d) {
    EXPECT_EQ(d.SBoxColCount->value(), 3);
    // AskFont takes the place of the font dialog: it changes the font it is given and returns
    // true, as if the user had confirmed.
    d.AskFont = [](QFont& f) {
      f.setPointSize(14);
      return true;
    };
    d.ButtonFontName->Click();
    EXPECT_TRUE(d.LabelFontName->text().endsWith(QStringLiteral(" サイズ:14")));
    d.ButtonFontDefault->Click();
    // Working() is the copy the dialog edits. The layout itself takes these fonts with OK, which
    // is checked after Run returns.
    EXPECT_EQ(d.Working().FontPostNo.Font.pointSize(), 9);
    EXPECT_EQ(d.Working().FontAddress.Font.pointSize(), 9);
    EXPECT_EQ(d.Working().FontCustomerName.Font.pointSize(), 11);
    EXPECT_EQ(d.Working().FontCustomerName.Font.family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_TRUE(d.LabelFontName->text().endsWith(QStringLiteral(" サイズ:11")));
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(Layout().FontCustomerName.Font.pointSize(), 11);
  // Changed behind the dialog's back, to show that opening it copies the layout afresh.
  Layout().ColCount = 4;
  ASSERT_FALSE(Run([](TPrintLabelConfigDlg& d) {
    EXPECT_EQ(d.SBoxColCount->value(), 4) << "the layout in use, not the last opening's copy";
    d.ButtonCancel->Click();
    return d.ModalResult();
  }));
}

TEST_F(LabelSettings, PrintTypeGroupsAndCountsBelowOne) {
  ASSERT_FALSE(Run([](TPrintLabelConfigDlg& d) {
    // Pixels per millimetre at 96 to the inch: 96 / 25.4 = 3.78.
    EXPECT_TRUE(d.Label9->text().startsWith(QStringLiteral("PixelsPerMM = 3.7")));
    EXPECT_FALSE(d.GroupLabel->isHidden());
    EXPECT_TRUE(d.GroupPostCard->isHidden());
    // setChecked is enough here: the radio button's change of state switches the groups and sets
    // DirectToPostCard in the working copy.
    d.RadioPostCard->setChecked(true);
    EXPECT_TRUE(d.GroupLabel->isHidden());
    EXPECT_TRUE(d.GroupMargin->isHidden());
    EXPECT_FALSE(d.GroupPostCard->isHidden());
    EXPECT_TRUE(d.Working().DirectToPostCard);
    d.RadioLabel->setChecked(true);
    // The barcode-font switch only with the barcode.
    d.CBoxPrintBarcode->setChecked(false);
    EXPECT_FALSE(d.CBoxUseBarcodeFont->isEnabled());
    d.CBoxPrintBarcode->setChecked(true);
    EXPECT_TRUE(d.CBoxUseBarcodeFont->isEnabled());
    EXPECT_EQ(d.LabelBarcodeNote->text(), QStringLiteral("※コントロールを使用"));
    // The sheet picture's columns.
    d.SBoxColCount->setValue(4);
    EXPECT_EQ(d.GridLabel->columnCount(), 4);
    // Four columns share the width of the viewport less 4 pixels, in whole pixels.
    EXPECT_EQ(d.GridLabel->columnWidth(0), (d.GridLabel->viewport()->width() - 4) / 4);
    // A column count of 0 is refused: the dialog stays open with the message.
    d.SBoxColCount->setValue(0);
    // A second script inside the first: the message box opens while the settings dialog is still
    // running. Pending() at 0 then proves that the message really came up and was answered.
    TScriptedDialogs inner;
    inner.Push(TDialogAnswer::Message(mrOk));
    d.ButtonOK->Click();
    EXPECT_EQ(inner.Pending(), 0);
    EXPECT_TRUE(inner.Log().last().Text.contains(QStringLiteral("列数")));
    EXPECT_NE(d.ModalResult(), mrOk);
    // OK was refused and the dialog is still open, so it is left by Cancel. That also makes Run
    // return false, and none of the changes reach the layout.
    d.ButtonCancel->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(Layout().ColCount, 3);
}

}  // namespace
}  // namespace vesmar::test
