/*
 * Holds one customer's data together with the names, birthday texts, notices and profile derived
 * from it, and the lists that search and combine customers. Records such as the shop, job or rank
 * are plain pointers shared with their lists, while the customer's own lists are made on first
 * access. The notice builders read the settings at each call and add to NextMemos under a key that
 * prevents repeats. A birthday has three states that many methods tell apart: full date, hidden
 * year (stored as 1800) and none. The unit also keeps the shop customer, the extracted customers
 * and the highest noted customer number as global state.
 */
#include "core/model/CustomerClasses.h"

#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QStringList>

namespace {

// The settings this unit reads, with their defaults while no settings object exists.
struct TCustomerSettings {
  bool Birthday = true;
  bool NearlyBirthday = true;
  bool ComingOfAge = true;
  bool MailInput = false;
  bool NoMail = false;
  bool NoAddress = false;
  bool NoTel = false;
  int BirthdaySpanDays = 14;
  int DefaultSexuality = 1;
  int NewCustomerIDMethod = 0;
  int InvalidCheckValue = 1000;
};

// Reads a fresh copy at each call, so changed settings take effect with the next notice or check.
// The defaults make it usable before Environment exists.
TCustomerSettings CustomerSettings() {
  TCustomerSettings s;
  if (!Environment) return s;
  const TNextMemoEnv& m = Environment->NextMemo;
  s.Birthday = m.Enabled_Birthday;
  s.NearlyBirthday = m.Enabled_NearlyBirthday;
  s.ComingOfAge = m.Enabled_ComingOfAgeCeremony;
  s.MailInput = m.Enabled_MailInput;
  s.NoMail = m.Enabled_NoMail;
  s.NoAddress = m.Enabled_NoAddress;
  s.NoTel = m.Enabled_NoTel;
  s.BirthdaySpanDays = Environment->SlipCustomerInfo.BirthdaySpanDays;
  s.DefaultSexuality = Environment->Customer.DefaultSexuality;
  s.NewCustomerIDMethod = Environment->Customer.NewCustomerIDMethod;
  s.InvalidCheckValue = Environment->Customer.InvalidCheckValue;
  return s;
}

// Shared by NoteMaxCustomerID, which can raise it, and SetNotedMaxCustomerID, which stores
// whatever it is given, so the latter can also lower it.
int NotedMaxCustomerID = 0;

}  // namespace

// ---- creation and copy ---------------------------------------------------------------------

TCustomer::~TCustomer() = default;

void TCustomer::Create() {
  THasAddressObject::Create();
  KanaFirstName.clear();
  KanaFamilyName.clear();
  FamilyName.clear();
  FirstName.clear();
  Sexuality = 0;
  Birthday = NoBirthday;
  Area = nullptr;
  Job = nullptr;
  BloodType = 0;
  Married = false;
  Memo.clear();
  Shop = CurrentShop;
  // The type list may be missing or empty, in particular when the global shop customer is created
  // at program start; the customer then has no type.
  CustomerType = CustomerTypeList && CustomerTypeList->Count() > 0 ? CustomerTypeList->GetItem(0) : nullptr;
  LastDate = 0;
  Reason = nullptr;
  IntroducedType = 0;
  IntroducedStaff = nullptr;
  IntroducedCustomer = nullptr;
  // Resetting destroys the list, as with the other list members below. Pointers obtained earlier
  // from the accessors are invalid after Create; the next access makes a new, empty list.
  FIntroducedCustomers.reset();
  HairStyle = PermaStyle = ColorStyle = nullptr;
  LastShop = nullptr;
  LastVisitStaff = nullptr;
  Generation = nullptr;
  BirthYear = 0;
  IntroducedRelationID = 0;
  DisabledLetterDM = false;
  DisabledEmailDM = false;
  Staff = nullptr;
  DefaultPhotoID = FrontPhotoID = BackPhotoID = SidePhotoID = -1;
  Rank = nullptr;
  ABCGeneration = nullptr;
  FRegularTechs.reset();
  AvgCycle = 0;
  FNextMemos.reset();
  FDeadMailAddresses.reset();
  FMenus.reset();
  FLastStaffs.reset();
  CountCategory = nullptr;
  SalesCategory = nullptr;
  FExtraValues.reset();
}

