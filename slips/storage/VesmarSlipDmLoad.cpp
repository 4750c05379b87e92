// Loading a slip: the header row, the customer and the parts chosen by a TSlipLoadParts,
// each from its own child table. Every part query is a query object of the call's own, so
// a nested load (the previous slips) never disturbs the outer one.
#include "slips/storage/VesmarSlipDm.h"

#include "core/model/CustomerMasters.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/TextLiterals.h"

#include <QElapsedTimer>

#include <cmath>

namespace {

// Rows of one slip in one child table, in the order given.
class TSlipLoadRows {
 public:
  // Runs the query at once, so the rows are ready when the constructor returns. The key comes from
  // the slip itself, so its ID and Shop must be set before any section is read; a slip without a
  // shop binds ShopID 0.
  TSlipLoadRows(const QString& folder, const QString& table, const TVesmarSlip* slip, const QString& order = {}) {
    FQuery.SetDatabaseName(folder);
    // Table and order are pasted in as text, because SQL parameters can stand only for values.
    // With the order "No" the text ends in "SlipID=:SLIPID ORDER BY No"; with an empty order the
    // clause falls away and the row order is left to the database.
    FQuery.SetSQLText(QStringLiteral("SELECT * FROM \"%1\" WHERE ShopID=:SHOPID AND SlipID=:SLIPID%2")
                          .arg(table, order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order));
    FQuery.ParamByName(F("SHOPID")).SetAsInteger(slip->Shop ? slip->Shop->ID() : 0);
    FQuery.ParamByName(F("SLIPID")).SetAsInteger(slip->ID());
    FQuery.Open();
  }
  // Closes the query on every way out of a section loader, an exception included.
  ~TSlipLoadRows() { FQuery.Close(); }
  TSlipLoadRows(const TSlipLoadRows&) = delete;
  TSlipLoadRows& operator=(const TSlipLoadRows&) = delete;

  TQuery& Q() { return FQuery; }
  int Int(const char* name) { return FQuery.FieldByName(F(name)).AsInteger(); }
  bool IsNull(const char* name) { return FQuery.FieldByName(F(name)).IsNull(); }
  TField& Field(const char* name) { return FQuery.FieldByName(F(name)); }
  // Gives null for a column the table lacks, so a caller can test for an optional column before
  // reading it.
  TField* Find(const char* name) { return FQuery.FindField(F(name)); }

 private:
  TQuery FQuery;
};

QString SlipLoadTable(TSlipTablePart part, bool inShop) { return TDModuleSlip::SlipTableName(part, inShop); }

TStaff* SlipLoadStaff(int id) { return AllStaffList ? AllStaffList->FindByID(id) : nullptr; }
// A master list that is not there yields null instead of a crash. The return type follows the
// list's own FindByID, so callers get the matching pointer type without a cast.
template <class TList>
auto SlipLoadFind(TList* list, int id) -> decltype(list->FindByID(id)) {
  return list ? list->FindByID(id) : nullptr;
}

// Accepts null, so the visit type, approach and work loaders can pass on the result of a staff
// lookup unchecked.
void SlipLoadRegister(TStaff* staff) {
  if (staff) RegisterStaffByVisitType(staff);
}

// Null without an Environment, and the callers read that differently: LoadSlip then behaves as if
// the update log were enabled, LoadSlipVisitTypes as if point input were off.
const TSlipEnv* SlipLoadEnv() { return Environment ? &Environment->Slip : nullptr; }

// The sections a previous slip is read with ([Slip] LastSlipLoadSections, default 3,4).
bool SlipLoadLastSection(int element) {
  if (!Environment) return element == lpLines || element == lpVisitTypes;
  return Environment->Slip.LastSlipLoadSections.Contains(element);
}

}  // namespace

