// The fingerprint log-in on the reader simulator: status texts, enrolment (marks, the
// template file and its permissions), verification (first match wins, short files
// skipped, a deleted member's template names nobody), a missing library or reader.
#include "../../master/staff/StaffPagesFixture.h"

#include "shell/fingerprint/FormFingerAuth.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vesmar::test {
namespace {

// Declared ahead because the two classes need each other: the simulator keeps a reference to the
// fixture, and the fixture's factory creates simulators.
class TFingerAuthFixture;

// The simulator of a fixture: when the dialog frees it, the fixture keeps its open count.
class TFingerAuthSimulator : public TFingerSimulator {
 public:
  explicit TFingerAuthSimulator(TFingerAuthFixture& fixture) : FFixture(fixture) {}
  ~TFingerAuthSimulator() override;

 private:
  // The fixture has to outlive the simulator, whose destructor still writes through this
  // reference.
  TFingerAuthFixture& FFixture;
};

// The dialog on a simulator set up by the test; both freed at the end.
class TFingerAuthFixture {
 public:
  explicit TFingerAuthFixture(std::function<void(TFingerSimulator&)> setup = {})
      : Folder(StaffPagesIni(true, true, QStringLiteral("[FingerAuth]\nEnabled=1\nSamplingCount=3\n"))) {
    // Nothing is created here. The factory keeps its own copy of setup, so it can run after the
    // constructor has returned, and applies it before handing the device over.
    SetFingerDeviceFactory([this, setup] {
      auto device = std::make_unique<TFingerAuthSimulator>(*this);
      if (setup) setup(*device);
      // Kept before the move, because the caller then owns the device. The simulator's destructor
      // clears this pointer, so it does not dangle.
      Simulator = device.get();
      return std::unique_ptr<IFingerDevice>(std::move(device));
    });
  }
  ~TFingerAuthFixture() {
    // The order matters: the dialog goes first, while the fields its simulator writes to are still
    // alive. Then the factory is emptied, since its lambda holds this and must not be called after
    // the fixture is gone.
    FreeFormFingerAuth();
    SetFingerDeviceFactory({});
  }
  QString Dir() const { return Environment->FingerAuth.FingerDataDir; }
  void Write(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(Dir());
    QFile f(QDir(Dir()).filePath(name));
    // A failed assertion leaves only this function; the calling test is marked failed but runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  TStaffPagesFolder Folder;
  TFingerSimulator* Simulator = nullptr;  // while the dialog holds it
  int OpensOfFreedSimulator = 0;
};

TFingerAuthSimulator::~TFingerAuthSimulator() {
  // Only the simulator the fixture currently points at reports back. If the factory has made a
  // newer one, the old one's end leaves the pointer and the count alone.
  if (FFixture.Simulator == this) {
    FFixture.Simulator = nullptr;
    FFixture.OpensOfFreedSimulator = Opens;
  }
}

// A template of full length with every byte equal, so the same letter gives identical templates.
QByteArray FingerAuthTemplate(char fill) { return QByteArray(FingerTemplateSize, fill); }

void FingerAuthDeliver() {
  // The second round gives events queued by the handlers of the first a chance to arrive as well.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

TEST(FingerAuthStatus, TextsByEventCode) {
  struct Row {
    int Code;
    int Value;
    const char* Text;
  };
  // A failure (code 1) shows its value in capital hex digits, at least two of them: 0x0B gives
  // $0B, 0x1A3 gives $1A3. Codes 12, 26 and 34 share one text.
  const Row rows[] = {
      {0, 0, ""},
      {1, 0x0B, "失敗:$0B"},
      {1, 0x1A3, "失敗:$1A3"},
      {2, 0, "指紋を取得中です"},
      {3, 0, "指紋取得終了"},
      {6, 0, "時間切れです"},
      {9, 0, "下にずれています"},
      {12, 0, "センサーで指をスライドさせてください"},
      {16, 0, "上にずれています"},
      {25, 0, "滑らせ方が悪い"},
      {26, 0, "センサーで指をスライドさせてください"},
      {33, 0, "STOP"},
      {34, 0, "センサーで指をスライドさせてください"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(FingerStatusText(row.Code, row.Value), QString::fromUtf8(row.Text)) << "code " << row.Code;
}

TEST(FingerAuthEnrol, SlidesMarkTheCirclesAndTheTemplateIsWrittenOwnerOnly) {
  TFingerAuthFixture fx([](TFingerSimulator& s) { s.NextTemplate = FingerAuthTemplate('\x5A'); });
  TFormFingerAuth* form = GetFormFingerAuth();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(fx.Simulator->Opens, 1);
  TStaff* hanako = fx.Folder.Staff(1);
  form->SelectStaff(hanako);
  TScriptedDialogs dialogs;
  // The answers are queued before ExecuteRegister because the form and both messages come up
  // inside that call. The lambda plays the user and the reader while the form is open.
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_FALSE(form->PanelRegister->isHidden());
    EXPECT_EQ(form->PanelMessage->text(), QStringLiteral("指紋データの登録を行います"));
    form->ButtonRunClick();
    EXPECT_EQ(fx.Simulator->Starts, 1);
    // The count comes from SamplingCount=3 in the fixture's settings.
    EXPECT_EQ(fx.Simulator->LastCount, 3);
    EXPECT_EQ(fx.Simulator->LastTimeout, 5);
    // Posted events wait until FingerAuthDeliver. Code 5 marks no circle and each code 3 marks
    // one, so after two of three slides the colours are green, green, white.
    fx.Simulator->Post(5);
    fx.Simulator->Post(3);
    fx.Simulator->Post(3);
    FingerAuthDeliver();
    EXPECT_EQ(form->PanelStatus->text(), QStringLiteral("指紋取得終了"));
    EXPECT_EQ(form->MarkColors(), QList<TColor>({0x80FF80, 0x80FF80, clWhite}));
    // The third slide completes the sampling, and code 0 then ends the capture, which sets the
    // form's result.
    fx.Simulator->Post(3);
    fx.Simulator->Post(0);
    FingerAuthDeliver();
    return form->ModalResult();
  }));
  dialogs.Push(TDialogAnswer::Message(mrOk));  // ready?
  dialogs.Push(TDialogAnswer::Message(mrNo));  // another member?
  ASSERT_TRUE(form->ExecuteRegister());
  EXPECT_EQ(dialogs.Log()[1].Text, QStringLiteral("山田 花子 の指紋を登録します。\r\n指紋の取得は 3 回行います。\r\n"
                                                  "準備がよければ、OKを押してください。"));
  const QString file = FingerFileName(1);
  EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("1.fpd"));
  QByteArray stored;
  ASSERT_TRUE(LoadFingerFile(stored, file));
  EXPECT_EQ(stored, FingerAuthTemplate('\x5A'));
  // The file holds the bare template, with no header or trailer.
  EXPECT_EQ(QFileInfo(file).size(), FingerTemplateSize);
  // Qt keeps the group bits in 0x0070 and the others' bits in 0x0007, so the mask 0x0077 must
  // leave nothing. The owner's bits lie above it and are not tested.
  EXPECT_EQ(QFile::permissions(file) & 0x0077, QFileDevice::Permissions());  // nobody else
  EXPECT_EQ(QFile::permissions(fx.Dir()) & 0x0077, QFileDevice::Permissions());