// Calling this makes the list even though the method is const. Code that merely wants to know
// whether there is one tests the member itself, as Assign and GetDescription do; the other list
// accessors work the same way.
TCustomerList* TCustomer::IntroducedCustomers() const {
  if (!FIntroducedCustomers) FIntroducedCustomers = std::make_unique<TCustomerList>(true);
  return FIntroducedCustomers.get();
}

TNumberedList* TCustomer::RegularTechs() const {
  if (!FRegularTechs) FRegularTechs = std::make_unique<TNumberedList>(false);
  return FRegularTechs.get();
}

TCustomerNextMemoList* TCustomer::NextMemos() const {
  if (!FNextMemos) FNextMemos = std::make_unique<TCustomerNextMemoList>(true);
  return FNextMemos.get();
}

TDeadMailAddressList* TCustomer::DeadMailAddresses() const {
  if (!FDeadMailAddresses) FDeadMailAddresses = std::make_unique<TDeadMailAddressList>(true);
  return FDeadMailAddresses.get();
}

TVesmarMenuList* TCustomer::Menus() const {
  if (!FMenus) FMenus = std::make_unique<TVesmarMenuList>(false);
  return FMenus.get();
}

TStringList* TCustomer::LastStaffs() const {
  if (!FLastStaffs) FLastStaffs = std::make_unique<TStringList>();
  return FLastStaffs.get();
}

TStringList* TCustomer::ExtraValues() const {
  if (!FExtraValues) FExtraValues = std::make_unique<TStringList>();
  return FExtraValues.get();
}

void TCustomer::Assign(const TNumberedObject* source) {
  // Self-assignment is kept out because the lists below would be filled from themselves. The
  // introduced customers and the menus are not copied; this customer keeps its own.
  if (auto* s = dynamic_cast<const TCustomer*>(source); s && s != this) {
    KanaFirstName = s->KanaFirstName;
    KanaFamilyName = s->KanaFamilyName;
    FamilyName = s->FamilyName;
    FirstName = s->FirstName;
    Sexuality = s->Sexuality;
    Birthday = s->Birthday;
    // From here on the linked records are copied as pointers, so both customers refer to the same
    // area, job, shop and so on.
    Area = s->Area;
    Job = s->Job;
    BloodType = s->BloodType;
    Married = s->Married;
    Memo = s->Memo;
    ListValue = s->ListValue;
    Shop = s->Shop;
    CustomerType = s->CustomerType;
    LastDate = s->LastDate;
    Reason = s->Reason;
    IntroducedType = s->IntroducedType;
    IntroducedStaff = s->IntroducedStaff;
    IntroducedCustomer = s->IntroducedCustomer;
    HairStyle = s->HairStyle;
    PermaStyle = s->PermaStyle;
    ColorStyle = s->ColorStyle;
    LastShop = s->LastShop;
    LastVisitStaff = s->LastVisitStaff;
    Generation = s->Generation;
    BirthYear = s->BirthYear;
    IntroducedRelationID = s->IntroducedRelationID;
    DisabledLetterDM = s->DisabledLetterDM;
    DisabledEmailDM = s->DisabledEmailDM;
    Staff = s->Staff;
    DefaultPhotoID = s->DefaultPhotoID;
    FrontPhotoID = s->FrontPhotoID;
    BackPhotoID = s->BackPhotoID;
    SidePhotoID = s->SidePhotoID;
    Rank = s->Rank;
    ABCGeneration = s->ABCGeneration;
    // A list neither customer has made stays unmade.
    if (FRegularTechs || s->FRegularTechs) RegularTechs()->AssignRefs(s->FRegularTechs.get());
    AvgCycle = s->AvgCycle;
    if (FNextMemos || s->FNextMemos) NextMemos()->AssignItems(s->FNextMemos.get());
    if (FDeadMailAddresses || s->FDeadMailAddresses) DeadMailAddresses()->AssignItems(s->FDeadMailAddresses.get());
    if (FLastStaffs || s->FLastStaffs) LastStaffs()->SetText(s->FLastStaffs ? s->FLastStaffs->Text() : QString());
    CountCategory = s->CountCategory;
    SalesCategory = s->SalesCategory;
    if (FExtraValues || s->FExtraValues) ExtraValues()->SetText(s->FExtraValues ? s->FExtraValues->Text() : QString());
  }
  // Runs for any source: one that is not a customer but has an address still hands over its
  // address and base fields.
  THasAddressObject::Assign(source);
}

