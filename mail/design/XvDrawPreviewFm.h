#pragma once
// TFormXvDrawPreview ("印刷プレビュー"): the design as it prints, its page picture at its own
// size in a scroll box; shown without making it modal.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStatusBar;
class TXvDrawPanel;

class TFormXvDrawPreview : public QDialog {
  Q_OBJECT
 public:
  explicit TFormXvDrawPreview(QWidget* parent = nullptr);

  // Binds the page, shows its picture and shows the window.
  void Execute(TXvDrawPanel* page);
  TXvDrawPanel* Page() const { return FPage; }

  // What "印刷実行" does (the editor's print command: the print dialog, then the print); the
  // button is disabled while none is set.
  void SetOnPrint(std::function<void()> print);

  QPushButton* ButtonClose = nullptr;
  QPushButton* ButtonPrint = nullptr;
  QScrollArea* ScrollBox = nullptr;
  QLabel* ImagePreview = nullptr;
  QStatusBar* StatusBar = nullptr;

 private:
  TXvDrawPanel* FPage = nullptr;
  std::function<void()> FOnPrint;
};
