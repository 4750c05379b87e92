// The technique mix of a period ("~Ranking_Tech.db"): per shop and large-category analysis
// item the percentage of the shop's technique visits (the rows of "~Slip_TechLargeCategory",
// one per slip and visit type, counted straight from the period's lines without building the
// table) that meet the item.
//
// An item without target categories gets its column, which stays empty, and the build goes
// on. An item's excluded categories must all be absent from a counted visit, also when its
// targets are joined by OR: the condition is the analyses' own (BuildLargeCategoryCondition),
// so an item counts the same visits here as on the analysis pages.
#include "backoffice/ranking/VesmarRankingDm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "backoffice/ranking/RankingRows.h"
#include "core/model/ShopClasses.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

const QString RankingTechTableName = QStringLiteral("~Ranking_Tech.db");

}  // namespace

QString TDModuleRanking::GetTechRateSQL(const TLargeCategoryAnalyzeItem* item) const {
  const QString condition = BuildLargeCategoryCondition(item);
  if (condition.isEmpty()) return {};
  return QStringLiteral(
             "SELECT S.ShopID,COUNT(S.SlipID) AS CNT,SUM(S.Sales) AS Sales\r\n"
             "FROM \"~Slip_TechLargeCategory.db\" S\r\n"
             "WHERE ") +
         condition + QStringLiteral("\r\nGROUP BY S.ShopID\r\n");
}

void TDModuleRanking::BuildShopTechRate(TDateTime start, TDateTime end) {
  const qint64 began = Ticks();
  // The analysis items are loaded with the analysis module.
  GetDModuleAnalyze();
  // The columns: the shop, one per analysis item (named by its caption), the sort index.
  FRows = std::make_unique<TRankingPeriodRows>();
  TRankingPeriodRows& rows = *FRows;
  QSet<QString> used;
  for (const char* fixed : {"ID", "店舗名", "ShopSortIndex"}) used.insert(QString::fromUtf8(fixed).toUpper());
  rows.Columns.Add(QStringLiteral("ID"), QStringLiteral("S"));
  rows.Columns.Add(QStringLiteral("店舗名"), QStringLiteral("A40"));
  FTechColumns.clear();
  for (TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
    const QString name = RankingUniqueColumnName(item->GetCaption(), item->ID(), QString(), used);
    FTechColumns.insert(item->ID(), name);
    rows.Columns.Add(name, QStringLiteral("N"));
  }
  rows.Columns.Add(QStringLiteral("ShopSortIndex"), QStringLiteral("S"), true);
  TableRanking_Tech.Close();
  rows.Columns.Define(TableRanking_Tech, QStringLiteral("ID"));
  TableRanking_Tech.CreateTable();

  TStringList log;
  const int cName = rows.Columns[QStringLiteral("店舗名")],
            cSort = rows.Columns[QStringLiteral("ShopSortIndex")];
  for (TShop* shop : *ShopList) {
    TRankingValues& row = rows.Add(shop->ID());
    row[0] = shop->ID();
    row[static_cast<size_t>(cName)] = shop->GetCaption();
    row[static_cast<size_t>(cSort)] = shop->SortIndex();
  }
  log.Add(QStringLiteral("CreateRanking_Tech.db:") + QString::number(Ticks() - began));

  TDataSetCloser closeCounts(QueryTool2);
  RunPeriodBuild(RankingTechTableName, [&] {
    // The technique visits of every shop (the denominators) and those that meet each item, in
    // one pass over the period's lines: the rows of the large-category work table, counted
    // where they are read, each item by its own condition.
    std::vector<const TLargeCategoryAnalyzeItem*> counted;
    QStringList figures{QStringLiteral("COUNT(*) AS CNT")};
    for (const TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
      const QString condition = BuildLargeCategoryCondition(item);
      if (condition.isEmpty()) continue;  // no target category: the column stays empty
      figures << QStringLiteral("SUM(CASE WHEN %1 THEN 1 ELSE 0 END) AS Item_%2")
                     .arg(condition)
                     .arg(counted.size());
      counted.push_back(item);
    }
    TimeStep(log, QStringLiteral("BuildTechLargeCategoryPreData:"), [&] {
      QueryTool2.Close();
      QueryTool2.SetSQLText(QStringLiteral("SELECT W.ShopID, %1 FROM (%2) W GROUP BY W.ShopID")
                                .arg(figures.join(u','), TechVisitTypesSQL(TestedLargeCategories(counted))));
      QueryTool2.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(0);
      QueryTool2.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(2147483647);
      QueryTool2.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
      QueryTool2.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
      QueryTool2.Open();
    });
    for (const TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
      TimeStep(log, QStringLiteral("AddLargeCategory_") + item->GetCaption() + u':', [&] {
        const auto at = std::find(counted.begin(), counted.end(), item);
        if (at == counted.end()) return;
        const QString field = QStringLiteral("Item_%1").arg(at - counted.begin());
        const int column = rows.Columns[FTechColumns.value(item->ID())];
        for (QueryTool2.First(); !QueryTool2.Eof(); QueryTool2.Next()) {
          TRankingValues* row = rows.Find(QueryTool2.FieldByName(QStringLiteral("ShopID")).AsInteger());
          const int denominator = QueryTool2.FieldByName(QStringLiteral("CNT")).AsInteger();
          const int count = QueryTool2.FieldByName(field).AsInteger();
          // A shop none of whose visits meets the item keeps an empty value.
          if (!row || denominator <= 0 || count <= 0) continue;
          (*row)[static_cast<size_t>(column)] = static_cast<double>(count) / denominator * 100;
        }
      });
    }
  });
  SaveLog(log, QStringLiteral("BuildRanking_ShopTechRate.log"));
}
