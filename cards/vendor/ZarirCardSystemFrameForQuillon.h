#pragma once
// TFrameZarirCardSystemForQuillon: the course-card panel of the Quillon chain on the
// vendor-library reader/writer ([CardSystem] SystemType 3). Besides the customer, a course
// card carries one of three courses (0 "due", 1 "colors", 2 "quillon") with its figures:
// reserved points, a pair visit with a second customer, a colour-use count and a validity
// term of six months or one year from the registration date. Points follow the course-card
// layout; the card's row goes to the course-card table of the card module.
//
// Payload: "yyyy/mm/dd", company (5), shop (5), customer (10), course (2 digits), "@".
// The course-card row is recorded once the magnetic data is on the card.
//
// "参照..." picks the pair customer through the quick customer search of the customers
// folder: the program sets the picker with SetQuillonPairCustomerPicker.

#include "cards/vendor/ZarirCardFrameBase.h"

#include <functional>
#include <memory>

class QCheckBox;
class QMenu;
class QRadioButton;
class QSpinBox;
class TCardDataForQuillon;

class TFrameZarirCardSystemForQuillon : public TZarirCardFrameBase {
  Q_OBJECT
 public:
  explicit TFrameZarirCardSystemForQuillon(QWidget* parent = nullptr);
  ~TFrameZarirCardSystemForQuillon() override;

  bool SetSlip(TVesmarSlip* Slip) override;

  // ---- handlers ----
  void ButtonRunClick();
  void MenuResetClick();
  void MenuClearClick();
  QString MenuPreviewClick();
  void CourseClick(int course);
  void CBoxReservePointClick();
  void CBoxIsPairClick();
  void ButtonBrowsePairCustomerClick();
  void TermClick(int term);
  void ButtonChangeLimitClick();
  void VBoxCustomerIDEnter();

  TCardDataForQuillon* CardData() const { return FCardData.get(); }

  QLabel* LabelCustomer = nullptr;
  QLabel* LabelCurrentPoint = nullptr;
  QSpinBox* VBoxCustomerID = nullptr;
  QSpinBox* VBoxUsePoint = nullptr;
  QSpinBox* VBoxAddPoint = nullptr;
  QSpinBox* VBoxSales = nullptr;
  QSpinBox* VBoxPerSales = nullptr;
  QSpinBox* VBoxTotalPoint = nullptr;
  QCheckBox* CBoxReservePoint = nullptr;
  QSpinBox* VBoxReservePoint = nullptr;
  QRadioButton* RadioDue = nullptr;
  QRadioButton* RadioColors = nullptr;
  QRadioButton* RadioQuillon = nullptr;
  QWidget* PanelDue = nullptr;
  QCheckBox* CBoxIsPair = nullptr;
  TXvButton* ButtonBrowsePairCustomer = nullptr;
  QLabel* LabelPairCustomer = nullptr;
  QWidget* PanelColors = nullptr;
  QRadioButton* RadioHalf = nullptr;
  QRadioButton* RadioYear = nullptr;
  QLabel* LabelLimit = nullptr;
  QSpinBox* VBoxColorUsedCount = nullptr;
  QLabel* LabelCount = nullptr;
  TXvButton* ButtonChangeLimit = nullptr;
  QCheckBox* CBoxIsNew = nullptr;
  TXvButton* ButtonEject = nullptr;
  TXvButton* ButtonRun = nullptr;
  TXvButton* ButtonOption = nullptr;
  QMenu* PopupCard = nullptr;

 protected:
  void ApplyInactiveLook() override;
  void ClearFigures() override;
  void CardReadStep() override;
  QList<QWidget*> CardButtons() const override { return {ButtonEject, ButtonRun}; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowFigures();
  void ShowLimit();
  void ShowTotal();

  std::unique_ptr<TCardDataForQuillon> FCardData;
};

// Gives the customer chosen in the quick customer search, or nil when none was chosen.
void SetQuillonPairCustomerPicker(std::function<std::unique_ptr<TCustomer>()> picker);
bool HasQuillonPairCustomerPicker();
