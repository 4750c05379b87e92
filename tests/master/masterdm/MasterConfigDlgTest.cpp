// The master input location dialog: its texts, and that neither of its buttons changes any
// setting (where master data is entered follows the PC's roles).
#include "MasterFolder.h"

#include "master/MasterConfigDlg.h"
#include "ui/controls/VesmarDialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace vesmar::test {
namespace {

// Gives the raw bytes of the settings file, or an empty array if it can't be opened, so the caller
// has to check for an empty result.
QByteArray MasterConfigDlgIni(const TMasterFolder& f) {
  QFile file(f.File(QStringLiteral("Vesmar_J.ini")));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(MasterConfigDlg, TextsAndTheChoicesLeaveEverySettingAsItWas) {
  TMasterFolder f(IniText(false, 1));
  TMasterConfigDlg* dlg = GetMasterConfigDlg();
  ASSERT_EQ(dlg, GetMasterConfigDlg()) << "one instance";
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("マスター管理設定"));
  EXPECT_EQ(dlg->HeaderText(), QStringLiteral("マスターの入力場所を変更できます"));
  EXPECT_EQ(dlg->LabelWarning->text(),
            QStringLiteral("変更すると動作に支障が出る場合があります。通常は変更しないでください"));
  // No input widgets of these kinds exist, so the dialog has nothing in which a setting could be
  // picked.
  EXPECT_TRUE(dlg->findChildren<QLineEdit*>().isEmpty());
  EXPECT_TRUE(dlg->findChildren<QCheckBox*>().isEmpty());
  EXPECT_TRUE(dlg->findChildren<QComboBox*>().isEmpty());
  EXPECT_TRUE(dlg->findChildren<QRadioButton*>().isEmpty());

  const QByteArray ini = MasterConfigDlgIni(f);
  // Without this check two failed reads would compare as equal, and the test would pass without
  // having seen the file.
  ASSERT_FALSE(ini.isEmpty());
  const bool admin = Environment->HasRole(akAdmin);
  const bool front = Environment->HasRole(akFront);
  struct Row {
    const char* Name;
    bool ClickOK;
    bool Expected;
  };
  // Both rows use the same dialog instance. Cancel comes second, so a result left over from the OK
  // run would show as a wrong true.
  for (const Row& row : {Row{"OK", true, true}, Row{"Cancel", false, false}}) {
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::FormDriven([&row](QDialog& form) {
      auto& d = static_cast<TMasterConfigDlg&>(form);
      d.show();
      // A simulated click takes the button's own path. The ModalResult it leaves is handed back as
      // the dialog's answer, and Execute turns it into true or false.
      QTest::mouseClick(row.ClickOK ? d.ButtonOK : d.ButtonCancel, Qt::LeftButton);
      return d.ModalResult();
    }));
    EXPECT_EQ(dlg->Execute(), row.Expected) << row.Name;
    EXPECT_EQ(dialogs.Pending(), 0) << row.Name;
    // The file is read from disk again and compared byte for byte, so even a rewrite that changes
    // just the layout would fail.
    EXPECT_EQ(MasterConfigDlgIni(f), ini) << row.Name;
    EXPECT_EQ(Environment->HasRole(akAdmin), admin) << row.Name;
    EXPECT_EQ(Environment->HasRole(akFront), front) << row.Name;
  }
  delete dlg;
}

}  // namespace
}  // namespace vesmar::test
