// The search option model: defaults, copying and the text form.
#include "customers/search/VesmarSearch.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextLiterals.h"

namespace {

// ---- writing values --------------------------------------------------------------------------

QString SearchOptDate(TDateTime d) { return FormatDateTime(F("yyyy/mm/dd"), d); }
QString SearchOptBool(bool b) { return b ? F("1") : F("0"); }
QString SearchOptInt(int v) { return QString::number(v); }

// "\" -> "\\", "[" -> "\L", CR -> "\r", LF -> "\n": the value never holds "[" or a break.
QString SearchOptEscape(const QString& text) {
  // A line break inside a value would cut it in two, and a piece such as "[TAgeInfo]" standing
  // alone on a line would look like a section header to SearchOptSection. The typed text "a[b"
  // followed by a line feed therefore becomes a\Lb\n on one line.
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    // The backslash itself is doubled so that a typed backslash followed by n stays different from
    // an escaped line feed when SearchOptUnescape reads it.
    if (c == u'\\')
      out += F("\\\\");
    else if (c == u'[')
      out += F("\\L");
    else if (c == u'\r')
      out += F("\\r");
    else if (c == u'\n')
      out += F("\\n");
    else
      out += c;
  }
  return out;
}

// The reverse; any other "\" sequence stays as it stands (texts written before escaping).
QString SearchOptUnescape(const QString& text) {
  // One pass from left to right, taking escapes as pairs. The stored text \\L gives a backslash
  // and then L, not "[", because the first pair is used up before L is looked at. Separate replace
  // calls would get this wrong.
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A backslash that is the last character has no partner, so it is copied as it stands and
    // text[i + 1] is not read past the end.
    if (c == u'\\' && i + 1 < text.size()) {
      const QChar n = text[i + 1];
      if (n == u'\\' || n == u'L' || n == u'r' || n == u'n') {
        out += n == u'\\' ? QChar(u'\\') : n == u'L' ? QChar(u'[') : n == u'r' ? QChar(u'\r') : QChar(u'\n');
        // Steps over the second character of the pair, which would otherwise be copied as well.
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// Each number is followed by a comma, so IDs 3, 5 and 8 give "3,5,8,". SearchOptReadList skips the
// empty piece after the last comma. An empty list gives an empty value.
QString SearchOptIDs(const TNumberedList& list) {
  QString s;
  for (const TNumberedObject* o : list) s += QString::number(o->ID()) + u',';
  return s;
}

// ---- reading values --------------------------------------------------------------------------

int SearchOptReadInt(const TStringList& lines, const char* key, int fallback) {
  // The fallback covers both a missing key and a value that does not parse as an integer. No range
  // is checked here, so callers that cast to uint8_t keep only the low eight bits.
  if (lines.IndexOfName(F(key)) < 0) return fallback;
  int v = 0;
  return TryStrToInt(Trim(lines.Values(F(key))), v) ? v : fallback;
}

// Read through the integer form that SearchOptBool writes: 0 is false and other integers are true.
// A word that is not an integer gives the fallback.
bool SearchOptReadBool(const TStringList& lines, const char* key, bool fallback) {
  return SearchOptReadInt(lines, key, fallback ? 1 : 0) != 0;
}

// "yyyy/mm/dd" or "yyyy-mm-dd" (also without leading zeros); the fallback otherwise.
TDateTime SearchOptReadDate(const TStringList& lines, const char* key, TDateTime fallback) {
  // A missing key gives an empty text, which splits into one part and so ends in the fallback. A
  // single hyphen decides the separator for the whole text: "2024-3-5" splits into three parts,
  // while "2024/3-5" splits into two and is refused.
  const QString text = Trim(lines.Values(F(key)));
  const QStringList parts = text.split(text.contains(u'-') ? u'-' : u'/');
  if (parts.size() != 3) return fallback;
  bool ok1 = false, ok2 = false, ok3 = false;
  const int y = parts[0].toInt(&ok1), m = parts[1].toInt(&ok2), d = parts[2].toInt(&ok3);
  TDateTime out = 0;
  // Three good numbers are not enough: 2023/2/30 fails in TryEncodeDate and gives the fallback.
  if (!ok1 || !ok2 || !ok3 || !TryEncodeDate(y, m, d, out)) return fallback;
  return out;
}

// The list refilled from the master records named by "3,5,8,"; pieces that are no number
// read as badPiece.
void SearchOptReadList(const TStringList& lines, const char* key, TNumberedList& list, const TNumberedList* master,
                       int badPiece, int* pieces = nullptr) {
  // The list is emptied first, so a missing key leaves it empty rather than unchanged. It receives
  // the master's own record pointers, and an ID with no record there is left out without notice.
  list.Clear();
  int count = 0;
  for (const QString& piece : lines.Values(F(key)).split(u',', Qt::SkipEmptyParts)) {
    ++count;
    int id = 0;
    // A bad piece is still looked up, under the ID badPiece. With 0 it can pick up a record
    // numbered 0, if the master holds one.
    if (!TryStrToInt(Trim(piece), id)) id = badPiece;
    if (master)
      if (TNumberedObject* o = master->FindByID(id)) list.Add(o);
  }
  // The count covers the pieces in the text, not the records found, so a caller can tell an empty
  // value from one whose IDs are all unknown.
  if (pieces) *pieces = count;
}

// Gives the master's own record, not a copy. The result is null when there is no master or no
// record with that ID; the fallback is an ID to look up, used when the key is missing or
// unreadable.
TNumberedObject* SearchOptReadRef(const TStringList& lines, const char* key, const TNumberedList* master,
                                  int fallback = 0) {
  const int id = SearchOptReadInt(lines, key, fallback);
  return master ? master->FindByID(id) : nullptr;
}

// found lets callers tell a missing section from one that has a header but no lines. When the
// header is missing, target is left untouched.
void SearchOptSection(const TStringList* source, const QString& title, TStringList& target, bool& found) {
  found = source->IndexOf(u'[' + title + u']') >= 0;
  if (found) ReadSectionLines(source, title, &target);
}

// Without a master list the target ends up empty, not unchanged.
void SearchOptFillAll(TNumberedList& list, const TNumberedList* master, bool enabledOnly) {
  list.Clear();
  if (!master) return;
  for (TNumberedObject* o : *master)
    if (!enabledOnly || o->GetEnabled()) list.Add(o);
}

int SearchOptCurrentShopID() { return CurrentShop ? CurrentShop->ID() : 0; }

}  // namespace

// ---- criteria ----------------------------------------------------------------------------

void TBirthDayInfo::Clear() {
  // The date range starts out as the single day twenty years before today, and the month and day
  // fields start at 1 so that they hold valid calendar values.
  SearchType = 0;
  StartDate = EndDate = IncYear(Date(), -20);
  Month = StartMonth = StartDay = EndMonth = EndDay = 1;
}

void TBirthDayInfo::Assign(const TBirthDayInfo* s) {
  if (!s) return;
  SearchType = s->SearchType, StartDate = s->StartDate, EndDate = s->EndDate, Month = s->Month;
  StartMonth = s->StartMonth, StartDay = s->StartDay, EndMonth = s->EndMonth, EndDay = s->EndDay;
}

void TBirthDayInfo::SaveToStrings(TStringList* l) const {
  l->Add(F("[TBirthDayInfo]"));
  l->Add(F("SearchType=") + SearchOptInt(SearchType));
  l->Add(F("StartDate=") + SearchOptDate(StartDate));
  l->Add(F("EndDate=") + SearchOptDate(EndDate));
  l->Add(F("Month=") + SearchOptInt(Month));
  l->Add(F("StartMonth=") + SearchOptInt(StartMonth));
  l->Add(F("StartDay=") + SearchOptInt(StartDay));
  l->Add(F("EndMonth=") + SearchOptInt(EndMonth));
  l->Add(F("EndDay=") + SearchOptInt(EndDay));
}

// Without the section this returns false and the fields keep what they held. With it, each field
// that SaveToStrings writes is set from its key or a fallback, so no Clear is needed first. The
// date fallback is day 0 of TDateTime, not the date twenty years back that Clear uses.
bool TBirthDayInfo::LoadFromStrings(const TStringList* list) {
  TStringList s;
  bool found = false;
  SearchOptSection(list, F("TBirthDayInfo"), s, found);
  if (!found) return false;
  SearchType = static_cast<uint8_t>(SearchOptReadInt(s, "SearchType", 0));
  StartDate = SearchOptReadDate(s, "StartDate", 0);
  EndDate = SearchOptReadDate(s, "EndDate", 0);
  Month = SearchOptReadInt(s, "Month", 1);
  StartMonth = SearchOptReadInt(s, "StartMonth", 1);
  StartDay = SearchOptReadInt(s, "StartDay", 1);
  EndMonth = SearchOptReadInt(s, "EndMonth", 1);
  EndDay = SearchOptReadInt(s, "EndDay", 1);
  return true;
}

void TAgeInfo::Clear() { SearchType = 0, StartAge = 0, EndAge = 99, SpecialSearch = 0; }

void TAgeInfo::Assign(const TAgeInfo* s) {
  if (s) SearchType = s->SearchType, StartAge = s->StartAge, EndAge = s->EndAge, SpecialSearch = s->SpecialSearch;
}

void TAgeInfo::SaveToStrings(TStringList* l) const {
  l->Add(F("[TAgeInfo]"));
  l->Add(F("SearchType=") + SearchOptInt(SearchType));
  l->Add(F("StartAge=") + SearchOptInt(StartAge));
  l->Add(F("EndAge=") + SearchOptInt(EndAge));
  l->Add(F("SpecialSearch=") + SearchOptInt(SpecialSearch));
}

// Clear runs only once the section is known to exist, so a text without it leaves the present
// criteria alone. A section lacking the age keys gives the full 0 to 99 span.
bool TAgeInfo::LoadFromStrings(const TStringList* list) {
  TStringList s;
  bool found = false;
  SearchOptSection(list, F("TAgeInfo"), s, found);
  if (!found) return false;
  Clear();
  SearchType = static_cast<uint8_t>(SearchOptReadInt(s, "SearchType", 0));
  StartAge = SearchOptReadInt(s, "StartAge", 0);
  EndAge = SearchOptReadInt(s, "EndAge", 99);
  SpecialSearch = static_cast<uint8_t>(SearchOptReadInt(s, "SpecialSearch", 0));
  return true;
}

// Ages and birthdays run in opposite directions: the highest age has the earliest birthdays. For
// ages 20 to 29, first is the start of the range for 29 and last is the end of the range for 20.
// The other end of each range is discarded in unused.
bool TAgeInfo::GetAgeBirthdayRange(TDateTime& first, TDateTime& last) const {
  TDateTime unused = 0;
  GetBirthdayRange(EndAge, Date(), first, unused);
  GetBirthdayRange(StartAge, Date(), unused, last);
  return true;
}

// The groups follow the Japanese school year, whose intake runs from 2 April to 1 April. With y =
// 2024, case 2 covers 2012/04/02 to 2018/04/01, which is six intakes, and case 1 starts the next
// day, 2018/04/02. Neighbouring cases among 1 to 5 meet without gap or overlap, so a changed
// boundary must be changed in both.
void TAgeInfo::GetSpecialBirthdayRange(TDateTime& first, TDateTime& last) const {
  const int y = YearOf(Date());
  auto april = [](int year, int day) { return EncodeDate(year, 4, day); };
  switch (SpecialSearch) {
    // A single intake: for 2024, birthdays from 2004/04/02 to 2005/04/01. It lies inside the range
    // of case 5, so the two groups are not exclusive.
    case 0: first = april(y - 20, 2), last = april(y - 19, 1); break;
    case 1: first = april(y - 6, 2), last = Date(); break;
    case 2: first = april(y - 12, 2), last = april(y - 6, 1); break;
    case 3: first = april(y - 15, 2), last = april(y - 12, 1); break;
    case 4: first = april(y - 18, 2), last = april(y - 15, 1); break;
    case 5: first = TCustomer::NoBirthday, last = april(y - 18, 1); break;
    // Other values put no school-year limit on the range, which then runs up to today.
    default: first = TCustomer::NoBirthday, last = Date(); break;
  }
}

QString GetSpecialAgeCaption(int value) {
  // The top bit is masked off before the choice, so 0x82 gives the same caption as 2. The numbers
  // match the cases of GetSpecialBirthdayRange, and the two switches must be kept in step. An
  // unknown value gives a null string.
  switch (value & 0x7F) {
    case 0: return U("新成人");
    case 1: return U("小学生未満");
    case 2: return U("小学生");
    case 3: return U("中学生");
    case 4: return U("高校生");
    case 5: return U("高校卒業以上");
    default: return QString();
  }
}

// Name is left alone on purpose: it is the section title that SaveToStrings and LoadFromStrings
// use, and LoadFromStrings calls Clear halfway through.
void TTermInfo::Clear() {
  Enabled = false;
  StartDate = EndDate = Date();
}

// Name is copied too, so the target afterwards saves and loads under the source's section title.
void TTermInfo::Assign(const TTermInfo* s) {
  if (s) Name = s->Name, Enabled = s->Enabled, StartDate = s->StartDate, EndDate = s->EndDate;
}

// The header comes from Name, so Name must be set before saving or loading and must differ from
// the other section titles in the same text. It is written without escaping.
void TTermInfo::SaveToStrings(TStringList* l) const {
  l->Add(u'[' + Name + u']');
  l->Add(F("Enabled=") + SearchOptBool(Enabled));
  l->Add(F("StartDate=") + SearchOptDate(StartDate));
  l->Add(F("EndDate=") + SearchOptDate(EndDate));
}

// Missing or unreadable dates become today, and a missing Enabled leaves the term off. Without a
// section called Name nothing changes and the result is false.
bool TTermInfo::LoadFromStrings(const TStringList* list) {
  TStringList s;
  bool found = false;
  SearchOptSection(list, Name, s, found);
  if (!found) return false;
  Clear();
  Enabled = SearchOptReadBool(s, "Enabled", false);
  StartDate = SearchOptReadDate(s, "StartDate", Date());
  EndDate = SearchOptReadDate(s, "EndDate", Date());
  return true;
}

void TCustomerIDInfo::Assign(const TCustomerIDInfo* s) {
  if (s) Enabled = s->Enabled, EndID = s->EndID, StartID = s->StartID;
}

void TCustomerIDInfo::SaveToStrings(TStringList* l) const {
  l->Add(F("[CustomerID]"));
  l->Add(F("Enabled=") + SearchOptBool(Enabled));
  l->Add(F("StartID=") + SearchOptInt(StartID));
  l->Add(F("EndID=") + SearchOptInt(EndID));
}

// The section is titled "CustomerID", not after the type, so the title here and in SaveToStrings
// must stay the same for saved texts to load.
bool TCustomerIDInfo::LoadFromStrings(const TStringList* list) {
  TStringList s;
  bool found = false;
  SearchOptSection(list, F("CustomerID"), s, found);
  if (!found) return false;
  Clear();
  Enabled = SearchOptReadBool(s, "Enabled", false);
  StartID = SearchOptReadInt(s, "StartID", 0);
  EndID = SearchOptReadInt(s, "EndID", 0);
  return true;
}

void TVisitCountInfo::Assign(const TVisitCountInfo* s) {
  if (s) InTerm = s->InTerm, Enabled = s->Enabled, Count = s->Count, CompareType = s->CompareType;
}

void TVisitCountInfo::SaveToStrings(TStringList* l) const {
  l->Add(F("[VisitCount]"));
  l->Add(F("Enabled=") + SearchOptBool(Enabled));
  l->Add(F("InTerm=") + SearchOptBool(InTerm));
  l->Add(F("Count=") + SearchOptInt(Count));
  l->Add(F("CompareType=") + SearchOptInt(CompareType));
}

// As with the other criteria, false means that the section was absent and the fields are
// unchanged. Once it is found, missing keys turn both flags off and set the numbers to 0.
bool TVisitCountInfo::LoadFromStrings(const TStringList* list) {
  TStringList s;
  bool found = false;
  SearchOptSection(list, F("VisitCount"), s, found);
  if (!found) return false;
  Clear();
  Enabled = SearchOptReadBool(s, "Enabled", false);
  InTerm = SearchOptReadBool(s, "InTerm", false);
  Count = SearchOptReadInt(s, "Count", 0);
  CompareType = static_cast<uint8_t>(SearchOptReadInt(s, "CompareType", 0));
  return true;
}

void TIntroduceInfo::Assign(const TIntroduceInfo* s) {
  if (s) Introduced = s->Introduced, Enabled = s->Enabled, IntroduceCount = s->IntroduceCount;
}

void TIntroduceInfo::SaveToStrings(TStringList* l) const {
  l->Add(F("[Introduce]"));
  l->Add(F("Enabled=") + SearchOptBool(Enabled));
  l->Add(F("Introduced=") + SearchOptBool(Introduced));
  l->Add(F("IntroduceCount=") + SearchOptInt(IntroduceCount));
}

bool TIntroduceInfo::LoadFromStrings(const TStringList* list) {
  TStringList s;
  bool found = false;
  SearchOptSection(list, F("Introduce"), s, found);
  if (!found) return false;
  Clear();
  Enabled = SearchOptReadBool(s, "Enabled", false);
  Introduced = SearchOptReadBool(s, "Introduced", false);
  // The fallback is 1 here, unlike the 0 used for the visit count.
  IntroduceCount = SearchOptReadInt(s, "IntroduceCount", 1);
  return true;
}

// ---- TSearchOption -----------------------------------------------------------------------

void TSearchOption::Create() {
  TNumberedObject::Create();
  SQL.Clear();
  HasOwnSQL = false;
  FSQLParams.clear();
}

// The statement and its parameters are copied only when the source has its own SQL. Otherwise the
// target just loses its flag, and GetSQL then goes to BuildSQL. A source of another type skips
// this block but still reaches the base Assign.
void TSearchOption::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TSearchOption*>(source)) {
    HasOwnSQL = s->HasOwnSQL;
    if (HasOwnSQL) {
      // GetSQL is not const, hence the cast. HasOwnSQL is true here, so the call only returns the
      // stored list and builds nothing.
      SQL.Assign(*const_cast<TSearchOption*>(s)->GetSQL());
      FSQLParams = s->FSQLParams;
    }
  }
  TNumberedObject::Assign(source);
}

