// The master send with the ranking data, on the offscreen platform: with both [Ranking]
// switches on and "ランキングデータを含める" ticked the send rebuilds the date-wise tables from the
// first day of the previous month to today on its first panel and packs them; without the
// switches the box is not offered and nothing is rebuilt.
#include "RankingFolder.h"

#include "database/exchange/SendDlg.h"
#include "platform/archive/LhaArchive.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Runs the send dialog's master send through scripted answers and looks at what reaches the
// archive, the ranking tables and the progress panel. The fixture registers the ranking build with
// the dialog class and sets the clock to 10 June 2024, so the rebuilt span is 1 May to 10 June. A
// test fills a folder with slips and drives the dialog, mostly through SendMaster, which returns
// the archive path. PackedRows then extracts one table from that archive and counts its rows.
class RankingSend : public ::testing::Test {
 protected:
  // The builder is static state of TSendDlg and outlives the fixture, so the destructor sets it
  // back to null; otherwise later tests in the same program would still run the ranking build.
  RankingSend() { TSendDlg::SetRankingBuilder(BuildRankingsForMasterSend); }
  ~RankingSend() override { TSendDlg::SetRankingBuilder(nullptr); }

  // Runs the master send without upload; gives the archive.
  QString SendMaster(TRankingFolder& f, const std::function<void(TSendDlg&)>& check) {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    creator.CreateTableIfMissing(QStringLiteral("Log_Send.db"));
    QString archive;
    TScriptedDialogs dialogs;
    // The answer has to be queued before ExecuteMaster, which runs this handler while the dialog
    // is open. The captures by reference hold because SendMaster is still on the stack at that
    // time.
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TSendDlg&>(form);
      dlg.CBoxSend->setChecked(false);
      // The check comes before the first OK, so it sees the boxes as the dialog offers them.
      check(dlg);
      // The first click does the whole send and turns the button's caption to 完了; the second
      // click, below, closes the dialog and sets the modal result.
      dlg.ButtonOKClick();
      EXPECT_EQ(dlg.ButtonOK->Caption(), QStringLiteral("完了")) << dlg.LogLines.join(u'\n').toStdString();
      archive = dlg.SendFileName;
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
    std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
    EXPECT_TRUE(dlg->ExecuteMaster(true));
    return archive;
  }
  // The rows of a table file packed in the archive; -1 when it is not there.
  static int PackedRows(const QString& archive, const QString& table, const QString& folder) {
    const TLhaReader reader(archive);
    for (const TLhaEntry& e : reader.Entries()) {
      // Entries are matched by file name alone, without their folder and in any letter case.
      if (QFileInfo(e.Name).fileName().compare(table + QStringLiteral(".db"), Qt::CaseInsensitive) != 0)
        continue;
      const QString file = folder + u'/' + table + QStringLiteral(".db");
      WriteBytes(file, reader.Extract(e));
      auto session = TDbSession::OpenFile(file, false);
      return session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM ") + session->TableIdent(table))
          .toInt();
    }
    // Distinct from 0, which would mean that the table was packed but is empty.
    return -1;
  }

  FixedClock Clock{EncodeDateTime(2024, 6, 10, 9, 0, 0, 0)};
  TempFolder Unpacked;
};

TEST_F(RankingSend, TheMasterArchiveCarriesBothRebuiltTables) {
  TRankingFolder f(QStringLiteral("[Ranking]\nUseGlobalRanking=1\nRankingMaster=1\n"));
  f.AddStaffOf(4, 1, QStringLiteral("山田"));
  f.AddSlip({.Date = D(2024, 4, 30), .Tech = 1000, .Staff = 4});  // before the previous month
  f.AddSlip({.Date = D(2024, 5, 1), .Tech = 3000, .Staff = 4});
  f.AddSlip({.Date = D(2024, 6, 10), .Tech = 2000, .Staff = 4});
  f.AddSlip({.Date = D(2024, 6, 11), .Tech = 2000, .Staff = 4});  // after today
  const QString archive = SendMaster(f, [](TSendDlg& dlg) {
    EXPECT_FALSE(dlg.CBoxSendRankingMaster->isHidden());
    EXPECT_TRUE(dlg.CBoxSendRankingMaster->isChecked());
  });
  ASSERT_TRUE(QFile::exists(archive));
  // One row per day with sales inside the span: 1 May and 10 June. The slips of 30 April and 11
  // June lie one day outside at either end, so a wrong bound would give 3.
  EXPECT_EQ(PackedRows(archive, QStringLiteral("Ranking_Shop"), Unpacked.Path()), 2);
  EXPECT_EQ(PackedRows(archive, QStringLiteral("Ranking_Staff"), Unpacked.Path()), 2);
  // The key is the date and the shop ID.
  EXPECT_EQ(f.Rows(QStringLiteral("Ranking_Shop.db"))["2024/06/10|1"].value("技術売上"), "2000");
  EXPECT_FALSE(static_cast<bool>(f.Ranking()->OnProgress)) << "the handler is cleared after the builds";
}

TEST_F(RankingSend, TheProgressPanelShowsTheRankingBuild) {
  TRankingFolder f(QStringLiteral("[Ranking]\nUseGlobalRanking=1\nRankingMaster=1\n"));
  f.AddSlip({.Date = D(2024, 5, 20), .Tech = 3000});
  TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
  creator.CreateTableIfMissing(QStringLiteral("Log_Send.db"));
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& dlg = static_cast<TSendDlg&>(form);
    dlg.CBoxSend->setChecked(false);
    QList<int> seen;
    // valueChanged is emitted only when the value differs from the last one, so the list holds
    // real movements of the gauge and not repeated settings.
    QObject::connect(dlg.GaugeMakeUpdateData, &QProgressBar::valueChanged, [&seen](int v) { seen << v; });
    dlg.ButtonOKClick();
    // Read after the send has finished but before the second click closes the dialog, so the panel
    // still shows its last state.
    EXPECT_EQ(dlg.LabelMakeUpdateData->text(), QStringLiteral("ランキングデータ"));
    EXPECT_FALSE(dlg.PanelMakeUpdate->isHidden());
    EXPECT_EQ(dlg.GaugeMakeUpdateData->maximum(), 30);
    EXPECT_TRUE(seen.contains(1)) << "the shop build's first step";
    EXPECT_EQ(seen.last(), 30);
    EXPECT_GT(seen.size(), 20) << "the gauge moves with every step";
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
  EXPECT_TRUE(dlg->ExecuteMaster(true));
}

TEST_F(RankingSend, WithoutTheSwitchesTheBoxIsNotOfferedAndNothingIsRebuilt) {
  // Only RankingMaster is off here: UseGlobalRanking alone is not enough to offer the box.
  TRankingFolder f(QStringLiteral("[Ranking]\nUseGlobalRanking=1\nRankingMaster=0\n"));
  // The slip lies inside the span a rebuild would cover, so an empty table below means that no
  // build ran, not that there was nothing to count.
  f.AddSlip({.Date = D(2024, 5, 20), .Tech = 3000});
  const QString archive =
      SendMaster(f, [](TSendDlg& dlg) { EXPECT_TRUE(dlg.CBoxSendRankingMaster->isHidden()); });
  EXPECT_TRUE(f.Rows(QStringLiteral("Ranking_Shop.db")).empty());
  EXPECT_EQ(PackedRows(archive, QStringLiteral("Ranking_Shop"), Unpacked.Path()), -1);
}

}  // namespace
}  // namespace vesmar::test
