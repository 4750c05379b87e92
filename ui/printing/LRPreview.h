#pragma once
// The base of the multi-page report forms. TLightRep is the report component: pages of a
// fixed size in screen pixels (A4 portrait by default) laid out one after another into
// recorded pictures, and printed page by page stretched onto the printable area.
// TLRPreviewControl shows one laid-out page at a time in an image and keeps the page index.
//
// TFormLRPreview fixes the protocol of its descendants: MakePages lays out the pages, Print
// prints them; the base counts them and keeps the page buttons and the status text right.

#include "platform/rtl/SysUtils.h"

#include <QDialog>
#include <QPicture>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QScrollArea;
class QStatusBar;

class TLightRep : public TObject {
 public:
  using TDrawPage = std::function<void(QPainter& Canvas)>;
  explicit TLightRep(QPrinter* printer = nullptr);
  ~TLightRep() override;

  void BeginLayout();
  // Records one page drawn by draw (in page pixels, margins left to the drawer).
  void LayoutPage(const TDrawPage& draw);
  void EndLayout() {}
  int PageCount() const { return static_cast<int>(FPages.size()); }
  const QPicture& Page(int index) const;

  void BeginPrint();
  void PrintPage(const TDrawPage& draw);
  void NewPage();
  void EndPrint();
  QPrinter* Printer() const { return FPrinter; }

  int Width = 794;
  int Height = 1123;
  int MarginLeft = 36, MarginTop = 36, MarginRight = 36, MarginBottom = 36;
  QString Title;

 private:
  QPicture Record(const TDrawPage& draw) const;
  std::vector<QPicture> FPages;
  QPrinter* FPrinter;
  std::unique_ptr<QPainter> FJob;
};

class TLRPreviewControl : public TObject {
 public:
  void Bind(TLightRep* report, QLabel* image) {
    FReport = report;
    FImage = image;
  }
  int PageIndex() const { return FPageIndex; }
  void ShowPage(int index);
  void NextPage() { ShowPage(FPageIndex + 1); }
  void PriorPage() { ShowPage(FPageIndex - 1); }

 private:
  TLightRep* FReport = nullptr;
  QLabel* FImage = nullptr;
  int FPageIndex = 0;
};

class TFormLRPreview : public QDialog {
  Q_OBJECT

 public:
  explicit TFormLRPreview(QPrinter* printer = nullptr, QWidget* parent = nullptr);
  // Second phase of construction: runs FormCreate, which descendants' settings (Title) feed.
  void Init();

  virtual void Preview();
  virtual void Print();
  virtual void MakePages() {}
  virtual void UpdatePageInfo();
  virtual void FitPreviewImage();
  void BuildPages();
  void SetPageCount(int n);

  void FormCreate();
  void FormShow();
  void ButtonCloseClick() { close(); }
  void ButtonPrintClick();
  void ButtonSaveClick();
  // Writes the laid-out pages into a PDF file, one page each; raises EInOutError when the
  // file cannot be written.
  void SavePagesToPdf(const QString& fileName) const;
  void ButtonPriorClick();
  void ButtonNextClick();

  // The print question, replaceable by the dialog service and by tests.
  std::function<bool(QPrinter& printer)> AskPrintDialog;
  // The file the pages go to ("PDF保存"), empty when the user cancelled.
  std::function<QString(const QString& filter)> AskSaveFileName;

  QWidget* ToolBar;
  QPushButton* ButtonClose;
  QPushButton* ButtonPrint;
  QPushButton* ButtonPrior;
  QPushButton* ButtonNext;
  QPushButton* ButtonSave;
  QStatusBar* SBar;
  QLabel* StatusPanel1;
  QLabel* StatusPanel2;
  QScrollArea* SCBox;
  QLabel* ImagePreview;
  TLightRep LightRep1;
  TLRPreviewControl LRPreviewControl1;

  int PageCount = 0;
  int ItemIndex = 0;
  int ItemCount = 0;
  int CurrentPage = 0;

 protected:
  void showEvent(QShowEvent* e) override;
};