// With HasOwnSQL set, the caller gets a pointer to this option's own member, so it must not be
// freed and its lines change with the option.
TStringList* TSearchOption::GetSQL() { return HasOwnSQL ? &SQL : BuildSQL(); }

// The old parameters are dropped because they belonged to the previous statement, so new ones must
// be set after this call. HasOwnSQL is not touched: GetSQL returns these lines only while that
// flag is set. Null empties the statement.
void TSearchOption::SetSQL(const TStringList* lines) {
  if (lines) SQL.Assign(*lines);
  else SQL.Clear();
  FSQLParams.clear();
}

void TSearchOption::Clear() {
  SQL.Clear();
  HasOwnSQL = false;
  FSQLParams.clear();
}

// ---- TCustomerSearchOption ---------------------------------------------------------------

void TCustomerSearchOption::Create() {
  // The base part is set up first, then Clear fills in the search defaults, so a new option starts
  // in the same state as a cleared one.
  TSearchOption::Create();
  Clear();
}

// The defaults depend on the moment of the call: today's date, the current shop, the environment
// and the master lists. A criterion added to this class also needs its place in Assign,
// SaveToStrings and LoadFromStrings.
void TCustomerSearchOption::Clear() {
  TSearchOption::Clear();
  Sex = 2;
  EndDate = Date();
  // The length of the default period comes from the settings, with 3 used when there is no
  // environment or the text is not a number. With 3, a call on 2024/06/15 gives a StartDate of
  // 2024/03/15.
  const int months =
      Environment ? StrToIntDef(Environment->ReadString(F("SearchCustomer"), F("MonthCountBeforeToday"), F("3")), 3)
                  : 3;
  StartDate = IncMonth(Date(), -months);
  // A current shop whose ID is 0 or less counts as no shop, which SaveToStrings writes as 0.
  Shop = (CurrentShop && CurrentShop->ID() > 0) ? CurrentShop : nullptr;
  BloodType = 0;
  Area = Job = Reason = nullptr;
  SearchOptFillAll(TechCategories, TechCategoryList, true);
  // Disabled visit types are included, unlike the technique categories above. GetVisitFilterKind
  // compares the count with the whole master list, so leaving some out would turn the default into
  // a restricted search.
  SearchOptFillAll(VisitTypes, VisitTypeList, false);
  BirthDayInfo.Clear();
  NextDayInfo.Clear();
  Staff = nullptr;
  SearchOptFillAll(CustomerTypes, CustomerTypeList, false);
  CustomerIDInfo.Clear();
  EnabledDate = true;
  Memo.clear();
  Address.clear();
  Generation = nullptr;
  Mail.clear();
  EnabledMail = false;
  VisitDetailType = 0;
  TechMenus.Clear();
  ItemMenus.Clear();
  MenuConnectType = 0;
  IsLost = false;
  VisitReason = nullptr;
  SearchOptFillAll(ItemCategories, ItemCategoryList, true);
  NamedType = 0;
  IsClaim = false;
  CustomerRank = nullptr;
  ABCGeneration = nullptr;
  AgeInfo.Clear();
  VisitCountInfo.Clear();
  SetMenus.Clear();
  EnabledTech = EnabledItem = false;
  // Must come after Shop has been set above, since it copies that pointer.
  VisitedShop = Shop;
  NotInputMail = false;
  HistoryType = 0;
  IntroduceInfo.Clear();
}

