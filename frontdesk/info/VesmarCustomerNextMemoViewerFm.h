#pragma once
// TFormNextMemoViewer ("来店時メモ"): a small stay-on-top window listing a customer's visible
// next-visit memos, opened from the reception page and the customer information panel. It
// does not block: ShowMemos fills and shows it; SetMemos refills it whether it is shown or
// not (the reception page keeps it following the selected customer).
//
// Its bounds come from [NextMemoViewer] Width (400), Height (128), Left and Top (default:
// centred across, a third down the screen); a negative value falls back to its default. The
// bounds are written back when the window is closed.
//
// The viewer keeps a reference to the memo list last given (owned by that customer); Forget
// drops it, so a list freed with its customer is never read again.

#include <QListWidget>
#include <QPointer>
#include <QWidget>

class TCustomerNextMemoList;
class TXvButton;

class TFormNextMemoViewer : public QWidget {
  Q_OBJECT
 public:
  explicit TFormNextMemoViewer(QWidget* parent = nullptr);

  QListWidget* ListMemos = nullptr;  // one column "メモ", no header
  TXvButton* ButtonClose = nullptr;  // "閉じる"

  void ShowMemos(const TCustomerNextMemoList* memos);
  void SetMemos(const TCustomerNextMemoList* memos);
  void FillList();
  void Forget() { FMemos = nullptr; FillList(); }
  const TCustomerNextMemoList* Memos() const { return FMemos; }
  // The bounds read from the settings (the screen's size for the defaults).
  static QRect StoredBounds(const QSize& screen);
  void SaveBounds() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  const TCustomerNextMemoList* FMemos = nullptr;  // not owned
};

// The one viewer, made on first use.
TFormNextMemoViewer* NextMemoViewer();
// True when the viewer exists (SetMemos on a viewer never made is not needed).
bool NextMemoViewerExists();