// Needs slip->Date to be set already, because a missing rate is looked up by that date.
void TDModuleSlip::ApplySlipTaxColumns(TDataSet& row, TVesmarSlip* slip) {
  TField& taxType = row.FieldByName(F("TaxType"));
  const int generalTaxType = Environment ? Environment->TaxType : 1;
  // Stored values 0, 1 and 2 are kept. Null or a larger value, say 3, gives the general setting,
  // or 1 without an Environment.
  slip->TaxType = static_cast<uint8_t>(taxType.IsNull() || taxType.AsInteger() > 2 ? generalTaxType : taxType.AsInteger());
  TField& rate = row.FieldByName(F("TaxRate"));
  // Null alone triggers the lookup, so a stored rate of 0 stays 0. The lookup takes the slip's
  // date and not today's, so an old slip gets the rate for its own day.
  slip->TaxRate = rate.IsNull() ? GetConsumptionTaxRate(slip->Date) : rate.AsFloat();
  slip->FractionType = static_cast<uint8_t>(row.FieldByName(F("FractionType")).AsInteger());
  TField& round = row.FieldByName(F("RoundType"));
  const int generalRound = Environment ? Environment->RoundType : 0;
  // Same pattern as the tax type with a wider range: 5 is kept, 7 or null gives the general
  // setting, or 0 without an Environment.
  slip->RoundType = static_cast<uint8_t>(round.IsNull() || round.AsInteger() > 6 ? generalRound : round.AsInteger());
}

