#pragma once
// TPrintLabelConfigDlg "ラベル印刷設定": edits the label layout the address labels and the post
// cards print with (labels or cards, paper margins, label rows and columns, inner margins,
// the card's print position, the three fonts, the switches), with a small picture of the
// result. Execute works on a copy; OK stores it into the chosen layout and its file (a named
// layout's "*.Label" file, the main INI file's [PrintLabel] for the built-in one) and, for a
// named layout, makes it the one in use ([PrintLabel] CurrentLabelEnvName). Cancel changes
// nothing. Column and row counts below 1 are refused on OK.

#include "ui/controls/CustomSmallDlg.h"

#include <QFont>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;
class TPrintLabelEnv;
class TXvSpinEdit;
struct TLabelFont;

// True when the barcode font was installed at start (its name set by the main window).
bool BarcodeFontInstalled();
// The report's pixels per millimetre as the printing measures it: the logical resolution of
// a picture 100 mm wide, measured once per run.
double LabelPixelsPerMM();

class TPrintLabelConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TPrintLabelConfigDlg(QWidget* parent = nullptr);
  ~TPrintLabelConfigDlg() override;

  bool Execute();
  TPrintLabelEnv& Working() { return *FWork; }

  QComboBox* ComboEnvs = nullptr;
  QGroupBox* GroupMargin = nullptr;
  QGroupBox* GroupLabel = nullptr;
  QGroupBox* GroupPostCard = nullptr;
  TXvSpinEdit* SBoxMarginLeft = nullptr;
  TXvSpinEdit* SBoxMarginRight = nullptr;
  TXvSpinEdit* SBoxMarginTop = nullptr;
  TXvSpinEdit* SBoxMarginBottom = nullptr;
  TXvSpinEdit* SBoxColCount = nullptr;
  TXvSpinEdit* SBoxRowCount = nullptr;
  TXvSpinEdit* SBoxLabelMargin_H = nullptr;
  TXvSpinEdit* SBoxLabelMargin_V = nullptr;
  TXvSpinEdit* SBoxPostCardTopMargin = nullptr;
  TXvSpinEdit* SBoxPostCardLeftMargin = nullptr;
  QCheckBox* CBoxPrintBarcode = nullptr;
  QCheckBox* CBoxPrintRect = nullptr;
  QCheckBox* CBoxPrintCustomerID = nullptr;
  QCheckBox* CBoxPrintState = nullptr;
  QCheckBox* CBoxWrapAtSpace = nullptr;
  QCheckBox* CBoxUseBarcodeFont = nullptr;
  QRadioButton* RadioLabel = nullptr;
  QRadioButton* RadioPostCard = nullptr;
  QPlainTextEdit* MemoSummary = nullptr;
  TXvButton* ButtonFontPostNo = nullptr;
  TXvButton* ButtonFontAddress = nullptr;
  TXvButton* ButtonFontName = nullptr;
  TXvButton* ButtonFontDefault = nullptr;
  QLabel* LabelFontPostNo = nullptr;
  QLabel* LabelFontAddress = nullptr;
  QLabel* LabelFontName = nullptr;
  QLabel* Label9 = nullptr;
  QWidget* PanelPreview = nullptr;
  QTableWidget* GridLabel = nullptr;
  QWidget* ShapePostCard = nullptr;
  QLabel* LabelPostCardAddress = nullptr;
  QWidget* PanelLabel = nullptr;
  QLabel* LabelSampleAddress = nullptr;
  QLabel* LabelCustomerID = nullptr;
  QLabel* ImageBarcode = nullptr;
  QLabel* LabelBarcodeNote = nullptr;

  // The font question (a font dialog); tests answer it. False: cancelled.
  std::function<bool(QFont& font)> AskFont;

  void ComboEnvsChange();
  void ShowWork();
  void DrawPreview();

 protected:
  void FormCreate() override;
  void done(int result) override;

 private:
  void StoreControls();
  void ChooseFont(TLabelFont& font, QLabel* label);
  void ShowFontLabel(const TLabelFont& font, QLabel* label);
  TPrintLabelEnv* ChosenLayout() const;

  std::unique_ptr<TPrintLabelEnv> FWork;
  bool FShowing = false;
};

TPrintLabelConfigDlg* GetPrintLabelConfigDlg();
