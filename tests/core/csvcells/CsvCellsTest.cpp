// The cells of the CSV files people open in a spreadsheet: what a spreadsheet would run as a
// formula is written as text, numbers stay numbers, fields are quoted where they must be.
#include "core/support/CsvCells.h"

#include <gtest/gtest.h>

TEST(CsvCells, FormulasBecomeTextAndNumbersStayNumbers) {
  struct Row {
    QString Text, Cell;
  } const rows[] = {
      // Each first character a spreadsheet runs, and a cell beginning with a tab or line break.
      {QStringLiteral("=SUM(A1:A9)"), QStringLiteral("'=SUM(A1:A9)")},
      {QStringLiteral("=HYPERLINK(\"http://x.example\",\"予約\")"), QStringLiteral("'=HYPERLINK(\"http://x.example\",\"予約\")")},
      {QStringLiteral("+81-3-1234-5678"), QStringLiteral("'+81-3-1234-5678")},
      {QStringLiteral("-2+3+cmd|'/C calc'!A0"), QStringLiteral("'-2+3+cmd|'/C calc'!A0")},
      {QStringLiteral("@SUM(1)"), QStringLiteral("'@SUM(1)")},
      {QStringLiteral("\t=1+1"), QStringLiteral("'\t=1+1")},
      {QStringLiteral("\r\n=1+1"), QStringLiteral("'\r\n=1+1")},
      {QStringLiteral("="), QStringLiteral("'=")},
      // Numbers, signed, with separators, decimals, percent and currency, stay as they are.
      {QStringLiteral("-1,234"), QStringLiteral("-1,234")},
      {QStringLiteral("-1,234,567"), QStringLiteral("-1,234,567")},
      {QStringLiteral("+5"), QStringLiteral("+5")},
      {QStringLiteral("-0.5"), QStringLiteral("-0.5")},
      {QStringLiteral("-12.5%"), QStringLiteral("-12.5%")},
      {QStringLiteral("-¥3,000"), QStringLiteral("-¥3,000")},
      {QStringLiteral("-1234"), QStringLiteral("-1234")},
      // Not quite numbers: run as text.
      {QStringLiteral("-1,23"), QStringLiteral("'-1,23")},
      {QStringLiteral("-1,2345"), QStringLiteral("'-1,2345")},
      {QStringLiteral("-1."), QStringLiteral("'-1.")},
      {QStringLiteral("-5分"), QStringLiteral("'-5分")},
      {QStringLiteral("--5"), QStringLiteral("'--5")},
      // A lone sign (a blank figure) and every other text: as they stand.
      {QStringLiteral("-"), QStringLiteral("-")},
      {QStringLiteral("+"), QStringLiteral("+")},
      {QString(), QString()},
      {QStringLiteral("1,234"), QStringLiteral("1,234")},
      {QStringLiteral("山田 花子"), QStringLiteral("山田 花子")},
      {QStringLiteral("a=b"), QStringLiteral("a=b")},
      {QStringLiteral("＝全角"), QStringLiteral("＝全角")},
      {QStringLiteral("'quoted"), QStringLiteral("'quoted")},
  };
  for (const Row& r : rows) EXPECT_EQ(CsvTextCell(r.Text), r.Cell) << r.Text.toStdString();
}

TEST(CsvCells, FieldsAreQuotedWhereTheyMustBe) {
  EXPECT_EQ(CsvField(QStringLiteral("=1+1")), QStringLiteral("'=1+1"));
  EXPECT_EQ(CsvField(QStringLiteral("=A1,B1")), QStringLiteral("\"'=A1,B1\""));
  EXPECT_EQ(CsvField(QStringLiteral("-1,234")), QStringLiteral("\"-1,234\""));
  EXPECT_EQ(CsvField(QStringLiteral("say \"hi\"")), QStringLiteral("\"say \"\"hi\"\"\""));
  EXPECT_EQ(CsvField(QStringLiteral("5\"")), QStringLiteral("\"5\"\"\""));  // a quote alone makes the field quoted
  EXPECT_EQ(CsvField(QStringLiteral("5＂")), QStringLiteral("5＂"));        // a full-width one does not
  EXPECT_EQ(CsvField(QStringLiteral("\t=1")), QStringLiteral("\"'\t=1\""));
  // A blank (code 32) is quoted, the character after it is not; a full-width blank only when asked.
  EXPECT_EQ(CsvField(QStringLiteral("山田 花子")), QStringLiteral("\"山田 花子\""));
  EXPECT_EQ(CsvField(QStringLiteral("a!b")), QStringLiteral("a!b"));
  EXPECT_EQ(CsvField(QStringLiteral("大阪　梅田")), QStringLiteral("大阪　梅田"));
  EXPECT_EQ(CsvField(QStringLiteral("大阪　梅田"), true), QStringLiteral("\"大阪　梅田\""));
  EXPECT_EQ(CsvField(QStringLiteral("大阪梅田"), true), QStringLiteral("大阪梅田"));
  EXPECT_EQ(CsvLine({QStringLiteral("1"), QStringLiteral("=cmd"), QString(), QStringLiteral("-3")}),
            QStringLiteral("1,'=cmd,,-3"));
}
