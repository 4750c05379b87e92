// The statement of a customer search option.
#include "customers/search/VesmarSearch.h"

#include "core/model/ShopClasses.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextLiterals.h"

namespace {

// Gives the bare date text; every use in BuildSQL puts the single quotes round it.
QString SearchSqlDate(TDateTime d) { return FormatDateTime(F("mm/dd/yyyy"), d); }
QString SearchSqlNum(int v) { return QString::number(v); }

// Joins the IDs with commas, so IDs 3 and 7 give "3,7". An empty list gives an empty text, which
// would leave "IN ()", so the callers check Count() first.
QString SearchSqlIDs(const TNumberedList& list) {
  QStringList ids;
  for (const TNumberedObject* o : list) ids << QString::number(o->ID());
  return ids.join(u',');
}

}  // namespace

// Collects the conditions as separate texts in conds and joins them with AND at the end. An unset
// criterion adds nothing, so the order of the blocks affects only the text. The result is the
// option's own SQL member, which the next call overwrites.
TStringList* TCustomerSearchOption::BuildSQL() {
  // Emptied together with each rebuild, so that a word bound for an earlier statement does not
  // stay behind when its placeholder is gone.
  FSQLParams.clear();
  const QString s = SearchSqlDate(StartDate);
  const QString e = SearchSqlDate(EndDate);
  QStringList conds;

  // The prefix P on the history rows R.
  QString p = Shop ? F("R.CustomerShopID=") + SearchSqlNum(Shop->ID()) + F(" AND ") : F("(R.CustomerShopID>0) AND ");
  if (VisitedShop) p += F("R.ShopID=") + SearchSqlNum(VisitedShop->ID()) + F(" AND ");
  // Each piece of p ends in " AND ", so a further condition has to follow wherever p is used.
  // Reservations are filtered by Status here, slips by IsClaim.
  if (HistoryType == 1)
    p += F("R.Status=0 AND ");
  else
    p += IsClaim ? F("R.IsClaim=true AND ") : F("R.IsClaim=false AND ");

  // The type condition K and the staff condition S, on the visit-type rows V.
  QString k;
  // A claim search ignores the customer types. With all types chosen no condition is needed; with
  // none chosen the list becomes (-99), so that the IN list is not empty.
  if (IsClaim)
    k = F(" AND V.IsClaim=true");
  else if (CustomerTypeList && CustomerTypes.Count() < CustomerTypeList->Count())
    k = F(" AND V.CustomerTypeID IN (") + (CustomerTypes.Count() ? SearchSqlIDs(CustomerTypes) : F("-99")) + u')';
  QString st;
  // NamedType 0 asks for the staff member alone, 1 also for the same ID in NamedStaffID, 2 for an
  // empty NamedStaffID. Another value leaves st empty, and the staff member is then not filtered
  // at all.
  if (Staff) {
    const QString n = SearchSqlNum(Staff->ID());
    if (NamedType == 0)
      st = F(" AND V.StaffID=") + n;
    else if (NamedType == 1)
      st = F(" AND V.StaffID=") + n + F(" AND V.NamedStaffID=") + n;
    else if (NamedType == 2)
      st = F(" AND V.StaffID=") + n + F(" AND V.NamedStaffID IS NULL");
  }
  const int kind = GetVisitFilterKind();
  // Of the category and visit-type forms only kind 5 joins the V rows. The other forms need the
  // same conditions on the slip itself, hence these copies with the alias changed to R.
  QString kR = k, sR = st;
  kR.replace(F("V."), F("R."));
  sR.replace(F("V."), F("R."));

  // 1-4: the customer's own fields.
  if (Shop) conds << F("(C.ShopID=") + SearchSqlNum(Shop->ID()) + u')';
  // Each limit stands alone and 0 leaves its side open: StartID 100 with EndID 0 gives only
  // C.CustomerID>=100.
  if (CustomerIDInfo.Enabled) {
    if (CustomerIDInfo.StartID > 0) conds << F("( C.CustomerID>=") + SearchSqlNum(CustomerIDInfo.StartID) + u')';
    if (CustomerIDInfo.EndID > 0) conds << F("( C.CustomerID<=") + SearchSqlNum(CustomerIDInfo.EndID) + u')';
  }
  if (Sex < 2) conds << F("(C.Sexuality=") + SearchSqlNum(Sex) + u')';
  if (Area) conds << F("(C.AreaID=") + SearchSqlNum(Area->ID()) + u')';
  if (Job) conds << F("(C.JobID=") + SearchSqlNum(Job->ID()) + u')';
  if (Reason) conds << F("(C.ReasonID=") + SearchSqlNum(Reason->ID()) + u')';
  if (BloodType != 0) conds << F("(C.BloodType=") + SearchSqlNum(BloodType) + u')';

  // 5: birthday.
  switch (BirthDayInfo.SearchType) {
    case 1:
      conds << F("(C.BirthDay BETWEEN '") + SearchSqlDate(BirthDayInfo.StartDate) + F("' AND '") +
                   SearchSqlDate(BirthDayInfo.EndDate) + F("')");
      break;
    case 2:
      conds << F("(Extract(MONTH FROM C.BirthDay)=") + SearchSqlNum(BirthDayInfo.Month) + u')';
      break;
    case 3:
      // Month and day become one number, so the year plays no part. From 15 March to 10 April the
      // range is 315 to 410, and a birthday on 2 April counts as 402 and matches.
      conds << F("(Extract(MONTH FROM C.BirthDay)*100+EXTRACT(DAY FROM C.Birthday) BETWEEN ") +
                   SearchSqlNum(BirthDayInfo.GetStartMonthDay()) + F(" AND ") +
                   SearchSqlNum(BirthDayInfo.GetEndMonthDay()) + u')';
      break;
    default: break;
  }
  // The month and month-day searches do not look at the year, so dates of birth from 1801-01-01 to
  // 1900-01-15 are shut out here. Type 1 gives full dates and needs no such condition.
  if (BirthDayInfo.SearchType == 2 || BirthDayInfo.SearchType == 3)
    conds << F("( ( C.Birthday<'1/1/1801') OR ( C.Birthday > '1/15/1900' ) )");

  // 6: age.
  if (AgeInfo.SearchType == 1 && Generation) {
    conds << F("(C.GenerationID=") + SearchSqlNum(Generation->ID()) + u')';
  } else if (AgeInfo.SearchType == 2 || AgeInfo.SearchType == 3) {
    // Both kinds end as one range on C.BirthDay, filled in through the reference parameters; the
    // ages themselves are not written into the statement.
    TDateTime first = 0, last = 0;
    if (AgeInfo.SearchType == 2)
      AgeInfo.GetAgeBirthdayRange(first, last);
    else
      AgeInfo.GetSpecialBirthdayRange(first, last);
    conds << F("(C.BirthDay BETWEEN '") + SearchSqlDate(first) + F("' AND '") + SearchSqlDate(last) + F("')");
  }

  // 7, 9: the words typed by the staff are bound, never written into the text.
  // A "%" or "_" among them matches itself.
  auto pattern = [](const QString& text) { return QVariant(u'%' + TDbSession::LikeText(Trim(text)) + u'%'); };
  // Goes directly after each LIKE placeholder. The bound values have passed through LikeText, so a
  // LIKE without this suffix would not fit the way its value was escaped.
  const QString escape = TDbSession::LikeEscape();
  // A memo of blanks counts as not entered. The key in FSQLParams has to equal the placeholder's
  // name without its colon.
  if (!Trim(Memo).isEmpty()) {
    conds << F("(C.Memo LIKE :SEARCHMEMO") + escape + u')';
    FSQLParams.insert(F("SEARCHMEMO"), pattern(Memo));
  }
  if (!Trim(Address).isEmpty()) {
    // The two address fields are joined with a blank before comparing, so a phrase that runs from
    // one into the other is still found.
    conds << F("( C.Address1+\" \"+C.Address2 LIKE :SEARCHADDRESS") + escape + u')';
    FSQLParams.insert(F("SEARCHADDRESS"), pattern(Address));
  }
  // 8.
  if (CustomerRank) conds << F("(C.RankID=") + SearchSqlNum(CustomerRank->ID()) + u')';
  if (ABCGeneration) conds << F("(C.ABCGenerationID=") + SearchSqlNum(ABCGeneration->ID()) + u')';
  // NotInputMail goes before any text in Mail and wants both addresses empty. Without a text, one
  // filled address is enough; with one, the two are searched as a single joined text.
  if (EnabledMail) {
    if (NotInputMail) {
      conds << F("( (C.Email1 = '' ) AND ( C.Email2 = '' ) )");
    } else if (Trim(Mail).isEmpty()) {
      conds << F("( (C.Email1 <> '' ) OR ( C.Email2 <> '' ) )");
    } else {
      conds << F("( C.Email1 + \" \" + C.Email2 LIKE :SEARCHMAIL") + escape + u')';
      FSQLParams.insert(F("SEARCHMAIL"), pattern(Mail));
    }
  }

  // 10-14: the history.
  const QString dateR = F(" R.\"Date\" BETWEEN '") + s + F("' AND '") + e;
  // A reservation search takes this branch whatever EnabledDate says, and then none of the slip
  // criteria below apply, from the categories to the visit reason.
  if (HistoryType == 1) {
    // dateR stops before the closing quote of the end date. Whatever follows it has to begin with
    // that quote, as the tails of the slip forms do.
    conds << F("( C.CustomerKey IN (SELECT R.CustomerKey FROM \"Reserved.db\" R WHERE ") + p + dateR + F("'") +
                 F(") )");
  } else if (EnabledDate) {
    if (VisitDetailType == 0) {
      const QString ic = GetItemCategoriesText(), tc = GetTechCategoriesText(), vt = GetVisitTypesText();
      const QString head = F("( C.CustomerKey IN (SELECT R.CustomerKey FROM \"Slip_R.db\" R");
      // The category and visit-type texts have to bring their own parentheses, since none are
      // added after IN.
      const QString tail2 = F("' AND R.ShopID=I.ShopID AND R.SlipID=I.SlipID AND I.CategoryID IN ") + ic;
      const QString tail3 = F("' AND R.ShopID=T.ShopID AND R.SlipID=T.SlipID AND T.CategoryID IN ") + tc;
      const QString tail4 = tail3 + F(" AND R.ShopID=I.ShopID AND R.SlipID=I.SlipID AND I.CategoryID IN ") + ic;
      QString begin, tail;
      switch (kind) {
        case 1: begin = head + F(" WHERE "), tail = F("'"); break;
        case 2: begin = head + F(",\"Slip_I.db\" I WHERE "), tail = tail2; break;
        case 3: begin = head + F(",\"Slip_T.db\" T WHERE "), tail = tail3; break;
        case 4: begin = head + F(",\"Slip_T.db\" T,\"Slip_I.db\" I WHERE "), tail = tail4; break;
        case 5:
          begin = head + F(",\"Slip_V.db\" V WHERE ");
          tail = F("' AND R.ShopID=V.ShopID AND R.SlipID=V.SlipID AND V.VisitTypeID IN ") + vt;
          break;
        case 6: begin = head + F(",\"Slip_I.db\" I WHERE "), tail = tail2 + F(" AND I.VisitTypeID IN ") + vt; break;
        case 7: begin = head + F(",\"Slip_T.db\" T WHERE "), tail = tail3 + F(" AND T.VisitTypeID IN ") + vt; break;
        default:
          begin = head + F(",\"Slip_T.db\" T, \"Slip_I.db\" I WHERE ");
          tail = tail4 + F(" AND T.VisitTypeID IN ") + vt;
          break;
      }
      // Kind 5 is the one form here whose FROM names V, so it takes st and k as built; the others
      // would refer to an alias they do not have and take the R copies.
      conds << begin + p + dateR + tail + (kind == 5 ? st + k : sR + kR) + F(") )");
    } else if (VisitDetailType == 1) {
      const QString dateFirst = F(" WHERE R.\"Date\" BETWEEN '") + s + F("' AND '") + e + F("' AND ") + p;
      // Treatments and items become two separate conditions. A customer has to meet both when both
      // lists are filled, but different slips may do so.
      if (TechMenus.Count())
        conds << F("( C.CustomerKey IN (SELECT R.CustomerKey FROM \"Slip_R.db\" R, \"Slip_T.db\" T") + dateFirst +
                     F("R.ShopID=T.ShopID AND R.SlipID=T.SlipID AND T.TechID IN (") + SearchSqlIDs(TechMenus) +
                     F(") ") + sR + kR + F(" ) )");
      if (ItemMenus.Count())
        conds << F("( C.CustomerKey IN (SELECT R.CustomerKey FROM \"Slip_R.db\" R,\"Slip_I.db\" I") + dateFirst +
                     F("R.ShopID=I.ShopID AND R.SlipID=I.SlipID AND I.ItemID IN (") + SearchSqlIDs(ItemMenus) +
                     F(") ") + sR + kR + F(" ) )");
    } else if (SetMenus.Count()) {
      // The slip is matched by SlipID alone, so the inner query must also hold to the slip's shop.
      // With VisitedShop, p fixes the same shop on R; otherwise T is tied to the outer row.
      const QString ts =
          VisitedShop ? F("T.ShopID=") + SearchSqlNum(VisitedShop->ID()) + F(" AND ") : F("T.ShopID=R.ShopID AND ");
      conds << F("( C.CustomerKey IN (SELECT R.CustomerKey FROM \"Slip_R.db\" R WHERE R.\"Date\" BETWEEN '") + s +
                   F("' AND '") + e + F("' AND ") + p + F("R.SlipID IN") +
                   F("(SELECT T.SlipID FROM \"Slip_T.db\" T WHERE ") + ts + F("T.\"Date\" BETWEEN '") + s +
                   F("' AND '") + e + F("' AND T.SetMenuID IN (") + SearchSqlIDs(SetMenus) + F("))") + sR + kR +
                   F(") )");
    }
    // 12: the next-visit date; the slip and its visit-type rows are paired by shop and slip.
    if (NextDayInfo.Enabled)
      conds << F("( C.CustomerKey IN (SELECT R.CustomerKey FROM \"Slip_R.db\" R,\"Slip_V.db\" V WHERE ") + p +
                   F(" V.\"NextDate\" BETWEEN '") + SearchSqlDate(NextDayInfo.StartDate) + F("' AND '") +
                   SearchSqlDate(NextDayInfo.EndDate) + F("' AND R.ShopID=V.ShopID AND R.SlipID=V.SlipID ) )");
    // 13: rows without a customer never empty the NOT IN list.
    if (IsLost)
      conds << F("(C.CustomerKey NOT IN ( SELECT CAST(V_LOST.CustomerShopID AS VARCHAR(5))+'-'+"
                 "CAST(V_LOST.CustomerID AS VARCHAR(20)) FROM \"Slip_V.db\" V_LOST WHERE V_LOST.\"Date\" > '") +
                   e +
                   F("' AND V_LOST.IsClaim=false AND V_LOST.CustomerShopID IS NOT NULL AND "
                     "V_LOST.CustomerID IS NOT NULL) )");
    // 14.
    if (VisitReason) {
      QString q = Shop ? F("V.CustomerShopID=") + SearchSqlNum(Shop->ID()) : F("(V.CustomerShopID>0)");
      if (VisitedShop) q += F(" AND V.ShopID=") + SearchSqlNum(VisitedShop->ID());
      // Compares the reason stored on a slip within the dates, unlike Reason above, which is a
      // field of the customer.
      QString c = F("( C.CustomerKey IN (SELECT R_REASON.CustomerKey FROM \"Slip_R.db\" R_REASON WHERE ") + q +
                  F(" AND R_REASON.\"Date\" BETWEEN '") + s + F("' AND '") + e + F("' AND R_REASON.ReasonID=") +
                  SearchSqlNum(VisitReason->ID()) + F(") )");
      // q was written with the prefix V.; the whole text is renamed at once to the alias this
      // subquery uses.
      c.replace(F("V."), F("R_REASON."));
      conds << c;
    }
  }

  // 15: visit counts from the work table.
  if (VisitCountInfo.Enabled) {
    // The counts are read ready-made, so the work table must be built for this option before the
    // statement runs. A customer without a row in it cannot match, whichever comparison is chosen.
    QString c = Shop ? F("( C.CustomerKey IN ( SELECT P1.CustomerKey FROM \"~cust_ser_pre_01.db\" P1 WHERE P1.ShopID=") +
                           SearchSqlNum(Shop->ID()) + F(" AND P1.CNT")
                     : F("( C.CustomerKey IN ( SELECT P1.CustomerKey FROM \"~cust_ser_pre_01.db\" P1 WHERE P1.CNT");
    if (VisitCountInfo.CompareType == 0) c += F(">=");
    else if (VisitCountInfo.CompareType == 1) c += F("<=");
    else if (VisitCountInfo.CompareType == 2) c += u'=';
    conds << c + SearchSqlNum(VisitCountInfo.Count) + F(" ) )");
  }
  // 16: introductions.
  if (IntroduceInfo.Enabled) {
    // Introduced asks whether the customer was introduced, from the customer's own row. Otherwise
    // the number of introductions is compared, from the work table.
    if (IntroduceInfo.Introduced)
      conds << F("(C.IntroducedCustomerID>0)");
    else if (Shop)
      conds << F("( C.CustomerKey IN ( SELECT Intro.CustomerKey FROM \"~cust_intro.db\" Intro WHERE Intro.ShopID=") +
                   SearchSqlNum(Shop->ID()) + F(" AND Intro.IntroduceCount>=") +
                   SearchSqlNum(IntroduceInfo.IntroduceCount) + F(" ) )");
    else
      conds << F("( C.CustomerKey IN ( SELECT Intro.CustomerKey FROM \"~cust_intro.db\" Intro WHERE "
                 "Intro.IntroduceCount>=") +
                   SearchSqlNum(IntroduceInfo.IntroduceCount) + F(" ) )");
  }

  SQL.Clear();
  SQL.Add(F("SELECT C.* FROM \"Customer.db\" C"));
  // The condition on CustomerID is there in every case, so the others can simply be attached. Two
  // conditions make five lines: SELECT, WHERE, the first, AND, the second.
  SQL.Add(conds.isEmpty() ? F("WHERE C.CustomerID>0") : F("WHERE C.CustomerID>0 AND "));
  for (int i = 0; i < conds.size(); ++i) {
    if (i > 0) SQL.Add(F("AND"));
    SQL.Add(conds[i]);
  }
  return &SQL;
}
