// The data administration hub: buttons by role, its pages coming back to it, and the
// barcode labels printed as many times as asked (read back from the PDF).
#include "../menus/MenuPagesFixture.h"

#include "master/admin/FormDataAdmin.h"

#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>

namespace vesmar::test {
namespace {

// Each row is set up twice over, as role lines in the ini text and as flags in the shared
// Environment, before a new hub is built and shown. The button checks then derive the expected
// visibility from the same two booleans.
TEST(DataAdminHub, ButtonsFollowTheRoles) {
  struct Row {
    const char* Name;
    const char* Roles;
    bool Goods;
    bool Admin;
  };
  const Row rows[] = {
      {"head office", "FRONT=0\nADMIN=1\nOFFICE=1\nGOODSSTORE=0", false, true},
      {"goods register", "FRONT=1\nADMIN=0\nOFFICE=0\nGOODSSTORE=1", true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TMenuPagesFolder folder(QStringLiteral("[ApplicationKind]\n") + QString::fromLatin1(row.Roles) +
                            QStringLiteral("\n[General]\nCompanyID=7\nShopID=1\n"));
    // The role flags as the settings hold them (bit 1 master administration, bit 6 goods).
    Environment->ApplicationKinds = TIntSet();
    // Include only adds to the set emptied above, so the first row ends with akAdmin alone and the
    // second with akGoodsStore alone.
    if (row.Admin) Environment->ApplicationKinds.Include(akAdmin);
    if (row.Goods) Environment->ApplicationKinds.Include(akGoodsStore);
    TFormDataAdmin* hub = GetFormDataAdmin();
    ShowPage(hub, nullptr);
    EXPECT_EQ(hub->Caption(), QStringLiteral("データ管理"));
    EXPECT_EQ(hub->LabelInfo->text(),
              QStringLiteral("各データの管理を行います\r\n表示したいデータを下の一覧から選択してください"));
    // The same total is expected for both roles, so buttons hidden from a role still count.
    EXPECT_EQ(hub->Buttons().size(), 30);
    // isHidden() reads the widget's own hidden state, while isVisible() would also depend on its
    // parents. For head office Goods is false, so the button must not be hidden.
    EXPECT_EQ(!hub->Button(QStringLiteral("ButtonTechAdmin"))->isHidden(), !row.Goods);
    EXPECT_EQ(!hub->Button(QStringLiteral("ButtonWorkList"))->isHidden(), !row.Goods);
    EXPECT_EQ(!hub->Button(QStringLiteral("ButtonBarcodePrint"))->isHidden(), row.Goods);
    EXPECT_EQ(!hub->Button(QStringLiteral("ButtonEstimateAdmin"))->isHidden(), row.Admin);
    EXPECT_EQ(!hub->Button(QStringLiteral("ButtonEstimateTotal"))->isHidden(), row.Admin);
    EXPECT_FALSE(hub->Button(QStringLiteral("ButtonStaffAdmin"))->isHidden());
    // Pages not built yet are disabled; the menu pages are there.
    EXPECT_FALSE(hub->Button(QStringLiteral("ButtonCost"))->isEnabled());
    EXPECT_TRUE(hub->Button(QStringLiteral("ButtonStaffAdmin"))->isEnabled());
    EXPECT_TRUE(hub->Button(QStringLiteral("ButtonShopAdmin"))->isEnabled());
    EXPECT_TRUE(hub->Button(QStringLiteral("ButtonSetMenuAdmin"))->isEnabled());
    // The hub goes while this row's folder still exists, as the folder is destroyed only at the
    // end of the pass.
    delete hub;
  }
}

// One hub serves all the buttons, so each pass has to end back on it before the next click.
TEST(DataAdminHub, PagesGoBackToTheHub) {
  TMenuPagesFolder folder;
  TFormDataAdmin* hub = GetFormDataAdmin();
  ShowPage(hub, nullptr);
  for (const char* name : {"ButtonTechAdmin", "ButtonSetMenuAdmin", "ButtonMasterAdmin", "ButtonDiscountAdmin",
                           "ButtonMaster", "ButtonWorkList", "ButtonStaffAdmin", "ButtonShopAdmin",
                           "ButtonSupplierAdmin", "ButtonShopDaily"}) {
    SCOPED_TRACE(name);
    QTest::mouseClick(hub->Button(QString::fromLatin1(name)), Qt::LeftButton);
    // The cast gives null if the active page is of another type. The two assertions stop the test
    // before page is used, the second one when the click left the hub in front.
    auto* page = qobject_cast<TFormCustomChild*>(ActivePage());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page, hub);
    EXPECT_EQ(page->BackPage(), hub);
    EXPECT_EQ(page->ButtonBack->Caption(), QStringLiteral("データ管理 へ戻る"));
    QTest::mouseClick(page->ButtonBack, Qt::LeftButton);
    EXPECT_EQ(ActivePage(), hub);
  }
  delete hub;
}

TEST(DataAdminHub, LabelsArePrintedAsManyTimesAsAsked) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdfinfo")));
  // Three items are stored but only 1 and 3 get a count later, which leaves item 2 to show that a
  // zero count prints no label.
  TMenuPagesFolder folder(MenuPagesAdminIni(), [](const TMasterFolder& f) {
    f.Exec(QStringLiteral(
        "INSERT INTO Menu_I (ItemID, Caption, Price, Status) VALUES (1, 'シャンプーA', 2000, 0), "
        "(2, 'オイルB', 3000, 0), (3, 'ワックスC', 1500, 0)"));
  });
  TFormDataAdmin* hub = GetFormDataAdmin();
  TempFolder tmp;
  struct Row {
    const char* Name;
    bool Ok;
    int Pages;
  };
  // The cancelled row runs first and still sets counts of 3 and 1, so the second pass also proves
  // that they are back at 0 when the picker is called again.
  for (const Row& row : {Row{"cancelled", false, 0}, Row{"three and one", true, 4}}) {
    SCOPED_TRACE(row.Name);
    const QString pdf = tmp.File(QString::fromLatin1(row.Name) + QStringLiteral(".pdf"));
    // The picker stands in for the user: it writes the number of labels into each item's Tag, and
    // its result says whether to print.
    SetItemCountPicker([&] {
      for (TVesmarMenuItem* item : *ItemMenuList) EXPECT_EQ(item->Tag, 0) << "counts start at 0";
      FOUND(ItemMenuList->FindByID(1))->Tag = 3;
      FOUND(ItemMenuList->FindByID(3))->Tag = 1;
      return row.Ok;
    });
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    hub->ButtonBarcodePrintClick(&printer);
    if (!row.Ok) {
      EXPECT_FALSE(QFile::exists(pdf)) << "nothing printed";
      continue;
    }
    const QString info = QString::fromUtf8(RunProgram(QStringLiteral("pdfinfo"), {pdf}).Out);
    // One page per label gives 3 + 1 = 4, and the word boundary keeps 40 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\b")))) << info.toStdString();
    // The "-" argument makes pdftotext write to standard output, where Out picks it up.
    const QString text =
        QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
    EXPECT_EQ(text.count(QStringLiteral("シャンプーA")), 3);
    EXPECT_EQ(text.count(QStringLiteral("ワックスC")), 1);
    EXPECT_EQ(text.count(QStringLiteral("オイルB")), 0);
  }
  // The picker holds a reference to the loop's row, so it must not stay installed for later tests.
  SetItemCountPicker({});
  delete hub;
}

}  // namespace
}  // namespace vesmar::test
