#include "bench/gen/GenDataScores.h"

#include "core/model/ShopClasses.h"
#include "scores/evaluation/VesmarEstimateDm.h"
#include "scores/evaluation/VesmarEstimations.h"

#include <memory>
#include <stdexcept>

namespace {

[[noreturn]] void GenDataScoresFail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// The items of the template, by the seeded category they belong to.
struct TGenDataEvaluationItems {
  const char16_t* Category;
  const char16_t* Items[3];
};
const TGenDataEvaluationItems GenDataEvaluationCatalogue[] = {
    {u"規律",
     {u"時間を守り、遅刻や欠勤がない", u"身だしなみと店内の清潔を保っている",
      u"決められた手順どおりに施術と片付けをする"}},
    {u"協調性",
     {u"忙しい時に進んでほかのスタッフを手伝う", u"技術やお客様の情報をスタッフと共有する",
      u"お客様の引き継ぎを確実に行う"}},
};

}  // namespace

QString GenDataRoles(bool goodsRegister) {
  return QStringLiteral("[ApplicationKind]\nFRONT=1\nADMIN=1\nOFFICE=0\nGVX=1\nGOODSSTORE=%1\nSALARY=1\nMARZEL=0\n")
      .arg(goodsRegister ? 1 : 0);
}

int GenDataWriteEvaluations(TDateTime today) {
  TDModuleEstimate* dm = GetDModuleEstimate();
  TEstimationCategoryList catalogue(true);
  dm->LoadCategories(&catalogue);
  dm->LoadEstimations(&catalogue);
  auto templ = TEstimateDocument::New();
  templ->SetCaption(QStringLiteral("スタッフ評価表"));
  templ->Memo = QStringLiteral("月に一度、自分と同じ店のスタッフを評価します");
  for (const TGenDataEvaluationItems& group : GenDataEvaluationCatalogue) {
    TEstimationCategory* category = nullptr;
    for (TEstimationCategory* c : catalogue)
      if (c->GetCaption() == QString::fromUtf16(group.Category)) category = c;
    if (!category) GenDataScoresFail(QStringLiteral("評価分類「%1」がありません。").arg(QString::fromUtf16(group.Category)));
    for (const char16_t* text : group.Items) {
      TEstimation* item = category->Items()->GetItem(category->Items()->Add(TEstimation::NewWithID(0, QString::fromUtf16(text))));
      if (dm->SaveEstimation(item) <= 0) GenDataScoresFail(QStringLiteral("評価項目を保存できません。"));
    }
    templ->Categories()->AddItem(category, true);
  }
  if (dm->SaveTemplate(templ.get()) <= 0) GenDataScoresFail(QStringLiteral("評価表を保存できません。"));

  // Last month's sheets, dated the 25th.
  const TDateTime month = IncMonth(StartOfTheMonth(today), -1);
  const int monthKey = YearOf(month) * 100 + MonthOf(month);
  int sheets = 0;
  for (TShop* shop : *ShopList) {
    TStaffList* staff = shop->StaffList();
    const int n = staff ? staff->Count() : 0;
    for (int i = 0; i < n; ++i) {
      TStaff* writer = staff->GetItem(i);
      for (TStaff* target : {writer, staff->GetItem((i + 1) % n)}) {
        auto sheet = TEstimateDocument::CreateFromTemplate(templ.get(), writer, target);
        sheet->SetID(monthKey);
        sheet->Shop = shop;
        sheet->Date = month + 24;
        for (TEstimation* item : *sheet->GetAllEstimations())
          item->Value = 1 + (target->ID() * 7 + item->ID() * 3 + writer->ID()) % 5;
        if (!dm->SaveResult(sheet.get())) GenDataScoresFail(QStringLiteral("評価表の結果を保存できません。"));
        ++sheets;
        if (n == 1) break;  // alone in the shop: the self-evaluation only
      }
    }
  }
  return sheets;
}
