// The customer information panel's photos, option menus and opened slips, its guard against
// slips freed by the reception lists, and the next-memo viewer.
#include "frontdesk/info/VesmarCustomerInfoFrame.h"
#include "frontdesk/info/VesmarCustomerNextMemoViewerFm.h"
#include "slips/storage/SlipStorageFolder.h"

#include "core/model/QaBaseObjects.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/photos/VesmarPhotoDm.h"
#include "customers/photos/VesmarPhotoFrame.h"
#include "customers/photos/VesmarPhotos.h"
#include "database/DModuleNew.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/TextLiterals.h"
#include "slips/editor/FormSlip.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTest>

namespace vesmar::test {
namespace {

// Runs the panel together with the parts around it: photos and slips stored in a test database,
// the environment file, scripted dialogs and the next-memo viewer. PanelWorld sets these up and
// removes the editors and the viewer at the end. Tests store their data first, give a slip to the
// frame and then click or trigger as a user would. Afterwards they check the widgets and also what
// was stored. A dialog needs its answer pushed before the click that opens it.
const TDateTime kPanelToday = EncodeDate(2026, 12, 15);

struct PanelWorld {
  explicit PanelWorld(const QString& ini = QString()) : Clock(kPanelToday + 0.5), Folder(ini) {
    Shop = Folder.AddShop(1, U("銀座店"));
    Folder.AddVisitType(1, U("カット"));
    Hanako = Folder.AddStaff(3, U("山田"), U("花子"));
    // Creates the photo table that AddPhoto stores into through the photo module.
    TDModuleNew(Folder.DataFolder(), [](const QString&) {}, {7, 1})
        .CreateTableIfMissing(QStringLiteral("Customer_Photo.db"));
    // A dialog that opens without a pushed answer fails the test and names itself.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unscripted: " << what.toStdString(); };
  }
  // The body of a destructor runs before the members go, so the editors and the viewer are deleted
  // while the folder, the clock and the scripted dialogs still exist.
  ~PanelWorld() {
    FreeSlipEditors();
    delete NextMemoViewer();
  }
  std::unique_ptr<TVesmarSlip> NewSlip(TDateTime date, int customerID) {
    auto slip = TVesmarSlip::New();
    slip->Shop = Shop;
    slip->SetDate(date);
    auto c = TCustomer::New();
    c->SetID(customerID);
    c->Shop = Shop;
    c->FamilyName = U("鈴木");
    c->FirstName = U("一郎");
    slip->SetCustomer(std::move(c));
    return slip;
  }
  // A picture of one colour stored as a photo of the customer; gives its number.
  int AddPhoto(const TCustomer* customer, const char* name, Qt::GlobalColor colour) {
    const QString source = Folder.File(QString::fromLatin1(name));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    // BMP stores the pixels without loss, so a colour can be compared exactly later.
    EXPECT_TRUE(image.save(source, "BMP"));
    QDir().mkpath(TDModulePhoto::PhotoFolder());
    std::unique_ptr<TPhotoFile> photo(CreatePhotoFromFile(customer, TDModulePhoto::PhotoFolder(), source));
    return GetDModulePhoto()->SavePhoto(customer, photo.get());
  }
  // One pixel is enough because the test pictures have a single colour. An empty pixmap gives an
  // invalid QColor, which isValid() tells apart from any real colour.
  static QColor Middle(const QLabel* label) {
    const QImage image = label->pixmap().toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
  }
  FixedClock Clock;
  TSlipStorageFolder Folder;
  TScriptedDialogs Dialogs;
  TShop* Shop = nullptr;
  TStaff* Hanako = nullptr;
};

TEST(CustomerInfoPanel, PhotosMainFirstAndTheAllPhotosView) {
  PanelWorld w;
  auto slip = w.NewSlip(kPanelToday, 25);
  w.AddPhoto(slip->Customer(), "red.bmp", Qt::red);
  const int blue = w.AddPhoto(slip->Customer(), "blue.bmp", Qt::blue);
  ASSERT_GT(blue, 0);
  // Blue is stored second and then made the main photo, so the large picture has to follow
  // DefaultPhotoID and not the order of storing.
  slip->Customer()->DefaultPhotoID = blue;

  TFrameCustomerInfo frame;
  frame.SetSlip(slip.get());
  EXPECT_EQ(frame.CheckAllPhotos->text(), U("全て表示(2枚)"));
  EXPECT_TRUE(frame.PanelPhotoTool->isEnabled());
  EXPECT_EQ(PanelWorld::Middle(frame.ImageMainPhoto), QColor(Qt::blue)) << "the customer's main photo";
  // The single photo frames do not exist until the check box asks for them; the click below builds
  // one per photo.
  EXPECT_TRUE(frame.PhotoFrames().empty());
  QTest::mouseClick(frame.CheckAllPhotos, Qt::LeftButton);
  ASSERT_EQ(frame.PhotoFrames().size(), 2u);
  for (const TPhotoFrame* f : frame.PhotoFrames()) EXPECT_TRUE(PanelWorld::Middle(f->ImagePhoto).isValid());

  // Without a main photo the first of the list; without photos an empty, disabled view.
  slip->Customer()->DefaultPhotoID = -1;
  frame.RefreshAll();
  EXPECT_EQ(PanelWorld::Middle(frame.ImageMainPhoto),
            PanelWorld::Middle(frame.PhotoFrames().front()->ImagePhoto));
  auto other = w.NewSlip(kPanelToday, 26);
  // Customer 26 has no photos, so this also shows that the frames built for customer 25 are
  // removed.
  frame.SetSlip(other.get());
  EXPECT_EQ(frame.CheckAllPhotos->text(), U("全て表示(0枚)"));
  EXPECT_FALSE(frame.PanelPhotoTool->isEnabled());
  EXPECT_TRUE(frame.ImageMainPhoto->pixmap().isNull());
  EXPECT_TRUE(frame.PhotoFrames().empty());
}

TEST(CustomerInfoPanel, OptionsRebuildTheTreeAndAreStoredAtOnce) {
  PanelWorld w;
  auto slip = w.NewSlip(kPanelToday, 25);
  for (TDateTime d : {EncodeDate(2026, 11, 2), EncodeDate(2025, 1, 10)}) {
    auto h = w.NewSlip(d, 25);
    slip->Histories()->AddItem(h.release(), false);
  }
  TFrameCustomerInfo frame;
  frame.SetSlip(slip.get());
  ASSERT_EQ(frame.TreeHistory->topLevelItemCount(), 2);
  // With no setting in the environment file the newest visit comes first.
  EXPECT_EQ(frame.TreeHistory->topLevelItem(0)->text(0), U("2026年11月2日（月）"));

  // The check marks are read after the popup has been prepared; they must agree with the order the
  // tree shows.
  frame.PopupHistoryPopup();
  EXPECT_TRUE(frame.popHistoryNewFirst->isChecked());
  EXPECT_FALSE(frame.popHistoryOldFirst->isChecked());
  EXPECT_FALSE(frame.popHistoryStaff->isVisible());
  // trigger() runs the action as a click on the menu would. The tree must turn round without
  // another SetSlip.
  frame.popHistoryOldFirst->trigger();
  EXPECT_EQ(frame.TreeHistory->topLevelItem(0)->text(0), U("2025年1月10日（金）"));
  EXPECT_TRUE(frame.popHistoryOldFirst->isChecked());
  EXPECT_FALSE(frame.popHistoryNewFirst->isChecked()) << "a radio pair";
  frame.popLastMemo->trigger();

  TIniFile ini(Environment->EnvironmentFileName);
  // The default passed to ReadBool is the opposite of the value expected, here and in the next
  // check. A key that was never written therefore fails the test instead of passing by its
  // default.
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("CustomerInfo"), QStringLiteral("History_NewIsFirst"), true));
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("CustomerInfo"), QStringLiteral("Last_ShowMemo"), false));
  // The next start reads them back.
  TCustomerInfoEnv loaded;
  // Loads into a fresh structure, so the values come from the file and not from the panel's
  // memory.
  LoadCustomerInfoEnv(loaded);
  EXPECT_FALSE(loaded.History_NewIsFirst);
  EXPECT_TRUE(loaded.Last_ShowMemo);
  EXPECT_TRUE(loaded.History_ShowTech) << "the other switches keep their values";
}

