#pragma once
// TFrameCustomerInfo: the customer information panel of the main window's tool panel. It
// shows the customer of the slip the reception page (or the per-staff reservation book)
// selected: the kana name with age and sex, the special notes and the description, the
// previous visit per visit type ("前回"), the visit history ("履歴"), the visit figures
// ([ABC] Enabled) and the point total ([CardSystem] Enabled). The previous slips and the
// history come with the slip (the page's selection step loads them).
//
// Display switches: [CustomerInfo] (Last_..., History_..., ShowInfoToTop).

#include "ui/controls/FrameTool.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

class TVesmarSlip;
class TVesmarSlipItem;

class TFrameCustomerInfo : public TFrameTool {
  Q_OBJECT
 public:
  explicit TFrameCustomerInfo(QWidget* parent = nullptr);

  void SetSlip(TVesmarSlip* slip);  // nil: an empty panel
  TVesmarSlip* Slip() const { return FSlip; }
  void RefreshAll();
  void ShowGeneral();
  void ShowLastVisit();
  void ShowHistory();
  void ShowVisitFigures();
  void ShowPoints();

  // 'yyyy"年"m"月"d"日（"ddd"）"'
  static QString TreeDateText(double date);

  QLabel* LabelKana = nullptr;
  QTabWidget* PageControl = nullptr;  // "他", "前回", "履歴"
  QPlainTextEdit* MemoSpecial = nullptr;  // "特記事項"
  QPlainTextEdit* MemoOther = nullptr;    // "その他の情報"
  QTreeWidget* TreeLast = nullptr;
  QTreeWidget* TreeHistory = nullptr;
  QPlainTextEdit* MemoFigures = nullptr;  // the visit figures
  QLabel* LabelNextMemo = nullptr;        // "来店時メモがあります ..."
  QLabel* LabelPoint = nullptr;

 private:
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& text, int image);
  void AddLineNodes(QTreeWidgetItem* parent, const TVesmarSlip* slip, const TVesmarSlipItem* line, int image,
                    bool price, bool approach);
  TVesmarSlip* FSlip = nullptr;  // not owned
};
