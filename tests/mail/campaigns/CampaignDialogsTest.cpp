// The campaign's small dialogs offscreen, their modal questions scripted: the phrase editor
// (moves at the ends, Cancel writes nothing, refused phrases), the template picker (rows of
// four, grey cells, the type filter), the past-campaign picker (marks, shared customers
// collected twice) and the registration dialog (its refusals and its question).
#include "CampaignFolder.h"

#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/support/VesmarUtils.h"
#include "mail/campaigns/FixedWordGalleryEditorFm.h"
#include "mail/campaigns/VesmarDMListDlg.h"
#include "mail/campaigns/VesmarDmPurposeDlgFm.h"
#include "mail/campaigns/VesmarMailTemplateGalleryDlg.h"
#include "platform/rtl/Cp932.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>

#include <functional>

namespace vesmar::test {
namespace {

// Pushes a form answer that runs drive on the dialog and gives its modal result.
template <class T>
void DriveForm(TScriptedDialogs& dialogs, std::function<void(T&)> drive) {
  // drive is copied into the answer because it runs later, when Execute opens the dialog.
  dialogs.Push(TDialogAnswer::FormDriven([drive](QDialog& form) {
    auto& d = static_cast<T&>(form);
    drive(d);
    // Without a closing click the result is still mrNone and is passed on as a cancel.
    return d.ModalResult() == mrNone ? int(mrCancel) : d.ModalResult();
  }));
}

// Reads the list box, so it shows edits that have not reached the file yet.
QStringList PhraseRows(const TFixedWordGalleryEditor& d) {
  QStringList out;
  for (int i = 0; i < d.LBoxWord->count(); ++i) out << d.LBoxWord->item(i)->text();
  return out;
}

class CampaignDialogs : public ::testing::Test {
 protected:
  // Writes the file in CP932 with CRLF line ends, one section per category and each phrase as a
  // key with the value 0. The order of the keys is the order the editor shows. The second section
  // is there to reveal a save that drops or alters other categories. Call it before the editor
  // opens.
  void WritePhrases() {
    WriteBytes(F.PhraseFile(),
               ToCp932(QStringLiteral("[Slip]\r\nいち=0\r\nに=0\r\nさん=0\r\n[Customer]\r\n顧客=0\r\n")));
  }
  TCampaignFolder F;
  TScriptedDialogs Dialogs;
};

TEST_F(CampaignDialogs, PhraseMovesStopAtTheEndsAndNeedASelection) {
  WritePhrases();
  DriveForm<TFixedWordGalleryEditor>(Dialogs, [](TFixedWordGalleryEditor& d) {
    // The category comes from the argument of Execute, and the locked box keeps the user from
    // switching to another one.
    EXPECT_EQ(d.ComboCategory->currentText(), QStringLiteral("伝票メモ"));
    EXPECT_FALSE(d.ComboCategory->isEnabled());
    const QStringList start{QStringLiteral("いち"), QStringLiteral("に"), QStringLiteral("さん")};
    EXPECT_EQ(PhraseRows(d), start);
    // Both buttons are tried while no row is current, a state in which a move has no row to work
    // on.
    d.ButtonDown->Click();  // nothing selected
    d.ButtonUp->Click();
    EXPECT_EQ(PhraseRows(d), start);
    d.LBoxWord->setCurrentRow(0);
    d.ButtonUp->Click();  // the first cannot go up
    EXPECT_EQ(PhraseRows(d), start);
    // Moves いち from row 0 to row 1. The selection has to travel with the phrase, or the next click
    // would move に instead.
    d.ButtonDown->Click();
    EXPECT_EQ(PhraseRows(d),
              (QStringList{QStringLiteral("に"), QStringLiteral("いち"), QStringLiteral("さん")}));
    EXPECT_EQ(d.LBoxWord->currentRow(), 1);  // stays selected
    // The first click takes いち from row 1 to row 2, the last; the second finds it there and
    // changes nothing.
    d.ButtonDown->Click();
    d.ButtonDown->Click();  // the last cannot go down
    EXPECT_EQ(PhraseRows(d),
              (QStringList{QStringLiteral("に"), QStringLiteral("さん"), QStringLiteral("いち")}));
    EXPECT_EQ(d.LBoxWord->currentRow(), 2);
    // Brings いち back to row 1, which gives に, いち, さん, the order expected in the file below.
    d.ButtonUp->Click();
    EXPECT_EQ(d.LBoxWord->currentRow(), 1);
    d.ButtonOK->Click();
  });
  // Execute takes the category name shown to the user, while LoadWords takes the section name in
  // the file; 伝票メモ belongs to Slip.
  EXPECT_TRUE(GetFixedWordGalleryEditor()->Execute(QStringLiteral("伝票メモ")));
  TStringList words;
  FixedWordGallery().LoadWords(QStringLiteral("Slip"), words);
  EXPECT_EQ(words.ToQStringList(),
            (QStringList{QStringLiteral("に"), QStringLiteral("いち"), QStringLiteral("さん")}));
  TStringList customer;
  FixedWordGallery().LoadWords(QStringLiteral("Customer"), customer);
  EXPECT_EQ(customer.ToQStringList(), QStringList{QStringLiteral("顧客")});  // other sections kept
}

TEST_F(CampaignDialogs, CancelAfterEditsLeavesThePhraseFileAsItWas) {
  WritePhrases();
  // The comparison is by bytes, so even a rewrite with the same phrases but other line ends or
  // another encoding would be noticed.
  const QByteArray before = ReadBytes(F.PhraseFile());
  // Starting from いち, に, さん, the addition goes to the end, the edit turns row 0 into 一 and the
  // deletion removes に from row 1. That leaves the three phrases checked below.
  DriveForm<TFixedWordGalleryEditor>(Dialogs, [this](TFixedWordGalleryEditor& d) {
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("本日はありがとうございました")));
    d.ButtonAdd->Click();
    d.LBoxWord->setCurrentRow(0);
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("一")));
    d.ButtonEdit->Click();
    d.LBoxWord->setCurrentRow(1);
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    d.ButtonDel->Click();
    EXPECT_EQ(PhraseRows(d), (QStringList{QStringLiteral("一"), QStringLiteral("さん"),
                                          QStringLiteral("本日はありがとうございました")}));
    EXPECT_EQ(Dialogs.Last().Text,
              QStringLiteral("選択されている定型文\r\n\r\nに\r\n\r\nを削除します。\r\nよろしいですか？"));
    d.ButtonCancel->Click();
  });
  EXPECT_FALSE(GetFixedWordGalleryEditor()->Execute(QStringLiteral("伝票メモ")));
  EXPECT_EQ(ReadBytes(F.PhraseFile()), before);
  // The log lists dialogs in the order they opened. The editor itself comes first, so the
  // addition's input box is entry 1 and the edit's is entry 2.
  EXPECT_EQ(Dialogs.Log().at(1).Caption, QStringLiteral("定型文の追加"));
  EXPECT_EQ(Dialogs.Log().at(1).Text, QStringLiteral("追加する定型文を入力してください"));
  EXPECT_EQ(Dialogs.Log().at(2).Caption, QStringLiteral("定型文の編集"));
  // Value holds the text the box offered at the start, the old phrase, not the scripted reply 一.
  EXPECT_EQ(Dialogs.Log().at(2).Value, QStringLiteral("いち"));
}