// ---- names -----------------------------------------------------------------------------------

QString TCustomer::GetFullName() const { return FamilyName + u' ' + FirstName; }

void TCustomer::SetFullName(const QString& text) {
  // The blank is the separator GetFullName writes between the two names, so both methods have to
  // use the same one.
  SplitString(text, QStringLiteral(" "), FamilyName, FirstName);
}

QString TCustomer::GetKanaName() const { return KanaFamilyName + u' ' + KanaFirstName; }

void TCustomer::SetKanaName(const QString& text) {
  SplitString(text, QStringLiteral(" "), KanaFamilyName, KanaFirstName);
}

QString TCustomer::GetDisplayName(int flags, const QString& prefix, const QString& suffix) const {
  // Both script flags are tested because dnAuto alone decides nothing: the automatic choice
  // applies whenever neither script is asked for, and it falls to kana when the kanji name is
  // blank. With both flags set, kanji wins; with both part flags set, the family name wins.
  if (!(flags & dnKanji) && !(flags & dnKana)) {
    // Automatic choice: the kanji name unless it is blank.
    const bool kanji = !Trim(GetFullName()).isEmpty();
    flags = (flags & ~dnAuto) | (kanji ? dnKanji : dnKana);
  }
  QString name;
  if (flags & dnKanji) {
    name = (flags & dnFamilyOnly) ? FamilyName : (flags & dnFirstOnly) ? FirstName : GetFullName();
  } else {
    name = (flags & dnFamilyOnly) ? KanaFamilyName : (flags & dnFirstOnly) ? KanaFirstName : GetKanaName();
  }
  return prefix + name + suffix;
}

QString TCustomer::GetCustomerKey() const {
  // Shop 3 and number 12 give "3-12"; without a shop the key is "-12". Customer numbers can repeat
  // between shops, so lists are compared by this key.
  return (Shop ? IntToStr(Shop->ID()) : QString()) + u'-' + IntToStr(ID());
}

bool TCustomer::IsSameCustomer(const TCustomer* other) const {
  if (!other) return false;
  // The shops count only when both are known. A customer without a shop therefore equals any
  // customer with the same number, which is looser than comparing keys, where "-12" and "3-12"
  // differ.
  if (Shop && other->Shop) return Shop->ID() == other->Shop->ID() && ID() == other->ID();
  return ID() == other->ID();
}

QString TCustomer::GetSexName() const { return ::GetSexName(Sexuality); }

QString TCustomer::GetCaption() const {
  // The key is padded on the left to 12 characters, so the names line up when captions stand below
  // each other.
  return Format(QStringLiteral("%12s"), {GetCustomerKey()}) + u' ' + GetFullName() + QStringLiteral("（") +
         GetKanaName() + QStringLiteral("） 様");
}

// ---- birthday and age ------------------------------------------------------------------------

bool TCustomer::HasBirthday() const { return Birthday > NoBirthday || YearOf(Birthday) == UnknownBirthYear; }

// The leading :: selects the free function; without it the member of the same name would be found
// first.
int TCustomer::GetAge() const { return ::GetAge(Birthday); }

QString TCustomer::GetAnimalSign() const { return GetAge() >= 0 ? GetZodiacSign(Birthday) : QString(); }

QString TCustomer::GetStarSign() const { return ::GetStarSign(Birthday); }

QString TCustomer::GetAgeText(int flags) const {
  QString text;
  auto add = [&text](const QString& part) { text = text.isEmpty() ? part : text + u' ' + part; };
  // The flags add up: 1 age, 2 animal sign, 4 star sign, in this order with a blank between. A
  // negative age means unknown and is shown as "？歳".
  if (flags & 1) {
    const int age = GetAge();
    add(age < 0 ? QStringLiteral("？歳") : IntToStr(age) + QStringLiteral("歳"));
  }
  if (flags & 2) add(GetAnimalSign());
  if (flags & 4) add(GetStarSign());
  return text;
}

