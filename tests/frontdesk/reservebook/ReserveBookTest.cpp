// The reservation book by staff on the offscreen platform: the placement of a day painted
// into an image (cell texts, reasons, count cells and their colours) and the visit of a
// reservation.
#include "frontdesk/reservebook/VesmarReserveFm.h"

#include "ReserveBookFolder.h"

#include "ui/forms/FormUtility.h"

#include <QImage>
#include <QPainter>

namespace vesmar::test {
namespace {

class ReserveBookATest : public ::testing::Test {
 protected:
  ReserveBookATest() {
    F.Permit(F.Hanako, 3);
    F.Permit(F.Jiro, 1);
    Page = GetFormReserve();
    Page->resize(1200, 800);
  }
  ~ReserveBookATest() override { delete Page; }
  // The colour painted at the middle of a cell of the grid.
  static QColor ReserveBookPixel(TStringGrid* grid, int col, int row) {
    QImage image(grid->viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    grid->viewport()->render(&image);
    return image.pixelColor(grid->CellRect(col, row).center());
  }
  int Row(int h, int m) const { return Page->RowOfTime(EncodeTime(h, m, 0, 0)); }
  TReserveItem* Reserve(const QString& name) const {
    for (TReserveItem* r : *DayReserves)
      if (r->Customer()->FamilyName == name) return r;
    return nullptr;
  }
  // The book scrolls to the current time and selects its cell, which would colour a
  // reservation standing there: the day starts before the book's first slot.
  FixedClock Clock{Date() + EncodeTime(8, 0, 0, 0)};
  TReserveBookFolder F;
  TFormReserve* Page = nullptr;
};

TEST_F(ReserveBookATest, PlacementCountsAndReasons) {
  for (const char* name : {"一", "二", "三", "四"})
    ASSERT_GT(F.StoreReserve(QString::fromUtf8(name), 10, 0, {{F.Cut, F.Hanako, 60}}), 0) << GetDModuleReserve()->LastError.toStdString();
  F.StoreReserve(QStringLiteral("五"), 13, 0, {{F.Cut, F.Hanako, 30}, {F.Color, F.Jiro, 60}});
  F.StoreReserve(QStringLiteral("六"), 21, 0, {{F.Cut, F.Hanako, 30}});
  F.StoreReserve(QStringLiteral("七"), 15, 0, {{F.Cut, nullptr, 30}});
  Page->RefreshPage();
  Page->show();
  TStringGrid* g = Page->GridReserve;

  ASSERT_EQ(g->RowCount(), 2 + 72) << "9:00 to 20:50 by 10 minutes";
  ASSERT_EQ(g->ColCount(), 1 + 3 + 1);
  EXPECT_EQ(g->Cells(1, 0), F.Hanako->GetFullName());
  EXPECT_EQ(g->Cells(4, 0), F.Jiro->GetFullName());
  EXPECT_EQ(Row(21, 0), -1);
  EXPECT_EQ(Row(10, 5), Row(10, 10)) << "a time between slots lands in the next slot";

  // Three 60-minute reservations fill the three columns, six rows each.
  const int ten = Row(10, 0);
  for (int col = 1; col <= 3; ++col) {
    EXPECT_TRUE(g->Cells(col, ten).endsWith(QStringLiteral(" 様"))) << col;
    EXPECT_NE(g->Objects(col, ten + 5), nullptr) << col;
    EXPECT_EQ(g->Objects(col, ten + 6), nullptr) << col;
  }
  struct TRow {
    const char* Name;
    bool Placed;
    QString Message;
  } rows[] = {
      {"一", true, QString()},
      {"四", false, QStringLiteral("スタッフの枠を超えています ")},
      {"五", true, QString()},
      {"六", false, QStringLiteral("時間外の予約時間です ")},
      {"七", false, QStringLiteral("スタッフが見つかりません ")},
  };
  for (const TRow& r : rows) {
    TReserveItem* reserve = Reserve(QString::fromUtf8(r.Name));
    ASSERT_NE(reserve, nullptr) << r.Name;
    EXPECT_EQ(reserve->Placed, r.Placed) << r.Name;
    EXPECT_EQ(reserve->PlaceMessage, r.Message) << r.Name;
  }
  EXPECT_FALSE(Page->LabelWarning->isHidden());
  EXPECT_EQ(Page->LabelWarning->text(), QStringLiteral("表示できない予約が3件あります"));

  // Two visit types one after the other: cut 10:00-10:20 of Hanako, colour 10:30-11:20 of Jiro.
  TReserveItem* five = Reserve(QStringLiteral("五"));
  const int one = Row(13, 0);
  EXPECT_EQ(g->Objects(1, one), five);
  EXPECT_EQ(g->Objects(1, one + 2), five);
  EXPECT_EQ(g->Objects(1, one + 3), nullptr);
  EXPECT_EQ(g->Objects(4, one + 2), nullptr);
  EXPECT_EQ(g->Objects(4, one + 3), five);
  EXPECT_EQ(g->Objects(4, one + 8), five);
  EXPECT_EQ(g->Cells(4, one + 3), QStringLiteral("　　五  様"));

  // The count grid counts the fourth as well: 4 on red; Jiro's 1 of 1 is red too.
  TStringGrid* c = Page->GridCount;
  const int tenCol = 2 + (ten - 2);
  EXPECT_EQ(c->Cells(tenCol, 2), QStringLiteral("4"));
  EXPECT_EQ(c->Cells(tenCol + 5, 2), QStringLiteral("4"));
  EXPECT_EQ(c->Cells(tenCol + 6, 2), QString());
  c->SetLeftCol(tenCol);
  EXPECT_EQ(ReserveBookPixel(c, tenCol, 2), QColor(255, 0, 0));
  EXPECT_EQ(ReserveCountColor(3, 2), TColor(0x00FFFF));
  EXPECT_EQ(ReserveCountColor(3, 1), TColor(0xFF0000));
  EXPECT_EQ(ReserveCountColor(5, 1), TColor(clWhite));

  // The book paints a placed reservation in its colour, an empty cell white.
  g->SetTopRow(ten);
  EXPECT_EQ(ReserveBookPixel(g, 1, ten + 1), ToQColor(clReserveOther));
  EXPECT_EQ(ReserveBookPixel(g, 4, ten + 1), QColor(Qt::white));

  // The list shows every reservation, the unplaced ones with their reasons.
  EXPECT_EQ(Page->GridList->RowCount(), 1 + 7);
  bool reasonShown = false;
  for (int r = 1; r < Page->GridList->RowCount(); ++r)
    reasonShown |= Page->GridList->Cells(Page->GridList->ColCount() - 1, r).contains(QStringLiteral("時間外"));
  EXPECT_TRUE(reasonShown);
}

// A shop where nobody takes reservations gets a book without columns and a line that says
// where they come from; the first column hides the line. Today's book opens on the current
// time (another day's on its first slot).
TEST(ReserveBookA, WithoutColumnsTheBookSaysWhereTheyAreSetAndItOpensOnTheCurrentTime) {
  TReserveBookFolder f;
  TFormReserve* page = GetFormReserve();
  page->resize(1200, 800);
  page->show();
  TVesmarClock::SetFixedNow(Date() + EncodeTime(17, 5, 0, 0));
  f.Permit(f.Hanako, 0);  // a frame of 0, as the settings page offers: no column
  page->RefreshPage();
  EXPECT_EQ(page->GridReserve->ColCount(), 2);
  EXPECT_TRUE(page->LabelNoColumns->isVisibleTo(page));
  EXPECT_TRUE(page->LabelNoColumns->text().contains(QStringLiteral("「予約設定」")));
  f.Permit(f.Hanako, 2);
  page->RefreshPage();
  EXPECT_FALSE(page->LabelNoColumns->isVisibleTo(page));
  // The slot that holds the time.
  const int row = page->RowOfTime(EncodeTime(17, 0, 0, 0));
  EXPECT_EQ(page->GridReserve->TopRow(), row) << "17:05 is in the 17:00 slot";
  EXPECT_EQ(page->GridReserve->Row(), row);
  EXPECT_EQ(page->ComboTime->currentText(), QStringLiteral("17時"));
  const struct {
    TDateTime Now, Slot;
    const char* Hour;
  } times[] = {{EncodeTime(17, 10, 0, 0), EncodeTime(17, 10, 0, 0), "17時"},
               {EncodeTime(17, 19, 59, 0), EncodeTime(17, 10, 0, 0), "17時"},
               {EncodeTime(9, 0, 0, 0), EncodeTime(9, 0, 0, 0), "9時"},
               {EncodeTime(12, 0, 0, 0), EncodeTime(12, 0, 0, 0), "12時"},
               {EncodeTime(9, 15, 0, 0), EncodeTime(9, 10, 0, 0), "9時"},
               {EncodeTime(9, 5, 0, 0), EncodeTime(9, 0, 0, 0), "9時"}};
  for (const auto& t : times) {
    page->ScrollToTime(t.Now);
    EXPECT_EQ(page->GridReserve->Row(), page->RowOfTime(t.Slot)) << t.Now;
    EXPECT_EQ(page->ComboTime->currentText(), QString::fromUtf8(t.Hour)) << t.Now;
  }
  page->ScrollToTime(EncodeTime(23, 59, 0, 0));
  EXPECT_EQ(page->GridReserve->Row(), page->GridReserve->RowCount() - 1) << "after the book's last slot: the last";
  page->GridReserve->SetTopRow(2);
  page->SetShownDate(Date() + 1);
  EXPECT_EQ(page->GridReserve->TopRow(), 2) << "another day is not scrolled";
  TVesmarClock::ClearFixedNow();
  delete page;
}

TEST_F(ReserveBookATest, VisitOnlyOnItsOwnDay) {
  F.StoreReserve(QStringLiteral("明日"), 11, 0, {{F.Cut, F.Hanako, 30}}, Date() + 1);
  F.StoreReserve(QStringLiteral("今日"), 11, 0, {{F.Cut, F.Hanako, 30}});
  auto visitOf = [&](TDateTime day, const QString& name) {
    Page->SetShownDate(day);
    Page->PageControl->setCurrentWidget(Page->SheetBook);
    Page->GridReserve->SetCol(1);
    Page->GridReserve->SetRow(Row(11, 0));
    ASSERT_EQ(Page->SelectedReserve(), Reserve(name));
    F.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
      auto& dlg = static_cast<TReserveDlg&>(form);
      dlg.ButtonVisit->Click();
      return dlg.ModalResult();
    }));
  };
  Page->RefreshPage();
  visitOf(Date() + 1, QStringLiteral("明日"));
  F.Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonEditClick();
  EXPECT_EQ(F.Dialogs.Last().Text, QStringLiteral("予約の日付が本日ではないため、来店処理はできません"));
  EXPECT_EQ(F.InShopSlipCount(), 0);
  EXPECT_FALSE(FrontNeedsReload);