TEST_F(CampaignDialogs, APhraseTheFileCannotHoldIsRefusedWhenTyped) {
  DriveForm<TFixedWordGalleryEditor>(Dialogs, [this](TFixedWordGalleryEditor& d) {
    EXPECT_TRUE(PhraseRows(d).isEmpty());  // no file yet
    // One click uses both answers: the typed phrase, then the error message that refuses it. The
    // phrase has an equals sign, which in the file separates a phrase from its value.
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("割引=10%")));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonAdd->Click();
    EXPECT_TRUE(PhraseRows(d).isEmpty());
    EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("「=」や改行を含む文")))
        << Dialogs.Last().Text.toStdString();
    // The refusal leaves the editor open and usable, so a valid phrase can follow at once and OK
    // creates the file.
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("次回もお待ちしております")));
    d.ButtonAdd->Click();
    d.ButtonOK->Click();
  });
  EXPECT_TRUE(GetFixedWordGalleryEditor()->Execute(QStringLiteral("メール文章")));
  TStringList words;
  // Reads the saved phrase back through the function for mail texts, which also shows that メール文章
  // was saved where that function looks.
  EXPECT_EQ(LoadMailContentWords(&words), 1);
  EXPECT_EQ(words[0], QStringLiteral("次回もお待ちしております"));
}

