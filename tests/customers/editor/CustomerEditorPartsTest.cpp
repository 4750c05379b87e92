// The editor's dialogs and the main window's customer box: the photo dialog's edit of a new
// photo in the temporary folder, the relation editor's caption and refusals, the memo
// dialog's picture index, the undeliverable-address list, and the box's ways to a customer.
#include "../data/CustomerFolder.h"

#include "core/model/QaBaseObjects.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "customers/editor/CustomerEditorSupport.h"
#include "customers/data/CustomerRelation.h"
#include "customers/editor/VesmarCustomerEditorDlgs.h"
#include "customers/editor/VesmarCustomerEditorFm.h"
#include "customers/frames/VesmarCustomerFrame.h"
#include "customers/photos/VesmarPhotos.h"
#include "customers/quicksearch/EasySearchCustomerDlg.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>
#include <QCheckBox>

namespace vesmar::test {
namespace {

// Writes a single-colour 8 by 6 BMP and hands the name back so the call can sit inside another
// expression. The photo dialog test expects exactly this size in its info list, so changing it
// breaks that text. A failed write is recorded as a test failure, but the name is still returned.
QString CustPartsPicture(const QString& fileName, QRgb colour) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(colour);
  EXPECT_TRUE(image.save(fileName, "BMP")) << fileName.toStdString();
  return fileName;
}

// One corner pixel is enough because the test pictures have a single colour. The file has to exist
// and load: a null image has no pixel at 0, 0.
QRgb CustPartsPixel(const QString& fileName) { return QImage(fileName).pixel(0, 0); }

// The photo editor stand-in: paints the picture and says whether it saved.
struct TCustPartsPhotoEditor {
  // Paths in call order, including the calls that did not save.
  QStringList Edited;
  bool Save = true;
  QRgb Colour = qRgb(0, 0, 255);
  bool operator()(const QString& fileName) {
    Edited.append(fileName);
    if (Save) CustPartsPicture(fileName, Colour);
    return Save;
  }
};

}  // namespace

TEST(CustomerEditorPhotoDlg, EditingANewPhotoWorksOnACopyInTheTemporaryFolder) {
  TCustomerFolder f;
  const QString source = CustPartsPicture(f.File(QStringLiteral("source.bmp")), qRgb(255, 0, 0));
  const QByteArray sourceBytes = ReadBytes(source);
  // The hook's lambda copies the shared pointer, not the editor, so switching Save or Colour
  // between clicks reaches the hook and Edited can be read back here.
  auto editor = std::make_shared<TCustPartsPhotoEditor>();
  CustomerEditorHooks().EditPhoto = [editor](const QString& file) { return (*editor)(file); };
  // The expected paths below are built by plain concatenation, so the folder must end in exactly
  // one slash.
  QString temp = Environment->TempDir;
  if (!temp.endsWith(u'/')) temp += u'/';
  TScriptedDialogs dialogs;
  TCustomerPhotoDlg* dlg = CustomerPhotoDlg();
  TDateTime sourceDate = 0;
  // Answers are queued before ExecuteAdd runs, in the order the dialogs appear: first the file
  // choice, then the photo form. The lambda's checks therefore run inside ExecuteAdd further down.
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::OpenFile, source));
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    // Taken before any edit, so the later comparison shows that a freshly written picture does not
    // bring its own date along.
    sourceDate = dlg->Working()->PhotoDate;
    EXPECT_TRUE(dlg->PanelSource->isVisibleTo(dlg));
    EXPECT_TRUE(dlg->CBoxDefault->isChecked());
    EXPECT_EQ(dlg->LBoxPhotoInfo->item(0)->text(), QStringLiteral("幅：8[px] 高さ：6[px]"));
    EXPECT_EQ(dlg->LBoxPhotoInfo->item(2)->text(), QStringLiteral("ファイルタイプ：BMP"));
    // Closed without saving: nothing changes, the copy stays behind.
    editor->Save = false;
    dlg->ButtonEditPhoto->Click();
    EXPECT_EQ(dlg->Working()->FileName(), source);
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("$$source.bmp")));
    // Saved: the photo names the edited picture in the temporary folder, with the source's date.
    editor->Save = true;
    dlg->ButtonEditPhoto->Click();
    // The name goes from source.bmp to $$source.bmp for the editor, and back to source.bmp in the
    // temporary folder once saved. The $$ file is gone afterwards.
    EXPECT_EQ(editor->Edited.last(), temp + QStringLiteral("$$source.bmp"));
    // Both sides are made absolute so that a different spelling of the same path does not fail the
    // check.
    EXPECT_EQ(QFileInfo(dlg->Working()->FileName()).absoluteFilePath(), QFileInfo(temp + QStringLiteral("source.bmp")).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("$$source.bmp")));
    EXPECT_EQ(dlg->Working()->PhotoDate, sourceDate);
    // A second saved edit replaces the first one's picture.
    editor->Colour = qRgb(0, 255, 0);
    // By now the working photo is itself the temporary source.bmp, so this edit has to replace the
    // very file it started from. The green pixel tells the new picture from the blue one.
    dlg->ButtonEditPhoto->Click();
    EXPECT_EQ(CustPartsPixel(dlg->Working()->FileName()), qRgb(0, 255, 0));
    return int(mrOk);
  }));
  EXPECT_TRUE(dlg->ExecuteAdd());
  EXPECT_EQ(ReadBytes(source), sourceBytes) << "the chosen file is never changed";
  // One unsaved and two saved edits.
  EXPECT_EQ(editor->Edited.size(), 3);
  // Cancelling the file choice ends the add without the dialog.
  dialogs.Push(TDialogAnswer::Cancelled(TDialogKind::OpenFile));
  EXPECT_FALSE(dlg->ExecuteAdd());
  EXPECT_EQ(dialogs.Pending(), 0);
  // The hook outlives this test, so it is cleared to keep later tests from reaching this editor.
  CustomerEditorHooks().EditPhoto = nullptr;
}