void TCustomer::SetBirthday(TDateTime date) {
  Birthday = date;
  // A hidden-year date lies before NoBirthday, so it does not overwrite the remembered BirthYear
  // with 1800. For such a date, and for "no birthday", Generation also stays as it was.
  if (date > NoBirthday) {
    BirthYear = YearOf(date);
    UpdateGeneration(::Date());
  }
}

// Hiding turns 1985-05-03 into 1800-05-03 and remembers 1985 in BirthYear; showing the year again
// puts 1985 back. Neither direction works out Generation anew; UpdateGeneration does that.
void TCustomer::SetBirthYearUnknown(bool unknown) {
  int y, m, d;
  if (unknown) {
    // Only a birthday with its year: "no birthday" (16) must not turn into 15 January, and a
    // year already hidden must not overwrite the remembered one with 1800.
    if (Birthday <= NoBirthday) return;
    DecodeDate(Birthday, y, m, d);
    // 1800 is a common year, so 29 February raises here. Encoding before the two assignments
    // leaves the customer unchanged in that case.
    const TDateTime hidden = EncodeDate(UnknownBirthYear, m, d);
    BirthYear = y;
    Birthday = hidden;
    return;
  }
  // After Create the remembered year is 0; a birthday entered without a year, such as 1800-05-03,
  // then becomes 1900-05-03.
  if (BirthYear < 1900) BirthYear = 1900;
  // Without a birthday there is no month and day to restore: "no birthday" stays none.
  if (!HasBirthday()) return;
  DecodeDate(Birthday, y, m, d);
  Birthday = EncodeDate(BirthYear, m, d);  // 29 February in a common year raises here
}

QString TCustomer::GetBirthdayText(const QString& emptyText) const {
  if (Birthday > NoBirthday) return FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), Birthday);
  if (YearOf(Birthday) == UnknownBirthYear)
    return FormatDateTime(QStringLiteral("mm\"月\"dd\"日\""), Birthday);
  // The word "null" is a marker that asks for the standard text; any other emptyText is returned
  // as given, even when empty.
  return emptyText == QStringLiteral("null") ? QStringLiteral("(未入力)") : emptyText;
}

void TCustomer::UpdateGeneration(TDateTime date) {
  // Without a birth year or a generation list no age group can be looked up. Otherwise the age is
  // taken on the given date, not today.
  if (HasNoBirthYear() || !GenerationList) {
    Generation = UnknownGeneration;
    return;
  }
  Generation = GenerationList->FindByAge(::GetAge(Birthday, date));
}

// ---- notices ---------------------------------------------------------------------------------

void TCustomer::AddNextMemoNotice(const QString& key, const QString& text) {
  // The key makes the call repeatable: a customer who already has a notice with this key gets no
  // second one, and the existing text is kept.
  if (NextMemos()->FindByKey(key)) return;
  auto memo = TCustomerNextMemo::New();
  memo->SpecialKey = key;
  memo->Caption = text;
  memo->ImageIndex = 23;
  NextMemos()->Add(memo.release());
}