// Record pointers and lists are shared with the source, both pointing to the same master records,
// while the criteria parts are copied by value. The base Assign runs last and handles the SQL; it
// also runs when the source is another kind of option.
void TCustomerSearchOption::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TCustomerSearchOption*>(source)) {
    Sex = s->Sex, EndDate = s->EndDate, StartDate = s->StartDate, Shop = s->Shop, BloodType = s->BloodType;
    Area = s->Area, Job = s->Job, Reason = s->Reason;
    TechCategories.AssignRefs(&s->TechCategories);
    VisitTypes.AssignRefs(&s->VisitTypes);
    BirthDayInfo.Assign(&s->BirthDayInfo);
    NextDayInfo.Assign(&s->NextDayInfo);
    Staff = s->Staff;
    CustomerTypes.AssignRefs(&s->CustomerTypes);
    CustomerIDInfo.Assign(&s->CustomerIDInfo);
    EnabledDate = s->EnabledDate, Memo = s->Memo, Address = s->Address, Generation = s->Generation;
    Mail = s->Mail, EnabledMail = s->EnabledMail, VisitDetailType = s->VisitDetailType;
    TechMenus.AssignRefs(&s->TechMenus);
    ItemMenus.AssignRefs(&s->ItemMenus);
    MenuConnectType = s->MenuConnectType, IsLost = s->IsLost, VisitReason = s->VisitReason;
    ItemCategories.AssignRefs(&s->ItemCategories);
    NamedType = s->NamedType, IsClaim = s->IsClaim, CustomerRank = s->CustomerRank;
    ABCGeneration = s->ABCGeneration;
    AgeInfo.Assign(&s->AgeInfo);
    VisitCountInfo.Assign(&s->VisitCountInfo);
    SetMenus.AssignRefs(&s->SetMenus);
    EnabledTech = s->EnabledTech, EnabledItem = s->EnabledItem, VisitedShop = s->VisitedShop;
    NotInputMail = s->NotInputMail, HistoryType = s->HistoryType;
    IntroduceInfo.Assign(&s->IntroduceInfo);
  }
  TSearchOption::Assign(source);
}

