#pragma once
// TFrameCustomerInfo: the customer information panel of the main window's tool panel. It
// shows the customer of the slip the reception page (or the per-staff reservation book)
// selected: the kana name with age and sex, the special notes and the description, the
// previous visit per visit type ("前回"), the customer's photos ("写真"), the visit history
// ("履歴"), the visit figures ([ABC] Enabled) and the point total ([CardSystem] Enabled).
// The previous slips and the history come with the slip (the page's selection step loads
// them).
//
// Display switches: [CustomerInfo] (Last_..., History_..., ShowInfoToTop), changed through
// the "オプション" menus of the two trees and written back as one record at once.
//
// "伝票" and the trees' "伝票を開く..." open the slip behind the selected node (the previous
// slip of a 前回 root, the history slip of a 履歴 root), loaded whole from the settled
// tables: editable in the customer panel's editor with [CustomerEditor] AllowHistoryEdit
// (stored on OK), else shown read-only in the slip viewer.
//
// The slip shown is not owned: it belongs to the reception page's lists or to a reservation
// of the day. When one of those lists frees it, the panel empties itself (and the next-memo
// viewer drops that customer's memos) instead of reading freed memory at the next refresh.

#include "ui/controls/FrameTool.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QAction;
class TCustomerNextMemoList;
class TNumberedObject;
class TPhotoFileList;
class TPhotoFrame;
class TVesmarSlip;
class TVesmarSlipItem;
class TXvButton;

class TFrameCustomerInfo : public TFrameTool {
  Q_OBJECT
 public:
  explicit TFrameCustomerInfo(QWidget* parent = nullptr);
  ~TFrameCustomerInfo() override;

  void SetSlip(TVesmarSlip* slip);  // nil: an empty panel
  TVesmarSlip* Slip() const { return FSlip; }
  void RefreshAll();
  void ShowGeneral();
  void ShowLastVisit();
  void ShowHistory();
  void ShowPhotos();
  void ShowAllPhotos();
  void ShowVisitFigures();
  void ShowPoints();
  // The slip behind the selected node of the active tab's tree (nil: none or another tab).
  TVesmarSlip* SelectedTreeSlip() const;
  void OpenSelectedSlip();
  void ShowNextMemos();
  // The option menus: check marks from the switches before showing.
  void PopupLastPopup();
  void PopupHistoryPopup();

  // 'yyyy"年"m"月"d"日（"ddd"）"'
  static QString TreeDateText(double date);

  QLabel* LabelKana = nullptr;
  QTabWidget* PageControl = nullptr;  // "他", "前回", "写真", "履歴"
  QLabel* LabelSpecial = nullptr;
  QPlainTextEdit* MemoSpecial = nullptr;  // "特記事項"
  QLabel* LabelOther = nullptr;
  QPlainTextEdit* MemoOther = nullptr;    // "その他の情報"
  QWidget* SheetLast = nullptr;
  QWidget* PanelLastTool = nullptr;
  TXvButton* ButtonLastOption = nullptr;  // "オプション"
  TXvButton* ButtonLastSlip = nullptr;    // "伝票"
  QTreeWidget* TreeLast = nullptr;
  QWidget* SheetPhoto = nullptr;
  QWidget* PanelPhotoTool = nullptr;
  QCheckBox* CheckAllPhotos = nullptr;  // "全ての写真を表示" / "全て表示(%d枚)"
  QLabel* ImageMainPhoto = nullptr;
  QScrollArea* ScrollPhotos = nullptr;
  QWidget* SheetHistory = nullptr;
  QWidget* PanelHistoryTool = nullptr;
  TXvButton* ButtonHistoryOption = nullptr;
  TXvButton* ButtonHistorySlip = nullptr;
  QTreeWidget* TreeHistory = nullptr;
  QPlainTextEdit* MemoFigures = nullptr;  // the visit figures
  QLabel* LabelNextMemo = nullptr;        // "来店時メモがあります ..."
  QLabel* LabelPoint = nullptr;
  QMenu* PopupLast = nullptr;
  QMenu* PopupHistory = nullptr;
  QMenu* PopupTree = nullptr;  // "伝票を開く..."
  // 前回: "アプローチを表示", "メニュー料金を表示", "自店舗の場合も店舗名を表示", "メモを表示".
  QAction* popLastApproach = nullptr;
  QAction* popLastPrice = nullptr;
  QAction* popLastShopName = nullptr;
  QAction* popLastMemo = nullptr;
  QAction* popHistoryTech = nullptr;
  QAction* popHistoryItem = nullptr;
  QAction* popHistoryStaff = nullptr;  // hidden
  QAction* popHistoryApproach = nullptr;
  QAction* popHistoryPrice = nullptr;
  QAction* popHistoryShopName = nullptr;
  QAction* popHistoryMemo = nullptr;
  QAction* popHistoryOldFirst = nullptr;  // "日付の古い順に表示"
  QAction* popHistoryNewFirst = nullptr;  // "日付の新しい順に表示"
  // The photo frames of the all-photos view, in list order.
  const std::vector<TPhotoFrame*>& PhotoFrames() const { return FPhotoFrames; }
  const TPhotoFileList* PhotoFiles() const { return FPhotoFiles.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& text, int image);
  void AddLineNodes(QTreeWidgetItem* parent, const TVesmarSlip* slip, const TVesmarSlipItem* line, int image,
                    bool price, bool approach);
  QAction* AddOption(QMenu* menu, const QString& caption, bool* value, bool last);
  void OptionChosen(bool last);
  void WatchSlipLists();
  void SlipListNotice(const TNumberedObject* item);
  TVesmarSlip* FSlip = nullptr;                   // not owned
  const TNumberedObject* FSlipOwner = nullptr;    // the reservation holding FSlip, or nil
  const TCustomerNextMemoList* FSlipMemos = nullptr;
  std::unique_ptr<TPhotoFileList> FPhotoFiles;
  std::vector<TPhotoFrame*> FPhotoFrames;
  std::vector<std::function<void()>> FUnwatch;
};
