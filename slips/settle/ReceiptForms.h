#pragma once
// The two form receipts of the pay dialog, report forms on the report preview base:
//
//   TFormReceiptForDorvel   "A5サイズ" ([Slip] ReceiptType 3, section [ReceiptForDORVEL]):
//                           logo, title, greeting, the lines by group with sub-totals, the
//                           totals, the register staff, the slip number, the care-advice
//                           block and the footer
//   TFormReceiptLetterSize  "ハガキサイズ" (ReceiptType 4, section [Receipt]): title, header
//                           and footer with "#顧客名#" and "#担当者#" replaced, the lines with
//                           list price and discount columns, the totals
//
// SetSlip builds the receipt's rows (Rows, one entry a printed row) and texts; Print sets
// the printer up (printer and paper by name when the printer knows them) and prints one
// page without preview; Preview lays the page out for the preview window. The page is laid
// out in screen pixels: A5 is 559 x 794, the post card (and the A5 receipt off A5 paper)
// 378 x 559.
//
// Paper bins: Qt chooses bins by kind, not by name, so BinName is not applied.

#include "ui/printing/LRPreview.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;
class TVesmarSlip;

struct TReceiptRow {
  QString Category;  // A5 only
  QString Caption;
  QString Count;
  QString ListPrice;  // post card only
  QString Off;        // post card only
  QString Amount;
  bool Rule = false;  // a half line under the row
};

class TFormReceiptForDorvel : public TFormLRPreview {
  Q_OBJECT
 public:
  explicit TFormReceiptForDorvel(QPrinter* printer = nullptr, QWidget* parent = nullptr);
  void SetSlip(TVesmarSlip* slip);
  void Print() override;
  void Preview() override;
  void MakePages() override;
  // Printer, bin and paper from the settings.
  void SetupPrinter();
  void DrawPage(QPainter& canvas) const;

  TVesmarSlip* Slip = nullptr;  // not owned
  std::vector<TReceiptRow> Rows;
  QString DateText;
  QStringList MessageLines;  // the four greeting lines
  QString StaffText;         // "レジ担当：" + name
  QString NoText;
  QImage Logo;
};

class TFormReceiptLetterSize : public TFormLRPreview {
  Q_OBJECT
 public:
  explicit TFormReceiptLetterSize(QPrinter* printer = nullptr, QWidget* parent = nullptr);
  void SetSlip(TVesmarSlip* slip);
  void Print() override;
  void Preview() override;
  void MakePages() override;
  void SetupPrinter();
  void DrawPage(QPainter& canvas) const;
  // The text with every "#顧客名#" and "#担当者#" replaced and "<BR>" as a line break.
  QString ReplaceTags(const QString& text) const;

  TVesmarSlip* Slip = nullptr;  // not owned
  std::vector<TReceiptRow> Rows;
  QString DateText;
  QString TitleText;
  QString HeaderText;
  QString FooterText;
  QStringList ColumnCaptions;
};

// The single instances, made on first use.
TFormReceiptForDorvel* ReceiptForDorvelForm();
TFormReceiptLetterSize* ReceiptLetterSizeForm();
// The slip date as the receipts write it: yyyy年mm月dd日（曜）.
QString ReceiptDateText(const TVesmarSlip* slip);