bool TCustomerSearchOption::SaveToStrings(TStringList* l) const {
  // Writes nothing for a null reference. On loading, the missing key then leads to a lookup of ID
  // 0.
  auto ref = [l](const char* key, const TNumberedObject* o) {
    if (o) l->Add(F(key) + u'=' + SearchOptInt(o->ID()));
  };
  // The target is emptied here and the parts called at the end only append, so lines the caller
  // had put in the list are lost.
  l->Clear();
  l->Add(F("[TCustomerSearchOption]"));
  l->Add(F("EnabledDate=") + SearchOptBool(EnabledDate));
  l->Add(F("StartDate=") + SearchOptDate(StartDate));
  l->Add(F("EndDate=") + SearchOptDate(EndDate));
  l->Add(F("Sex=") + SearchOptInt(Sex));
  // None is written as 0, so a search over all shops stays one.
  l->Add(F("Shop=") + SearchOptInt(Shop ? Shop->ID() : 0));
  l->Add(F("VisitedShop=") + SearchOptInt(VisitedShop ? VisitedShop->ID() : 0));
  l->Add(F("BloodType=") + SearchOptInt(BloodType));
  ref("Area", Area);
  ref("Job", Job);
  ref("Reason", Reason);
  l->Add(F("EnabledTech=") + SearchOptBool(EnabledTech));
  l->Add(F("EnabledItem=") + SearchOptBool(EnabledItem));
  l->Add(F("VisitTypes=") + SearchOptIDs(VisitTypes));
  l->Add(F("TechCategories=") + SearchOptIDs(TechCategories));
  l->Add(F("ItemCategories=") + SearchOptIDs(ItemCategories));
  l->Add(F("CustomerTypes=") + SearchOptIDs(CustomerTypes));
  ref("Staff", Staff);
  l->Add(F("NamedType=") + SearchOptInt(NamedType));
  // Free text goes through SearchOptEscape, and LoadFromStrings must undo it for the same three
  // fields: Memo, Address and Mail.
  l->Add(F("Memo=") + SearchOptEscape(Memo));
  l->Add(F("Address=") + SearchOptEscape(Address));
  ref("Generation", Generation);
  ref("CustomerRank", CustomerRank);
  ref("ABCGeneration", ABCGeneration);
  l->Add(F("Mail=") + SearchOptEscape(Mail));
  l->Add(F("EnabledMail=") + SearchOptBool(EnabledMail));
  l->Add(F("NotInputMail=") + SearchOptBool(NotInputMail));
  l->Add(F("VisitDetailType=") + SearchOptInt(VisitDetailType));
  l->Add(F("TechMenus=") + SearchOptIDs(TechMenus));
  l->Add(F("ItemMenus=") + SearchOptIDs(ItemMenus));
  l->Add(F("SetMenus=") + SearchOptIDs(SetMenus));
  l->Add(F("MenuConnectType=") + SearchOptInt(MenuConnectType));
  l->Add(F("IsLost=") + SearchOptBool(IsLost));
  ref("VisitReason", VisitReason);
  l->Add(F("IsClaim=") + SearchOptBool(IsClaim));
  l->Add(F("HistoryType=") + SearchOptInt(HistoryType));
  // The parts follow the option's own keys because each opens a new section. A key of this class
  // added below this point would land in the last part's section and not be found on loading.
  BirthDayInfo.SaveToStrings(l);
  NextDayInfo.SaveToStrings(l);
  CustomerIDInfo.SaveToStrings(l);
  AgeInfo.SaveToStrings(l);
  VisitCountInfo.SaveToStrings(l);
  IntroduceInfo.SaveToStrings(l);
  return true;
}