// Returns true only when a birthday notice was added; the coming-of-age notice does not affect the
// result.
bool TCustomer::BuildBirthdayNotices(TDateTime date) {
  const TCustomerSettings s = CustomerSettings();
  bool added = false;
  int y, m, d;
  DecodeDate(date, y, m, d);
  if (s.Birthday) {
    // The key is made from the year of the given date, so a notice kept from another year does not
    // stand in the way.
    const QString key = MakeBirthdayMemoKey(y);
    if (!NextMemos()->FindByKey(key) && HasBirthday()) {
      int by, bm, bd;
      DecodeDate(Birthday, by, bm, bd);
      // Month and day compared in the leap year 2000, so 29 February has its place.
      const TDateTime b = EncodeDate(2000, bm, bd);
      const TDateTime v = EncodeDate(2000, m, d);
      const TDateTime lo = b - s.BirthdaySpanDays;
      const TDateTime hi = b + s.BirthdaySpanDays;
      QString text;
      // The order matters because the cases overlap: the birthday itself also lies inside the span
      // and in the month. With a span of 14 days and a birthday on 3 May, 25 April gives the
      // "near" text and 20 May the "this month" text.
      if (bm == m && bd == d) {
        text = QStringLiteral("誕生日です(%1月%2日)").arg(bm).arg(bd);
      } else if (s.NearlyBirthday && CompareDate(lo, v) <= 0 && CompareDate(v, hi) <= 0) {
        text = QStringLiteral("誕生日(%1月%2日)が近いです").arg(bm).arg(bd);
      } else if (bm == m) {
        text = QStringLiteral("今月が誕生日(%1日)です").arg(bd);
      }
      if (!text.isEmpty()) {
        AddNextMemoNotice(key, text);
        added = true;
      }
    }
  }
  if (s.ComingOfAge) {
    const QString key = MakeComingOfAgeMemoKey();
    if (!NextMemos()->FindByKey(key) && IsComingOfAgeCandidate(Birthday)) {
      auto memo = TCustomerNextMemo::New();
      memo->SpecialKey = key;
      memo->Caption = QStringLiteral("今度成人式です");
      memo->ImageIndex = 26;
      NextMemos()->Add(memo.release());
    }
  }
  return added;
}

namespace {
// Makes no test for an existing key; the callers look it up first. release() gives up the local
// ownership, so the list is then the one holder of the memo.
void AddMemo(TCustomerNextMemoList* memos, const QString& key, const QString& text, int imageIndex) {
  auto memo = TCustomerNextMemo::New();
  memo->SpecialKey = key;
  memo->Caption = text;
  memo->ImageIndex = imageIndex;
  memos->Add(memo.release());
}
}  // namespace

void TCustomer::BuildMailNotices() {
  const TCustomerSettings s = CustomerSettings();
  const bool hasMail = !Address()->GetEmail().isEmpty();
  // The two notices exclude each other by setting: with MailInput on, a missing mail address is
  // not reported even if NoMail is on too. Notices are added here but never removed, so one made
  // before the address changed stays.
  if (s.MailInput) {
    const QString key = MakeMailInputMemoKey(1);
    if (!NextMemos()->FindByKey(key) && hasMail)
      AddMemo(NextMemos(), key, QStringLiteral("メールアドレス入力済みです"), 36);
  } else if (s.NoMail) {
    const QString key = MakeMailInputMemoKey(0);
    if (!NextMemos()->FindByKey(key) && !hasMail)
      AddMemo(NextMemos(), key, QStringLiteral("メールアドレスが未入力です"), 37);
  }
}

void TCustomer::BuildContactNotices() {
  const TCustomerSettings s = CustomerSettings();
  if (s.NoAddress) {
    const QString key = MakeNoAddressMemoKey();
    // GetFullAddress returns a blank even when both lines are empty; without Trim the address
    // would never count as missing.
    if (!NextMemos()->FindByKey(key) && Trim(Address()->GetFullAddress()).isEmpty())
      AddMemo(NextMemos(), key, QStringLiteral("住所が未入力です"), 38);
  }
  if (s.NoTel) {
    const QString key = MakeNoTelMemoKey();
    if (!NextMemos()->FindByKey(key) && Trim(Address()->GetTel()).isEmpty())
      AddMemo(NextMemos(), key, QStringLiteral("電話番号が未入力です"), 39);
  }
}

// ---- profile ---------------------------------------------------------------------------------

