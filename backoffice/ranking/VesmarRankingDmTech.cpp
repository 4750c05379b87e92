// The technique mix of a period ("~Ranking_Tech.db"): per shop and large-category analysis
// item the percentage of the shop's technique visits (rows of "~Slip_TechLargeCategory", one
// per slip and visit type) that meet the item.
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

  TDataSetCloser closeDenominators(QueryTool2);
  RunPeriodBuild(RankingTechTableName, [&] {
    TimeStep(log, QStringLiteral("BuildTechLargeCategoryPreData:"), [&] {
      if (GetDModuleTechAnalyze()->MakeSlipLargeCategoryTable(0, 2147483647, start, end) != 0)
        throw EDatabaseError(QStringLiteral("技術の大分類別の集計表を作成できませんでした。"));
    });
    QueryTool2.Close();
    QueryTool2.SetSQLText(QStringLiteral(
        "SELECT S.ShopID,COUNT(S.SlipID) AS CNT FROM \"~Slip_TechLargeCategory.db\" S GROUP BY S.ShopID"));
    QueryTool2.Open();
    QHash<int, int> denominators;
    for (; !QueryTool2.Eof(); QueryTool2.Next())
      denominators.insert(QueryTool2.FieldByName(QStringLiteral("ShopID")).AsInteger(),
                          QueryTool2.FieldByName(QStringLiteral("CNT")).AsInteger());
    for (TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
      TimeStep(log, QStringLiteral("AddLargeCategory_") + item->GetCaption() + u':', [&] {
        const QString sql = GetTechRateSQL(item);
        if (sql.isEmpty()) return;  // no target category: the column stays empty
        const int column = rows.Columns[FTechColumns.value(item->ID())];
        TDataSetCloser closer(QueryTool);
        QueryTool.Close();
        QueryTool.SetSQLText(sql);
        QueryTool.Open();
        for (; !QueryTool.Eof(); QueryTool.Next()) {
          const int shopID = QueryTool.FieldByName(QStringLiteral("ShopID")).AsInteger();
          TRankingValues* row = rows.Find(shopID);
          const int denominator = denominators.value(shopID, 0);
          if (!row || denominator <= 0) continue;
          (*row)[static_cast<size_t>(column)] =
              static_cast<double>(QueryTool.FieldByName(QStringLiteral("CNT")).AsInteger()) / denominator *
              100;
        }
      });
    }
  });
  SaveLog(log, QStringLiteral("BuildRanking_ShopTechRate.log"));
}
