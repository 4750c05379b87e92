// The two staff rankings on the same slips: the period table and the date-wise table give the
// same staff figures wherever they count alike, and differ only where their rules' visit count
// does (claims and technique customers): built with each other's count they agree on every
// figure they share.
#include "RankingFolder.h"

#include "backoffice/ranking/RankingStaffFigures.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/RankingColumns.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

class RankingStaffAgree : public testing::Test {
 protected:
  RankingStaffAgree() {
    F.AddStaffOf(4, 1, QStringLiteral("山田"), 3, QStringLiteral("主任"));
    F.AddStaffOf(5, 2, QStringLiteral("佐藤"), 1);
    F.AddStaffOf(7, 1, QStringLiteral("鈴木"), 2);
    Environment->Ranking.UseWorkSales = true;  // both tables then hold the work sales
    const TDateTime day = D(2024, 5, 10);
    const int a = F.AddSlip({.Date = day, .Tech = 3000, .Type = 1, .Staff = 4, .Named = 4, .IntroStaff = 7});
    F.AddSlip({.Date = day, .Tech = 2000, .Item = 500, .Type = 2, .Staff = 4, .Named = 0});
    F.AddSlip({.Date = day, .Tech = 800, .Staff = 4, .ShopCustomer = true});
    F.AddSlip({.Date = day, .Tech = 1000, .Type = 1, .Staff = 4, .Named = 4, .Claim = true});  // a claim with sales
    F.AddSlip({.Date = day, .Tech = -300, .Staff = 4, .Named = 4, .Claim = true});            // one without
    F.AddSlip({.Date = day, .Item = 400, .Staff = 4});                                        // retail only
    // One slip, two visit types, both the staff member's.
    const TRankingFolder::TSlip both{.Date = day, .Tech = 500, .Type = 3, .Staff = 4};
    F.AddVisit({.Date = day, .Tech = 700, .Type = 3, .Staff = 4, .VisitType = 2}, F.AddSlip(both));
    const int b = F.AddSlip({.Shop = 2, .Date = day, .Tech = 2000, .Type = 1, .Staff = 5});
    F.AddSlip({.Shop = 2, .Date = day, .Staff = 5, .Claim = true});             // a claim of nothing
    F.AddSlip({.Shop = 2, .Date = day, .Item = 1, .Staff = 5, .Claim = true});  // and one of a yen
    F.AddApproach(1, day, 4, 0, 2, 3000);
    F.AddApproach(2, day, 5, 1, 1, 500);
    F.AddWork(1, a, day, 4, 1, 1, 3000);
    F.AddWork(1, a, day, 7, 2, 3, 1000);
    F.AddWork(2, b, day, 5, 1, 1, 3000);
  }
  ~RankingStaffAgree() override { Environment->Ranking.UseWorkSales = false; }

  // The staff figures both tables hold (the list's columns of the period table but the remark),
  // per staff member: the period table's row, or the date-wise table's one row of the day.
  using TFigures = std::map<int, TRankingFolder::TRow>;
  static TFigures Shared(const std::map<QString, TRankingFolder::TRow>& rows) {
    TFigures figures;
    for (const auto& [key, row] : rows) {
      TRankingFolder::TRow shared;
      for (const TRankingColumnDef& def : RankingStaffDayColumns()) {
        const QString name = QString::fromUtf8(def.Name);
        if (def.InPeriod && name != QStringLiteral("備考") && name != QStringLiteral("作業ポイント"))
          shared[name] = row.value(name);
      }
      const int staff = (row.contains(QStringLiteral("ID")) ? row.value(QStringLiteral("ID"))
                                                            : row.value(QStringLiteral("StaffID")))
                            .toInt();
      EXPECT_FALSE(figures.count(staff)) << "one day row per staff member";
      figures[staff] = shared;
    }
    return figures;
  }
  TFigures Period(const TStaffFigureRules& rules) {
    F.Ranking()->BuildStaffData(rules, QString(), May1, May31);
    return Shared(F.Rows(QStringLiteral("~Ranking_Staff.db")));
  }
  TFigures Days(const TStaffFigureRules& rules) {
    F.Ranking()->BuildStaffRanking(0, rules, May1, May31);
    return Shared(F.Rows(QStringLiteral("Ranking_Staff.db")));
  }