TEST(CustomerInfoPanel, TheHistorySlipOpensReadOnlyOrForEditing) {
  struct Row {
    const char* name;
    const char* ini;
    int answer;
    const char16_t* editMemo;
    const char16_t* storedMemo;
  } rows[] = {
      {"viewer", "", mrCancel, u"", u"前回のメモ"},
      {"editor, OK stores", "[CustomerEditor]\nAllowHistoryEdit=1\n", mrOk, u"顧客情報ツール:編集", u"直したメモ"},
  };
  // Runs the same steps under both settings. With an empty environment file the slip opens for
  // viewing and the stored memo stays 前回のメモ; with AllowHistoryEdit=1 the changed memo must reach
  // the table.
  for (const Row& r : rows) {
    PanelWorld w(QString::fromLatin1(r.ini));
    auto stored = w.NewSlip(EncodeDate(2026, 11, 2), 25);
    // Stored as a new slip under ID -1; SaveSlip returns the number it was given.
    stored->SetID(-1);
    stored->Memo = U("前回のメモ");
    const int id = GetDModuleSlip()->SaveSlip(stored.get(), false);
    ASSERT_GT(id, 0) << r.name;
    auto slip = w.NewSlip(kPanelToday, 25);
    // The history entry gets the number of the stored slip but no memo. The memo seen in the
    // editor can then only come from loading the slip by its ID.
    auto history = w.NewSlip(EncodeDate(2026, 11, 2), 25);
    history->SetID(id);
    slip->Histories()->AddItem(history.release(), false);

    TFrameCustomerInfo frame;
    frame.SetSlip(slip.get());
    frame.PageControl->setCurrentWidget(frame.SheetHistory);
    // Selecting a child checks that the panel finds the slip from the nodes below a visit too, not
    // just from its top node.
    frame.TreeHistory->setCurrentItem(frame.TreeHistory->topLevelItem(0)->child(0));  // a child node
    QString seenMemo, seenEditMemo;
    int seenID = 0;
    // The callback runs while the button click below is being handled. It captures local variables
    // by reference, so those must stay alive until the click returns.
    w.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& ed = static_cast<TSlipEditor&>(form);
      seenID = ed.Slip()->ID();
      seenMemo = ed.Slip()->Memo;
      seenEditMemo = ed.Slip()->EditMemo;
      if (r.answer == mrOk) {
        ed.Slip()->Memo = U("直したメモ");
        QTest::mouseClick(ed.findChild<TXvButton*>(QStringLiteral("ButtonOK")), Qt::LeftButton);
        // mrNone means that OK did not close the editor. It is turned into mrCancel so that the
        // dialog still ends, and the check of the stored memo then shows the failure.
        return ed.ModalResult() == mrNone ? int(mrCancel) : ed.ModalResult();
      }
      return int(mrCancel);
    }));
    QTest::mouseClick(frame.ButtonHistorySlip, Qt::LeftButton);
    // No answer left over proves that the click did open the editor; otherwise the callback's
    // checks would not have run.
    EXPECT_EQ(w.Dialogs.Pending(), 0) << r.name;
    EXPECT_EQ(seenID, id) << r.name;
    EXPECT_EQ(seenMemo, U("前回のメモ")) << r.name << ": loaded whole from the settled tables";
    EXPECT_EQ(seenEditMemo, QString::fromUtf16(r.editMemo)) << r.name;
    // Reads the table directly, so the result does not depend on any slip object in memory.
    EXPECT_EQ(w.Folder.Value(F("SELECT Memo FROM Slip WHERE SlipID = ?"), {id}).toString(),
              QString::fromUtf16(r.storedMemo))
        << r.name;

    // On another tab the button has no slip to open.
    frame.PageControl->setCurrentIndex(0);
    EXPECT_EQ(frame.SelectedTreeSlip(), nullptr) << r.name;
  }
}