QString TCustomer::GetDescription() const {
  TStringList lines;
  if (Rank) lines.Add(QStringLiteral("■ランク：") + Rank->GetCaption());
  if (HasBirthday()) {
    const int age = GetAge();
    // An age of 0 or an unknown age prints no age line and, further down, no animal sign, while
    // the birthday and the star sign are still shown.
    if (age > 0) lines.Add(QStringLiteral("■現在 ") + IntToStr(age) + QStringLiteral(" 才"));
    const int month = MonthOf(Birthday);
    const TDateTime today = ::Date();
    QString note;
    // IncMonth carries over the end of the year, so in December a January birthday is announced as
    // next month's; adding 1 to the month number would miss it.
    if (MonthOf(today) == month)
      note = QStringLiteral("今月が誕生日です");
    else if (MonthOf(IncMonth(today, 1)) == month)
      note = QStringLiteral("来月が誕生日です");
    lines.Add(QStringLiteral("■誕生日：") + FormatDateTime(QStringLiteral("mm\"月\"dd\"日\""), Birthday));
    if (!note.isEmpty()) lines.Add(QStringLiteral("　") + note);
    if (age > 0) lines.Add(u'■' + GetZodiacSignKana(Birthday) + u'年');
    lines.Add(u'■' + GetStarSign());
  }
  if (BloodType != 0)
    lines.Add(QStringLiteral("■血液型 ") + GetBloodTypeName(BloodType, QStringLiteral("型")));
  if (Job) lines.Add(u'■' + Job->GetCaption());
  if (Reason) lines.Add(u'■' + Reason->GetCaption());
  QString intro;
  // The type decides which pointer counts, and the pointer must be set as well; a type without its
  // record gives no introduction line.
  if (IntroducedType == 1 && IntroducedStaff)
    intro = IntroducedStaff->GetFullName() + QStringLiteral("の紹介");
  else if (IntroducedType == 2 && IntroducedCustomer)
    intro = FormatFloat(QStringLiteral("0"), static_cast<double>(IntroducedCustomer->ID())) + u' ' +
            IntroducedCustomer->GetFullName() + QStringLiteral("様のご紹介");
  if (!intro.isEmpty()) lines.Add(u'■' + intro);
  // Tests the member rather than calling IntroducedCustomers(), which would make an empty list
  // just for printing.
  if (FIntroducedCustomers)
    for (TCustomer* introduced : *FIntroducedCustomers)
      lines.Add(u'■' + introduced->GetCaption() + QStringLiteral("様を紹介"));
  return lines.Text();
}

// ---- lists -----------------------------------------------------------------------------------

TCustomer* TCustomerList::FindByKey(const QString& key) const {
  for (TCustomer* customer : *this)
    if (SameText(customer->GetCustomerKey(), key)) return customer;
  return nullptr;
}

bool TCustomerList::ContainsCustomer(const TCustomer* customer) const {
  for (TCustomer* c : *this)
    if (c->IsSameCustomer(customer)) return true;
  return false;
}

TCustomer* TCustomerList::ExtractCustomer(TCustomer* customer) {
  if (!customer || IndexOf(customer) < 0) return nullptr;
  Extract(customer);
  // The extracted customer is passed on to the global list so that it still has a holder. The test
  // against this keeps that list from taking back what was just extracted from it, and the null
  // test covers the time outside the global's life.
  if (ExtractedCustomers && ExtractedCustomers != this) ExtractedCustomers->AddItem(customer, false);
  return customer;
}

// Fills this list from two others by customer key. With A = 1, 2, 3 and B = 2, 3, 4, operation 0
// gives 2, 3 (in both), 1 gives 1, 2, 3, 4 (in either), 2 gives 1 (A without B) and 3 gives 4 (B
// without A). Another operation leaves the contents of A. A nil list counts as empty.
int TCustomerList::CombineLists(const TNumberedList* listA, const TNumberedList* listB, int operation) {
  // The Clear that follows would empty a source that is also the result, so this is refused before
  // anything is changed.
  if (listA == this || listB == this)
    throw EArgumentError(QStringLiteral("CombineLists: 結果のリストを元のリストにはできません"));
  Clear();
  auto keyOf = [](const TNumberedObject* item) {
    auto* c = dynamic_cast<const TCustomer*>(item);
    return c ? c->GetCustomerKey() : IntToStr(item->ID());
  };
  auto inList = [&keyOf](const TNumberedList* list, const QString& key) {
    if (!list) return false;
    for (TNumberedObject* item : *list)
      if (keyOf(item) == key) return true;
    return false;
  };
  const TNumberedList* seed = operation == 3 ? listB : listA;
  if (seed)
    for (TNumberedObject* item : *seed) AddItem(item, OwnsObjects());
  switch (operation) {
    case 0:
      // Runs backwards because Delete moves the later items down; going forwards would skip the
      // item after each deleted one.
      for (int i = Count() - 1; i >= 0; --i)
        if (!inList(listB, keyOf(GetItem(i)))) Delete(i);
      break;
    case 1:
      // Looks in the growing result rather than in A, so a customer that stands twice in B is
      // still added once.
      if (listB)
        for (TNumberedObject* item : *listB)
          if (!inList(this, keyOf(item))) AddItem(item, OwnsObjects());
      break;
    case 2:
      for (int i = Count() - 1; i >= 0; --i)
        if (inList(listB, keyOf(GetItem(i)))) Delete(i);
      break;
    case 3:
      for (int i = Count() - 1; i >= 0; --i)
        if (inList(listA, keyOf(GetItem(i)))) Delete(i);
      break;
    default:
      break;
  }
  return Count();
}

