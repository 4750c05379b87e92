#pragma once
// The slip editor as the pages of other folders use it (the reception page, the customer
// panel, the slip lists, the stock list, the chains' slip list): its entry points and the
// state they read after a call, without the editor window itself. The three editors are
// those of FormSlip.h: SlipEditorEntry() settles and edits, SlipViewerEntry() shows settled
// slips read-only, SubSlipEditorEntry() edits a past slip from inside an open editor;
// CheapSlipEditorEntry() is the counter's simplified editor.

class TStringList;
class TVesmarCardData;
class TVesmarSlip;
class TVesmarSlipList;

class TSlipEditorEntry {
 public:
  // Edit (or view, when the read-only rules say so); true on OK. The caller keeps the slip
  // alive and, after true, saves it itself.
  virtual bool EditSlip(TVesmarSlip* slip) = 0;
  // View only; never takes or releases a record lock; always false.
  virtual bool ShowSlip(TVesmarSlip* slip) = 0;
  // Browse a list of settled slips; saves a slip when asked to.
  virtual void EditSlipList(TVesmarSlipList* list) = 0;

  virtual bool IsReadOnly() const = 0;
  // After OK on an in-shop slip: the in-shop number the slip had (its ID is then -1); -1
  // otherwise.
  virtual int InShopSlipID() const = 0;
  // The load log the caller hands in before the call.
  virtual TStringList* LoadLog() const = 0;
  virtual bool PointPanelEnabled() const = 0;
  // The card record of the point panel (the points the settlement records); nil before the
  // line tab exists.
  virtual TVesmarCardData* GetCardDataOfSlip() const = 0;

 protected:
  virtual ~TSlipEditorEntry() = default;
};

// The three editors, each made on first use (owner: the application).
TSlipEditorEntry* SlipEditorEntry();
TSlipEditorEntry* SlipViewerEntry();
TSlipEditorEntry* SubSlipEditorEntry();
// The simplified editor of the counter (VesmarSlipEditorCheapFm.h) through the same entry: it
// is never read-only, has no point panel (its roads record no points) and shows and browses
// settled slips with the full viewer and editor.
TSlipEditorEntry* CheapSlipEditorEntry();