  TRankingFolder F;
};

// The figures the visit count decides.
const QStringList RankingVisitCountColumns{"技術売上", "店販売上", "総売上", "指名売上",
                                           "総客数",   "指名客数", "技術客数", "客単価"};

TEST_F(RankingStaffAgree, TheTwoBuildsDifferOnlyByTheirVisitCount) {
  const TStaffFigureRules periodRules = TStaffFigureRules::OfPeriodRanking(0);
  const TStaffFigureRules dayRules = TStaffFigureRules::OfDayRanking(0);
  ASSERT_EQ(periodRules.Visits, TStaffVisitCount::ByVisitRow);
  ASSERT_EQ(dayRules.Visits, TStaffVisitCount::BySlip);
  const TFigures period = Period(periodRules), days = Days(dayRules);
  ASSERT_EQ(period.size(), 3u);
  ASSERT_EQ(days.size(), 3u);

  // Where the counts agree: the same figures.
  for (const auto& [staff, row] : period)
    for (const QString& column : row.keys())
      if (!RankingVisitCountColumns.contains(column))
        EXPECT_EQ(days.at(staff).value(column), row.value(column)) << staff << " " << column.toStdString();
  EXPECT_EQ(period.at(4).value("新規客数") + u'/' + period.at(4).value("店舗客数") + u'/' + period.at(4).value("固定売上"),
            "1/1/1200") << "claims are no customers of a type in either";
  EXPECT_EQ(period.at(7).value("紹介客数"), "1");
  EXPECT_EQ(period.at(7).value("作業売上"), "2250") << "by points, 3 of 4";

  // Where they do not: claims and technique customers.
  const auto figures = [](const TRankingFolder::TRow& row) {
    QStringList values;
    for (const QString& column : RankingVisitCountColumns) values << row.value(column);
    return values.join(u'/');
  };
  // By visit row: every claim sells (the -300 too) and is a technique customer, none is a
  // customer; the slip of two visit types is two technique customers.
  EXPECT_EQ(figures(period.at(4)), "7700/900/8600/3700/5/1/7/1100");
  // By slip: the claim with sales counts as a customer and a named one, the claim without counts
  // nowhere; technique customers are the slips that are no claims, once each.
  EXPECT_EQ(figures(days.at(4)), "8000/900/8900/4000/6/2/4/1750");
  // A claim of nothing counts nowhere in either; a claim of one yen sells in both and is a
  // customer by slip only.
  EXPECT_EQ(figures(period.at(5)), "2000/1/2001//1/0/1/2000");
  EXPECT_EQ(figures(days.at(5)), "2000/1/2001//2/0/1/2000");

  // Built with each other's visit count, they agree on every figure they share.
  TStaffFigureRules periodBySlip = periodRules, daysByRow = dayRules;
  periodBySlip.Visits = TStaffVisitCount::BySlip;
  daysByRow.Visits = TStaffVisitCount::ByVisitRow;
  EXPECT_EQ(Period(periodBySlip), days);
  EXPECT_EQ(Days(daysByRow), period);
}

// A visit type narrows both alike: the rows of the other visit type drop out of every figure of
// both tables but the introductions.
TEST_F(RankingStaffAgree, AVisitTypeNarrowsBothAlike) {
  TStaffFigureRules periodRules = TStaffFigureRules::OfPeriodRanking(2);
  TStaffFigureRules dayRules = TStaffFigureRules::OfDayRanking(2);
  dayRules.Visits = periodRules.Visits;
  const TFigures period = Period(periodRules);
  EXPECT_EQ(period, Days(dayRules));
  EXPECT_EQ(period.at(4).value("技術売上"), "700") << "the second visit type of the two-type slip";
  EXPECT_EQ(period.at(7).value("紹介客数"), "1") << "introductions of every visit type";
}

}  // namespace
}  // namespace vesmar::test
