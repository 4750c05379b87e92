#pragma once
// TCustomerEditor: the one modal window in which a customer record is viewed and changed,
// with its pages: general information, other information with the next-visit memos, the
// visit history, the DM campaigns, relations, photos, the ABC figures and prepaid courses.
//
// The editor works on a private copy of the customer and never writes the customer row
// itself: Execute gives true for OK, "来店" and "予約" and copies the edited values back;
// the caller then saves (TDModuleCustomer::SaveCustomer) and acts on VisitRequested or
// ReserveRequested. Child records changed on the pages (memos, relations, photos,
// undeliverable addresses) are written at once by the actions that change them.
//
// Mode of an opening, in this order: [Customer] ReadOnly on or a customer of another shop:
// read-only, "編集は許可されていません"; with a shared data folder, a [Customer] key of the
// number in Locks.ini (another PC has it open): read-only, "他で編集中のため変更は出来ません";
// otherwise editable, and with a shared data folder the key is taken in one test-and-set
// step, its value naming this PC and the time ("<PC>,yyyy/mm/dd hh:nn:ss").
// The key stays while the caller saves: SaveCustomer refuses a record that another PC holds
// and releases this PC's key once the row is stored. When the caller does not save (Cancel,
// or it decides otherwise), the key is released as soon as control returns to the event
// loop. A read-only opening never touches the key, so another PC's lock survives.
//
// Hidden customer information ([Security] HideCustomerAccess): the address, contact and DM
// panels of a customer with any address data are replaced by "情報の表示が許可されていません"
// until the customer-information password is given; an unlock lasts for this opening of
// the editor (the next opening asks again). See CustomerEditorSupport.h for the digest and
// the delay after failed tries.
//
// The parts of other folders (slips, the customer-summary figures, DM, the photo editor,
// the send-mail dialog) are reached through CustomerEditorHooks().

#include "ui/controls/XvButton.h"

#include <QList>
#include <QPair>
#include <QRect>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QPainter;
class QRect;
class QTabWidget;
class TABCVisitParam;
class TCheckGroupBox;
class TCustomer;
class TCustomerDMRowList;
class TCustomerRelationList;
class TPhotoFile;
class TPhotoFileList;
class TStringGrid;
class TVesmarSlipList;
class TXvRadioGroup;
class TXvSpinEdit;
struct TCustomerDMRow;

class TCustomerEditor : public TXvModalForm {
  Q_OBJECT
 public:
  explicit TCustomerEditor(QWidget* parent = nullptr);
  ~TCustomerEditor() override;

  bool Execute(TCustomer* customer, bool showButtons);
  bool VisitRequested = false;
  bool ReserveRequested = false;
  TCustomer* Working() const { return FCustomer.get(); }
  bool IsReadOnly() const { return FReadOnly; }
  bool InfoUnlocked() const;
  // Takes a vCard file into the open record (the watched-folder import); false when the
  // editor is not open or is read-only.
  bool TakevCardFile(const QString& fileName);
  virtual void ApplyPlainColors();

  // ---- top panel ----
  QWidget* PanelCustomer = nullptr;
  QLineEdit* EBoxCustomerID = nullptr;
  QLineEdit* EBoxKanaFamilyName = nullptr;
  QLineEdit* EBoxKanaFirstName = nullptr;
  QLineEdit* EBoxFamilyName = nullptr;
  QLineEdit* EBoxFirstName = nullptr;
  TXvRadioGroup* RadioSexuality = nullptr;
  TCheckGroupBox* GroupBirthday = nullptr;
  QComboBox* ComboYearType = nullptr;
  TXvSpinEdit* SBoxYear = nullptr;
  QLabel* LabelYear = nullptr;
  TXvSpinEdit* SBoxMonth = nullptr;
  TXvSpinEdit* SBoxDay = nullptr;
  QComboBox* ComboMonth = nullptr;
  QComboBox* ComboDay = nullptr;
  QCheckBox* CBoxYearType = nullptr;
  QLabel* LabelAge = nullptr;
  QLabel* LabelEto = nullptr;
  QLabel* LabelConstellation = nullptr;
  QComboBox* ComboShop = nullptr;
  QComboBox* ComboLastShop = nullptr;
  QComboBox* ComboGeneration = nullptr;
  QComboBox* ComboCustomerRank = nullptr;
  QComboBox* ComboCountCategory = nullptr;
  QComboBox* ComboSalesCategory = nullptr;
  QLabel* LabelNextMemoInfo = nullptr;
  QLabel* ImagePic = nullptr;
  QLabel* LabelNoPhoto = nullptr;
  QLabel* LabelPhotoInfo = nullptr;
  QLabel* LabelReadOnly = nullptr;
  TXvButton* ButtonVisit = nullptr;
  TXvButton* ButtonReserve = nullptr;
  TXvButton* ButtonOK = nullptr;
  TXvButton* ButtonCancel = nullptr;

