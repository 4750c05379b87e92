// The material cost rate dialog over the main INI file of a test installation: the default
// rates of unedited categories, a rate that is not a number, Cancel and OK.
#include "backoffice/shopdaily/MaterialCostRateDlg.h"

#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/rtl/Cp932.h"
#include "support/Installation.h"
#include "support/TestSupport.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Runs one material cost rate dialog twice over a freshly written installation, first ending in
// Cancel and then in OK, and compares the grids and the INI file after each run. The fixture fills
// the program-wide category lists that the grids show and empties them again afterwards. Answers
// are queued in Dialogs before each Execute and used up in that order.
class ShopDailyCostRates : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only technique category 2 has a stored rate; technique 1 and retail 5 have none and show the
    // defaults 0.20 and 0.60.
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nShopID=1\n[CostRate_Tech]\n2=0.35\n"));
    LoadInstallationSettings(Folder.Path());
    for (auto [id, caption, enabled] : {std::tuple{1, "カット", true}, {2, "カラー", false}}) {
      auto c = TVesmarCategory::NewWithID(id, QString::fromUtf8(caption));
      c->SetEnabled(enabled);
      TechCategoryList->AddItem(c.release(), false);
    }
    ItemCategoryList->AddItem(TVesmarCategory::NewWithID(5, QStringLiteral("シャンプー")).release(), false);
    // A message box the test did not queue an answer for fails the test.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  }
  void TearDown() override {
    TechCategoryList->Clear();
    ItemCategoryList->Clear();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }
  QByteArray Ini() const { return ReadBytes(Folder.Path() + QStringLiteral("/Vesmar_J.ini")); }

  TempFolder Folder;
  TScriptedDialogs Dialogs;
};

TEST_F(ShopDailyCostRates, DefaultsABadRateCancelAndOk) {
  TMaterialCostRateDlg* dlg = GetMaterialCostRateDlg();
  const QByteArray before = Ini();
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    // Two categories and the header row. Cells takes the column first: column 1 is the caption,
    // column 2 the rate.
    EXPECT_EQ(dlg->GridTech->RowCount(), 3) << "disabled categories are listed too";
    EXPECT_EQ(dlg->GridTech->Cells(2, 1), QStringLiteral("0.20"));
    EXPECT_EQ(dlg->GridTech->Cells(2, 2), QStringLiteral("0.35"));
    EXPECT_EQ(dlg->GridItem->Cells(1, 1), QStringLiteral("シャンプー"));
    EXPECT_EQ(dlg->GridItem->Cells(2, 1), QStringLiteral("0.60"));
    dlg->GridTech->SetCells(2, 1, QStringLiteral("abc"));
    dlg->ButtonOKClick();
    EXPECT_EQ(dlg->ModalResult(), static_cast<int>(mrNone)) << "the dialog stays open";
    return static_cast<int>(mrCancel);
  }));
  // Answers the message about the bad rate, which appears while the form handler above is still
  // running; it therefore has to be queued before Execute as well.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(dlg->Execute());
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("「カット」の比率の入力が不正です：abc"));
  EXPECT_EQ(Ini(), before) << "Cancel stores nothing";

  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_EQ(dlg->GridTech->Cells(2, 1), QStringLiteral("0.20")) << "filled anew";
    dlg->GridItem->SetCells(2, 1, QStringLiteral("-0.5"));
    dlg->ButtonOKClick();
    return dlg->ModalResult();
  }));
  ASSERT_TRUE(dlg->Execute());
  const std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
  // Compared as text: the default shown as 0.20 is written as 0.2, even though its row was never
  // touched.
  EXPECT_EQ(ini->ReadString(QStringLiteral("CostRate_Tech"), QStringLiteral("1"), QString()), QStringLiteral("0.2"))
      << "unchanged rows are written too";
  EXPECT_DOUBLE_EQ(ini->ReadFloat(QStringLiteral("CostRate_Tech"), QStringLiteral("2"), 0), 0.35);
  EXPECT_DOUBLE_EQ(ini->ReadFloat(QStringLiteral("CostRate_Item"), QStringLiteral("5"), 0), -0.5)
      << "a negative rate is accepted";
  // Deleted here, before TearDown clears the category lists.
  delete dlg;
}

}  // namespace
}  // namespace vesmar::test
