#pragma once
// The quick customer search's engine: the kind of a typed search word and the statement
// that finds its customers. One box takes a customer number, a name in kanji, a reading in
// hiragana or part of a telephone number.
//
// The statement names the customer table and the kind's fields; the typed word travels as
// bound parameters (:NAME1, :NAME2, :TEL1 ...), never inside the statement's text, so a
// quote in it is one more character of the word. "%" and "_" keep their LIKE meaning, as
// they had when the word was spliced into the statement.

#include <QString>
#include <QStringList>
#include <QVariantMap>

enum TSearchWordKind : int { swNone = 0, swCustomerID = 1, swName = 2, swKana = 3, swTel = 4 };

// Full-width digits to "0".."9", then every "ー" and "－" to "-".
QString NormalizeNumberText(const QString& text);
// Every character one of "0123456789"; true for an empty text.
bool IsDigitText(const QString& text);
// The kind of the word, which comes back normalized (NormalizeNumberText).
int ClassifySearchWord(QString& word);

struct TEasySearchStatement {
  int Kind = swNone;
  QStringList SQL;      // lines for TDModuleCustomer::SearchCustomers
  QVariantMap Params;   // its parameters
};

// The statement of the automatic search for a word; shopID 0 searches every shop. Kind
// swNone (nothing to search) gives no lines.
TEasySearchStatement MakeEasySearchStatement(const QString& word, int shopID);

// The layout with explicit choices: what is searched, how and for which sex.
enum TEasySearchTarget : int { estKana = 0, estName = 1, estTel = 2 };
enum TEasySearchMethod : int { esmExact = 0, esmStartsWith = 1, esmContains = 2 };
enum TEasySearchSex : int { essBoth = 0, essMale = 1, essFemale = 2 };

// The statement of the layout with explicit choices, over the one shop: the conditions on
// lines of their own with "AND" lines between them; a blank part of the word gives no
// condition. The parts travel as parameters (:WORD1, :WORD2).
TEasySearchStatement MakeEasySearchChoiceStatement(const QString& word, int target, int method, int sex, int shopID);