TEST_F(CampaignDialogs, TemplatesFourToARowWithGreyCellsAndTheTypeFilter) {
  // Templates 1 to 3 get type 1, 4 and 5 get type 2, and 6 gets NULL, so each type filter has
  // something to leave out.
  for (int i = 1; i <= 6; ++i)
    F.Exec(QStringLiteral(
               "INSERT INTO Con_Mail_Pub (ShopID, ContentID, Caption, DMTypeID, Body) VALUES (0, ?, ?, ?, "
               "'本文')"),
           {i, QStringLiteral("標準%1").arg(i), i == 6 ? QVariant() : QVariant(i <= 3 ? 1 : 2)});
  // This one goes into the user's own table and appears on the second tab, not among the six
  // standard ones.
  F.Exec(QStringLiteral(
      "INSERT INTO Con_Mail (ShopID, ContentID, Caption, Body) VALUES (1, 1, 'わたしの', 'x')"));
  DriveForm<TMailTemplateGalleryDlg>(Dialogs, [](TMailTemplateGalleryDlg& d) {
    EXPECT_EQ(d.ComboDMType->itemText(0), QStringLiteral("すべて"));
    EXPECT_FALSE(d.ButtonOK->isEnabled());
    // Six templates at four to a row need two rows. Cells are addressed by column, then row, so
    // (1, 1) is index 1 * 4 + 1 = 5, the sixth template, and columns 2 and 3 of that row stay
    // empty and grey.
    EXPECT_EQ(d.GridMail->ColCount(), 4);
    EXPECT_EQ(d.GridMail->RowCount(), 2);
    EXPECT_EQ(d.CellTemplate(1, 1)->GetCaption(), QStringLiteral("標準6"));
    EXPECT_EQ(d.CellColor(1, 1), clWhite);
    EXPECT_EQ(d.CellColor(2, 1), 0x808080);
    EXPECT_EQ(d.CellColor(3, 1), 0x808080);
    EXPECT_TRUE(d.GridMail->Cells(0, 0).startsWith(QStringLiteral("標準1\r\n\r\n本文")));
    // a type: the three templates of type 1, the one without a type left out
    d.ComboDMType->setCurrentIndex(d.ComboDMType->findText(QStringLiteral("誕生日")));
    // With fewer than four templates the grid narrows to their number, so three hits give one full
    // row without grey cells.
    EXPECT_EQ(d.GridMail->ColCount(), 3);
    EXPECT_EQ(d.GridMail->RowCount(), 1);
    for (int c = 0; c < 3; ++c) EXPECT_NE(d.CellTemplate(c, 0)->GetCaption(), QStringLiteral("標準6"));
    d.ComboDMType->setCurrentIndex(0);
    EXPECT_EQ(d.GridMail->RowCount(), 2);
    // the user tab
    d.TabsMain->setCurrentIndex(1);
    EXPECT_EQ(d.GridMail->ColCount(), 1);
    // Calls the selection handler directly with column and row, so no mouse event or cell position
    // on screen is needed.
    d.GridMailSelectCell(0, 0);
    EXPECT_TRUE(d.ButtonOK->isEnabled());
    EXPECT_EQ(d.CellColor(0, 0), clHighlight);
    EXPECT_FALSE(d.ChosenIsStandard());
    d.TabsMain->setCurrentIndex(0);  // a change of tab clears the choice
    EXPECT_FALSE(d.ButtonOK->isEnabled());
    // Index 1 * 4 + 2 = 6 lies just past the last of the six templates, at indexes 0 to 5.
    d.GridMailSelectCell(2, 1);  // an empty cell chooses nothing
    EXPECT_EQ(d.ChosenTemplate(), nullptr);
    EXPECT_FALSE(d.ButtonOK->isEnabled());
    // Index 1 * 4 + 0 = 4 is 標準5, the template expected after the dialog has closed.
    d.GridMailSelectCell(0, 1);
    d.ButtonOK->Click();
  });
  TMailTemplateGalleryDlg* dlg = GetMailTemplateGalleryDlg();
  ASSERT_TRUE(dlg->Execute());
  EXPECT_EQ(dlg->ChosenTemplate()->GetCaption(), QStringLiteral("標準5"));
  EXPECT_TRUE(dlg->ChosenIsStandard());
}

