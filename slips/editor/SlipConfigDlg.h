#pragma once
// The slip settings dialogs.
//
// TSlipCalcConfigDlg "伝票の計算設定": the calculation settings of one slip (tax type, tax
// rate, tax fraction, total rounding), edited on a copy that OK writes into the slip.
//
// TSlipConfigDlg "伝票設定": the program-wide slip settings in pages chosen by a group mask:
//   1 "全般" ([Slip], [WorkProcess] InputType)   2 "計算" ([General] RoundType, FractionType)
//   4 "カードシステム" ([CardSystem])   8 "キャッシュドロア" ([CashDrawer])
//   16 "簡易精算画面" ([CheapSlipEditor] FontSize, LabelColor)
// Mask 0 means 1+2+4+8, with 16 when [Front] UseCheapEditor is on. OK asks
// "設定を保存します。よろしいですか？" and saves only the groups of the mask.
// "テスト" of the drawer page sends the open character to the port, or starts the helper
// program, which must be a program inside the program folder (started without a shell).

#include "core/model/VesmarSlipClasses.h"
#include "core/settings/EnvironmentRecords.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>

class TSlipCalcConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TSlipCalcConfigDlg(QWidget* parent = nullptr);

  bool Execute(TVesmarSlip* slip);
  void ShowValues();
  void ButtonApplyDefaultClick();

  uint8_t TaxType = 0;
  double TaxRate = 0;
  uint8_t FractionType = 0;
  uint8_t RoundType = 0;

  QGroupBox* RGroupTaxType = nullptr;  // "消費税の種別"
  QButtonGroup* TaxTypeButtons = nullptr;
  QGroupBox* RGroupFraction = nullptr;  // "小数点以下"
  QButtonGroup* FractionButtons = nullptr;
  QGroupBox* RGroupRound = nullptr;  // "金額の丸め方"
  QButtonGroup* RoundButtons = nullptr;
  QDoubleSpinBox* EditTaxRate = nullptr;  // "税率：" ... "%"
  QGroupBox* GroupDefault = nullptr;      // "現在の標準設定"
  QLabel* LabelDefaultTaxType = nullptr;
  QLabel* LabelDefaultTaxRate = nullptr;
  QLabel* LabelDefaultFraction = nullptr;
  QLabel* LabelDefaultRound = nullptr;
  TXvButton* ButtonApplyDefault = nullptr;  // "<< 現在の標準設定を適用する"

 protected:
  void FormCreate() override;

 private:
  bool FUpdating = false;
};

class TSlipConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TSlipConfigDlg(QWidget* parent = nullptr);

  bool Execute(int groupMask);
  int GroupMask() const { return FMask; }

  void ShowPages();
  void ReadPages();
  void UpdateEnabled();
  void ShowOpenCharCode();
  void ButtonOKClick();
  void ButtonTestClick();
  void LabelColorClick();

  // Sends one byte to the drawer's port (tests replace it); true when it was written.
  std::function<bool(const QString& portName, uint8_t code)> SendDrawerByte;

  // The copies being edited.
  TSlipEnv Slip;
  TCardSystemEnv CardSystem;
  TCashDrawerEnv CashDrawer;
  TWorkProcessEnv WorkProcess;
  int CheapFontSize = 12;
  TColor CheapLabelColor = 0x00BCFCDE;
  uint8_t GeneralRoundType = 0;
  uint8_t GeneralFractionType = 0;

  QTabWidget* PageControl = nullptr;
  QWidget* PageGeneral = nullptr;  // "全般"
  QWidget* PageCalc = nullptr;     // "計算"
  QWidget* PageCard = nullptr;     // "カードシステム"
  QWidget* PageDrawer = nullptr;   // "キャッシュドロア"
  QWidget* PageCheap = nullptr;    // "簡易精算画面"

  QComboBox* ComboReceiptType = nullptr;        // "レシート"
  QComboBox* ComboCompletedType = nullptr;      // "入力完了"
  QGroupBox* GroupCompletedSections = nullptr;  // "入力完了の判断基準"
  QListWidget* CLBoxCompletedSections = nullptr;
  QLineEdit* EditCompletedColor = nullptr;  // "入力完了の色"
  QCheckBox* CBoxPayDialog = nullptr;       // "清算ダイアログを表示する"
  QLabel* LabelWaitSec = nullptr;           // "清算ダイアログの待ち時間"
  QSpinBox* EditWaitSec = nullptr;
  QLabel* LabelWaitSecUnit = nullptr;       // "秒"
  QSpinBox* EditRenewMonths = nullptr;      // "失客の設定"
  QComboBox* ComboWorkInputType = nullptr;  // "作業の入力方法"

  QComboBox* ComboRoundType = nullptr;     // "金額の丸め方"
  QComboBox* ComboFractionType = nullptr;  // "小数点以下"
  QCheckBox* CBoxTaxRateChange = nullptr;  // "伝票の税率変更を許可する"

  QCheckBox* CBoxCardEnabled = nullptr;  // "カードシステムを使用する"
  QGroupBox* GroupCard = nullptr;
  QComboBox* ComboCardPort = nullptr;            // "接続ポート"
  QPlainTextEdit* MemoDefaultMessage = nullptr;  // "標準のメッセージ"
  QCheckBox* CBoxSelectMessage = nullptr;        // "メッセージを選択可能にする"
  QCheckBox* CBoxPrintDate = nullptr;            // "日付を印刷する"
  QListWidget* CLBoxVisitTypes = nullptr;        // "ポイントに含める来店種別"
  QDoubleSpinBox* EditPointRate = nullptr;       // "ポイント＝売上金額×"
  QLineEdit* EditUnitName = nullptr;             // "ポイントの単位"

  QCheckBox* CBoxDrawerEnabled = nullptr;  // "キャッシュドロアを使用する"
  QGroupBox* GroupDrawer = nullptr;
  QComboBox* ComboDrawerPort = nullptr;       // "接続ポート"
  QButtonGroup* DrawerTypeButtons = nullptr;  // "COMポートを制御" / "外部モジュールを呼び出す"
  QLineEdit* EditOpenChar = nullptr;          // "制御文字"
  QLabel* LabelOpenCharCode = nullptr;
  QLineEdit* EditCallAppName = nullptr;  // "外部モジュールのファイル名"
  TXvButton* ButtonTest = nullptr;       // "テスト"

  QLabel* LabelCheapColor = nullptr;      // "ラベルの色：" swatch
  QSpinBox* EditCheapFontSize = nullptr;  // "フォントサイズ："

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowSwatch();
  int FMask = 0;
};

TSlipCalcConfigDlg* SlipCalcConfigDlg();
TSlipConfigDlg* SlipConfigDlg();
void FreeSlipConfigDlgs();
