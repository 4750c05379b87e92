#pragma once
// TMailTemplateGalleryDlg "メールテンプレート": picks a mail template for the campaign
// editor. Two tabs, "標準" (the standard templates, Con_Mail_Pub.db) and "ユーザー" (the user
// templates, Con_Mail.db), both read afresh by Execute; a content-type filter ("すべて" or one
// entry of DMTypeList: a template without a type shows only under "すべて"); the templates
// four to a row, each cell the subject, a blank line and the body, word-wrapped. The chosen
// cell is drawn in the selection colours, other template cells white, cells without a
// template grey. OK is enabled only while a template is chosen; the chosen template (owned
// by the dialog, valid until the next Execute) and whether it is a standard one are read
// afterwards.

#include "platform/rtl/Colors.h"
#include "ui/controls/CustomSmallDlg.h"

#include <memory>

class QComboBox;
class QTabBar;
class TMailContent;
class TMailContentList;
class TStringGrid;

class TMailTemplateGalleryDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TMailTemplateGalleryDlg(QWidget* parent = nullptr);
  ~TMailTemplateGalleryDlg() override;

  bool Execute();
  TMailContent* ChosenTemplate() const { return FChosen; }
  bool ChosenIsStandard() const { return FChosenIsStandard; }

  // Refills the grid from the tab's list and the type filter; the choice is cleared.
  void FillGrid();
  // Chooses the template of the cell (none for a cell without one).
  void GridMailSelectCell(int col, int row);
  // The template shown in the cell; nil for an empty cell.
  TMailContent* CellTemplate(int col, int row) const;
  // The fill of a cell as drawn.
  TColor CellColor(int col, int row) const;

  QTabBar* TabsMain = nullptr;
  QComboBox* ComboDMType = nullptr;
  TStringGrid* GridMail = nullptr;

 protected:
  void FormShow() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillTypes();
  void SizeCells();
  void GridMailDrawCell(QPainter& canvas, int col, int row, const QRect& rect);

  std::unique_ptr<TMailContentList> FStandard;
  std::unique_ptr<TMailContentList> FUser;
  TMailContent* FChosen = nullptr;
  bool FChosenIsStandard = false;
  int FTypeID = -1;  // the content type of the filter, -1 for "すべて"
};

TMailTemplateGalleryDlg* GetMailTemplateGalleryDlg();