// Returns false for a null slip or a missing row, and the slip's fields are then left as they
// were. IsLastSlip must be set by the caller beforehand: it decides which sections are read and
// whether previous slips are followed. The parts argument governs the sections of an ordinary slip
// only.
bool TDModuleSlip::LoadSlip(int shopID, int slipID, TVesmarSlip* slip, bool inShop, TSlipLoadParts parts) {
  if (!slip) return false;
  TStringList* log = LoadLog();
  // Loads with inShop false append to the log. Previous slips are loaded that way, so their
  // entries stay within the log of the outer load instead of wiping it.
  if (inShop && log) log->Clear();
  QElapsedTimer timer;
  timer.start();
  const qint64 startTick = QDateTime::currentMSecsSinceEpoch();
  if (log) {
    log->Add(F("IsLastSlip=") + (slip->IsLastSlip ? u'1' : u'0'));
    log->Add(F("LoadStart : ") + QString::number(startTick));
  }
  // Has to precede the AssignCustomer(ShopCustomer) below, which uses the object prepared here.
  InitShopCustomer();
  // A shop ID of 0 or less means the current shop, then the shop from the settings, then 0. The
  // resolved value is also the fallback for the customer's shop further down.
  if (shopID <= 0) shopID = CurrentShop ? CurrentShop->ID() : (Environment ? Environment->ShopID : 0);

  bool found = false;
  {
    TTable t;
    t.SetTableName(SlipTableName(TSlipTablePart::Slip, inShop));
    t.SetDatabaseName(DataFolder);
    t.Open();
    // Declared after t and therefore destroyed before it, so the table is closed while it still
    // exists, also when a section loader throws.
    struct Closer {
      TTable& T;
      ~Closer() { T.Close(); }
    } closer{t};
    // The values follow the key order, shop before slip. The table stays on this row during all
    // the section loads, and the columns read after the loop rely on that.
    found = t.FindKey({shopID, slipID});
    if (found) {
      auto val = [&t](const char* name) -> TField& { return t.FieldByName(F(name)); };
      auto has = [&t](const char* name) { return t.FindField(F(name)) != nullptr; };
      slip->AutoCalc = true;
      // ID, shop and date come first because later steps read them from the slip: the child
      // queries bind ID and shop, while the birthday notices, the previous visits and the tax rate
      // use the date.
      slip->SetID(val("SlipID").AsInteger());
      slip->Shop = ShopList->FindByID(val("ShopID").AsInteger());
      slip->SetDate(val("Date").AsDateTime());
      // For the walk-in customer no customer record is read. Who introduced the customer is taken
      // from the slip row and written to the slip's own customer.
      if (val("IsShopCustomer").AsBoolean()) {
        slip->AssignCustomer(ShopCustomer);
        if (TCustomer* c = slip->Customer()) {
          c->IntroducedType = static_cast<uint8_t>(has("IntroducedType") ? val("IntroducedType").AsInteger() : 0);
          // Types 1 and 2 both read a staff member; type 2 goes on to read the introducing
          // customer and the relation. For other types these fields stay as AssignCustomer left
          // them.
          if (c->IntroducedType == 1 || c->IntroducedType == 2)
            c->IntroducedStaff = SlipLoadStaff(val("IntroducedStaffID").AsInteger());
          if (c->IntroducedType == 2) {
            const int introducedID = val("IntroducedCustomerID").AsInteger();
            c->IntroducedCustomer =
                introducedID > 0
                    ? GetDModuleCustomer()->GetCustomer(val("IntroducedShopID").AsInteger(), introducedID, nullptr, true)
                    : nullptr;
            c->IntroducedRelationID = static_cast<uint8_t>(val("IntroducedRelationID").AsInteger());
          }
        }
      } else {
        // A customer object already on the slip is filled again rather than replaced.
        if (!slip->Customer()) slip->SetCustomer(TCustomer::New());
        TCustomer* c = slip->Customer();
        // A row without a customer shop is taken to mean the slip's shop: CustomerShopID 0 on a
        // slip loaded for shop 2 gives customer shop 2.
        const int customerShopID = val("CustomerShopID").AsInteger() > 0 ? val("CustomerShopID").AsInteger() : shopID;
        // ID and shop are set even when the customer record is not asked for, since LoadLastSlips
        // searches by these two.
        c->SetID(val("CustomerID").AsInteger());
        c->Shop = ShopList->FindByID(customerShopID);
        if (parts.Contains(lpCustomer) || slip->IsLastSlip)
          GetDModuleCustomer()->LoadCustomer(customerShopID, val("CustomerID").AsInteger(), c);
        // The customer's visit before this slip, as the row keeps it (the record itself
        // holds no last visit; without this the copy kept the walk-in customer's "now").
        c->LastDate = val("LastDate").IsNull() ? 0 : val("LastDate").AsDateTime();
        if (!slip->IsLastSlip) c->BuildBirthdayNotices(slip->Date);
      }
      slip->SetStatus(val("Status").AsInteger());
      slip->InTime = val("InTime").AsDateTime();
      slip->OutTime = val("OutTime").AsDateTime();
      slip->SetPayMethod(val("PayMethod").AsInteger());
      slip->UpdateCount = val("UpdateCount").AsInteger();
      slip->Memo = val("Memo").AsString();
      slip->SlipStaff = SlipLoadStaff(val("SlipStaffID").AsInteger());
      slip->ReceivedMoney = val("ReceivedMoney").AsCurrency();
      if (TCustomer* c = slip->Customer()) {
        // Area and job come from the slip row and are set after the customer record was loaded, so
        // the row's values win over the record's.
        c->Area = SlipLoadFind(AreaList, val("AreaID").AsInteger());
        c->Job = SlipLoadFind(JobList, val("JobID").AsInteger());
        // Unlike area and job, a missing or null value here leaves what the customer already has.
        if (has("Sexuality") && !val("Sexuality").IsNull())
          c->Sexuality = static_cast<uint8_t>(val("Sexuality").AsInteger());
      }
      // One column stands for a group: when ReasonID exists, GenerationID and Completed are read
      // without a test of their own. The CustomerTypeID and CustomerCaption tests below work the
      // same way, so the columns of a group must be added to a table together.
      if (has("ReasonID")) {
        slip->Reason = SlipLoadFind(ReasonList, val("ReasonID").AsInteger());
        TGeneration* generation = SlipLoadFind(GenerationList, val("GenerationID").AsInteger());
        // An unmatched generation becomes UnknownGeneration, whereas an unmatched reason stays
        // null.
        slip->Generation = generation ? generation : UnknownGeneration;
        slip->Completed = val("Completed").AsBoolean();
      }
      // Sections load in the order of their numbers, and some build on others. Lines must precede
      // approaches and menu staffs, which look up entries made from the lines; visit types must
      // precede claims, which need the IsClaim flag. Renumbering the elements could break this
      // without any error, as unmatched rows are simply skipped.
      for (int element = lpLastSlips; element <= lpMenuStaffs; ++element) {
        // For a previous slip the settings choose the sections, and nothing numbered below lpLines
        // is read.
        const bool wanted = slip->IsLastSlip ? element >= lpLines && SlipLoadLastSection(element) : parts.Contains(element);
        if (!wanted) continue;
        switch (element) {
          case lpLastSlips: {
            // A stored slip keeps the visit before it as its row holds it.
            TCustomer* c = slip->Customer();
            // LoadLastSlips overwrites LastDate with the visit it finds, so the value is put aside
            // here and restored after the call.
            const TDateTime stored = c ? c->LastDate : 0;
            LoadLastSlips(slip, inShop);
            if (c) c->LastDate = stored;
            break;
          }
          case lpLines: LoadSlipLines(slip, inShop); break;
          case lpVisitTypes: LoadSlipVisitTypes(slip, inShop); break;
          case lpClaims: LoadSlipClaims(slip, inShop); break;
          case lpApproaches: LoadSlipApproaches(slip, inShop); break;
          case lpWorks: LoadSlipWorks(slip, inShop); break;
          case lpTechDetail: LoadSlipTechDetail(slip, inShop); break;
          case lpMenuStaffs: LoadSlipMenuStaffs(slip, inShop); break;
          default: break;
        }
      }
      // Any slip loaded with inShop false ends up with status 3, whatever its row holds, so this
      // must stay after the SetStatus that copies the row.
      if (!inShop) slip->SetStatus(3);
      if (has("CustomerTypeID")) {
        slip->IsLocked = val("IsLocked").AsBoolean();
        slip->SetCashSales(val("CashSales").AsCurrency());
        slip->SetCardSales(val("CardSales").AsCurrency());
        slip->SetSpecialOff(val("SpecialOff").AsCurrency());
      }
      if (has("TaxType")) ApplySlipTaxColumns(t, slip);
      if (has("IsNewCustomer")) slip->IsNewCustomer = val("IsNewCustomer").AsBoolean();
      if (has("CustomerCaption")) {
        slip->SetCustomerCaption(val("CustomerCaption").AsString());
        slip->KeepLabel = val("KeepLabel").AsString();
        slip->IsReserved = val("IsReserved").AsBoolean();
        slip->StartTime = val("StartTime").AsDateTime();
        slip->EndTime = val("EndTime").AsDateTime();
      }
      if (has("CustomerRankID")) slip->CustomerRank = SlipLoadFind(CustomerRankList, val("CustomerRankID").AsInteger());
      // The reservation record itself is the front desk's to read; the slip keeps its number.
      slip->ReserveID = val("ReserveID").IsNull() ? 0 : std::max(0, val("ReserveID").AsInteger());
      slip->SummaryLoaded = false;
    }
  }
  // Only a slip that was found is remembered: a missed load would plant the snapshot of an
  // unfilled object.
  const TSlipEnv* env = SlipLoadEnv();
  // Runs after the block above has closed the slip table. Without an Environment the update log
  // counts as enabled. In-shop slips and previous slips are left out.
  if (found && (!env || env->EnabledUpdateLog) && !inShop && !slip->IsLastSlip) CheckList()->CheckSlip(slip, inShop);
  if (log) {
    log->Add(F("LoadEnd : ") + QString::number(QDateTime::currentMSecsSinceEpoch()));
    log->Add(F("Loading  ") + FormatFloat(F(",0"), static_cast<double>(timer.elapsed())) + F(" ms"));
  }
  return found;
}