TEST(CustomerEditorSmallDlgs, RelationMemoAndUndeliverableAddresses) {
  TCustomerFolder f;
  auto owner = CustomerFolderCustomer(1, 1, QStringLiteral("山田"), QStringLiteral("太郎"));
  owner->Sexuality = 0;
  auto other = CustomerFolderCustomer(1, 2, QStringLiteral("山田"), QStringLiteral("花子"));
  TScriptedDialogs dialogs;

  // Relation: the automatic caption, kept for typing when switched to "入力"; OK needs a kind.
  auto relation = TCustomerRelation::NewFor(owner.get(), 0, other.get());
  TRelationEditor* rel = RelationEditor();
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    rel->ButtonOK->Click();
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("入力が足りません"));
    // mrNone means the refusal left the dialog open, so the same form can be corrected below.
    EXPECT_EQ(rel->ModalResult(), mrNone);
    rel->ComboRelationType->setCurrentIndex(1);
    EXPECT_EQ(rel->LabelCaption->text(), QStringLiteral("妻"));
    rel->RadioManual->setChecked(true);
    EXPECT_TRUE(rel->EBoxCaption->isVisibleTo(rel));
    EXPECT_EQ(rel->EBoxCaption->text(), QStringLiteral("妻"));
    rel->ButtonOK->Click();
    // Returns what the OK click set instead of a fixed mrOk, so a second refusal would show up in
    // Execute's result.
    return rel->ModalResult();
  }));
  // Answers the refusal raised by the first OK click. It is queued after the form because the
  // form's answer is already in use when the message appears.
  dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_TRUE(rel->Execute(relation.get()));
  EXPECT_EQ(relation->RelationType, 1);
  // The text equals the automatic caption, so only this flag shows that the manual choice was
  // stored.
  EXPECT_FALSE(relation->AutoCaption());
  EXPECT_EQ(relation->GetCaption(), QStringLiteral("妻"));

  // Memo: no picture is index 0; the first picture stores image index 0.
  auto memo = TCustomerNextMemo::New();
  TCustomerNextMemoDlg* memoDlg = CustomerNextMemoDlg();
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_EQ(memoDlg->ComboImage->currentIndex(), 0);
    memoDlg->ComboImage->setCurrentIndex(1);
    memoDlg->EBoxCaption->setText(QStringLiteral("カラーの相談"));
    return int(mrOk);
  }));
  EXPECT_TRUE(memoDlg->Execute(memo.get()));
  EXPECT_EQ(memo->ImageIndex, 0);
  EXPECT_EQ(memo->Caption, QStringLiteral("カラーの相談"));

  // Undeliverable addresses: none gives the grey line and no "元に戻す"; one is put back.
  TDeadAddressDlg* dead = DeadAddressDlg();
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    // The grey line is a real row in the list, so a row count would not tell an empty list from a
    // filled one.
    EXPECT_EQ(dead->ListVAddress->topLevelItem(0)->text(0), QStringLiteral("削除されたアドレスはありませんでした"));
    EXPECT_FALSE(dead->ButtonOK->isEnabled());
    return int(mrCancel);
  }));
  EXPECT_FALSE(dead->Execute(owner.get()));
  auto address = TDeadMailAddress::New();
  address->SetCaption(QStringLiteral("taro@example.jp"));
  // The number decides where the address returns: 2 gives "メール 2" in the question and Email2 as
  // the field filled.
  address->MailNo = 2;
  // release() gives up ownership and leaves address null, so it must not be used after this line.
  owner->DeadMailAddresses()->Add(address.release());
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    dead->ListVAddress->setCurrentItem(dead->ListVAddress->topLevelItem(0));
    EXPECT_TRUE(dead->ButtonOK->isEnabled());
    dead->ButtonOK->Click();
    return dead->ModalResult();
  }));
  // Consumed while the form is still running, when its OK click asks for confirmation.
  dialogs.Push(TDialogAnswer::Message(mrYes));
  EXPECT_TRUE(dead->Execute(owner.get()));
  EXPECT_TRUE(dialogs.Log().last().Text.contains(QStringLiteral("を「メール 2」に戻しますか？")));
  EXPECT_EQ(owner->Address()->Email2, QStringLiteral("taro@example.jp"));
}

