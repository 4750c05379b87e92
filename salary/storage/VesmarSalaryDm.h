#pragma once
// The salary data module: the salary tables turned into the salary model and back, the
// program-wide salary lists loaded at creation, and the monthly collection of staff scores.
//
// Every object with an inner structure (slip, template, template row, score set) is stored
// as XML text in the memo field Data beside XMLVersion 1; the plain columns are an index.
// Each save is one transaction: a new TemplateID or RowID (the last stored one plus 1) is
// taken inside it, and a slip, template, row or score set whose XML writer failed is not
// stored (the row keeps what it held).
//
// The score collection (CollectStaffScores) reuses a fixed score set of the project and the
// current closing day, or runs its steps in a fixed order over the slip tables of the score
// period; its "~" work tables lie in this connection's temporary schema, so two PCs never
// share them. GetDModuleSalary, LoadStaffDefs and CollectStaffScores show nothing: the
// sheets of other chains call them too. SelectFixedScores alone asks the user.

#include "salary/model/VesmarSalaryClasses.h"

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"

#include <QString>
#include <QStringList>

#include <vector>

class TQaScoreList;

// One stored fixed score set, as SelectFixedScores lists it.
struct TFixedScoreEntry {
  int ProjectID = 0;
  int EndOfTerm = 0;
  QString Caption;  // "2014年04月度の成績"
};

class TDModuleSalary : public TDModuleCustom {
 public:
  TDModuleSalary();
  void DataModuleCreate() override;

  // 0 when the project's row exists and was loaded, 1 when there is none.
  int LoadProject(TVesmarSalaryProject* Project);
  void LoadProjectSlips(TVesmarSalaryProject* Project);
  void LoadTemplates(TQaSalarySlipList* List);
  void LoadTemplateRows(TQaSalaryRowList* List);
  void LoadStaffDefs(TSalaryStaffList* List);
  bool SaveProject(TVesmarSalaryProject* Project);
  bool SaveTemplate(TQaSalarySlip* Template);
  bool SaveTemplateRow(TQaSalaryRow* Row);
  // Takes the row out of the library table; true when the table no longer holds it.
  bool DeleteTemplateRow(TQaSalaryRow* Row);
  bool SaveStaffDef(TSalaryStaff* Staff);
  // Both refuse (false, SlipChangedElsewhere true) when the stored slip of the member is not
  // what the project read or stored last (Project.SlipStamps): another PC changed, made or
  // deleted it meanwhile. The comparison and the write are one transaction; no lock is taken.
  bool SaveSlip(TVesmarSalaryProject* Project, TQaSalarySlip* Slip);
  bool DeleteSlip(TVesmarSalaryProject* Project, TQaSalarySlip* Slip);
  // Whether the last SaveSlip or DeleteSlip was refused because of another PC's change.
  bool SlipChangedElsewhere = false;
  bool SaveScores(TVesmarSalaryProject* Project);
  // The list dialog over FixedScoreEntries; true when a set was chosen and loaded.
  bool SelectFixedScores(TVesmarSalaryProject* Project);
  // The rows of Salary_Score.db with Fixed true, in key order.
  std::vector<TFixedScoreEntry> FixedScoreEntries();
  // The fixed set of that key into Project.Scores (and its LastUpdate); false without one.
  bool LoadFixedScores(TVesmarSalaryProject* Project, int projectID, int endOfTerm);
  void LoadStaffSlips(TStaff* Staff, TVesmarSalaryLedger* Ledger, TDateTime StartDate, TDateTime EndDate);

  // Fills Project.Scores; with Recalc false a fixed set of the project and closing day is
  // reused when one is stored. A database error ends it and reaches the caller.
  void CollectStaffScores(TVesmarSalaryProject* Project, bool Recalc);

