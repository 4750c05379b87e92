#pragma once
// TFormSlipListPrint "伝票一覧印刷プレビュー": the printed slip list, landscape: one line per
// visit-kind entry of each slip (a slip without entries still gets one line), 50 lines a
// page, the slip's figures on its first line only and a rule under its last; the totals
// line on the last page ("以下次ページ" on the others) and "- n -" at the foot from two pages
// on.

#include "ui/printing/LRPreview.h"

#include <QString>
#include <QStringList>

#include <vector>

class TVesmarSlip;
class TVesmarSlipList;

class TFormSlipListPrint : public TFormLRPreview {
  Q_OBJECT
 public:
  static constexpr int RowsPerPage = 50;

  explicit TFormSlipListPrint(QPrinter* printer = nullptr, QWidget* parent = nullptr);

  void SetTitle(const QString& title) { FTitle = title; }
  const QString& Title() const { return FTitle; }
  void SetSlipList(TVesmarSlipList* slips);
  // The report lines: every slip's entries in list order.
  struct TLine {
    int SlipIndex = -1;
    int EntryIndex = -1;  // -1: the slip has no visit-kind entry
    bool First = false;
    bool Last = false;
  };
  const std::vector<TLine>& Lines() const { return FLines; }
  int CountPages() const;
  // The 13 items of a line (all empty past the last slip).
  QStringList LineTexts(int lineIndex) const;
  // The totals band of a page: 8 items, "以下次ページ" alone on a page after which lines remain.
  QStringList TotalTexts(int pageNo) const;
  // "- n -" from two pages on, else empty.
  QString FooterText(int pageNo) const;

  void MakePages() override;
  void Preview() override;
  void Print() override;

 private:
  void DrawPage(QPainter& canvas, int pageNo);
  QString FTitle;
  TVesmarSlipList* FSlips = nullptr;
  std::vector<TLine> FLines;
};

TFormSlipListPrint* GetFormSlipListPrint();
