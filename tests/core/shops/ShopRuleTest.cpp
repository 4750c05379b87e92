/*
 * Checks the regular-holiday rules of a shop as objects, as stored comma lines and as Japanese
 * descriptions. A single rule goes out through GetRuleText and comes in through ParseRuleText.
 * TShopHolidayList does the same for a whole text of lines ended by CR LF, and IsListedHolidayText
 * tests a date against that text. Kind decides which fields count: 0 a weekday of every week, 1 a
 * weekday of the nth week, 2 a day of every month, 3 a day of one month.
 */
#include "core/dates/DateUtilsFromCalEx.h"
#include "core/model/ShopDailyClasses.h"

#include <gtest/gtest.h>

namespace {

// Every field gets a valid value (Monday, week 2, day 15, August), so Kind alone decides which of
// them show up: kind 1 writes ",,,,2,2,定休日" and leaves out the 15 and the 8.
std::unique_ptr<TShopHolidayItem> Rule(int kind, const QString& caption = QStringLiteral("定休日")) {
  auto rule = TShopHolidayItem::New();
  rule->Kind = static_cast<uint8_t>(kind);
  rule->Weekday = 2;
  rule->Week = 2;
  rule->Day = 15;
  rule->Month = 8;
  rule->SetCaption(caption);
  return rule;
}

// A fresh rule is already complete: it can be written at once, as every Monday. Week is 1 but
// stays out of the line, since kind 0 has no use for it.
TEST(ShopHolidayRule, NewRuleDefaults) {
  auto rule = TShopHolidayItem::New();
  EXPECT_EQ(rule->Kind, 0);
  EXPECT_EQ(rule->Weekday, 2);
  EXPECT_EQ(rule->Week, 1);
  EXPECT_EQ(rule->GetCaption(), QStringLiteral("定休日"));
  EXPECT_EQ(rule->GetRuleText(), QStringLiteral(",,,,2,,定休日"));
}

TEST(ShopHolidayRule, LinesAndDescriptionsByKind) {
  struct Row {
    int kind;
    QString line, description;
  };
  // A line has seven fields: month is the third, day the fourth, weekday the fifth, week the sixth
  // and the caption the last. Kind 2 writes month 0 although the rule holds 8, and that 0 is what
  // tells it from kind 3 on reading. An unknown kind gives an empty line but still describes
  // itself by its caption.
  const Row rows[] = {
      {0, QStringLiteral(",,,,2,,定休日"), QStringLiteral("毎週月曜日定休日")},
      {1, QStringLiteral(",,,,2,2,定休日"), QStringLiteral("第2月曜日定休日")},
      {2, QStringLiteral(",,0,15,,,定休日"), QStringLiteral("毎月15日定休日")},
      {3, QStringLiteral(",,8,15,,,定休日"), QStringLiteral("8月15日定休日")},
      {9, QString(), QStringLiteral("定休日")},
  };
  for (const Row& r : rows) {
    auto rule = Rule(r.kind);
    EXPECT_EQ(rule->GetRuleText(), r.line) << "kind " << r.kind;
    EXPECT_EQ(rule->GetDescription(), r.description) << "kind " << r.kind;
  }
  auto odd = Rule(0);
  // The description puts up with a weekday outside 1 to 7 and shows ？ in its place, while
  // GetRuleText throws for such a value.
  odd->Weekday = 9;
  EXPECT_EQ(odd->GetDescription(), QStringLiteral("毎週？曜日定休日"));
  // The bounds of each kind are accepted: Sunday 1 and Saturday 7, the first week, days 1 and 31;
  // a caption with a quote alone is quoted.
  const struct {
    int kind, weekday, week, day;
    QString caption, line, description;
  } edges[] = {
      {0, 1, 1, 1, QStringLiteral("定休日"), QStringLiteral(",,,,1,,定休日"), QStringLiteral("毎週日曜日定休日")},
      {0, 7, 1, 1, QStringLiteral("定休日"), QStringLiteral(",,,,7,,定休日"), QStringLiteral("毎週土曜日定休日")},
      {1, 2, 1, 1, QStringLiteral("定休日"), QStringLiteral(",,,,2,1,定休日"), QStringLiteral("第1月曜日定休日")},
      {2, 2, 1, 1, QStringLiteral("定休日"), QStringLiteral(",,0,1,,,定休日"), QStringLiteral("毎月1日定休日")},
      {2, 2, 1, 31, QStringLiteral("定休日"), QStringLiteral(",,0,31,,,定休日"), QStringLiteral("毎月31日定休日")},
      {0, 2, 1, 1, QStringLiteral("5\"休"), QStringLiteral(",,,,2,,\"5\"\"休\""), QStringLiteral("毎週月曜日5\"休")},
      {0, 2, 1, 1, QStringLiteral("5＂休"), QStringLiteral(",,,,2,,5＂休"), QStringLiteral("毎週月曜日5＂休")},
  };
  for (const auto& e : edges) {
    // In the last two rows the ASCII quote makes the caption quoted with the inner quote doubled,
    // while the full-width ＂ is written as it is. The description shows both captions unchanged.
    auto rule = Rule(e.kind, e.caption);
    rule->Weekday = e.weekday;
    rule->Week = e.week;
    rule->Day = e.day;
    EXPECT_EQ(rule->GetRuleText(), e.line) << e.line.toStdString();
    EXPECT_EQ(rule->GetDescription(), e.description) << e.line.toStdString();
  }
}

TEST(ShopHolidayRule, RefusedValues) {
  struct Row {
    const char* name;
    int kind, weekday, week, day, month;
    QString message;
  };
  // Each row spoils a value that its kind uses, and the message names what is wrong. Kind 3 checks
  // the day against its month, so 30 is refused for February although kind 2 accepts days up to
  // 31.
  const Row rows[] = {
      {"weekday 8", 0, 8, 1, 1, 1, QStringLiteral("8は曜日ではありません")},
      {"weekday 0, kind 1", 1, 0, 1, 1, 1, QStringLiteral("0は曜日ではありません")},
      {"week 0", 1, 3, 0, 1, 1, QStringLiteral("第何週かを指定してください")},
      {"day 32", 2, 2, 1, 32, 1, QStringLiteral("32は有効な日ではありません")},
      {"day 0", 2, 2, 1, 0, 1, QStringLiteral("0は有効な日ではありません")},
      {"2/30", 3, 2, 1, 30, 2, QStringLiteral("2月30日は日付ではありません")},
      {"4/31", 3, 2, 1, 31, 4, QStringLiteral("4月31日は日付ではありません")},
  };
  for (const Row& r : rows) {
    auto rule = TShopHolidayItem::New();
    rule->Kind = static_cast<uint8_t>(r.kind);
    rule->Weekday = r.weekday;
    rule->Week = r.week;
    rule->Day = r.day;
    rule->Month = r.month;
    try {
      rule->GetRuleText();
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << r.name << " was accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), r.message) << r.name;
    }
  }
  // A rule carries no year, so February 29 has to be accepted even though it exists only in leap
  // years.
  auto leap = Rule(3);
  leap->Month = 2;
  leap->Day = 29;
  EXPECT_EQ(leap->GetRuleText(), QStringLiteral(",,2,29,,,定休日"));
}

TEST(ShopHolidayRule, ParseRuleText) {
  struct Row {
    QString line;
    int kind, weekday, week, day, month;
    QString caption;
  };
  // Reading works the kind out from the filled fields: a weekday alone is 0, a weekday with a week
  // is 1, month 0 with a day is 2, and a real month is 3. Fields the line leaves blank do not keep
  // the defaults of a new rule: week, day and month become 0 and the weekday becomes 1. In a
  // quoted caption a doubled quote stands for one, so "a,""b""" reads as a,"b".
  const Row rows[] = {
      {QStringLiteral(",,,,4,,定休日"), 0, 4, 0, 0, 0, QStringLiteral("定休日")},
      {QStringLiteral(",,0,15,,,定休日"), 2, 1, 0, 15, 0, QStringLiteral("定休日")},
      {QStringLiteral(",,12,31,,,年末"), 3, 1, 0, 31, 12, QStringLiteral("年末")},
      {QStringLiteral(",,,,2,3,定休日"), 1, 2, 3, 0, 0, QStringLiteral("定休日")},
      {QStringLiteral(",,,,2,,\"定休 日\""), 0, 2, 0, 0, 0, QStringLiteral("定休 日")},
      {QStringLiteral(",,,,2,,\"a,\"\"b\"\"\""), 0, 2, 0, 0, 0, QStringLiteral("a,\"b\"")},
      // The older form wrote the caption unquoted; its blanks and commas still belong to it.
      {QStringLiteral(",,,,2,,定休 日"), 0, 2, 0, 0, 0, QStringLiteral("定休 日")},
      {QStringLiteral(",,,,2,,月曜 定休,午後"), 0, 2, 0, 0, 0, QStringLiteral("月曜 定休,午後")},
      {QStringLiteral(",,,,2,,"), 0, 2, 0, 0, 0, QString()},
      // The bounds of each form: month 1, days 1 and 31, the first week.
      {QStringLiteral(",,1,15,,,成人"), 3, 1, 0, 15, 1, QStringLiteral("成人")},
      {QStringLiteral(",,12,1,,,師走"), 3, 1, 0, 1, 12, QStringLiteral("師走")},
      {QStringLiteral(",,0,1,,,月初"), 2, 1, 0, 1, 0, QStringLiteral("月初")},
      {QStringLiteral(",,0,31,,,月末"), 2, 1, 0, 31, 0, QStringLiteral("月末")},
      {QStringLiteral(",,,,2,1,定休日"), 1, 2, 1, 0, 0, QStringLiteral("定休日")},
      {QStringLiteral(",,,,2,,\""), 0, 2, 0, 0, 0, QString()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line.toStdString());
    auto rule = TShopHolidayItem::New();
    rule->ParseRuleText(r.line);
    EXPECT_EQ(rule->Kind, r.kind);
    EXPECT_EQ(rule->Weekday, r.weekday);
    EXPECT_EQ(rule->Week, r.week);
    EXPECT_EQ(rule->Day, r.day);
    EXPECT_EQ(rule->Month, r.month);
    EXPECT_EQ(rule->GetCaption(), r.caption);
  }
  auto rule = TShopHolidayItem::New();
  try {
    // One comma is missing before the caption, which leaves six fields. The error repeats the
    // whole line, so the bad entry can be found in a longer text.
    rule->ParseRuleText(QStringLiteral(",,,,2,定休日"));
    FAIL() << "six fields accepted";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral(",,,,2,定休日は正常な情報ではありません"));
  }
}