  // ---- the score steps, in the order of the collection ----
  void CollectCustomerCounts(TVesmarSalaryProject* Project);
  void CollectCustomerTypeSales(TVesmarSalaryProject* Project);
  void CollectIntroductions(TVesmarSalaryProject* Project);
  void CollectApproachValues(TVesmarSalaryProject* Project);
  void CollectWorkValues(TVesmarSalaryProject* Project);
  void CollectReturnRates(TVesmarSalaryProject* Project);
  // The return-rate result of one kind of customer (open) into the item and its "母数"; log
  // lines are added to log.
  void CollectReturnRate(TVesmarSalaryProject* Project, TQuery& result, const QString& item, QStringList& log);
  void CollectReturnSales(TVesmarSalaryProject* Project);
  void CollectDailyValues(TVesmarSalaryProject* Project);
  void CollectPreviousStaffSales(TVesmarSalaryProject* Project);
  void CollectShopSales(TVesmarSalaryProject* Project);
  void CollectDistributedSales(TVesmarSalaryProject* Project);
  void CollectWorkTime(TVesmarSalaryProject* Project);
  void CollectSalesWithoutApproach(TVesmarSalaryProject* Project);
  void CollectTargets(TVesmarSalaryProject* Project);
  void CollectShopProductivity(TVesmarSalaryProject* Project);
  void CollectRankValues(TVesmarSalaryProject* Project);
  void CollectMenuRatios(TVesmarSalaryProject* Project);
  void CollectChainAddOnScores(TVesmarSalaryProject* Project);
  void CollectVisitTypeValues(TVesmarSalaryProject* Project);

  TTable& TableSalary_Project;
  TQuery& QuerySalarySlip;
  TTable& TableSalary_Template;
  TTable& TableSalary_TemplateRow;
  TTable& TableSalary_StaffDef;
  TTable& TableSalary_Slip;
  TQuery& QueryScore;
  TTable& TableSalary_Score;
  TQuery& QuerySrc;
  TTable& TableDest;
  TBatchMove BMPre;
  TQuery& QueryTool;
  TQuery& QueryScore2;
  TTable& TableStaff_Manager;

 protected:
  // The XML text of a slip or a score list; false when the writer failed.
  virtual bool SlipXmlText(TQaSalarySlip* slip, QString& text);
  virtual bool ScoresXmlText(TQaScoreList* scores, QString& text);

 private:
  // The score's amount converted to its tax-exclusive form when the project asks for it.
  Currency Converted(const TVesmarSalaryProject* Project, Currency amount) const;
  // QueryScore with the statement, :START and :END bound to the score period, opened.
  void OpenScoreQuery(TQuery& query, const QString& sql, const TVesmarSalaryProject* Project);
  // The source statement copied into the work table (bound to the score period).
  void CopyWorkTable(const QString& table, const QString& sql, const TVesmarSalaryProject* Project);

  // The visit totals of the period per staff member and customer type, from one pass over
  // the visits: CollectCustomerCounts reads them and keeps them for CollectCustomerTypeSales,
  // which reads them again for the same period (else anew) and drops them.
  struct TVisitTotal {
    int StaffID = 0, CustomerTypeID = 0;
    int Count = 0, NamedCount = 0;  // visits that are no claim
    Currency Tech, Item, Named;     // every visit
  };
  struct TVisitTotals {
    bool Valid = false;
    TDateTime Start = 0, End = 0;
    std::vector<TVisitTotal> Rows;
  };
  const std::vector<TVisitTotal>& VisitTotals(const TVesmarSalaryProject* Project);
  TVisitTotals FVisitTotals;
};

TDModuleSalary* GetDModuleSalary();

// Year x 100 + month of the date.
int YearMonthOf(TDateTime date);
// The score of the staff member (ID in decimal); a new one from SalaryScoreItems, appended,
// when there is none.
TQaScore* SalaryScoreOf(TVesmarSalaryProject* project, int staffID);
// The member of SalaryStaffs with that ID; nil when none.
TSalaryStaff* ActiveSalaryStaff(int staffID);
