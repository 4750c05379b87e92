#pragma once
// TEstimateDocumentTemplateEditor "評価表テンプレート": a template's name, its categories and
// items in questionnaire order (picked from the catalogue), how answers are given (from the
// value list, or typed within a range) and a remark. Works on a copy of the template; the
// caller copies it back on OK. OK warns when a category has no items (such categories are
// not stored), and refuses a template without any item (it would leave no row), a value list
// without points and a range whose lower bound lies above the upper one.

#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class TEstimateDocument;
class TEstimationCategory;
class TEstimationCategoryList;
class TStringGrid;
class TXvSpinEdit;

class TEstimateDocumentTemplateEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TEstimateDocumentTemplateEditor(QWidget* parent = nullptr);
  ~TEstimateDocumentTemplateEditor() override;

  void SetCategories(TEstimationCategoryList* catalogue) { FCatalogue = catalogue; }
  // Copies the template in and shows it with its first category chosen.
  void SetTemplate(TEstimateDocument* templ);
  TEstimateDocument* Template() const { return FTemplate.get(); }
  bool Execute();

  TEstimationCategory* CurrentCategory() const;
  void AddCategoryClick();
  void DeleteCategoryClick();
  void MoveCategory(int step);
  void AddItemClick();
  void DeleteItemClick();
  void MoveItem(int step);
  void SetDefaultValueList();
  // The value list editor's lines as "label=points" (rows without a label left out).
  QStringList EditedValueList() const;
  void ShowValueType();
  void ShowCategories(int index);
  void ShowItems(int row);
  void ButtonOKClick();

  QTabWidget* PageMain = nullptr;
  QLineEdit* EBoxCaption = nullptr;
  QListWidget* LBoxCategory = nullptr;
  TXvButton* ButtonCategoryUp = nullptr;
  TXvButton* ButtonCategoryDown = nullptr;
  TStringGrid* GridItem = nullptr;
  TXvButton* ButtonItemUp = nullptr;
  TXvButton* ButtonItemDown = nullptr;
  TXvButton* ButtonAddCategory = nullptr;
  TXvButton* ButtonDelCategory = nullptr;
  TXvButton* ButtonAddItem = nullptr;
  TXvButton* ButtonDelItem = nullptr;
  QComboBox* ComboValueType = nullptr;
  QGroupBox* GroupRange = nullptr;
  TXvSpinEdit* SBoxMinValue = nullptr;
  TXvSpinEdit* SBoxMaxValue = nullptr;
  TStringGrid* VLEditorValueList = nullptr;
  TXvButton* ButtonDefaultValue = nullptr;
  QPlainTextEdit* Memo = nullptr;

 private:
  void FillValueList();
  std::unique_ptr<TEstimateDocument> FTemplate;
  TEstimationCategoryList* FCatalogue = nullptr;
  bool FShowing = false;
};

TEstimateDocumentTemplateEditor* GetEstimateDocumentTemplateEditor();
