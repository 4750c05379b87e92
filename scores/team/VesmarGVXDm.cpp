#include "scores/team/VesmarGVXDm.h"

#include "core/support/StoreChanges.h"
#include "core/settings/VesmarEnvironments.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/model/VesmarGVXXMLClasses.h"
#include "scores/team/VesmarGVXDmColumns.h"

#include <QVariantList>

namespace {

QString GVXDmF(const char* name) { return QString::fromLatin1(name); }

QString GVXDmMonthCaption(int year, int month) {
  return QStringLiteral("%1年%2月度の目標").arg(year).arg(month);
}

}  // namespace

// ---- shared helpers ---------------------------------------------------------------------------

QString GVXLargeTechCategoryColumn(int categoryID, const char* section, const char* key) {
  if (categoryID < 0 || categoryID > 12)
    throw EGVXSettingError(QStringLiteral("設定 [%1] %2 の値 %3 は大分類の番号として使えません。\n"
                                          "設定ファイルで 0 から 12 までの番号を指定してください。")
                               .arg(QLatin1String(section), QLatin1String(key))
                               .arg(categoryID));
  return QStringLiteral("LargeTechCategory_%1").arg(categoryID, 2, 10, QLatin1Char('0'));
}

const TField& GVXField(const TDataSet& d, const char* name) {
  if (const TField* f = d.FindFieldByLiteral(name)) return *f;
  return d.FieldByName(GVXDmF(name));  // raises, naming the field
}

int GVXInt(const TDataSet& d, const char* name) { return GVXField(d, name).AsInteger(); }
Currency GVXMoney(const TDataSet& d, const char* name) { return GVXField(d, name).AsCurrency(); }
double GVXFloat(const TDataSet& d, const char* name) { return GVXField(d, name).AsFloat(); }
QString GVXText(const TDataSet& d, const char* name) { return GVXField(d, name).AsString(); }
int GVXInt(const TDataSet& d, const QString& name) { return d.FieldByName(name).AsInteger(); }
Currency GVXMoney(const TDataSet& d, const QString& name) { return d.FieldByName(name).AsCurrency(); }

QString EscapeCSVText(const QString& text) {
  QString s = text;
  s.replace(u'\\', QStringLiteral("\\\\"));
  s.replace(u'"', QStringLiteral("\\\""));
  return s;
}

QString QuoteCSVText(const QString& text) { return u'"' + EscapeCSVText(text) + u'"'; }

// ---- the module -------------------------------------------------------------------------------

TDModuleGVX::TDModuleGVX()
    : QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      TableGVX_GroupSystemTarget(AddComponent<TTable>(QStringLiteral("TableGVX_GroupSystemTarget"))),
      TableAvg_National(AddComponent<TTable>(QStringLiteral("TableAvg_National"))),
      QuerySlip(AddComponent<TQuery>(QStringLiteral("QuerySlip"))),
      QuerySlipItem(AddComponent<TQuery>(QStringLiteral("QuerySlipItem"))) {
  TableGVX_GroupSystemTarget.SetTableName(QStringLiteral("GVX_GroupSystemTarget.db"));
  TableAvg_National.SetTableName(QStringLiteral("Avg_National.db"));
}

TDModuleGVX* GetDModuleGVX() { return GetDataModuleInstance<TDModuleGVX>(); }

// ---- team targets -----------------------------------------------------------------------------

bool TDModuleGVX::LoadTarget(int year, int month, int shopID, TGVXTarget* target) {
  if (!target) return false;
  target->Clear();
  bool found = false;
  {
    TTable& t = TableGVX_GroupSystemTarget;
    TDataSetCloser closer(t);
    t.Close();
    t.Open();
    if (t.Locate(QStringLiteral("Year;Month;ShopID"), QVariantList{year, month, shopID})) {
      const QString text = GVXText(t, "Data");
      TGVXTargetXML reader;
      reader.Target = target;
      if (!reader.LoadFromXMLText(text)) {
        target->Clear();
        target->Caption = GVXDmMonthCaption(year, month);
        throw Exception(QStringLiteral("%1年%2月の店舗 %3 の目標を読み込めませんでした（保存された内容が壊れています）。\n"
                                       "目標を入力し直してください。")
                            .arg(year)
                            .arg(month)
                            .arg(shopID));
      }
      found = true;
    }
  }
  target->Caption = GVXDmMonthCaption(year, month);
  return found;
}

bool TDModuleGVX::SaveTarget(int year, int month, int shopID, TGVXTarget* target) {
  if (!target) return false;
  QString text;
  {
    TGVXTargetXML writer;
    writer.Target = target;
    if (!writer.GetXMLText(text))
      throw Exception(QStringLiteral("目標の内容を保存用の形式にできませんでした。"));
  }
  TTable& t = TableGVX_GroupSystemTarget;
  TDataSetCloser closer(t);
  t.Close();
  t.Open();
  try {
    if (t.Locate(QStringLiteral("Year;Month;ShopID"), QVariantList{year, month, shopID}))
      t.Edit();
    else
      t.Append();
    t.FieldByName(GVXDmF("Year")).SetAsInteger(year);
    t.FieldByName(GVXDmF("Month")).SetAsInteger(month);
    t.FieldByName(GVXDmF("ShopID")).SetAsInteger(shopID);
    t.FieldByName(GVXDmF("LastUpdate")).SetAsDateTime(Now());
    t.FieldByName(GVXDmF("Status")).SetAsInteger(0);
    t.FieldByName(GVXDmF("XMLVersion")).SetAsInteger(1);
    t.FieldByName(GVXDmF("Data")).SetAsString(text);
    t.Post();
    MarkStoreChanged(kStoreTeamTargets);
    return true;
  } catch (const std::exception& e) {
    // A key taken by another PC meanwhile, a locked or unwritable table: the row is dropped
    // by the closer and the caller is told by the result.
    AddErrorLogLine(QStringLiteral(" [TDModuleGVX.SaveTarget] ") + ErrorLogText(e));
    return false;
  }
}
