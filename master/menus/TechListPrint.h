#pragma once
// The printed technique menu list: the print dialog TTechPrintDlg "技術メニュー印刷" (which
// categories, and up to five shops whose prices are printed beside the master price) and
// the report TFormTechListPrint "技術メニュー一覧": category by category a heading row, then
// every enabled menu with ID, name, master price and each chosen shop's price (empty where
// the shop does not use the menu), 40 rows a page, the page number "- n -" from two pages on.

#include "ui/printing/LRPreview.h"
#include "ui/printing/VesmarPrintDlg.h"

#include "core/model/MenuClasses.h"
#include "platform/rtl/StringList.h"

#include <QString>

#include <memory>
#include <vector>

class QListWidget;
class TTable;

class TTechPrintParam : public TVesmarPrintParam {
 public:
  TStringList CategoryIDs;  // decimal IDs of the technique categories to print
  TStringList ShopIDs;      // decimal IDs of the shops whose prices are printed (five at most)
};

class TTechPrintDlg : public TVesmarCustomPrintDlg {
  Q_OBJECT
 public:
  explicit TTechPrintDlg(QPrinter* printer = nullptr, QWidget* parent = nullptr);

  TVesmarPrintParam* CreatePrintParam() override { return new TTechPrintParam(); }
  TTechPrintParam* TechParam() const { return static_cast<TTechPrintParam*>(Param); }
  void ApplyParam() override;
  // Raises "店舗の選択は5つまでです" for six shops or more.
  void StoreParam() override;

  QListWidget* CLBoxTechCategory = nullptr;
  QListWidget* CLBoxShop = nullptr;

 protected:
  void FormCreate() override;

 private:
  void FillLists();
};

class TFormTechListPrint : public TFormLRPreview {
  Q_OBJECT
 public:
  static constexpr int RowsPerPage = 40;

  explicit TFormTechListPrint(QPrinter* printer = nullptr, QWidget* parent = nullptr);

  void Preview() override;
  void Print() override;
  void MakePages() override;
  void FitPreviewImage() override;

  QString Title;
  TTechPrintParam* Param = nullptr;  // not owned: the dialog's parameters
  QString HeadingText() const { return FHeadingText; }
  // The shop title and the shop ID of each of the five shop columns (empty, 0: none).
  QString ShopTitle(int column) const { return FShopTitles[column]; }
  int ShopTag(int column) const { return FShopTags[column]; }
  int MenuCount() const { return static_cast<int>(FMenus.size()); }
  // The page count the menus make (headings included).
  int CountPages() const;

 private:
  bool IsNewCategory(const TVesmarMenuItem* menu) const;
  void StartRows();
  void DrawPage(QPainter& canvas, int pageNo, int pageCount);
  void OpenShopTable();
  void CloseShopTable();

  QString FHeadingText;
  std::vector<TVesmarMenuItem*> FMenus;  // of the global lists
  int FNextIndex = 0;
  const TVesmarCategory* FLastCategory = nullptr;
  bool FHeadingStarted = false;
  QString FShopTitles[5];
  int FShopTags[5] = {0, 0, 0, 0, 0};
  bool FShopTableOpen = false;
};

// The price a shop charges for the menu, as printed and listed: the shop's own price
// (",0") where it has a row with Status 0, empty where its row has Status above 0, the
// master price where it has no row. The table is the per-shop table, open (or nil: none).
QString GetShopMenuPriceText(TTable* shopTable, const TVesmarMenuItem* menu, int shopID);

TTechPrintDlg* GetTechPrintDlg();
TFormTechListPrint* GetFormTechListPrint();

// The menu list print of a page: the print dialog in portrait under the job title; its
// preview and print run the list report under the report title with the dialog's choices
// (the report opens and closes the per-shop table itself).
void ExecuteTechListPrint(const QString& jobTitle, const QString& reportTitle);