// The result is true even without the main section. In that case s stays empty and the fields read
// from it take their fallbacks, as they do for single missing keys.
bool TCustomerSearchOption::LoadFromStrings(const TStringList* list) {
  TStringList s;
  bool found = false;
  SearchOptSection(list, F("TCustomerSearchOption"), s, found);
  StartDate = SearchOptReadDate(s, "StartDate", 0);
  EndDate = SearchOptReadDate(s, "EndDate", 0);
  EnabledDate = SearchOptReadBool(s, "EnabledDate", true);
  Sex = static_cast<uint8_t>(SearchOptReadInt(s, "Sex", 2));
  // A missing key means the current shop, while a written 0 is looked up as ID 0 and gives null
  // when no shop has that number. This is why SaveToStrings writes the 0 instead of leaving the
  // key out.
  Shop = static_cast<TShop*>(SearchOptReadRef(s, "Shop", ShopList, SearchOptCurrentShopID()));
  VisitedShop = static_cast<TShop*>(SearchOptReadRef(s, "VisitedShop", ShopList, 0));
  // "VisitedShop=0" is a search over visits at any shop; without the key it follows Shop.
  if (!VisitedShop && s.IndexOfName(F("VisitedShop")) < 0) VisitedShop = Shop;
  // A positive ID that is no longer in ShopList also follows Shop. With "VisitedShop=7", no shop 7
  // and Shop set to shop 3, the visits are searched at shop 3 and not at all shops.
  if (!VisitedShop && SearchOptReadInt(s, "VisitedShop", 0) > 0) VisitedShop = Shop;
  BloodType = static_cast<uint8_t>(SearchOptReadInt(s, "BloodType", 0));
  Area = SearchOptReadRef(s, "Area", AreaList);
  Job = SearchOptReadRef(s, "Job", JobList);
  Reason = SearchOptReadRef(s, "Reason", ReasonList);
  SearchOptReadList(s, "VisitTypes", VisitTypes, VisitTypeList, -1);
  EnabledTech = SearchOptReadBool(s, "EnabledTech", false);
  SearchOptReadList(s, "TechCategories", TechCategories, TechCategoryList, -1);
  EnabledItem = SearchOptReadBool(s, "EnabledItem", false);
  SearchOptReadList(s, "ItemCategories", ItemCategories, ItemCategoryList, -1);
  int pieces = 0;
  SearchOptReadList(s, "CustomerTypes", CustomerTypes, CustomerTypeList, -1, &pieces);
  // An empty or missing value selects all customer types. "99," with no type 99 counts as one
  // piece, so the list stays empty instead of widening to all.
  if (pieces == 0) SearchOptFillAll(CustomerTypes, CustomerTypeList, false);
  Staff = static_cast<TStaff*>(SearchOptReadRef(s, "Staff", AllStaffList));
  NamedType = static_cast<uint8_t>(SearchOptReadInt(s, "NamedType", 0));
  Memo = SearchOptUnescape(s.Values(F("Memo")));
  Address = SearchOptUnescape(s.Values(F("Address")));
  Mail = SearchOptUnescape(s.Values(F("Mail")));
  Generation = SearchOptReadRef(s, "Generation", GenerationList);
  CustomerRank = SearchOptReadRef(s, "CustomerRank", CustomerRankList);
  ABCGeneration = SearchOptReadRef(s, "ABCGeneration", ABCGenerationList);
  EnabledMail = SearchOptReadBool(s, "EnabledMail", false);
  NotInputMail = SearchOptReadBool(s, "NotInputMail", false);
  VisitDetailType = static_cast<uint8_t>(SearchOptReadInt(s, "VisitDetailType", 0));
  // For the three menu lists an unreadable piece is looked up as ID 0, where the lists above use
  // -1.
  SearchOptReadList(s, "TechMenus", TechMenus, AllTechMenuList, 0);
  SearchOptReadList(s, "ItemMenus", ItemMenus, ItemMenuList, 0);
  SearchOptReadList(s, "SetMenus", SetMenus, SetMenuList, 0);
  MenuConnectType = static_cast<uint8_t>(SearchOptReadInt(s, "MenuConnectType", 0));
  IsLost = SearchOptReadBool(s, "IsLost", false);
  VisitReason = SearchOptReadRef(s, "VisitReason", ReasonList);
  IsClaim = SearchOptReadBool(s, "IsClaim", false);
  HistoryType = static_cast<uint8_t>(SearchOptReadInt(s, "HistoryType", 0));
  // The parts get the whole text, not s, because they look for their own headers. Their results
  // are ignored: a part whose section is missing keeps the values it had before the load, so what
  // remains depends on the option's earlier state.
  BirthDayInfo.LoadFromStrings(list);
  NextDayInfo.LoadFromStrings(list);
  CustomerIDInfo.LoadFromStrings(list);
  AgeInfo.LoadFromStrings(list);
  VisitCountInfo.LoadFromStrings(list);
  IntroduceInfo.LoadFromStrings(list);
  return true;
}

