// The encoders without painting: pattern and symbol text per symbology, refusals, the
// UPC conversions and the Code 128 token table.
#include "ui/barcode/BarcodeSymbols.h"

#include <gtest/gtest.h>

namespace {

// Runs the barcode encoders as plain functions from a source record to a string of digits, with no
// painter involved. An encoder reads the code, the check-digit flag and the start and stop
// characters from a TBarSource, returns the pattern and writes the readable text back into the
// same record; a refusal shows as an empty pattern. One table goes through EncodeBar, and the
// tests after it call single encoders for details that a table row can't hold. The UPC conversions
// and the Code 128 token lookup need no TBarSource and are compared directly.
struct EncodeRow {
  const char* Name;
  TBarTypes Type;
  QString Code;
  bool CD;
  QChar Start, Stop;
  QString Text;     // expected symbol text; empty: refused
  QString Pattern;  // expected pattern; empty: not compared
  int Modules;      // modules of a one-digit-per-module pattern (JAN, UPC), or -1
};

QString Rep(const QString& s, int n) { return s.repeated(n); }

// In the two-width patterns bars and spaces alternate, beginning with a bar: 1 and 3 are a narrow
// and a wide bar, 0 and 2 a narrow and a wide space. The last 0 is the gap before the next
// character, so whole characters can simply be joined.
const QString C39Star = QStringLiteral("1210303010");
const QString NW7A = QStringLiteral("10321210");
const QString TwoOfFiveZeroBars = QStringLiteral("1010303010");
// In the customer code a digit is one column and 0 is a blank one, so a symbol is three bars with
// a blank after each.
const QString CC4 = QStringLiteral("203060");

TEST(BarcodeSymbols, EncodersGivePatternAndTextOrRefuse) {
  const QChar A = u'A', B = u'B', C = u'C', D = u'D';
  // The check characters in the texts can be worked by hand. NW-7 counts its start and stop as
  // well: A, 1, 2, 3, B give 16 + 1 + 2 + 3 + 17 = 39, and 9 more makes a multiple of 16. Code 128
  // "A" in set B gives 104 + 33 = 137, which leaves 34 modulo 103, the final "B" of "BAB". ITF
  // adds its check digit before padding: 12345 becomes 123457, already even, and only without the
  // check does it get a leading 0.
  const std::vector<EncodeRow> rows = {
      // JAN: the check digit is always computed; a code with one of its own is refused.
      {"jan13", cbarJAN, "490123456789", false, A, A, "4901234567894", "", 96},
      {"jan8", cbarJAN, "4901234", false, A, A, "49012347", "", 68},
      {"jan13 with check digit", cbarJAN, "4901234567894", false, A, A, "", "", -1},
      {"jan letter", cbarJAN, "49012345678X", false, A, A, "", "", -1},
      {"jan empty", cbarJAN, "", false, A, A, "", "", -1},
      // UPC-A and UPC-E (number system 0 only).
      {"upc-a", cbarUPC, "03600029145", false, A, A, "036000291452", "", 96},
      {"upc-e", cbarUPC, "0123456", false, A, A, "01234565", "", 52},
      {"upc-e number system 1", cbarUPC, "1123456", false, A, A, "", "", -1},
      {"upc 12 digits", cbarUPC, "036000291452", false, A, A, "", "", -1},
      // Code 39: the pattern of "0" and of the start/stop character are the published ones.
      {"code39 0", cbarCODE39, "0", false, A, A, "*0*", C39Star + "1012303010" + C39Star, -1},
      {"code39 check", cbarCODE39, "ABC", true, A, A, "*ABCX*", "", -1},
      {"code39 lower case", cbarCODE39, "abc", false, A, A, "", "", -1},
      {"code39 star", cbarCODE39, "*A", false, A, A, "", "", -1},
      // NW-7.
      {"nw7 0", cbarNW7, "0", false, A, A, "A0A", NW7A + "10101230" + NW7A, -1},
      {"nw7 check A..B", cbarNW7, "123", true, A, B, "A1239B", "", -1},
      {"nw7 letters inside", cbarNW7, "1C2D", false, C, D, "C1C2DD", "", -1},
      {"nw7 bad char", cbarNW7, "12E", false, A, A, "", "", -1},
      // ITF: padded to an even count of digits.
      {"itf 00", cbarITF, "00", false, A, A, "00",
       "1010"
       "1010323210"
       "301",
       -1},
      {"itf five digits", cbarITF, "12345", false, A, A, "012345", "", -1},
      {"itf five digits check", cbarITF, "12345", true, A, A, "123457", "", -1},
      {"itf letter", cbarITF, "12a4", false, A, A, "", "", -1},
      // The other 2-of-5 codes.
      {"ctf 0", cbarCTF, "0", false, A, A, "0", "303010" + TwoOfFiveZeroBars + "30103", -1},
      {"ctf check", cbarCTF, "12345", true, A, A, "123457", "", -1},
      {"iata 0 always check", cbarIATA, "0", false, A, A, "00",
       "1010" + TwoOfFiveZeroBars + TwoOfFiveZeroBars + "301", -1},
      {"iata ignores CD", cbarIATA, "12345", true, A, A, "123457", "", -1},
      {"matrix 0", cbarMATRIX, "0", false, A, A, "0",
       "301010"
       "103210"
       "30101",
       -1},
      {"nec 0", cbarNEC, "0", false, A, A, "0",
       "3030"
       "321010"
       "123",
       -1},
      {"nec 1..9", cbarNEC, "123456789", false, A, A, "123456789",
       "3030"
       "101230"
       "103030"
       "103210"
       "121030"
       "121210"
       "123010"
       "301030"
       "301210"
       "303010"
       "123",
       -1},
      {"nec check", cbarNEC, "12345", true, A, A, "123457", "", -1},
      {"2of5 empty", cbarMATRIX, "", false, A, A, "", "", -1},
      // Customer barcode: filled with CC4 up to 20 symbols, the check after them.
      {"customer 0", cbarCUSTOMER, "0", false, A, A, "0" + QString(20, u' ') + "0",
       "007030"
       "702020" +
           Rep(CC4, 19) +
           "702020"
           "307000",
       -1},
      // Code 128.
      {"code128 B", cbarCODE128, "A", false, B, A, "BAB", "", -1},
      {"code128 C single digits", cbarCODE128, "12", false, C, A, "", "", -1},
      {"code128 C pair", cbarCODE128, "<12>", false, C, A, "C<12><14>", "", -1},
      {"code128 NUL in A", cbarCODE128, "<NUL>", false, A, A, "A<NUL><NUL>", "", -1},
      {"code128 nul lower case", cbarCODE128, "<nul>", false, A, A, "A<nul><NUL>", "", -1},
      {"code128 NUL in B", cbarCODE128, "<NUL>", false, B, A, "", "", -1},
      {"code128 escaped <", cbarCODE128, "<<", false, B, A, "B<<=", "", -1},
      {"code128 lower case in A", cbarCODE128, "a", false, A, A, "", "", -1},
      {"code128 unclosed", cbarCODE128, "<FNC1", false, A, A, "A<FNC1<FNC1>", "", -1},
      // Code 93.
      {"code93", cbarCODE93, "TEST93", false, A, A, "(TEST93+6)", "", -1},
      {"code93 bad shift", cbarCODE93, "<x>", false, A, A, "", "", -1},
      {"code93 lone <", cbarCODE93, "<", false, A, A, "", "", -1},
      {"code93 lower case", cbarCODE93, "abc", false, A, A, "", "", -1},
  };
  for (const EncodeRow& r : rows) {
    SCOPED_TRACE(r.Name);
    TBarSource bar{r.Code, r.CD, r.Start, r.Stop};
    // Old text is put in first, so a refusal has to clear it and not merely leave it alone.
    bar.SymbolText = QStringLiteral("stale");
    const QString pattern = EncodeBar(r.Type, bar);
    if (r.Text.isEmpty()) {
      EXPECT_TRUE(pattern.isEmpty()) << pattern.toStdString();
      EXPECT_TRUE(bar.SymbolText.isEmpty());
      continue;
    }
    // A failed ASSERT leaves the whole test, so the rows after it are not run.
    ASSERT_FALSE(pattern.isEmpty());
    EXPECT_EQ(bar.SymbolText.toStdString(), r.Text.toStdString());
    if (!r.Pattern.isEmpty()) {
      EXPECT_EQ(pattern.toStdString(), r.Pattern.toStdString());
    }
    // JAN-13 has 3 + 42 + 5 + 42 + 3 = 95 modules, JAN-8 has 67 and UPC-E 51; the expected 96, 68
    // and 52 include one closing space module.
    if (r.Modules >= 0) {
      EXPECT_EQ(pattern.size(), r.Modules);
    }
    // The largest digit depends on the kind of pattern: two bar and two space widths use 0 to 3,
    // JAN and UPC have one 0 or 1 per module, and the remaining codes may go up to 7.
    const QChar widest = IsTwoWidthBarType(r.Type)                  ? u'3'
                         : (r.Type == cbarJAN || r.Type == cbarUPC) ? u'1'
                                                                    : u'7';
    for (QChar c : pattern) EXPECT_TRUE(c >= u'0' && c <= widest) << pattern.toStdString();
  }
}

TEST(BarcodeSymbols, Code93ShiftCharactersAreShownInBrackets) {
  TBarSource bar{QStringLiteral("A<$>B")};
  ASSERT_FALSE(EncodeCode93(bar).isEmpty());
  // Only the two ends are compared, because the check characters stand between the data and the
  // closing bracket.
  EXPECT_TRUE(bar.SymbolText.startsWith(QStringLiteral("(A<$>B")));
  EXPECT_TRUE(bar.SymbolText.endsWith(u')'));
}

TEST(BarcodeSymbols, JanElementsFollowTheGuards) {
  TBarSource bar{QStringLiteral("490123456789")};
  const QString p = EncodeJAN(bar);
  EXPECT_TRUE(p.startsWith(QStringLiteral("101")));
  EXPECT_EQ(p.mid(45, 5), QStringLiteral("01010"));  // centre guard after 3 + 6 x 7 modules
  // The end guard 101 and the closing space module.
  EXPECT_TRUE(p.endsWith(QStringLiteral("1010")));
  // Digit 2 ("9") is from set A after a leading "4" (ABAABB); set A "9" is 0001011.
  EXPECT_EQ(p.mid(3, 7), QStringLiteral("0001011"));
  // Digit 3 ("0") from set B: 0100111.
  EXPECT_EQ(p.mid(10, 7), QStringLiteral("0100111"));
}

TEST(BarcodeSymbols, Code128StartCharDBecomesA) {
  TBarSource bar{QStringLiteral("X"), false, u'D'};
  ASSERT_FALSE(EncodeCode128(bar).isEmpty());
  // The encoder writes the start character it really used back into the source, so a caller sees
  // the A and not the D it passed.
  EXPECT_EQ(bar.StartChar, u'A');
  EXPECT_TRUE(bar.SymbolText.startsWith(QStringLiteral("AX")));
}

TEST(BarcodeSymbols, Code128StartAndStopPatterns) {
  struct Row {
    QChar Start;
    const char* Pattern;
  };
  // FNC1 is a token in all three sets, so one code serves every start character. Odd digits are
  // bars and even digits spaces, from one to four modules wide: 301612 reads as widths 2, 1, 1, 4,
  // 1, 2.
  for (const Row& r : {Row{u'A', "301612"}, Row{u'B', "301216"}, Row{u'C', "301252"}}) {
    TBarSource bar{QStringLiteral("<FNC1>"), false, r.Start};
    const QString p = EncodeCode128(bar);
    EXPECT_TRUE(p.startsWith(QLatin1String(r.Pattern))) << r.Pattern;
    EXPECT_TRUE(p.endsWith(QStringLiteral("3450103")));
  }
}

TEST(BarcodeSymbols, Code128ShiftReadsOneTokenInTheOtherSet) {
  // In set A "a" is no token; after SHIFT it is read in set B, then set A holds again.
  TBarSource shifted{QStringLiteral("A<SHIFT>aA"), false, u'A'};
  EXPECT_FALSE(EncodeCode128(shifted).isEmpty());
  TBarSource twice{QStringLiteral("A<SHIFT>aa"), false, u'A'};
  // The shift is used up by the first "a"; the second is looked up in set A again, and one unknown
  // token refuses the whole code.
  EXPECT_TRUE(EncodeCode128(twice).isEmpty());
  // CODEB, unlike SHIFT, stays in force, so both letters are read in set B.
  TBarSource switched{QStringLiteral("A<CODEB>aa"), false, u'A'};
  EXPECT_FALSE(EncodeCode128(switched).isEmpty());
}

// The width is fixed because the fillers take up whatever the input leaves free. They count in the
// check too: the table's "0" row has 19 of them, which add a multiple of 19 to a sum taken modulo
// 19, so its check is again the digit 0.
TEST(BarcodeSymbols, CustomerCodeCountsLettersTwiceAndFillsTo20) {
  struct Row {
    const char* Name;
    QString Code;
    int Columns;
  };
  // Start 6 + 20 symbols x 6 + check 6 + stop 6 = 138 columns, whatever the input.
  for (const Row& r : {Row{"20 digits", "12345678901234567890", 138}, Row{"10 digits", "1234567890", 138},
                       Row{"letters", "1540023-3-2-5A-B", 138}, Row{"skipped", "abc1", 138}}) {
    TBarSource bar{r.Code};
    const QString p = EncodeCustomer(bar);
    EXPECT_EQ(p.size(), r.Columns) << r.Name;
    EXPECT_EQ(p.count(u'0'), r.Columns - 67) << r.Name;  // 67 bars
  }
  // A capital letter is CC1..CC3 and a digit: "A" and "K0" have the same symbols after
  // the first, and the first differ (CC1, CC2).
  TBarSource a{QStringLiteral("A")}, k{QStringLiteral("K")};
  const QString pa = EncodeCustomer(a), pk = EncodeCustomer(k);
  EXPECT_NE(pa.mid(6, 6), pk.mid(6, 6));
  EXPECT_EQ(pa.mid(12, 6), pk.mid(12, 6));
  EXPECT_EQ(pa.mid(12, 6), QStringLiteral("702020"));  // the digit 0
  // The work text keeps 21 characters plus the check character.
  EXPECT_EQ(a.SymbolText.size(), 22);
}

TEST(BarcodeSymbols, UpcConversionsBothWays) {
  struct Row {
    const char* Name;
    QString A, E;
  };
  // Both forms are without their check digit: 11 digits for UPC-A, 7 for UPC-E. The last UPC-E
  // digit tells where the dropped zeros go. 0123456 ends in 6, so 12345 is followed by 0000 and
  // the 6 itself; 0123452 ends in 2, so it becomes 12, 2, 0000, 345 after the leading 0.
  const std::vector<Row> rows = {
      {"rule 1", "01234500006", "0123456"},        {"rule 2", "01234000005", "0123454"},
      {"rule 3", "01230000045", "0123453"},        {"rule 4", "01220000345", "0123452"},
      {"rule 4 with 0", "01200000345", "0123450"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(UPCAToUPCE(r.A), r.E) << r.Name;
    EXPECT_EQ(UPCEToUPCA(r.E), r.A) << r.Name;
  }
  // Has no run of zeros to leave out, so there is no short form; the next one has the zeros but
  // number system 1.
  EXPECT_EQ(UPCAToUPCE(QStringLiteral("01234567890")), QString());
  EXPECT_EQ(UPCAToUPCE(QStringLiteral("11234500006")), QString());
  EXPECT_EQ(UPCEToUPCA(QStringLiteral("1123456")), QString());
  // Expanded, it would be 01200000004, a number the form ending in 0 already writes as 0120040.
  EXPECT_EQ(UPCEToUPCA(QStringLiteral("0120043")), QString());  // "3" needs t4 of 3 to 9
  EXPECT_EQ(UPCEToUPCA(QStringLiteral("012345")), QString());
}

TEST(BarcodeSymbols, Code128Tokens) {
  struct Row {
    int Set;
    const char* Token;
    int Value;
  };
  // Sets 0, 1 and 2 are A, B and C, and tokens are given without their angle brackets. The same
  // name can have different values: FNC4 is 101 in set A but 100 in set B, where 101 is CODEA. Set
  // C takes digits only in pairs, so "07" is 7 and "7" is not found. An unknown token or set gives
  // -1, which can't be mistaken for the valid value 0.
  const std::vector<Row> rows = {
      {0, " ", 0},      {0, "_", 63},      {0, "NUL", 64},    {0, "ENO", 69},    {0, "US", 95},
      {0, "ENQ", -1},   {1, "`", 64},      {1, "~", 94},      {1, "DEL", 95},    {1, "NUL", -1},
      {0, "FNC3", 96},  {0, "SHIFT", 98},  {0, "CODEC", 99},  {0, "CODEB", 100}, {0, "FNC4", 101},
      {1, "FNC4", 100}, {1, "CODEA", 101}, {2, "CODEB", 100}, {2, "CODEA", 101}, {2, "FNC1", 102},
      {2, "07", 7},     {2, "99", 99},     {2, "7", -1},      {2, "SHIFT", -1},  {1, "a", 65},
      {3, "A", -1},
  };
  for (const Row& r : rows)
    EXPECT_EQ(FindCode128Value(r.Set, QString::fromLatin1(r.Token)), r.Value) << r.Set << " " << r.Token;
}

}  // namespace