TEST(CustomerInfoPanel, ASlipFreedByItsListEmptiesThePanel) {
  PanelWorld w;
  auto owned = w.NewSlip(kPanelToday, 25);
  TVesmarSlip* slip = owned.get();
  // The list takes the slip over and frees it in Clear(). The raw pointer slip is valid until then
  // and must not be used afterwards.
  DoneSlipList->Add(owned.release());
  auto memo = TCustomerNextMemo::New();
  memo->SetCaption(U("カラー剤を変える"));
  // The memo list belongs to the slip's customer and goes with the slip, so the viewer has to let
  // go of it as well as the panel.
  slip->Customer()->NextMemos()->Add(memo.release());

  TFrameCustomerInfo frame;
  frame.SetSlip(slip);
  EXPECT_FALSE(frame.LabelNextMemo->isHidden());
  QTest::mouseClick(frame.LabelNextMemo, Qt::LeftButton);
  // Asks whether a viewer exists before calling NextMemoViewer(), which hands one out even when no
  // click has opened it, as the next test relies on.
  ASSERT_TRUE(NextMemoViewerExists());
  EXPECT_EQ(NextMemoViewer()->Memos(), slip->Customer()->NextMemos());

  DoneSlipList->Clear();  // another PC's change reloaded the list
  // From here the test looks at the panel and the viewer alone; both must have dropped their
  // pointers during Clear().
  EXPECT_EQ(frame.Slip(), nullptr);
  EXPECT_EQ(frame.Title(), QString());
  EXPECT_EQ(NextMemoViewer()->Memos(), nullptr);
  frame.PageControl->setCurrentIndex(1);  // a refresh reads nothing freed
  EXPECT_EQ(frame.TreeLast->topLevelItemCount(), 0);
}