// Packs three choices into a number from 1 to 8: base 1 for all visit types or 5 for a selection,
// plus 2 for techniques and 1 for items. A selection with techniques only gives 5 + 2 = 7. "All"
// is judged by count alone, so duplicates in VisitTypes would distort it; a missing master list
// counts as all.
int TCustomerSearchOption::GetVisitFilterKind() const {
  const bool all = !VisitTypeList || VisitTypes.Count() >= VisitTypeList->Count();
  const int base = all ? 1 : 5;
  return base + (EnabledTech ? 2 : 0) + (EnabledItem ? 1 : 0);
}

namespace {
// Bracketed form without a trailing comma, such as "(3,5)", unlike SearchOptIDs. An empty list
// gives "(-99)" so that the brackets are not empty, which an SQL IN list does not allow in the
// standard.
QString SearchOptIDText(const TNumberedList& list) {
  QStringList ids;
  for (const TNumberedObject* o : list) ids << QString::number(o->ID());
  return ids.isEmpty() ? F("(-99)") : u'(' + ids.join(u',') + u')';
}
}  // namespace

// An empty string means that no restriction on visit types is needed. The test must stay the same
// as in GetVisitFilterKind, or the kind and the text would disagree.
QString TCustomerSearchOption::GetVisitTypesText() const {
  if (!VisitTypeList || VisitTypes.Count() >= VisitTypeList->Count()) return QString();
  return SearchOptIDText(VisitTypes);
}

// Categories have no shortcut for a full list. Clear selects only the enabled ones, so even the
// default choice can be smaller than the master list and has to be spelled out.
QString TCustomerSearchOption::GetTechCategoriesText() const { return SearchOptIDText(TechCategories); }
QString TCustomerSearchOption::GetItemCategoriesText() const { return SearchOptIDText(ItemCategories); }