// Rebuilds techs and items from their two tables and creates one approach entry per line as it
// goes. Returns the number of lines. Approach figures and line staff are not read here;
// LoadSlipApproaches and LoadSlipMenuStaffs add them afterwards.
int TDModuleSlip::LoadSlipLines(TVesmarSlip* slip, bool inShop) {
  slip->Approaches()->Clear();
  slip->Techs()->Clear();
  slip->Items()->Clear();
  int count = 0;
  // Kind 0 reads Slip_T by TechID into Techs, kind 1 reads Slip_I by ItemID into Items.
  for (int kind = 0; kind < 2; ++kind) {
    TSlipLoadRows rows(DataFolder, SlipLoadTable(kind == 0 ? TSlipTablePart::Slip_T : TSlipTablePart::Slip_I, inShop),
                       slip, F("No"));
    TQuery& q = rows.Q();
    for (q.First(); !q.Eof(); q.Next()) {
      const int menuID = rows.Int(kind == 0 ? "TechID" : "ItemID");
      const TVesmarMenuItem* menu = SlipLoadFind(kind == 0 ? AllTechMenuList : ItemMenuList, menuID);
      // A line whose menu entry no longer turns up in the master list is still loaded, as a bare
      // line that carries the ID from the row.
      std::unique_ptr<TVesmarSlipItem> line = menu ? TVesmarSlipItem::NewFromMenu(menu) : TVesmarSlipItem::NewLine(kind);
      if (!menu) line->SetID(menuID);
      // Set after the line was made from the menu, so the price stored with the slip replaces the
      // one the menu supplied.
      line->Price = rows.Field("Price").AsCurrency();
      line->Off = rows.Field("Off").AsCurrency();
      line->SetMenu = SlipLoadFind(SetMenuList, rows.Int("SetMenuID"));
      // A stored value always wins. When it is null, a line made from a menu keeps the reference
      // it got there, and a bare line gets -1.
      line->PrepaidRefID = rows.IsNull("PrepaidID") ? (menu ? line->PrepaidRefID : -1) : rows.Int("PrepaidID");
      // LoadSlipMenuStaffs finds its line by this number.
      line->No = rows.Int("No");
      if (kind == 1) line->Count = rows.Int("Count");
      TVesmarSlipItemList* list = kind == 0 ? slip->Techs() : slip->Items();
      // The pointer is kept because release() empties the unique_ptr when the list takes the line
      // over, and the approach entry still needs the object.
      TVesmarSlipItem* raw = line.get();
      list->AddItem(line.release(), false);
      slip->Approaches()->AddMenuItem(raw);
      ++count;
    }
  }
  // Waits until the loop has filled the lists, as the count is taken over the loaded techs.
  slip->CountTechsByLargeCategory();
  return count;
}