// Adds three saved campaigns in which customer 10 appears every time, 11 only in the first and 12
// only in the third.
class PastCampaigns : public CampaignDialogs {
 protected:
  // The setup is here and not in a constructor because ASSERT_EQ returns from the function, which
  // a constructor does not allow.
  void SetUp() override {
    F.AddCustomer(1, 10, QStringLiteral("共通"));
    F.AddCustomer(1, 11, QStringLiteral("一だけ"));
    F.AddCustomer(1, 12, QStringLiteral("三だけ"));
    int day = 0;
    for (const auto& recipients : {QList<int>{10, 11}, QList<int>{10}, QList<int>{10, 12}}) {
      auto a = TDMAction::New();
      a->Shop = ShopList->FindByID(1);
      // day serves twice: as the day in June and as the ID the save must return. Campaign 1 is
      // therefore dated June 1 and campaign 3 June 3.
      a->Date = EncodeDate(2024, 6, ++day);
      for (int id : recipients) a->Customers()->AddItem(F.Customer(1, id).get(), true);
      ASSERT_EQ(F.Module()->SaveDMAction(a.get()), day);
    }
    // Sorting comes after all the saves. It puts the newest first, which the row numbers in the
    // test depend on.
    DMActionCache->SortByDate(true);
  }
};

TEST_F(PastCampaigns, TwoMarkedCampaignsSharingACustomerCollectItTwice) {
  TDMListDlg* dlg = GetDMListDlg();
  dlg->SetList(DMActionCache);
  DriveForm<TDMListDlg>(Dialogs, [](TDMListDlg& d) {
    // Three campaigns plus the header in row 0.
    ASSERT_EQ(d.GridDM->RowCount(), 4);
    EXPECT_EQ(d.GridDM->GridColumns().Items(2)->Caption(), QStringLiteral("イベント名"));
    EXPECT_EQ(d.GridDM->Cells(5, 1), QStringLiteral("ハガキ"));
    // newest first: campaigns 3, 2 and 1
    EXPECT_EQ(d.GridDM->Cells(1, 1), QStringLiteral("2024年06月03日"));
    EXPECT_EQ(d.RowCampaign(3)->ID(), 1);
    // With the newest on top, campaign n stands in row 4 - n: campaign 1 in row 3 and campaign 3
    // in row 1.
    const int first = 3, third = 1;
    d.ToggleRow(first);
    d.ToggleRow(2);
    d.ToggleRow(2);  // marked and unmarked again
    // Marks the row through the grid's check box event, with column 0 and the new state, as a
    // second way beside ToggleRow. Both have to end in the same Marked flag.
    d.GridDM->OnCheckCellClick(d.GridDM, 0, third, true);
    EXPECT_TRUE(d.RowCampaign(first)->Marked && d.RowCampaign(third)->Marked);
    EXPECT_FALSE(d.RowCampaign(2)->Marked);
    // Row 4 is one past the last campaign and gives null, so callers must check before using the
    // result.
    EXPECT_EQ(d.RowCampaign(4), nullptr);
    d.ButtonOK->Click();
  });
  ASSERT_TRUE(dlg->Execute());
  QStringList keys;
  // Campaigns 1 and 3 give 10, 11 and 10, 12, so 1-10 is expected twice. The keys are sorted
  // because the order of collection does not matter here.
  for (TCustomer* c : *dlg->CollectedCustomers()) keys << c->GetCustomerKey();
  keys.sort();
  EXPECT_EQ(keys, (QStringList{QStringLiteral("1-10"), QStringLiteral("1-10"), QStringLiteral("1-11"),
                               QStringLiteral("1-12")}));
  // Cancel collects nobody
  DriveForm<TDMListDlg>(Dialogs, [](TDMListDlg& d) { d.ButtonCancel->Click(); });
  EXPECT_FALSE(dlg->Execute());
  // The four customers of the run before must be gone, or a cancelled dialog would still hand them
  // on.
  EXPECT_EQ(dlg->CollectedCustomers()->Count(), 0);
}