  visitOf(Date(), QStringLiteral("今日"));
  Page->GridReserve->SetTopRow(Row(11, 0));
  Page->ButtonEditClick();
  EXPECT_EQ(F.InShopSlipCount(), 1);
  // The book built anew shows the time it showed, not the day's first slot.
  EXPECT_EQ(Page->GridReserve->TopRow(), Row(11, 0));
  EXPECT_EQ(Page->GridReserve->Row(), Row(11, 0));
  EXPECT_EQ(Page->GridReserve->Col(), 1);
  EXPECT_TRUE(FrontNeedsReload);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Status FROM Reserved WHERE \"Date\" < ?"), {Date() + 0.5}).toInt(), 1);
  // The new customer got a number that the slip keeps.
  EXPECT_GT(F.Value(QStringLiteral("SELECT CustomerID FROM \"_Slip\"")).toInt(), 0);
  // Kept in the book as visited.
  TReserveItem* today = Reserve(QStringLiteral("今日"));
  ASSERT_NE(today, nullptr);
  EXPECT_TRUE(today->IsVisited());
}

// 来店 on a reservation of a customer who has been before: the booked staff member and the
// booked nomination go onto the slip, not those of her previous visit; a reservation without
// staff leaves the previous visit's staff (and nomination) as the default.
TEST_F(ReserveBookATest, VisitTakesTheBookedStaffOverThePreviousVisit) {
  auto booked = F.Regular(51, QStringLiteral("石川"), F.Saburo, true);
  auto open = F.Regular(52, QStringLiteral("小川"), F.Saburo, true);
  ASSERT_GT(F.StoreReserveOf(booked.get(), 11, 0, F.Hanako, false), 0) << GetDModuleReserve()->LastError.toStdString();
  ASSERT_GT(F.StoreReserveOf(open.get(), 14, 0, nullptr, false), 0);
  Page->RefreshPage();
  Page->PageControl->setCurrentWidget(Page->SheetBook);
  Page->GridReserve->SetCol(1);
  Page->GridReserve->SetRow(Row(11, 0));
  ASSERT_EQ(Page->SelectedReserve(), Reserve(QStringLiteral("石川")));
  F.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TReserveDlg&>(form);
    dlg.ButtonVisit->Click();
    return dlg.ModalResult();
  }));
  Page->ButtonEditClick();
  EXPECT_EQ(F.InShopCutStaffOf(51), std::make_pair(F.Hanako->ID(), 0)) << "booked for 山田 without 指名";

  TReserveItem* unbooked = Reserve(QStringLiteral("小川"));
  ASSERT_NE(unbooked, nullptr);
  ASSERT_TRUE(Page->VisitReserve(unbooked));
  EXPECT_EQ(F.InShopCutStaffOf(52), std::make_pair(F.Saburo->ID(), F.Saburo->ID())) << "nobody booked";
}

}  // namespace
}  // namespace vesmar::test