// Fills the visit types the slip already has and creates none. Rows with an unknown ID are
// skipped, and a visit type without a row stays as it was. Returns the number of rows applied.
int TDModuleSlip::LoadSlipVisitTypes(TVesmarSlip* slip, bool inShop) {
  TSlipLoadRows rows(DataFolder, SlipLoadTable(TSlipTablePart::Slip_V, inShop), slip);
  TQuery& q = rows.Q();
  // Point amounts are read only if the table has the column and the setting is on. TechPointOff is
  // tested for both, so ItemPointOff must exist beside it.
  const bool pointOff = rows.Find("TechPointOff") && SlipLoadEnv() && SlipLoadEnv()->InputPointOff;
  int count = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    TVesmarSlipVisitType* vt = slip->VisitTypes()->FindByID(rows.Int("VisitTypeID"));
    if (!vt) continue;
    vt->SetEnabled(true);
    vt->CustomerType = SlipLoadFind(CustomerTypeList, rows.Int("CustomerTypeID"));
    vt->SetStaff(SlipLoadStaff(rows.Int("StaffID")));
    TStaff* named = SlipLoadStaff(rows.Int("NamedStaffID"));
    vt->SetNominatedStaff(named);
    // A staff entry with an ID of 0 or less does not count as a nomination, so it is taken back.
    if (named && named->ID() <= 0) vt->SetNominatedStaff(nullptr);
    vt->IsClaim = rows.Field("IsClaim").AsBoolean();
    // Emptied here because LoadSlipClaims only adds.
    vt->Claims()->Clear();
    vt->NextDate = rows.IsNull("NextDate") ? 0 : rows.Field("NextDate").AsDateTime();
    if (pointOff) {
      vt->TechPointOff = rows.Field("TechPointOff").AsCurrency();
      vt->ItemPointOff = rows.Field("ItemPointOff").AsCurrency();
    }
    SlipLoadRegister(vt->Staff);
    SlipLoadRegister(vt->NamedStaff);
    ++count;
  }
  return count;
}

// Depends on LoadSlipVisitTypes having run just before: that call sets IsClaim and empties the
// claim lists. Run twice on its own, it would add the same claims again.
int TDModuleSlip::LoadSlipClaims(TVesmarSlip* slip, bool inShop) {
  TSlipLoadRows rows(DataFolder, SlipLoadTable(TSlipTablePart::Slip_C, inShop), slip);
  TQuery& q = rows.Q();
  int count = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    TVesmarSlipVisitType* vt = slip->VisitTypes()->FindByID(rows.Int("VisitTypeID"));
    if (!vt || !vt->IsClaim) continue;
    const TVesmarClaimItem* master = SlipLoadFind(ClaimList, rows.Int("ClaimID"));
    if (!master) continue;
    auto claim = TVesmarClaimItem::New();
    // The claim is a separate object filled from the master, so the tick and the memo of this slip
    // do not touch the master entry.
    claim->Assign(master);
    claim->Checked = 1;
    claim->Memo = rows.Field("Memo").AsString();
    vt->Claims()->AddItem(claim.release(), false);
    ++count;
  }
  return count;
}