TEST(NextMemoViewer, VisibleMemosHeightAndStoredBounds) {
  PanelWorld w;
  TCustomerNextMemoList memos(true);
  for (int i = 0; i < 6; ++i) {
    auto memo = TCustomerNextMemo::New();
    memo->SetCaption(QStringLiteral("メモ%1").arg(i));
    // Hides メモ2, which leaves メモ0, 1, 3, 4 and 5. That is why the list has five rows and row 2
    // shows メモ3.
    memo->Visible = i != 2;
    memos.Add(memo.release());
  }
  TFormNextMemoViewer* viewer = NextMemoViewer();
  EXPECT_EQ(viewer->windowTitle(), U("来店時メモ"));
  viewer->ShowMemos(&memos);
  ASSERT_EQ(viewer->ListMemos->count(), 5);
  EXPECT_EQ(viewer->ListMemos->item(2)->text(), U("メモ3"));
  // 24 for each visible memo and 24 more: 5 * 24 + 24 = 144, which is above the lower limit of
  // 128.
  EXPECT_EQ(viewer->height(), 5 * 24 + 24);
  // Also detaches the viewer from memos. PanelWorld deletes the viewer after this local list is
  // gone, so it must not still point at it.
  viewer->SetMemos(nullptr);
  EXPECT_EQ(viewer->height(), 128) << "never lower than 128";

  // Bounds: stored values, negative ones fall back to their defaults.
  struct Row {
    int width, height, left, top;
    QRect expected;
  } rows[] = {
      {300, 200, 10, 20, QRect(10, 20, 300, 200)},
      {-1, -5, -1, -1, QRect(1000 / 2 - 400, 600 / 3 - 128, 400, 128)},
  };
  // In the second row all four values are negative. Width and height become 400 and 128, and on a
  // 1000 x 600 area the place becomes 500 - 400 = 100 and 200 - 128 = 72.
  for (const Row& r : rows) {
    TIniFile ini(Environment->EnvironmentFileName);
    ini.WriteInteger(QStringLiteral("NextMemoViewer"), QStringLiteral("Width"), r.width);
    ini.WriteInteger(QStringLiteral("NextMemoViewer"), QStringLiteral("Height"), r.height);
    ini.WriteInteger(QStringLiteral("NextMemoViewer"), QStringLiteral("Left"), r.left);
    ini.WriteInteger(QStringLiteral("NextMemoViewer"), QStringLiteral("Top"), r.top);
    EXPECT_EQ(TFormNextMemoViewer::StoredBounds(QSize(1000, 600)), r.expected);
  }
  // Closing writes the bounds back.
  viewer->setGeometry(QRect(30, 40, 350, 160));
  // The loop left negative values in the file, which would give 400 x 128. Finding 350 x 160
  // afterwards shows that closing wrote the new size.
  QTest::mouseClick(viewer->ButtonClose, Qt::LeftButton);
  EXPECT_FALSE(viewer->isVisible());
  EXPECT_EQ(TFormNextMemoViewer::StoredBounds(QSize(1000, 600)).size(), QSize(350, 160));
}

}  // namespace
}  // namespace vesmar::test
