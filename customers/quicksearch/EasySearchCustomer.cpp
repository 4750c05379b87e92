/*
 * Turns a typed search word into SQL lines and bound parameters for the customer table. The
 * automatic path normalizes the word, classifies it as number, name, reading or telephone and
 * builds the condition for that kind. The other path takes target, method and sex from the caller
 * and skips the classification. Both return a TEasySearchStatement and run nothing themselves.
 */
#include "customers/quicksearch/EasySearchCustomer.h"

#include "core/support/XvUtils.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextLiterals.h"

QString NormalizeNumberText(const QString& text) {
  QString s = text;
  for (QChar& c : s)
    if (c >= QChar(0xFF10) && c <= QChar(0xFF19)) c = QChar(u'0' + (c.unicode() - 0xFF10));
  s.replace(U("ー"), QStringLiteral("-"));
  s.replace(U("－"), QStringLiteral("-"));
  return s;
}

bool IsDigitText(const QString& text) {
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The tests run from narrow to wide: "1234" is a customer number, "0901" and "3-12" are telephone
// parts, and what is left is a reading or a name. The word is changed in place because the caller
// builds its condition from the normalized form.
int ClassifySearchWord(QString& word) {
  word = NormalizeNumberText(word);
  bool ok = false;
  const qlonglong number = word.trimmed().toLongLong(&ok);
  // toLongLong also accepts a sign, so "+5" would pass as a number without the digit test. A
  // leading zero marks a telephone number.
  if (ok && number > 0 && !word.startsWith(u'0') && IsDigitText(word.trimmed())) return swCustomerID;
  if (Trim(word).isEmpty()) return swNone;
  if (word.contains(u'-') || word.startsWith(u'0')) {
    if (IsDigitText(QString(word).remove(u'-'))) return swTel;
  }
  return IsHiraganaText(word) ? swKana : swName;  // the full-width space counts as hiragana
}

TEasySearchStatement MakeEasySearchStatement(const QString& typed, int shopID) {
  TEasySearchStatement st;
  QString word = typed;
  st.Kind = ClassifySearchWord(word);
  if (st.Kind == swNone) return st;
  QString where = shopID > 0 ? QStringLiteral("C.ShopID=%1 AND ").arg(shopID) : QString();
  auto nameCondition = [&](const char* familyField, const char* givenField, const QString& family,
                           const QString& given) {
    // What the staff typed matches as it stands: a "%" or "_" in it is no wildcard.
    const QString escape = TDbSession::LikeEscape();
    // The "%" is added after LikeText has treated the typed part, so it stays a wildcard and the
    // match is on the beginning of the field.
    st.Params.insert(QStringLiteral("NAME1"), TDbSession::LikeText(family) + u'%');
    if (!given.isEmpty()) {
      st.Params.insert(QStringLiteral("NAME2"), TDbSession::LikeText(given) + u'%');
      return QStringLiteral(" C.%1 LIKE :NAME1%3 AND C.%2 LIKE :NAME2%3").arg(F(familyField), F(givenField), escape);
    }
    // Without a given name the word is compared with both fields joined, so "山田花" finds 山田 + 花子,
    // which a test of the family name alone would miss.
    return QStringLiteral(" C.%1+C.%2 LIKE :NAME1%3").arg(F(familyField), F(givenField), escape);
  };
  switch (st.Kind) {
    case swCustomerID:
      where += QStringLiteral(" C.CustomerID=%1").arg(word.trimmed().toLongLong());
      break;
    case swName: {
      QString family, given;
      SplitName(word, family, given, false);
      where += nameCondition("FamilyName", "FirstName", family, given);
      break;
    }
    case swKana: {
      QString family, given;
      SplitKanaName(word, family, given, false);
      where += nameCondition("KanaFamilyName", "KanaFirstName", family, given);
      break;
    }
    case swTel: {
      // For "090-1234" TEL1 is "090-1234" and TEL2 is "0901234", so numbers stored with or without
      // hyphens are both found.
      const QString digits = QString(word).remove(u'-');
      // The word holds digits and hyphens only, so it occurs in "Tel1 Tel2" exactly when it
      // occurs in one of the two: each column is searched on its own with instr, which
      // finds the same rows as a LIKE '%word%' over the joined text at half the cost.
      st.Params.insert(QStringLiteral("TEL1"), word);
      st.Params.insert(QStringLiteral("TEL2"), digits);
      where += QStringLiteral(
          " (instr(C.Tel1, :TEL1)>0 OR instr(C.Tel2, :TEL1)>0 OR instr(C.Tel1, :TEL2)>0 OR instr(C.Tel2, "
          ":TEL2)>0 OR "
          "instr(C.Tel1ID, :TEL2)>0 OR instr(C.Tel2ID, :TEL2)>0)");
      break;
    }
  }
  st.SQL << QStringLiteral("SELECT C.* FROM \"Customer.db\" C") << QStringLiteral("WHERE ") + where;
  return st;
}

// For 山田 and 花子 with estName, esmStartsWith, essMale and shop 3 the conditions are Sexuality=0,
// FamilyName, FirstName and ShopID=3, in that order. An unknown target searches the readings, an
// unknown method the beginning.
TEasySearchStatement MakeEasySearchChoiceStatement(const QString& word, int target, int method, int sex, int shopID) {
  TEasySearchStatement st;
  st.Kind = swName;
  QStringList conditions;
  if (sex == essMale) conditions << QStringLiteral("(Sexuality=0)");
  if (sex == essFemale) conditions << QStringLiteral("(Sexuality=1)");
  QString family, given;
  SplitName(word, family, given, false);
  // The test of one field with one part, its pattern bound under the name; empty for a
  // blank part.
  auto test = [&](const QString& field, const QString& part, const QString& name) -> QString {
    if (Trim(part).isEmpty()) return QString();
    switch (method) {
      case esmExact:
        // Bound as typed: "=" knows no wildcards, so nothing needs escaping.
        st.Params.insert(name, part);
        return QStringLiteral("(%1=:%2)").arg(field, name);
      case esmContains:
        st.Params.insert(name, u'%' + TDbSession::LikeText(part) + u'%');
        break;
      default:
        st.Params.insert(name, TDbSession::LikeText(part) + u'%');
        break;
    }
    return QStringLiteral("(%1 LIKE :%2%3)").arg(field, name, TDbSession::LikeEscape());
  };
  auto add = [&](const QString& condition) {
    if (!condition.isEmpty()) conditions << condition;
  };
  switch (target) {
    case estTel: {
      const QString tel1 = test(QStringLiteral("Tel1"), family, QStringLiteral("WORD1"));
      // Both columns share WORD1; the second call binds the same value again.
      if (!tel1.isEmpty()) add(u'(' + tel1 + QStringLiteral(" OR ") + test(QStringLiteral("Tel2"), family, QStringLiteral("WORD1")) + u')');
      break;
    }
    case estName:
      add(test(QStringLiteral("FamilyName"), family, QStringLiteral("WORD1")));
      add(test(QStringLiteral("FirstName"), given, QStringLiteral("WORD2")));
      break;
    default:
      add(test(QStringLiteral("KanaFamilyName"), family, QStringLiteral("WORD1")));
      add(test(QStringLiteral("KanaFirstName"), given, QStringLiteral("WORD2")));
      break;
  }
  // Added in every case, so the WHERE line is followed by at least one condition even for a blank
  // word.
  conditions << QStringLiteral("(ShopID=%1)").arg(shopID);
  st.SQL << QStringLiteral("SELECT * FROM \"Customer.db\"") << QStringLiteral("WHERE ");
  for (int i = 0; i < conditions.size(); ++i) {
    if (i > 0) st.SQL << QStringLiteral("AND");
    st.SQL << conditions.at(i);
  }
  return st;
}