int TDModuleSlip::LoadSlipApproaches(TVesmarSlip* slip, bool inShop) {
  TSlipLoadRows rows(DataFolder, SlipLoadTable(TSlipTablePart::Slip_Ap, inShop), slip);
  TQuery& q = rows.Q();
  int count = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    // Searches the entries LoadSlipLines made, by item type and menu ID. A row whose line is not
    // on the slip is skipped.
    TVesmarApproachItem* ap = slip->Approaches()->FindByMenu(rows.Int("ItemType"), rows.Int("MenuID"));
    if (!ap) continue;
    ap->Staff = SlipLoadStaff(rows.Int("StaffID"));
    ap->ApCount = rows.Int("ApCount");
    ap->ApSales = rows.Field("ApSales").AsCurrency();
    SlipLoadRegister(ap->Staff);
    ++count;
  }
  return count;
}

int TDModuleSlip::LoadSlipWorks(TVesmarSlip* slip, bool inShop) {
  // A work without a row would otherwise keep the staff of an earlier load.
  for (int i = 0; i < slip->Works()->Count(); ++i) slip->Works()->GetItem(i)->Staff = nullptr;
  TSlipLoadRows rows(DataFolder, SlipLoadTable(TSlipTablePart::Slip_W, inShop), slip);
  TQuery& q = rows.Q();
  int count = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    TVesmarStaffWork* work = slip->Works()->FindByID(rows.Int("WorkID"));
    if (!work) continue;
    work->Staff = SlipLoadStaff(rows.Int("StaffID"));
    work->Point = static_cast<float>(rows.Field("Point").AsFloat());
    work->Price = rows.Field("Price").AsCurrency();
    work->Minutes = rows.Int("Minutes");
    SlipLoadRegister(work->Staff);
    ++count;
  }
  return count;
}

int TDModuleSlip::LoadSlipTechDetail(TVesmarSlip* slip, bool inShop) {
  TVesmarTechDetail* detail = slip->TechDetail();
  // The categories must be in place before the rows are read, because each row is filed under an
  // existing category and dropped if that is not found.
  if (TechDetailMaster)
    detail->AssignCategories(TechDetailMaster);
  else
    detail->ClearCategories();
  // The sort order becomes the order of the items within each list. Option is quoted because it is
  // a keyword in SQL.
  TSlipLoadRows rows(DataFolder, SlipLoadTable(TSlipTablePart::Slip_TD, inShop), slip,
                     F("CategoryID, \"Option\", TechDetailID"));
  TQuery& q = rows.Q();
  int count = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    TVesmarTechDetailCategory* category = detail->FindCategoryByID(rows.Int("CategoryID"));
    const int option = rows.Int("Option");
    // Option indexes the two five-element arrays below, so anything outside 0 to 4 has to be
    // dropped first.
    if (!category || option < 0 || option > 4) continue;
    TVesmarTechDetailItemList* lists[5] = {category->Liquids(), category->Waits(), category->Rods(),
                                           category->Memos(), category->Styles()};
    // Must run parallel to lists: option 2, for example, files the item under Rods and looks its
    // ToolID up in RodList. A new kind needs an entry in both arrays and a wider range check
    // above.
    const TNumberedList* masters[5] = {ItemMenuList, WaitList, RodList, TechMemoList, StyleList};
    auto item = TVesmarTechDetailItem::New();
    item->Place = SlipLoadFind(HeadPlaceList, rows.Int("PlaceID"));
    item->Style = SlipLoadFind(StyleList, rows.Int("StyleID"));
    item->Tool = masters[option] ? masters[option]->FindByID(rows.Int("ToolID")) : nullptr;
    item->Staff = SlipLoadStaff(rows.Int("StaffID"));
    item->Value = rows.Int("Value");
    item->Memo = rows.Field("Memo").AsString();
    lists[option]->AddItem(item.release(), false);
    ++count;
  }
  return count;
}