namespace {

void CustPartsAddCustomer(TCustomerFolder& f, int id, const QString& family, const QString& tel = QString()) {
  f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, Tel1) VALUES (1, ?, ?, '花子', ?)"),
         {id, family, tel});
}

// Answers the quick search with Cancel and records the word it searched for.
void CustPartsExpectSearch(TScriptedDialogs& dialogs, QString& word) {
  // The word is held by reference and filled only when the dialog opens, so the caller's string
  // must live until then.
  dialogs.Push(TDialogAnswer::FormDriven([&word](QDialog& form) {
    // The pointer cast gives null for any other dialog, which then fails the check and leaves the
    // word empty instead of crashing.
    auto* search = dynamic_cast<TEasySearchCustomerDlg*>(&form);
    EXPECT_NE(search, nullptr) << "the quick search";
    if (search) word = search->EBoxSearchWord_Auto->text();
    return int(mrCancel);
  }));
}

}  // namespace

TEST(CustomerEditorFrame, NumbersTelephoneWordsAndTheReturnKey) {
  TCustomerFolder f;
  CustPartsAddCustomer(f, 5, QStringLiteral("山田"), QStringLiteral("0123-45-6789"));
  TFrameCustomer box;
  box.Init();
  TScriptedDialogs dialogs;
  // Each text must reach the search unchanged, including the leading zero of "0123". The only
  // customer here is number 5, so "123" names nobody and goes to the search too, whereas the next
  // test types "5" and gets the editor.
  struct Row {
    const char* Text;
    const char* Searched;
  } rows[] = {{"0123", "0123"}, {"123", "123"}, {"やまだ", "やまだ"}};
  for (const Row& r : rows) {
    // A fresh string for each row, so a word left from the previous one cannot pass the check.
    QString word;
    CustPartsExpectSearch(dialogs, word);
    box.HComboKey->setEditText(QString::fromUtf8(r.Text));
    box.ButtonRunClick();
    EXPECT_EQ(word, QString::fromUtf8(r.Searched)) << r.Text;
    EXPECT_EQ(dialogs.Pending(), 0) << r.Text;
  }
  QString word;
  CustPartsExpectSearch(dialogs, word);
  box.HComboKey->setEditText(QStringLiteral("03-"));
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Sent to the line edit inside the combo box, where typed keys arrive. sendEvent delivers at
  // once, so the word is already filled on the next line, and the event can live on the stack.
  QCoreApplication::sendEvent(box.HComboKey->lineEdit(), &key);
  EXPECT_EQ(word, QStringLiteral("03-"));
  box.HComboKey->setEditText(QString());
  box.ButtonRunClick();  // nothing to search: no question at all
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(CustomerEditorFrame, ANumberOpensTheEditorSavesAndThenReserves) {
  TCustomerFolder f(QStringLiteral("[Database]\nDataShared=1\n"));
  CustPartsAddCustomer(f, 5, QStringLiteral("山田"));
  TFrameCustomer box;
  box.Init();
  QStringList reserved;
  // Joins the stored name and the name in the object handed over. Reserving before saving would
  // give "山田:山本" instead of "山本:山本".
  box.OnReserve = [&](TCustomer* c) {
    // The record is stored before the reservation starts.
    reserved.append(f.Value(QStringLiteral("SELECT FamilyName FROM Customer WHERE CustomerID = 5")).toString() + u':' +
                    c->FamilyName);
  };
  box.OnVisit = [&](TCustomer*) { ADD_FAILURE() << "no visit was asked for"; };
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    // The reference cast throws if another dialog opens, so the lines below can rely on the
    // editor.
    auto& e = dynamic_cast<TCustomerEditor&>(form);
    EXPECT_TRUE(e.ButtonReserve->isVisibleTo(&e));
    e.EBoxFamilyName->setText(QStringLiteral("山本"));
    e.ButtonReserve->Click();
    return e.ModalResult();
  }));
  box.HComboKey->setEditText(QStringLiteral("5"));
  box.ButtonRunClick();
  // A single entry also shows that the reservation was started only once.
  EXPECT_EQ(reserved, QStringList{QStringLiteral("山本:山本")});
  EXPECT_EQ(box.HComboKey->findText(QStringLiteral("5")), 0) << "the number joins the history";
  // The customer's lock must be gone once the editor has closed.
  EXPECT_TRUE(SharedLockFile->CustomerLockValue(5).isEmpty());
}