  // The staff page shows who is enrolled once the shell's hooks are in.
  InstallStaffFingerprintHooks();
  TFormStaffAdmin* page = GetFormStaffAdmin();
  ShowPage(page, nullptr);
  EXPECT_EQ(page->GridStaff->Cells(15, 1), QStringLiteral("登録済み"));
  // Only 1.fpd exists, so the second row stays empty.
  EXPECT_EQ(page->GridStaff->Cells(15, 2), QString());
}

TEST(FingerAuthVerify, FirstMatchWinsShortFilesSkippedDeletedMemberNamesNobody) {
  TFingerAuthFixture fx([](TFingerSimulator& s) { s.NextTemplate = FingerAuthTemplate('A'); });
  fx.Write(QStringLiteral("1.fpd"), FingerAuthTemplate('A'));
  fx.Write(QStringLiteral("2.fpd"), QByteArray(500, 'A'));  // short: no template
  fx.Write(QStringLiteral("3.fpd"), FingerAuthTemplate('A'));
  fx.Write(QStringLiteral("abc.fpd"), FingerAuthTemplate('A'));
  TFormFingerAuth* form = GetFormFingerAuth();
  ASSERT_NE(form, nullptr);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_TRUE(form->PanelRegister->isHidden());
    // Verification asks for one sample, whatever SamplingCount says, and waits longer than
    // enrolment: 20 against 5.
    EXPECT_EQ(fx.Simulator->LastCount, 1);
    EXPECT_EQ(fx.Simulator->LastTimeout, 20);
    fx.Simulator->Post(0);
    FingerAuthDeliver();
    return form->ModalResult();
  }));
  ASSERT_TRUE(form->ExecuteVerify());
  // Of the four files two remain: 2.fpd is too short and abc.fpd has no number for a name. Both
  // 1.fpd and 3.fpd would match, so a single compare shows that the search stops at the first.
  ASSERT_EQ(form->Templates().size(), 2u);
  EXPECT_EQ(form->SelectedStaff(), fx.Folder.Staff(1));
  EXPECT_EQ(fx.Simulator->Compares, 1);
  EXPECT_EQ(fx.Simulator->LastSecurityLevel, 3);

  // Only the template of member 4, who was deleted: nobody, and the message with Retry.
  QFile::remove(QDir(fx.Dir()).filePath(QStringLiteral("1.fpd")));
  QFile::remove(QDir(fx.Dir()).filePath(QStringLiteral("3.fpd")));
  fx.Write(QStringLiteral("4.fpd"), FingerAuthTemplate('B'));
  // The dialog is still the one from the first run, so its simulator is alive and can be given
  // another finger. The second run has to read the changed folder again.
  fx.Simulator->NextTemplate = FingerAuthTemplate('B');
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    fx.Simulator->Post(0);
    FingerAuthDeliver();
    // An unknown finger leaves the form without mrOk, so the lambda closes it with mrCancel. A
    // wrong match would pass mrOk on and fail the check below.
    return form->ModalResult() == mrOk ? static_cast<int>(mrOk) : static_cast<int>(mrCancel);
  }));
  dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(form->ExecuteVerify());
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("登録されていない指紋です"));
  EXPECT_EQ(form->SelectedStaff(), nullptr);
}

