#pragma once
// TClaimEditor "クレーム入力": which complaint kinds (claims) apply to one visit type of a
// slip, with a remark for each. The grid lists, per technical category of the visit type
// that has claim kinds, a copy of every kind; a click on the "選択" cell toggles it, the
// "備考" cell takes the remark. OK replaces the visit type's claim list by copies of the
// selected kinds; Cancel leaves it as it was. The read-only switch disables the grid.

#include "core/model/VesmarSlipClasses.h"
#include "ui/controls/CustomSmallDlg.h"
#include "ui/controls/StringGrid.h"

#include <QLabel>

#include <memory>

class TClaimEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TClaimEditor(QWidget* parent = nullptr);
  ~TClaimEditor() override;

  bool Execute(TVesmarSlipVisitType* visitType);
  void SetReadOnly(bool value) override;

  // The claim kind of a data row (nil for a category's first row without kinds, or an
  // empty row).
  TVesmarClaimItem* RowClaim(int row) const;
  void ToggleRow(int row);
  void SetRemark(int row, const QString& text);
  void RefreshRow(int row);

  QLabel* LabelVisitType = nullptr;
  TStringGrid* GridClaim = nullptr;
  TVesmarClaimItemList* Claims() const { return FClaims.get(); }  // the working copies

 private:
  void GridClaimDrawCell(QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state);
  void GridClaimMouseDown(int x, int y);

  TVesmarSlipVisitType* FVisitType = nullptr;
  std::unique_ptr<TVesmarClaimItemList> FClaims;
};

TClaimEditor* ClaimEditor();
void FreeClaimEditor();