  QTabWidget* PageCustomer = nullptr;
  QWidget* SheetGeneral = nullptr;
  QWidget* SheetElse = nullptr;
  QWidget* SheetHistory = nullptr;
  QWidget* SheetAction = nullptr;
  QWidget* SheetRelation = nullptr;
  QWidget* SheetPhoto = nullptr;
  QWidget* SheetABC = nullptr;
  QWidget* SheetPrepaid = nullptr;

  // ---- general page ----
  QWidget* PanelAddress = nullptr;
  QLineEdit* EBoxPostNo1 = nullptr;
  QLineEdit* EBoxPostNo2 = nullptr;
  QLineEdit* EBoxAddress1 = nullptr;
  QLineEdit* EBoxAddress2 = nullptr;
  QComboBox* ComboArea = nullptr;
  TXvButton* ButtonSearchAddress = nullptr;
  TXvButton* ButtonSearchPostNo = nullptr;
  QLabel* LabelBarcode = nullptr;
  QWidget* PanelAccess = nullptr;
  QLineEdit* EBoxTel1 = nullptr;
  QLineEdit* EBoxTel2 = nullptr;
  QLineEdit* EBoxFax = nullptr;
  QLineEdit* EBoxEmail1 = nullptr;
  QLineEdit* EBoxEmail2 = nullptr;
  TXvButton* ButtonSendMail1 = nullptr;
  TXvButton* ButtonSendMail2 = nullptr;
  TXvButton* ButtonDeadAddress = nullptr;
  TXvButton* ButtonImportvCard = nullptr;
  QWidget* PanelMemo = nullptr;
  QPlainTextEdit* MBoxMemo = nullptr;
  TXvButton* ButtonFixedWord = nullptr;
  QComboBox* ComboJob = nullptr;
  QComboBox* ComboBlood = nullptr;
  QComboBox* ComboReason = nullptr;
  QRadioButton* RadioNoIntroduce = nullptr;
  QRadioButton* RadioIntroducedByStaff = nullptr;
  QRadioButton* RadioIntroducedByCustomer = nullptr;
  QWidget* PanelIntroduced = nullptr;
  QLabel* LabelIntroducedName = nullptr;
  TXvButton* ButtonSearchIntroduced = nullptr;
  QLabel* LabelIntroducedRelation = nullptr;
  QComboBox* ComboIntroducedRelation = nullptr;
  QLabel* LabelIntroducedStaff = nullptr;
  QComboBox* ComboIntroducedStaff = nullptr;
  QListWidget* LBoxIntroduceCustomers = nullptr;
  QLabel* LabelIntroduceCount = nullptr;
  TStringGrid* GridLastStaffs = nullptr;
  QWidget* PanelDM = nullptr;
  QCheckBox* CBoxLetterDM = nullptr;
  QCheckBox* CBoxEmailDM = nullptr;
  QWidget* PanelHide = nullptr;
  TXvButton* ButtonUnlock = nullptr;
  QMenu* PopupAddress = nullptr;
  QMenu* PopupFixedWord = nullptr;

  // ---- other information and next-visit memos ----
  QComboBox* ComboHairStyle = nullptr;
  QComboBox* ComboPermaStyle = nullptr;
  QComboBox* ComboColorStyle = nullptr;
  TStringGrid* GridNextMemo = nullptr;
  TXvButton* ButtonAddNextMemo = nullptr;
  TXvButton* ButtonEditNextMemo = nullptr;
  TXvButton* ButtonDelNextMemo = nullptr;
  QCheckBox* CBoxShowAllNextMemo = nullptr;
  TXvButton* ButtonNextMemoFixedWord = nullptr;