// ---- unit state ------------------------------------------------------------------------------

TCustomer* ShopCustomer = nullptr;
TCustomerList* ExtractedCustomers = nullptr;

namespace {
// Ties the two globals to the run of the program. They are null until this object is constructed,
// so start-up code of other units must not count on them.
struct TCustomerGlobals {
  // The master lists of other units may not exist yet when this runs; Create copes.
  TCustomerGlobals() {
    ExtractedCustomers = new TCustomerList(true);
    ShopCustomer = TCustomer::New().release();
  }
  ~TCustomerGlobals() {
    // Takes down in the reverse order of creation, and the nulls let later code such as
    // ExtractCustomer see that the list is gone.
    delete ShopCustomer;
    ShopCustomer = nullptr;
    delete ExtractedCustomers;
    ExtractedCustomers = nullptr;
  }
};
TCustomerGlobals gCustomerGlobals;
}  // namespace

// Needs the global ShopCustomer to exist; the pointer is not tested. The customer is created at
// program start, possibly before the settings and CurrentShop are there, so this has to run once
// they are loaded and again when they change.
void InitShopCustomer() {
  TCustomer* c = ShopCustomer;
  c->FamilyName = QStringLiteral("店舗客");
  c->FirstName = QStringLiteral("（フリー）");
  c->KanaFamilyName = QStringLiteral("てんぽきゃく");
  c->KanaFirstName.clear();
  c->Sexuality = static_cast<uint8_t>(CustomerSettings().DefaultSexuality);
  c->Birthday = TCustomer::NoBirthday;
  c->Area = nullptr;
  c->Job = nullptr;
  c->BloodType = 0;
  c->Married = false;
  c->IntroducedType = 0;
  c->IntroducedStaff = nullptr;
  c->IntroducedCustomer = nullptr;
  c->Memo = QStringLiteral("店舗客のデータ。\r\nカルテを作成しないようなお客様に使用してください。");
  c->Shop = CurrentShop;
  c->LastDate = Now();
  c->Rank = nullptr;
  c->ABCGeneration = nullptr;
  c->RegularTechs()->Clear();
}

int NoteMaxCustomerID(int id) {
  // A smaller or equal id changes nothing and just returns the current maximum.
  if (id > NotedMaxCustomerID) NotedMaxCustomerID = id;
  return NotedMaxCustomerID;
}

void SetNotedMaxCustomerID(int id) { NotedMaxCustomerID = id; }

bool IsPlausibleCustomerID(int id) {
  const TCustomerSettings s = CustomerSettings();
  // The check works only with numbering method 0 and a check value of at least 1; otherwise any id
  // passes, negative ones included.
  if (s.NewCustomerIDMethod != 0 || s.InvalidCheckValue < 1) return true;
  if (id < 0) return false;
  // With 5000 as the noted maximum and a check value of 1000, 5999 passes and 6000 does not. The
  // 64-bit sum cannot overflow near the top of the int range.
  return static_cast<int64_t>(id) < static_cast<int64_t>(NotedMaxCustomerID) + s.InvalidCheckValue;
}

bool IsComingOfAgeCandidate(TDateTime birthday) {
  // Also turns away birthdays with a hidden year, since those are stored in 1800.
  if (birthday <= TCustomer::NoBirthday) return false;
  const int y = YearOf(::Date());
  // Both ends are included. During 2024 the birthdays from 2004-04-02 to 2005-04-01 qualify,
  // whatever the day in 2024 is.
  return CompareDate(EncodeDate(y - 20, 4, 2), birthday) <= 0 &&
         CompareDate(birthday, EncodeDate(y - 19, 4, 1)) <= 0;
}