// A caption with a blank used to split the stored line into eight fields, which the
// holiday test ignores: the shop's regular holiday silently never counted.
TEST(ShopHolidayRule, CaptionWithBlankSurvivesStoreAndReadBack) {
  TShopHolidayList rules(true);
  rules.AddItem(Rule(0, QStringLiteral("定休 日")).release(), false);    // every Monday
  rules.AddItem(Rule(3, QStringLiteral("お盆,休み")).release(), false);  // 8/15
  const QString text = rules.GetRulesText();
  // The blank in the first caption and the comma in the second both call for quotes, and every
  // line, the last one included, ends with CR LF.
  EXPECT_EQ(text, QStringLiteral(",,,,2,,\"定休 日\"\r\n,,8,15,,,\"お盆,休み\"\r\n"));

  TShopHolidayList back(true);
  back.SetRulesText(text);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back[0]->GetCaption(), QStringLiteral("定休 日"));
  EXPECT_EQ(back[1]->GetCaption(), QStringLiteral("お盆,休み"));
  EXPECT_EQ(back.GetRulesText(), text);

  // February 5 can match only the Monday rule. August 15, 2024 is a Thursday, so only the second
  // rule can make it a holiday.
  const TDateTime monday = EncodeDate(2024, 2, 5), tuesday = EncodeDate(2024, 2, 6);
  EXPECT_TRUE(IsListedHolidayText(back.GetRulesText(), monday));
  EXPECT_FALSE(IsListedHolidayText(back.GetRulesText(), tuesday));
  EXPECT_TRUE(IsListedHolidayText(back.GetRulesText(), EncodeDate(2024, 8, 15)));

  // A text stored by the older writer reads back with its whole caption and works again.
  TShopHolidayList old(true);
  old.SetRulesText(QStringLiteral(",,,,2,,定休 日\r\n"));
  EXPECT_EQ(old[0]->GetCaption(), QStringLiteral("定休 日"));
  // The date is tested against the text written anew by GetRulesText, not the one read in. Writing
  // puts the caption in quotes, which keeps the line at seven fields.
  EXPECT_TRUE(IsListedHolidayText(old.GetRulesText(), monday));
}

TEST(ShopHolidayRule, BadLineLeavesTheListAsItWas) {
  TShopHolidayList rules(true);
  rules.SetRulesText(QStringLiteral(",,,,4,,定休日\r\n"));
  // The first line is good and the second is not, so a reader that replaced rules as it went would
  // leave Monday behind. The list must still hold its single rule for weekday 4.
  EXPECT_THROW(rules.SetRulesText(QStringLiteral(",,,,2,,月曜\r\nbroken\r\n")), EConvertError);
  ASSERT_EQ(rules.Count(), 1);
  EXPECT_EQ(rules[0]->Weekday, 4);
  TStringList lines;
  rules.SaveToStrings(&lines);
  EXPECT_EQ(lines.Count(), 1);
  // An empty text is no error: it means no rules and empties the list.
  rules.SetRulesText(QString());
  EXPECT_EQ(rules.Count(), 0);
}

}  // namespace