  // ---- history ----
  QComboBox* ComboHistoryType = nullptr;
  QLabel* LabelLimitInfo = nullptr;
  QLabel* LabelCount = nullptr;
  QLabel* LabelTechSalesWithoutTax = nullptr;
  QLabel* LabelItemSalesWithoutTax = nullptr;
  QLabel* LabelTotalSalesWithoutTax = nullptr;
  QLabel* LabelTechCount = nullptr;
  QLabel* LabelAvgTotal = nullptr;
  QLabel* LabelAvgTech = nullptr;
  QLabel* LabelInterval = nullptr;
  QTabWidget* PageHistory = nullptr;
  QWidget* SheetHistoryDetail = nullptr;
  QWidget* SheetSlipList = nullptr;
  TStringGrid* GridHistoryDetail = nullptr;
  TStringGrid* GridSlip = nullptr;
  QComboBox* ComboSortType = nullptr;
  TXvButton* ButtonOpenSlip = nullptr;

  // ---- DM ----
  TStringGrid* GridDM = nullptr;
  TXvButton* ButtonOpenDM = nullptr;

  // ---- relations ----
  TXvButton* ButtonAddRelation = nullptr;
  TXvButton* ButtonEditRelation = nullptr;
  TXvButton* ButtonDeleteRelation = nullptr;
  TStringGrid* GridRelation = nullptr;
  QScrollArea* SCBoxRelation = nullptr;
  QLabel* ImageRelation = nullptr;

  // ---- photos ----
  TXvButton* ButtonAddPhoto = nullptr;
  TXvButton* ButtonEditPhoto = nullptr;
  TXvButton* ButtonDeletePhoto = nullptr;
  QCheckBox* CBoxStretch = nullptr;
  TXvButton* ButtonApplyDefault = nullptr;
  TStringGrid* GridPhoto = nullptr;
  QScrollArea* SCBoxPhoto = nullptr;
  QLabel* ImgPhoto = nullptr;

  // ---- ABC ----
  QComboBox* ComboHairLength = nullptr;
  QComboBox* ComboArea2 = nullptr;
  QComboBox* ComboABCGeneration = nullptr;
  QComboBox* ComboCustomerRank2 = nullptr;
  QListWidget* CLBoxRegularTech = nullptr;
  QComboBox* ComboABCTermType = nullptr;
  QLabel* LabelABCTermStart = nullptr;
  QLabel* LabelABCCount = nullptr;
  QLabel* LabelABCTechSales = nullptr;
  QLabel* LabelABCItemSales = nullptr;
  QLabel* LabelABCTotalSales = nullptr;
  QLabel* LabelABCIntroduceCount = nullptr;
  QLabel* LabelABCFirstDate = nullptr;
  QLabel* LabelABCAvgTechSales = nullptr;
  QLabel* LabelABCAvgCycle = nullptr;
  QLabel* LabelABCLastDate = nullptr;

  // ---- prepaid ----
  TXvButton* ButtonEditPrepaid = nullptr;
  QCheckBox* CBoxShowAllPrepaid = nullptr;
  QCheckBox* CBoxShowDose = nullptr;
  TStringGrid* GridPrepaid = nullptr;

  // ---- handlers ----
  void ButtonOKClick();
  // The mail buttons: enabled with an address and a way to send it.
  void ApplySendMailButtons();
  void ButtonVisitClick();
  void ButtonReserveClick();
  void ButtonUnlockClick();
  void ButtonSearchIntroducedClick();
  void ButtonSearchAddressClick();
  void ButtonSearchPostNoClick();
  void ButtonSendMailClick(int tag);
  void ButtonImportvCardClick();
  void ButtonDeadAddressClick();
  void ButtonFixedWordClick(int tag);
  void CBoxYearTypeClick();
  void IntroduceClick(int kind);
  void PageCustomerChange();
  // The tabs of the three page controls (PageCustomer, PageHistory, PageAction): the form's
  // colour, the caption centred, bold on the active tab.
  void PageCustomerDrawTab(QPainter& canvas, QTabWidget* control, int tabIndex, const QRect& rect, bool active);
  void SetReadOnly(bool flag);
  void ShowCustomer();
  void ShowBirthday();
  void ShowIntroducer();
  void ShowHiddenInfo();
  void ShowDefaultPhoto();
  void ShowNextMemos();
  void ShowLastStaffs();