TEST(CustomerEditorFrame, AFailedSaveIsShownAndNothingElseHappens) {
  TCustomerFolder f(QStringLiteral("[Database]\nDataShared=1\n"));
  CustPartsAddCustomer(f, 5, QStringLiteral("山田"));
  TFrameCustomer box;
  box.Init();
  bool visited = false;
  box.OnVisit = [&](TCustomer*) { visited = true; };
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& e = dynamic_cast<TCustomerEditor&>(form);
    e.EBoxFamilyName->setText(QStringLiteral("山本"));
    // Meanwhile another PC took the record over (its key replaced this PC's).
    SharedLockFile->UnlockCustomer(5);
    SharedLockFile->TryLockCustomerAs(5, QStringLiteral("FRONT-PC2,2026/12/15 10:00:00"));
    e.ButtonVisit->Click();
    return e.ModalResult();
  }));
  dialogs.Push(TDialogAnswer::Message(mrOk));
  box.HComboKey->setEditText(QStringLiteral("5"));
  box.ButtonRunClick();
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("保存に失敗しました"));
  EXPECT_FALSE(visited);
  // The old name shows that the typed "山本" never reached the database.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Customer WHERE CustomerID = 5")).toString(), QStringLiteral("山田"));
  // Lets events still queued from closing the editor run first, so a late unlock would be caught
  // by the next check.
  QCoreApplication::processEvents();
  // Closing must leave the other PC's key in place, although this PC held the lock when the editor
  // opened.
  EXPECT_EQ(SharedLockFile->CustomerLockValue(5), QStringLiteral("FRONT-PC2,2026/12/15 10:00:00"));
}

}  // namespace vesmar::test