TEST_F(CampaignDialogs, RegistrationRefusesNoStaffAndABlankPurposeThenAsksOnce) {
  // Holds the time at 15:00 on June 10 so that the update time can be checked exactly. It has to
  // live until Execute has returned.
  FixedClock clock(EncodeDateTime(2024, 6, 10, 15, 0, 0, 0));
  auto a = TDMAction::New();
  a->SetCaption(QStringLiteral("夏のイベント"));
  a->CreateTime = EncodeDateTime(2024, 6, 3, 9, 5, 0, 0);
  // Both times start equal, so the later check on UpdateTime can only pass if the registration set
  // it anew.
  a->UpdateTime = a->CreateTime;
  DriveForm<TDMPurposeDlg>(Dialogs, [this](TDMPurposeDlg& d) {
    EXPECT_EQ(d.HeaderText(), QStringLiteral("夏のイベント"));
    EXPECT_EQ(d.LabelCreateTime->text(), QStringLiteral("2024年06月03日(月) 09時05分"));
    ASSERT_EQ(d.ComboStaffs->count(), 1);
    // Even a single member of staff is not chosen in advance, so the first OK runs into the
    // refusal.
    EXPECT_EQ(d.ComboStaffs->currentIndex(), -1);
    EXPECT_EQ(d.ComboActionType->count(), 2);
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonOK->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("担当責任者が入力されていません"));
    d.ComboStaffs->setCurrentIndex(0);
    // Ordinary spaces around a full-width one: the purpose counts as missing although the field is
    // not empty.
    d.EBoxPurpose->setText(QStringLiteral(" 　 "));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonOK->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("使用目的が入力されていません"));
    // mrNone after two refusals means the dialog is still open, with the staff choice kept for the
    // next try.
    EXPECT_EQ(d.ModalResult(), mrNone);
    d.EBoxPurpose->setText(QStringLiteral("誕生月の来店促進"));
    // Both checks pass now, so this answer goes to the final question and no longer to a refusal.
    Dialogs.Push(TDialogAnswer::Message(mrCancel));  // back to the dialog
    d.ButtonOK->Click();
    EXPECT_EQ(d.ModalResult(), mrNone);
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    d.ButtonOK->Click();
  });
  ASSERT_TRUE(GetDMPurposeDlg()->Execute(a.get()));
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtConfirmation);
  // The time quoted is the campaign's creation time, June 3 at 09:05, not the fixed clock's June
  // 10.
  EXPECT_EQ(
      Dialogs.Last().Text,
      QStringLiteral("作成時刻 ： 2024年06月03日(月) 09時05分\r\n担当責任者 : 佐藤 一郎\r\n使用目的 ： "
                     "誕生月の来店促進\r\n\r\n以上の設定でDMデータの作成を実行します。\r\n以上の項目は変更が"
                     "できません。\r\nよろしいですか？"));
  EXPECT_EQ(a->MainStaff, F.Staff);
  EXPECT_EQ(a->DMType, nullptr);  // the content type may stay empty
  EXPECT_EQ(a->Purpose, QStringLiteral("誕生月の来店促進"));
  EXPECT_EQ(a->UpdateTime, EncodeDateTime(2024, 6, 10, 15, 0, 0, 0));

  // Cancel leaves the campaign as it was
  DriveForm<TDMPurposeDlg>(Dialogs, [](TDMPurposeDlg& d) {
    // The second run starts from what the first one wrote to the campaign, so the staff member is
    // already chosen.
    EXPECT_EQ(d.ComboStaffs->currentText(), QStringLiteral("佐藤 一郎"));
    // Changes type and purpose before Cancel, so both checks below would fail if the dialog wrote
    // to the campaign before OK.
    d.ComboActionType->setCurrentIndex(1);
    d.EBoxPurpose->setText(QStringLiteral("別"));
    d.ButtonCancel->Click();
  });
  EXPECT_FALSE(GetDMPurposeDlg()->Execute(a.get()));
  EXPECT_EQ(a->Purpose, QStringLiteral("誕生月の来店促進"));
  EXPECT_EQ(a->DMType, nullptr);
}

}  // namespace
}  // namespace vesmar::test