// Needs the lines to be loaded already. Their staff slots are emptied first, so slots without a
// row end up cleared.
int TDModuleSlip::LoadSlipMenuStaffs(TVesmarSlip* slip, bool inShop) {
  for (TVesmarSlipItemList* lines : {slip->Techs(), slip->Items()})
    for (int i = 0; i < lines->Count(); ++i) lines->GetItem(i)->ClearStaffs();
  TSlipLoadRows rows(DataFolder, SlipLoadTable(TSlipTablePart::Slip_MS, inShop), slip);
  TQuery& q = rows.Q();
  int count = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    // Line numbers are looked up within one list, so the item type has to pick techs (0) or items
    // (anything else) first.
    TVesmarSlipItem* line = (rows.Int("ItemType") == 0 ? slip->Techs() : slip->Items())->FindByNo(rows.Int("No"));
    TStaff* staff = SlipLoadStaff(rows.Int("StaffID"));
    const int staffNo = rows.Int("StaffNo");
    // StaffNo is a zero-based slot: with three slots, 0 to 2 are accepted and 3 is skipped.
    if (!line || !staff || staffNo < 0 || staffNo >= static_cast<int>(line->Staffs.size())) continue;
    line->Staffs[static_cast<size_t>(staffNo)] = staff;
    ++count;
  }
  return count;
}

// Gives each visit type its own latest earlier slip and sets the customer's LastDate from the
// latest of them all. Returns how many were attached. Claim visits do not count as earlier visits.
int TDModuleSlip::LoadLastSlips(TVesmarSlip* slip, bool useToday) {
  for (int i = 0; i < slip->VisitTypes()->Count(); ++i) {
    TVesmarSlipVisitType* vt = slip->VisitTypes()->GetItem(i);
    // Done before the early returns, so a slip without a usable customer does not keep previous
    // slips from an earlier load.
    if (vt->PreviousSlip()) vt->SetPreviousSlip(nullptr);
  }
  TCustomer* c = slip->Customer();
  // Ends the recursion: LoadSlip calls this method, and this method calls LoadSlip for slips
  // marked IsLastSlip.
  if (slip->IsLastSlip || !c) return 0;
  if (c->ID() == 0) {
    c->LastDate = 0;  // the walk-in customer's copy holds the moment it was made
    return 0;
  }
  TQuery q;
  q.SetDatabaseName(DataFolder);
  // The explicit IS NULL is needed because a null IsClaim does not compare equal to FALSE, and
  // such visits would drop out.
  q.SetSQLText(F("SELECT V.VisitTypeID, V.ShopID, V.SlipID, V.\"Date\" FROM \"Slip_V.db\" V, \"Slip.db\" S "
                 "WHERE (V.ShopID = S.ShopID) AND (V.SlipID = S.SlipID) AND (S.CustomerShopID = :SHOPID) AND "
                 "(S.CustomerID = :CUSTOMERID) AND (S.\"Date\" < :SLIPDATE) AND "
                 "((V.IsClaim = FALSE) OR (V.IsClaim IS NULL)) ORDER BY V.\"Date\" DESC"));
  q.ParamByName(F("SHOPID")).SetAsInteger(c->Shop ? c->Shop->ID() : (slip->Shop ? slip->Shop->ID() : 0));
  q.ParamByName(F("CUSTOMERID")).SetAsInteger(c->ID());
  // The comparison is strictly "before", and floor cuts off the time of day. A slip dated 45000.6
  // gives 45000, so another visit at 45000.4 on the same day is not a previous one. With useToday,
  // or for a slip without an ID, the limit is today.
  q.ParamByName(F("SLIPDATE")).SetAsDate(!useToday && slip->ID() > 0 ? std::floor(slip->Date) : Date());
  q.Open();
  int found = 0;
  try {
    // The rows come latest first: the first is the customer's previous visit.
    c->LastDate = q.Eof() ? 0 : q.FieldByName(F("Date")).AsDateTime();
    for (int i = 0; i < slip->VisitTypes()->Count(); ++i) {
      TVesmarSlipVisitType* vt = slip->VisitTypes()->GetItem(i);
      // With the rows sorted latest first, the first match is the latest visit of this type. If
      // two visit types were last served on the same slip, it is loaded twice, one object for
      // each.
      if (!q.Locate(F("VisitTypeID"), vt->ID())) continue;
      auto previous = TVesmarSlip::New();
      // Must be set before LoadSlip, which reads the flag to choose the sections and to stop at
      // one level.
      previous->IsLastSlip = true;
      const int shopID = q.FieldByName(F("ShopID")).AsInteger();
      const int slipID = q.FieldByName(F("SlipID")).AsInteger();
      if (LoadSlip(shopID, slipID, previous.get(), false, AllSlipLoadParts)) {
        vt->SetPreviousSlip(std::move(previous));
        ++found;
      }
    }
  } catch (...) {
    q.Close();
    throw;
  }
  slip->LastLoaded = true;
  q.Close();
  return found;
}