  // Next-visit memos.
  void ButtonAddNextMemoClick();
  void ButtonEditNextMemoClick();
  void ButtonDelNextMemoClick();
  void AddNextMemoWithText(const QString& text);

  // History.
  void LoadHistory();
  void ShowHistory();
  void ComboHistoryTypeChange();
  void ComboSortTypeChange();
  void ButtonOpenSlipClick();
  TVesmarSlipList* HistorySlips() const { return FHistory.get(); }
  bool HistoryLoaded() const { return FHistoryLoaded; }

  // DM.
  void ShowDMList();
  void ButtonOpenDMClick();

  // Relations.
  void ShowRelations();
  void DrawRelationMap();
  void ButtonAddRelationClick();
  void ButtonEditRelationClick();
  void ButtonDeleteRelationClick();
  TCustomerRelationList* Relations() const { return FRelations.get(); }
  int RelationMapCellCount() const { return FMapCells; }
  // The cell of the relation of the grid row ("Col" and "Row" columns); (-1, -1) when none.
  QPoint RelationRowCell(int row) const;
  void SelectRelationAt(const QPoint& imagePos);

  // Photos.
  void ShowPhotos();
  void ShowSelectedPhoto();
  void ButtonAddPhotoClick();
  void ButtonEditPhotoClick();
  void ButtonDeletePhotoClick();
  void ButtonApplyDefaultClick();
  // Picture files dropped on the window; gives the number of photos added.
  int AddDroppedFiles(const QStringList& fileNames);
  TPhotoFileList* Photos() const { return FPhotos.get(); }
  TPhotoFile* SelectedPhoto() const;

  // ABC.
  void ShowABC();
  void ComboABCTermTypeChange();

  // Prepaid.
  void ShowPrepaids();
  void ButtonEditPrepaidClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTopPanel();
  void BuildGeneralPage();
  void BuildElsePage();
  void BuildHistoryPage();
  void BuildActionPage();
  void BuildRelationPage();
  void BuildPhotoPage();
  void BuildABCPage();
  void BuildPrepaidPage();
  void PrepareCustomer(TCustomer* customer);
  void InitControls();
  void DecideMode();
  void ReleaseLock();
  void EditChange(int tag, const QString& text);
  void ComboChange(int tag, QComboBox* combo);
  void BirthdayChange(int tag);
  void ApplyFoundAddress(const QString& postNo, const QString& address);
  void SetPhotoPage(int row);
  void RelationRowsRefresh();
  void StoreRegularTechs();

  std::unique_ptr<TCustomer> FCustomer;
  std::unique_ptr<TVesmarSlipList> FHistory;
  std::unique_ptr<TCustomerRelationList> FRelations;
  std::unique_ptr<TCustomerRelationList> FRelatedRelations;
  std::unique_ptr<TPhotoFileList> FPhotos;
  std::unique_ptr<TABCVisitParam> FABC;
  QList<TCustomerDMRow>* FDMRows = nullptr;  // owned
  QList<QPair<QRect, TCustomer*>> FMapHits;
  bool FHistoryLoaded = false;
  bool FDMLoaded = false;
  bool FReadOnly = false;
  bool FLoading = false;
  bool FLockHeld = false;
  bool FOpen = false;
  bool FSessionUnlocked = false;
  int FOpenedID = -1;
  int FMapCells = 5;
  int FRememberedYear = 0;
};

TCustomerEditor* CustomerEditor();

// The value Locks.ini keeps for a customer this PC edits: "<PC>,yyyy/mm/dd hh:nn:ss".
QString CustomerLockValue();
// The name this PC writes into its record locks.
QString CustomerLockHolderName();