TEST(FingerAuthDevice, MissingLibraryOrReaderStopsTheDialog) {
  struct Row {
    const char* Name;
    bool Loadable;
    int OpenResult;
    const char* Message;
  };
  const Row rows[] = {
      {"no library", false, 0,
       "SRexFSUx.dll、またはそれが必要とするファイルが見つかりません。\r\n動作環境を確認してください"},
      {"no reader", true, 5, "指紋認証機器を使用できません。\r\n接続状態を確認してください\r\nErrorCode = 5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Capturing row by reference is enough, as the fixture ends within the same pass of the loop.
    TFingerAuthFixture fx([&row](TFingerSimulator& s) {
      s.Loadable = row.Loadable;
      s.OpenResult = row.OpenResult;
    });
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::Message(mrOk));
    EXPECT_EQ(GetFormFingerAuth(), nullptr);
    EXPECT_EQ(dialogs.Last().Text, QString::fromUtf8(row.Message));
    EXPECT_EQ(fx.Simulator, nullptr) << "the stopped dialog frees its device";
    // The count is read from the fixture because the simulator is already freed. Without the
    // library no opening is tried (0); with it one is tried and returns 5 (1).
    EXPECT_EQ(fx.OpensOfFreedSimulator, row.Loadable ? 1 : 0);
  }
}

}  // namespace
}  // namespace vesmar::test
