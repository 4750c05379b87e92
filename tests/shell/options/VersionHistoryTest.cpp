// The change history file read for one company, and the history page built from it.

#include "shell/options/VersionHistory.h"

#include "OptionFolder.h"

#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// The versions are deliberately out of order. Company 7 gets 1.2.9, 1.10.0 and 1.2.10; company 3
// gets 1.3.0 as well.
const char* const VersionHistoryXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Programs>
  <VersionHistory version="1.2.9">
    <Update>2024/01/15</Update><Summary>old</Summary>
    <UpdatePoint updatetype="bugfixsmall">small fix</UpdatePoint>
  </VersionHistory>
  <VersionHistory version="1.10.0" company="3, 7">
    <Update>not a date</Update>
    <UpdatePoint updatetype="upgrade">new screen</UpdatePoint>
    <UpdatePoint company="9">only for company 9</UpdatePoint>
    <UpdatePoint updatetype="BUGFIXLARGE" company="x,7">large fix</UpdatePoint>
  </VersionHistory>
  <VersionHistory version="1.3.0" company="3">
    <UpdatePoint>company 3 only</UpdatePoint>
  </VersionHistory>
  <VersionHistory><UpdatePoint>no version, skipped</UpdatePoint></VersionHistory>
  <VersionHistory version="1.2.10">
    <Update>2024/03/01</Update>
    <UpdatePoint updatetype="other">plain change</UpdatePoint>
  </VersionHistory>
</Programs>
)";

TEST(OptionVersionHistory, CompanyFilterTypesDatesAndOrder) {
  TempFolder temp;
  WriteBytes(temp.File(QStringLiteral("VersionHistory.xml")), VersionHistoryXml);
  TVesmarVersionHistoryList list;
  ASSERT_TRUE(list.LoadFromFile(temp.File(QStringLiteral("VersionHistory.xml")), 7));
  // The parts compare as numbers. As text, "1.2.10" would come after "1.10.0".
  list.SortNewestFirst();
  QStringList captions;
  for (int i = 0; i < list.Count(); ++i) captions << list[i]->GetCaption();
  EXPECT_EQ(captions, QStringList({QStringLiteral("1.10.0"), QStringLiteral("1.2.10（2024年03月01日）"),
                                   QStringLiteral("1.2.9（2024年01月15日）")}))
      << "company 3's version left out, a bad date gives no date, 1.10 is newer than 1.2.10";
  const TVesmarVersionHistory* newest = list[0];
  // 1.10.0 becomes 1 * 1000000 + 10 * 1000 + 0.
  EXPECT_EQ(newest->ID, 1010000);
  // Two of the three points remain: the one for company 9 is dropped, and "x,7" still matches
  // company 7.
  ASSERT_EQ(newest->UpdatePoints.size(), 2u);
  EXPECT_EQ(newest->UpdatePoints[0].ID, 4) << "upgrade in small letters";
  EXPECT_EQ(newest->UpdatePoints[1].Caption, QStringLiteral("large fix"));
  EXPECT_EQ(newest->UpdatePoints[1].ID, 3);
  EXPECT_EQ(list[1]->UpdatePoints[0].ID, 1) << "an unknown type";
  EXPECT_EQ(list[2]->UpdatePoints[0].ID, 2);

  // Company 3 gets four versions, the one without a number being skipped again. Added to the three
  // already loaded, they would make seven.
  ASSERT_TRUE(list.LoadFromFile(temp.File(QStringLiteral("VersionHistory.xml")), 3));
  EXPECT_EQ(list.Count(), 4) << "reloading starts afresh";
  // The second argument says whether the attribute is there at all. "x" reads as 0 and so matches
  // company 0, which "3, 7" does not.
  EXPECT_TRUE(VersionCompanyMatches(QStringLiteral("x,7"), true, 0)) << "an entry that is no number counts as 0";
  EXPECT_FALSE(VersionCompanyMatches(QStringLiteral("3, 7"), true, 0));
  EXPECT_TRUE(VersionCompanyMatches(QString(), false, 0)) << "no attribute: every company";
}

TEST(OptionVersionHistory, PageShowsTheChangesSinceThePreviousVersion) {
  TOptionFolder folder;
  auto* page = CreateChildPage<TFormVersionHistory>();
  EXPECT_EQ(page->TreeVHistory->topLevelItemCount(), 0) << "no file: nothing";
  // Loading without a file must leave the tree empty rather than fail.
  page->LoadHistory();
  EXPECT_EQ(page->TreeVHistory->topLevelItemCount(), 0);
  WriteBytes(folder.ProgramDir() + QStringLiteral("VersionHistory.xml"), VersionHistoryXml);
  // The version installed before is left out of the latest changes: "small fix" belongs to 1.2.9
  // and is missing from the list below, although the tree still shows that version.
  page->PreVersion = QStringLiteral("1.2.9");
  page->CurrentVersion = QStringLiteral("1.10.0");
  page->LoadHistory();
  ASSERT_EQ(page->TreeVHistory->topLevelItemCount(), 3);
  EXPECT_EQ(page->TreeVHistory->topLevelItem(0)->childCount(), 2);
  QStringList latest;
  // The points of 1.10.0 come first, then those of 1.2.10, so the list runs from the newest
  // version down.
  for (int i = 0; i < page->ListVLatest->count(); ++i) latest << page->ListVLatest->item(i)->text();
  EXPECT_EQ(latest, QStringList({QStringLiteral("new screen"), QStringLiteral("large fix"),
                                 QStringLiteral("plain change")}));
  EXPECT_EQ(page->LabelVerTo->text(), QStringLiteral("　Ver.1.2.9　→　Ver.1.10.0"));
  // The page was created without an owner, so the test deletes it, while the folder still exists.
  delete page;
}

}  // namespace