// The SQL must return ShopID and SlipID. Each row is loaded as a full slip with its previous
// slips, so long results are costly. Rows whose slip is not found are left out, and the result can
// be shorter than the query's.
int TDModuleSlip::LoadSlipsBySQL(const QString& sqlText, TVesmarSlipList* list) {
  InitShopCustomer();
  list->Clear();
  TQuery q;
  q.SetDatabaseName(DataFolder);
  q.SetSQLText(sqlText);
  q.Open();
  try {
    for (q.First(); !q.Eof(); q.Next()) {
      auto slip = TVesmarSlip::New();
      if (LoadSlip(q.FieldByName(F("ShopID")).AsInteger(), q.FieldByName(F("SlipID")).AsInteger(), slip.get(), false,
                   AllSlipLoadParts))
        list->AddItem(slip.release(), false);
    }
  } catch (...) {
    q.Close();
    throw;
  }
  q.Close();
  return list->Count();
}

// Collects the claims of all visit types in one flat list, without looking at VisitTypeID or
// IsClaim. The slip needs only its ID and Shop.
int TDModuleSlip::LoadClaimsOfSlip(TVesmarSlip* slip, TVesmarClaimItemList* claims) {
  claims->Clear();
  TSlipLoadRows rows(DataFolder, SlipLoadTable(TSlipTablePart::Slip_C, false), slip);
  TQuery& q = rows.Q();
  int count = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    const TVesmarClaimItem* master = SlipLoadFind(ClaimList, rows.Int("ClaimID"));
    if (!master) continue;
    auto claim = TVesmarClaimItem::New();
    claim->Assign(master);
    claim->Checked = 1;
    claim->Memo = rows.Field("Memo").AsString();
    claims->AddItem(claim.release(), false);
    ++count;
  }
  return count;
}

// Builds light slips from one shared query instead of calling LoadSlip: a few header fields, the
// lines and, where flagged, the claims. The line and claim loaders open their own queries, so the
// shared one keeps its place.
void TDModuleSlip::LoadSlipHistory(TCustomer* customer, TVesmarSlipList* list) {
  TQuery& q = *QueryGetItemHistory;
  q.Close();
  q.ParamByName(F("SHOPID")).SetAsInteger(customer && customer->Shop ? customer->Shop->ID() : 0);
  q.ParamByName(F("CUSTOMERID")).SetAsInteger(customer ? customer->ID() : 0);
  // Cleared before the null check, so no customer means an empty list and not the previous
  // customer's.
  list->Clear();
  if (!customer) return;
  q.Open();
  try {
    for (q.First(); !q.Eof(); q.Next()) {
      auto slip = TVesmarSlip::New();
      TShop* shop = ShopList->FindByID(q.FieldByName(F("ShopID")).AsInteger());
      // The child queries bind the slip's shop, so an unknown shop falls back to the customer's
      // instead of leaving it null.
      slip->Shop = shop ? shop : customer->Shop;
      slip->AssignCustomer(customer);
      slip->SetID(q.FieldByName(F("SlipID")).AsInteger());
      slip->SetDate(q.FieldByName(F("Date")).AsDateTime());
      slip->Memo = q.FieldByName(F("Memo")).AsString();
      LoadSlipLines(slip.get(), false);
      if (q.FieldByName(F("IsClaim")).AsBoolean()) LoadClaimsOfSlip(slip.get(), slip->Claims());
      list->AddItem(slip.release(), false);
    }
  } catch (...) {
    q.Close();
    throw;
  }
  q.Close();
}

void TDModuleSlip::LoadSlipHistoryOfCustomer(TVesmarSlip* slip) {
  if (!slip) return;
  LoadSlipHistory(slip->Customer(), slip->Histories());
  // Set even when the slip has no customer; the empty list then counts as loaded.
  slip->HistoryLoaded = true;
}
