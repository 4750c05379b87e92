/*
 * Turns one statement of the program's SQL dialect into text that SQLite can run. The statement is
 * cut into tokens, and a series of passes over that one vector resolves table names against the
 * session, decides what double quotes mean, numbers the parameters and rewrites casts, functions
 * and operators, after which the output texts are joined. The passes build on each other: column
 * lookups need the tables found first, and the choice between addition and concatenation needs the
 * column types. For a select the same tokens also yield the expected types of the result columns.
 * Finished translations are kept per thread for as long as the catalogue's generation stays the
 * same.
 */
#include "platform/db/SqlTranslator.h"

#include "platform/db/DbFunctions.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>
#include <QSet>

#include <functional>

namespace {

// Comments are tokenised as Space too, so a pass that steps with NextSig or PrevSig does not meet
// them.
enum class TK { Space, Ident, QIdent, String, Number, Param, Op };

// Passes change Out, Pre and Post and leave Text alone, so later passes still recognise a
// rewritten token: a "+" that is now written as "||" still answers to IsOp(t, "+").
struct Tok {
  TK Kind;
  QString Text;   // as written
  QString Value;  // unquoted text of quoted tokens, upper-case of identifiers
  QString Out;    // text written for the token
  QString Pre, Post;
  // Number of parentheses open around the token; a parenthesis itself carries the depth outside
  // it. In F(A) the F and both parentheses have depth 0 and A has depth 1.
  int Depth = 0;
  int Match = -1;  // matching parenthesis
};

// Characters from 0x80 up count as letters, so Japanese names work without quotes. U+2212 is left
// out because Tokenize reads it as a minus sign.
bool IsIdentStart(QChar c) {
  return c.isLetter() || c == u'_' || c == u'~' || (c.unicode() >= 0x80 && c.unicode() != 0x2212) ||
         c == u'$';
}
bool IsIdentChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'~' || c == u'$' ||
         (c.unicode() >= 0x80 && c.unicode() != 0x2212);
}

// Works in two rounds: the first cuts the text into tokens, the second walks them with a stack to
// set depths and pair the parentheses. An open quote or an unpaired parenthesis raises a Syntax
// error, so later passes can rely on Match being set for each parenthesis.
std::vector<Tok> Tokenize(const QString& sqlIn) {
  const QString& sql = sqlIn;
  std::vector<Tok> toks;
  const int n = static_cast<int>(sql.size());
  int i = 0;
  auto push = [&](TK k, int start, int end, QString value = {}) {
    Tok t;
    t.Kind = k;
    t.Text = sql.mid(start, end - start);
    t.Value = value.isNull() ? (k == TK::Ident ? t.Text.toUpper() : t.Text) : value;
    t.Out = t.Text;
    toks.push_back(std::move(t));
  };
  while (i < n) {
    const QChar c = sql[i];
    const int start = i;
    if (c.isSpace()) {
      while (i < n && sql[i].isSpace()) ++i;
      push(TK::Space, start, i);
      toks.back().Out = QStringLiteral(" ");
    } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      while (i < n && sql[i] != u'\n') ++i;
      push(TK::Space, start, i);
      toks.back().Out = QStringLiteral(" ");
    } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      const int e = sql.indexOf(QLatin1String("*/"), i + 2);
      // A block comment that is not closed runs to the end of the statement.
      i = e < 0 ? n : e + 2;
      push(TK::Space, start, i);
      toks.back().Out = QStringLiteral(" ");
    } else if (c == u'\'' || c == u'"') {
      QString value;
      ++i;
      bool closed = false;
      while (i < n) {
        if (sql[i] == c) {
          // A doubled quote stands for one quote character: 'it''s' gives the value it's.
          if (i + 1 < n && sql[i + 1] == c) {
            value += c;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        value += sql[i++];
      }
      if (!closed)
        throw EDatabaseError(
            QStringLiteral("SQL文を解釈できません: 引用符が閉じていません\n(%1)").arg(sqlIn.simplified()),
            TDbErrorKind::Syntax);
      push(c == u'\'' ? TK::String : TK::QIdent, start, i, value);
    } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
      while (i < n && (sql[i].isDigit() || sql[i] == u'.')) ++i;
      // The exponent is taken only when a digit follows, so 1e5 and 1.5E-3 are one number each,
      // while 2em splits into the number 2 and the identifier em.
      if (i < n && (sql[i] == u'e' || sql[i] == u'E') && i + 1 < n &&
          (sql[i + 1].isDigit() ||
           ((sql[i + 1] == u'+' || sql[i + 1] == u'-') && i + 2 < n && sql[i + 2].isDigit()))) {
        i += 2;
        while (i < n && sql[i].isDigit()) ++i;
      }
      push(TK::Number, start, i);
    } else if (c == u':' && i + 1 < n && IsIdentStart(sql[i + 1])) {
      ++i;
      while (i < n && IsIdentChar(sql[i])) ++i;
      // The value drops the colon and is upper-cased, which makes :Id and :ID the same parameter.
      push(TK::Param, start, i, sql.mid(start + 1, i - start - 1).toUpper());
    } else if (IsIdentStart(c)) {
      while (i < n && IsIdentChar(sql[i])) ++i;
      push(TK::Ident, start, i);
    } else {
      static const char* two[] = {"<=", ">=", "<>", "!=", "||", "=="};
      bool done = false;
      // Two-character operators are tried first; otherwise "<=" would come out as "<" and "=".
      for (const char* op : two) {
        if (i + 1 < n && sql[i] == QLatin1Char(op[0]) && sql[i + 1] == QLatin1Char(op[1])) {
          i += 2;
          push(TK::Op, start, i);
          done = true;
          break;
        }
      }
      if (!done) {
        ++i;
        push(TK::Op, start, i);
        // Text changes as well as Out here, because the later tests for "-" look at Text.
        if (c == QChar(0x2212)) toks.back().Text = toks.back().Out = QStringLiteral("-");  // a typeset minus
      }
    }
  }
  // Depths and matching parentheses.
  std::vector<int> stack;
  int depth = 0;
  for (size_t k = 0; k < toks.size(); ++k) {
    Tok& t = toks[k];
    if (t.Kind == TK::Op && t.Text == QLatin1String("(")) {
      t.Depth = depth++;
      stack.push_back(static_cast<int>(k));
    } else if (t.Kind == TK::Op && t.Text == QLatin1String(")")) {
      if (stack.empty())
        throw EDatabaseError(
            QStringLiteral("SQL文を解釈できません: 括弧が対応していません\n(%1)").arg(sqlIn.simplified()),
            TDbErrorKind::Syntax);
      // Lowering the depth before storing it gives the closing parenthesis the same depth as its
      // opening one.
      t.Depth = --depth;
      t.Match = stack.back();
      toks[static_cast<size_t>(stack.back())].Match = static_cast<int>(k);
      stack.pop_back();
    } else {
      t.Depth = depth;
    }
  }
  if (!stack.empty())
    throw EDatabaseError(
        QStringLiteral("SQL文を解釈できません: 括弧が対応していません\n(%1)").arg(sqlIn.simplified()),
        TDbErrorKind::Syntax);
  return toks;
}

// A bare word after a table name is taken as its alias unless it is in this set, and a listed word
// before a parenthesis is not taken as a function name. A clause word newly allowed after a table
// therefore has to be added here.
const QSet<QString>& Keywords() {
  static const QSet<QString> k = {
      QStringLiteral("SELECT"),   QStringLiteral("FROM"),    QStringLiteral("WHERE"),
      QStringLiteral("GROUP"),    QStringLiteral("ORDER"),   QStringLiteral("BY"),
      QStringLiteral("HAVING"),   QStringLiteral("UNION"),   QStringLiteral("ALL"),
      QStringLiteral("LEFT"),     QStringLiteral("RIGHT"),   QStringLiteral("INNER"),
      QStringLiteral("OUTER"),    QStringLiteral("FULL"),    QStringLiteral("CROSS"),
      QStringLiteral("JOIN"),     QStringLiteral("ON"),      QStringLiteral("AS"),
      QStringLiteral("SET"),      QStringLiteral("VALUES"),  QStringLiteral("LIMIT"),
      QStringLiteral("AND"),      QStringLiteral("OR"),      QStringLiteral("NOT"),
      QStringLiteral("IN"),       QStringLiteral("IS"),      QStringLiteral("NULL"),
      QStringLiteral("LIKE"),     QStringLiteral("BETWEEN"), QStringLiteral("INTO"),
      QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),  QStringLiteral("INSERT"),
      QStringLiteral("DISTINCT"), QStringLiteral("NATURAL"), QStringLiteral("USING"),
      QStringLiteral("WITH"),     QStringLiteral("EXCEPT"),  QStringLiteral("INTERSECT"),
      QStringLiteral("ASC"),      QStringLiteral("DESC"),    QStringLiteral("CASE"),
      QStringLiteral("WHEN"),     QStringLiteral("THEN"),    QStringLiteral("ELSE"),
      QStringLiteral("END"),      QStringLiteral("ADD"),     QStringLiteral("DROP")};
  return k;
}

// The value of an identifier is upper-cased, so kw has to be given in upper case; a quoted name
// has another kind and does not match, whatever it spells.
bool IsKw(const Tok& t, const char* kw) { return t.Kind == TK::Ident && t.Value == QLatin1String(kw); }
bool IsOp(const Tok& t, const char* op) { return t.Kind == TK::Op && t.Text == QLatin1String(op); }

// Coarse type of an operand, enough to decide whether "+" joins texts or adds numbers. Two Unknown
// operands leave it an addition.
enum class VT { Unknown, Text, Num };

struct TableRef {
  QString Real;    // real table name (or empty for a sub-select)
  QString Schema;  // "main", "temp" or an attached schema
  QString Alias;   // upper-case
};

// Serves one statement: Run rewrites T in place. Once Run has dropped the trailing tokens, none is
// inserted or removed, since TableTokens, TableToken, Concat, CastTypes and Match all hold or are
// addressed by token indexes. Extra text goes into Pre and Post, and unwanted text is blanked.
class Translator {
 public:
  Translator(TDbSession& s, const QString& sql) : S(s), Sql(sql), T(Tokenize(sql)) {}

  TDbSession& S;
  // Quoted in error messages; the translation itself works on T.
  QString Sql;
  std::vector<Tok> T;
  // In the order the scan met them, which decides the table when an unqualified column name exists
  // in more than one.
  std::vector<TableRef> Tables;
  // Holds indexes instead of pointers, as Tables grows while the map is being filled.
  QHash<QString, int> AliasMap;  // upper alias or real name -> Tables index
  QSet<QString> SelectAliases;   // upper-case
  // Token index of each resolved table name. It does not run parallel to Tables, because the alias
  // of a sub-select adds an entry there and none here.
  std::vector<int> TableTokens;
  // The name at index n is written as ?n+1 in the statement, so the caller can bind values by
  // position.
  QStringList ParamNames;

  int NextSig(int i) const {
    for (int k = i + 1; k < static_cast<int>(T.size()); ++k)
      if (T[static_cast<size_t>(k)].Kind != TK::Space) return k;
    return -1;
  }
  int PrevSig(int i) const {
    for (int k = i - 1; k >= 0; --k)
      if (T[static_cast<size_t>(k)].Kind != TK::Space) return k;
    return -1;
  }
  Tok& At(int i) { return T[static_cast<size_t>(i)]; }
  const Tok& At(int i) const { return T[static_cast<size_t>(i)]; }
  int Size() const { return static_cast<int>(T.size()); }

  [[noreturn]] void Fail(const QString& what) const {
    throw EDatabaseError(QStringLiteral("SQL文を解釈できません: %1\n(%2)").arg(what, Sql.simplified()),
                         TDbErrorKind::Syntax);
  }

  // Gives the text as the passes have left it so far; a change made to a token afterwards does not
  // reach a string already rendered.
  QString Render(int from, int to) const {  // tokens [from, to)
    QString out;
    for (int k = from; k < to; ++k) {
      const Tok& t = At(k);
      out += t.Pre;
      out += t.Out;
      out += t.Post;
    }
    return out;
  }

  // Function name in front of the parenthesis at index p, upper-case; empty when none.
  QString FunctionBefore(int p) const {
    const int k = PrevSig(p);
    if (k >= 0 && At(k).Kind == TK::Ident) return At(k).Value;
    return QString();
  }

  // The parenthesis that encloses token i, or -1.
  int EnclosingParen(int i) const {
    const int depth = At(i).Depth;
    if (depth == 0) return -1;
    // Between the enclosing parenthesis and token i the depth does not fall below that of i, so
    // the nearest "(" one level up is the right one, even after closed groups such as the one in
    // (F(A), B).
    for (int k = i - 1; k >= 0; --k)
      if (IsOp(At(k), "(") && At(k).Depth == depth - 1) return k;
    return -1;
  }

  // ---- tables -------------------------------------------------------------------------

  bool ResolveTable(int i, bool creating) {
    Tok& t = At(i);
    const QString raw = t.Kind == TK::QIdent ? t.Value : t.Text;
    TableRef ref;
    QString out;
    // A name with a slash or backslash points into another data folder. That folder is attached as
    // a schema, and the table is looked up there regardless of case, with the stored spelling used
    // in the output.
    if (raw.contains(u'/') || raw.contains(u'\\')) {
      const QString folder = ExtractFileDir(NormalizePath(raw));
      const QString name = TDbSession::StripTableName(raw);
      ref.Schema = S.AttachFolder(folder);
      const QVariant real = S.SelectValue(
          QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND upper(name)=upper(?)")
              .arg(ref.Schema),
          {name});
      if (!real.isValid() || real.isNull())
        throw EDatabaseError(QStringLiteral("テーブル %1 が見つかりません\n(%2)").arg(raw, Sql.simplified()),
                             TDbErrorKind::UnknownTable);
      ref.Real = real.toString();
      out = ref.Schema + u'.' + TDbSession::QuoteIdent(ref.Real);
    } else {
      const QString real = S.ResolveTableName(raw);
      if (real.isEmpty()) {
        // An unknown name is acceptable just for the table that CREATE TABLE is about to make.
        if (!creating)
          throw EDatabaseError(
              QStringLiteral("テーブル %1 が見つかりません\n(%2)").arg(raw, Sql.simplified()),
              TDbErrorKind::UnknownTable);
        ref.Real = TDbSession::StripTableName(raw);
        // A leading "~" marks a temporary table, which lives in the temp schema.
        ref.Schema = ref.Real.startsWith(u'~') ? QStringLiteral("temp") : QStringLiteral("main");
        out = TDbSession::QuoteIdent(ref.Real);
      } else {
        ref.Real = real;
        ref.Schema = real.startsWith(u'~') ? QStringLiteral("temp") : QStringLiteral("main");
        out = TDbSession::QuoteIdent(real);
      }
    }
    t.Out = out;
    const int idx = static_cast<int>(Tables.size());
    Tables.push_back(ref);
    TableTokens.push_back(i);
    // Both the stored name and the name as written, less its path, become keys, so columns may be
    // qualified with either.
    AliasMap.insert(ref.Real.toUpper(), idx);
    AliasMap.insert(TDbSession::StripTableName(raw).toUpper(), idx);
    return true;
  }

  // After a table reference at i: its alias, if any; gives the alias token index or -1.
  int TakeAlias(int i, bool needsAs) {
    // The alias is given to the last entry of Tables, so this has to run straight after
    // ResolveTable.
    int k = NextSig(i);
    if (k < 0) return -1;
    if (IsKw(At(k), "AS")) {
      const int a = NextSig(k);
      if (a >= 0 && (At(a).Kind == TK::Ident || At(a).Kind == TK::QIdent)) {
        AliasMap.insert(At(a).Kind == TK::QIdent ? At(a).Value.toUpper() : At(a).Value,
                        static_cast<int>(Tables.size()) - 1);
        Tables.back().Alias = At(a).Value.toUpper();
        return a;
      }
      return -1;
    }
    if (At(k).Kind == TK::Ident && !Keywords().contains(At(k).Value)) {
      AliasMap.insert(At(k).Value, static_cast<int>(Tables.size()) - 1);
      Tables.back().Alias = At(k).Value;
      // SQLite takes an alias in UPDATE and DELETE only with AS, so "UPDATE T D SET" becomes
      // "UPDATE T AS D SET".
      if (needsAs) At(k).Pre = QStringLiteral("AS ");
      return k;
    }
    return -1;
  }

  // Walks the statement once from left to right. Words such as FROM, JOIN, INTO and TABLE, and a
  // comma in a FROM list, set expect, and the next name is then resolved as a table together with
  // its alias.
  void ScanTables(const QString& verb) {
    // fromList[depth]: inside a FROM list at that parenthesis depth; onCond[depth]: inside
    // a join's ON condition of that list, which ends at a comma or a JOIN of its own depth
    // (the list goes on) or at WHERE, GROUP ... (the list ends).
    std::vector<bool> fromList(static_cast<size_t>(Size() + 2), false);
    std::vector<bool> onCond(static_cast<size_t>(Size() + 2), false);
    bool expect = false;  // the next identifier is a table
    bool needsAs = false;
    bool creating = false;
    for (int i = 0; i < Size(); ++i) {
      Tok& t = At(i);
      if (t.Kind == TK::Space) continue;
      const size_t d = static_cast<size_t>(t.Depth);
      if (expect && (t.Kind == TK::Ident || t.Kind == TK::QIdent) && !IsKw(t, "SELECT")) {
        // These words may stand between TABLE and the name. Going on without clearing expect lets
        // CREATE TABLE IF NOT EXISTS T still resolve T.
        if (t.Kind == TK::Ident && (t.Value == QLatin1String("TEMP") ||
                                    t.Value == QLatin1String("TEMPORARY") || t.Value == QLatin1String("IF") ||
                                    t.Value == QLatin1String("NOT") || t.Value == QLatin1String("EXISTS"))) {
          continue;
        }
        ResolveTable(i, creating);
        const int a = TakeAlias(i, needsAs);
        // Skips past the alias, so that the walk does not read it as a word of the statement.
        if (a >= 0) i = a;
        expect = false;
        needsAs = false;
        creating = false;
        continue;
      }
      expect = false;
      if (t.Kind == TK::Ident) {
        if (t.Value == QLatin1String("FROM")) {
          // The FROM in EXTRACT(YEAR FROM D), SUBSTRING or TRIM separates arguments; without this
          // test D would be looked up as a table.
          const int p = EnclosingParen(i);
          const QString fn = p >= 0 ? FunctionBefore(p) : QString();
          if (fn == QLatin1String("EXTRACT") || fn == QLatin1String("SUBSTRING") ||
              fn == QLatin1String("TRIM"))
            continue;
          fromList[d] = true;
          onCond[d] = false;
          expect = true;
          needsAs = verb == QLatin1String("DELETE") && d == 0;
        } else if (t.Value == QLatin1String("JOIN")) {
          expect = true;
          fromList[d] = true;
          onCond[d] = false;
        } else if (t.Value == QLatin1String("ON") && verb != QLatin1String("CREATE") && fromList[d]) {
          onCond[d] = true;
        } else if (t.Value == QLatin1String("INTO") && (verb == QLatin1String("INSERT"))) {
          expect = true;
        } else if (t.Value == QLatin1String("UPDATE") && d == 0 && verb == QLatin1String("UPDATE")) {
          expect = true;
          needsAs = true;
        } else if (t.Value == QLatin1String("TABLE") &&
                   (verb == QLatin1String("ALTER") || verb == QLatin1String("CREATE") ||
                    verb == QLatin1String("DROP"))) {
          expect = true;
          creating = verb == QLatin1String("CREATE");
        } else if (t.Value == QLatin1String("INDEX") && verb == QLatin1String("CREATE")) {
          // CREATE INDEX name ON table
        } else if (t.Value == QLatin1String("ON") && verb == QLatin1String("CREATE")) {
          expect = true;
        } else if (t.Value == QLatin1String("WHERE") || t.Value == QLatin1String("GROUP") ||
                   t.Value == QLatin1String("ORDER") || t.Value == QLatin1String("HAVING") ||
                   t.Value == QLatin1String("UNION") || t.Value == QLatin1String("ON") ||
                   t.Value == QLatin1String("SET") || t.Value == QLatin1String("VALUES") ||
                   t.Value == QLatin1String("SELECT") || t.Value == QLatin1String("LIMIT")) {
          // Ending the list here keeps the comma in ORDER BY A, B from announcing B as a table.
          fromList[d] = false;
          onCond[d] = false;
        }
      } else if (IsOp(t, ",") && fromList[d]) {
        onCond[d] = false;
        expect = true;
      } else if (IsOp(t, "(") && fromList[d] && !onCond[d]) {
        // Within a FROM list a parenthesis opens either a sub-select or a group of joins. In a
        // group, as in FROM (A LEFT JOIN B ON ...), the list continues one level deeper and its
        // first word is a table.
        const int k = NextSig(i);
        if (k >= 0 && !IsKw(At(k), "SELECT")) {
          fromList[d + 1] = true;
          expect = true;
        } else {
          fromList[d + 1] = false;
        }
      } else if (IsOp(t, "(")) {
        // The slot has to be reset, as an earlier group at the same depth may have left it true;
        // the commas of a function call would then count as table separators.
        fromList[d + 1] = false;
      } else if (IsOp(t, ")")) {
        // an alias may follow a parenthesised sub-select in a FROM list
        if (fromList[d] && !onCond[d]) {
          const int k = NextSig(i);
          if (k >= 0 && At(k).Kind == TK::Ident && !Keywords().contains(At(k).Value)) {
            // The entry has no real name, which tells FindColumn and ColumnHints that the columns
            // behind this alias are not known.
            TableRef ref;
            ref.Alias = At(k).Value;
            Tables.push_back(ref);
            AliasMap.insert(ref.Alias, static_cast<int>(Tables.size()) - 1);
            i = k;
          }
        }
      }
    }
  }

  // Tables in main and temp are keyed by name alone, those of attached folders as schema.NAME, so
  // tables of the same name in two folders do not mix.
  QHash<QString, std::vector<TDbColumnInfo>> ColumnCache;  // upper-case real name

  const std::vector<TDbColumnInfo>& ColumnsOf(const QString& real) {
    const QString key = real.toUpper();
    auto it = ColumnCache.find(key);
    if (it == ColumnCache.end()) it = ColumnCache.insert(key, S.Columns(real));
    return it.value();
  }

  // With a qualifier just that table is searched. Without one the first table in statement order
  // that has the column answers. The result is null for an unknown qualifier, an unknown column or
  // a sub-select.
  const TDbColumnInfo* FindColumn(const QString& qualifier, const QString& name) {
    auto lookIn = [&](const TableRef& ref) -> const TDbColumnInfo* {
      if (ref.Real.isEmpty()) return nullptr;
      if (ref.Schema != QLatin1String("main") && ref.Schema != QLatin1String("temp")) {
        // A table of another data folder: its columns from that schema.
        const QString key = ref.Schema + u'.' + ref.Real.toUpper();
        auto it = ColumnCache.find(key);
        if (it == ColumnCache.end()) {
          std::vector<TDbColumnInfo> cols;
          for (const auto& row : S.SelectRows(QStringLiteral("PRAGMA %1.table_info(%2)")
                                                  .arg(ref.Schema, TDbSession::QuoteIdent(ref.Real)))) {
            TDbColumnInfo c;
            c.Name = row[1].toString();
            c.Declared = row[2].toString();
            c.DataType = FieldTypeFromDeclared(c.Declared, &c.Size);
            cols.push_back(c);
          }
          it = ColumnCache.insert(key, cols);
        }
        for (const auto& c : it.value())
          if (c.Name.compare(name, Qt::CaseInsensitive) == 0) return &c;
        return nullptr;
      }
      for (const auto& c : ColumnsOf(ref.Real))
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0) return &c;
      return nullptr;
    };
    if (!qualifier.isEmpty()) {
      auto it = AliasMap.find(qualifier.toUpper());
      if (it == AliasMap.end()) return nullptr;
      return lookIn(Tables[static_cast<size_t>(it.value())]);
    }
    for (const auto& ref : Tables)
      if (const auto* c = lookIn(ref)) return c;
    return nullptr;
  }

  // ---- double quotes ------------------------------------------------------------------

  void CollectSelectAliases() {
    // The name after any AS is taken, table aliases included, so that a double-quoted use of it
    // elsewhere is read as a name.
    for (int i = 0; i < Size(); ++i) {
      if (!IsKw(At(i), "AS")) continue;
      const int k = NextSig(i);
      if (k >= 0 && (At(k).Kind == TK::Ident || At(k).Kind == TK::QIdent))
        SelectAliases.insert(At(k).Value.toUpper());
    }
  }

  std::vector<bool> TableToken;

  // In this dialect double quotes may hold a name or a text. A quoted word is a name if it stands
  // next to a dot, follows AS, or matches a known column, alias or table; otherwise it becomes a
  // text, so in Name="Tokyo" without a column Tokyo the right side turns into 'Tokyo'. Tables and
  // aliases must have been collected before.
  void ClassifyDoubleQuotes(const QString& verb) {
    TableToken.assign(T.size(), false);
    for (int k : TableTokens) TableToken[static_cast<size_t>(k)] = true;
    for (int i = 0; i < Size(); ++i) {
      Tok& t = At(i);
      if (t.Kind != TK::QIdent || TableToken[static_cast<size_t>(i)]) continue;
      const int p = PrevSig(i);
      const int n = NextSig(i);
      bool ident = false;
      if (p >= 0 && IsOp(At(p), "."))
        ident = true;
      else if (n >= 0 && IsOp(At(n), ".")) {
        auto it = AliasMap.find(t.Value.toUpper());
        // A table used without an alias gets its stored name as the qualifier, matching what
        // ResolveTable wrote in the FROM clause. With an alias the qualifier is kept as it is.
        if (it != AliasMap.end() && !Tables[static_cast<size_t>(it.value())].Real.isEmpty() &&
            Tables[static_cast<size_t>(it.value())].Alias.isEmpty())
          t.Out = TDbSession::QuoteIdent(Tables[static_cast<size_t>(it.value())].Real);
        ident = true;
      } else if (p >= 0 && IsKw(At(p), "AS"))
        ident = true;
      else if (verb == QLatin1String("ALTER") || verb == QLatin1String("CREATE"))
        ident = true;
      else if (FindColumn(QString(), t.Value) || SelectAliases.contains(t.Value.toUpper()))
        ident = true;
      else if (AliasMap.contains(t.Value.toUpper()))
        ident = true;
      if (ident) {
        if (t.Out == t.Text) t.Out = TDbSession::QuoteIdent(t.Value);
      } else {
        // The kind changes too, so that TypeOf treats the token as text and Wrap leaves it bare.
        t.Kind = TK::String;
        t.Out = QuotedStr(t.Value);
      }
    }
  }

  void Literals() {
    for (auto& t : T) {
      // Out equal to Text means the literal was written in single quotes. A text that came in
      // double quotes has been rewritten by now and is not tried as a date.
      if (t.Kind == TK::String && t.Out == t.Text) {
        double serial = 0;
        if (ParseSqlDateLiteral(t.Value, serial)) {
          // A date literal becomes its serial number. A whole serial is written as an integer, and
          // one with a time part gets 17 digits, enough to give back the same double.
          t.Out = serial == static_cast<double>(static_cast<qint64>(serial))
                      ? QString::number(static_cast<qint64>(serial))
                      : QString::number(serial, 'g', 17);
          t.Kind = TK::Number;
        }
      }
      if (t.Kind == TK::Param) {
        // A name used again keeps its first number: A=:X OR B=:X OR C=:Y becomes A=?1 OR B=?1 OR
        // C=?2, and ParamNames holds X and Y.
        int idx = static_cast<int>(ParamNames.indexOf(t.Value));
        if (idx < 0) {
          ParamNames << t.Value;
          idx = static_cast<int>(ParamNames.size()) - 1;
        }
        t.Out = QStringLiteral("?%1").arg(idx + 1);
      }
      if (t.Kind == TK::Op && t.Text == QLatin1String("==")) t.Out = QStringLiteral("=");
    }
  }

  // ---- functions ----------------------------------------------------------------------

  // Top-level token of a keyword inside the parentheses [open, close].
  int FindInside(int open, const char* kw) const {
    const int close = At(open).Match;
    // The depth test passes over nested calls: in CAST(CAST(A AS INTEGER) AS CHAR(5)) the outer
    // CAST finds the second AS.
    for (int k = open + 1; k < close; ++k)
      if (At(k).Depth == At(open).Depth + 1 && IsKw(At(k), kw)) return k;
    return -1;
  }

  // Empties the output but keeps the tokens, their Text and any Pre or Post, so indexes stay valid
  // and later passes can still read what was written there.
  void Blank(int from, int to) {
    for (int k = from; k < to; ++k) At(k).Out.clear();
  }

  // Filled by Functions and read by TypeOf, so Functions has to run before Operators.
  std::vector<VT> CastTypes;  // per token index of CAST: the result type

  // Rewrites calls in place: the parentheses stay, while the name and the separating words around
  // the arguments are replaced or blanked. A word without a parenthesis after it is left alone, so
  // a column may share a function's name.
  void Functions() {
    CastTypes.assign(T.size(), VT::Unknown);
    for (int i = 0; i < Size(); ++i) {
      Tok& t = At(i);
      if (t.Kind != TK::Ident) continue;
      const int open = NextSig(i);
      if (open < 0 || !IsOp(At(open), "(")) continue;
      const int close = At(open).Match;
      if (t.Value == QLatin1String("CAST")) {
        const int as = FindInside(open, "AS");
        if (as < 0) Fail(QStringLiteral("CAST に AS がありません"));
        const int ty = NextSig(as);
        if (ty < 0 || ty >= close || At(ty).Kind != TK::Ident) Fail(QStringLiteral("CAST の型がありません"));
        const QString type = At(ty).Value;
        QString size;
        // The first number after the type is its length: 10 in CHAR(10).
        for (int k = ty + 1; k < close; ++k)
          if (At(k).Kind == TK::Number) {
            size = At(k).Text;
            break;
          }
        if (type == QLatin1String("BOOLEAN") || type == QLatin1String("BOOL")) {
          // CAST(A AS BOOLEAN) is written as ((A)<>0): the name turns into an extra "(", AS into
          // ")<>0", and the original closing parenthesis ends the whole.
          t.Out = QStringLiteral("(");
          At(as).Out = QStringLiteral(")<>0");
          Blank(ty, close);
          CastTypes[static_cast<size_t>(i)] = VT::Num;
        } else if (type == QLatin1String("CHAR") || type == QLatin1String("VARCHAR") ||
                   type == QLatin1String("CHARACTER")) {
          t.Out = QStringLiteral("vz_char");
          // The length moves up into the place of AS, so CAST(A AS CHAR(10)) becomes vz_char(A
          // ,10) and without a length the function gets one argument.
          At(as).Out = size.isEmpty() ? QString() : QStringLiteral(",") + size;
          Blank(ty, close);
          CastTypes[static_cast<size_t>(i)] = VT::Text;
        } else if (type == QLatin1String("INTEGER") || type == QLatin1String("INT") ||
                   type == QLatin1String("SMALLINT") || type == QLatin1String("BIGINT")) {
          // Blanking comes first because the range includes the type word itself, which then
          // receives the new type.
          Blank(ty, close);
          At(ty).Out = QStringLiteral("INTEGER");
          CastTypes[static_cast<size_t>(i)] = VT::Num;
        } else if (type == QLatin1String("DATE") || type == QLatin1String("TIME") ||
                   type == QLatin1String("TIMESTAMP")) {
          t.Out = type == QLatin1String("DATE")   ? QStringLiteral("vz_date")
                  : type == QLatin1String("TIME") ? QStringLiteral("vz_time")
                                                  : QStringLiteral("vz_timestamp");
          Blank(as, close);
          // Dates count as numbers here, in line with the serial numbers that Literals writes for
          // date literals.
          CastTypes[static_cast<size_t>(i)] = VT::Num;
        } else if (type == QLatin1String("FLOAT") || type == QLatin1String("NUMERIC") ||
                   type == QLatin1String("DECIMAL") || type == QLatin1String("MONEY") ||
                   type == QLatin1String("DOUBLE") || type == QLatin1String("REAL")) {
          Blank(ty, close);
          At(ty).Out = QStringLiteral("REAL");
          CastTypes[static_cast<size_t>(i)] = VT::Num;
        } else if (type == QLatin1String("TEXT") || type == QLatin1String("MEMO") ||
                   type == QLatin1String("BLOB")) {
          // The cast stays as written; just its result type is noted, so that a "+" next to it is
          // read as a concatenation.
          CastTypes[static_cast<size_t>(i)] = VT::Text;
        } else {
          Fail(QStringLiteral("CAST の型 %1 は使えません").arg(At(ty).Text));
        }
      } else if (t.Value == QLatin1String("EXTRACT")) {
        const int part = NextSig(open);
        const int from = FindInside(open, "FROM");
        if (part < 0 || from < 0) Fail(QStringLiteral("EXTRACT の書き方が正しくありません"));
        static const QStringList parts{QStringLiteral("YEAR"),   QStringLiteral("MONTH"),
                                       QStringLiteral("DAY"),    QStringLiteral("HOUR"),
                                       QStringLiteral("MINUTE"), QStringLiteral("SECOND")};
        const QString p = At(part).Value;
        if (!parts.contains(p)) Fail(QStringLiteral("EXTRACT(%1) は使えません").arg(At(part).Text));
        t.Out = QStringLiteral("vz_") + p.toLower();
        // Clears everything up to and including FROM, which leaves EXTRACT(YEAR FROM D) as
        // vz_year( D).
        Blank(part, from + 1);
      } else if (t.Value == QLatin1String("SUBSTRING")) {
        const int from = FindInside(open, "FROM");
        const int forK = FindInside(open, "FOR");
        t.Out = QStringLiteral("substr");
        // SUBSTRING(A FROM 2 FOR 3) becomes substr(A , 2 , 3). The form with commas has neither
        // word and just gets the new name.
        if (from >= 0) At(from).Out = QStringLiteral(",");
        if (forK >= 0) At(forK).Out = QStringLiteral(",");
      }
    }
  }

  // TRIM([LEADING|TRAILING|BOTH] [chars] FROM x): rewritten last, as it moves its parts.
  void Trims() {
    // Going backwards handles an inner TRIM before the one around it, so the outer call renders an
    // argument that is already rewritten.
    for (int i = Size() - 1; i >= 0; --i) {
      if (!IsKw(At(i), "TRIM")) continue;
      const int open = NextSig(i);
      if (open < 0 || !IsOp(At(open), "(")) continue;
      const int close = At(open).Match;
      const int from = FindInside(open, "FROM");
      if (from < 0) continue;
      int k = NextSig(open);
      QString fn = QStringLiteral("trim");
      if (IsKw(At(k), "LEADING")) {
        fn = QStringLiteral("ltrim");
        k = NextSig(k);
      } else if (IsKw(At(k), "TRAILING")) {
        fn = QStringLiteral("rtrim");
        k = NextSig(k);
      } else if (IsKw(At(k), "BOTH")) {
        k = NextSig(k);
      }
      // Nothing stands before FROM in TRIM(LEADING FROM A), so k equals from and the call gets one
      // argument. TRIM(LEADING '0' FROM Code) becomes ltrim(Code,'0').
      const QString chars = k < from ? Render(k, from).trimmed() : QString();
      const QString expr = Render(from + 1, close).trimmed();
      const QString out = fn + u'(' + expr + (chars.isEmpty() ? QString() : u',' + chars) + u')';
      Blank(i, close + 1);
      for (int m = i; m <= close; ++m) At(m).Pre.clear(), At(m).Post.clear();
      At(i).Out = out;
    }
  }

  // ---- operators ----------------------------------------------------------------------

  struct Span {
    // A From of -1 means that there is no operand; TypeOf and Wrap both accept such a span.
    int From = -1, To = -1;  // inclusive token indexes
  };

  // Finds the nearest operand, not a whole product: for the "+" in A*B+C it gives B. An operand is
  // a single token, a dotted name, or a parenthesised group with its function name.
  Span LeftPrimary(int op) const {
    int k = PrevSig(op);
    if (k < 0) return {};
    Span s{k, k};
    if (IsOp(At(k), ")")) {
      s.From = At(k).Match;
      const int f = PrevSig(s.From);
      // A keyword before the parenthesis, such as AND or IN, is not a function name and stays
      // outside the operand.
      if (f >= 0 && At(f).Kind == TK::Ident && !Keywords().contains(At(f).Value)) s.From = f;
      return s;
    }
    while (true) {
      const int dot = PrevSig(s.From);
      if (dot < 0 || !IsOp(At(dot), ".")) break;
      const int q = PrevSig(dot);
      if (q < 0) break;
      s.From = q;
    }
    return s;
  }

  // The mirror of LeftPrimary: a group, a call up to its closing parenthesis, a dotted name or a
  // single token.
  Span RightPrimary(int op) const {
    int k = NextSig(op);
    if (k < 0) return {};
    Span s{k, k};
    if (IsOp(At(k), "(")) {
      s.To = At(k).Match;
      return s;
    }
    const int n = NextSig(k);
    if (At(k).Kind == TK::Ident && n >= 0 && IsOp(At(n), "(")) {
      s.To = At(n).Match;
      return s;
    }
    while (true) {
      const int dot = NextSig(s.To);
      if (dot < 0 || !IsOp(At(dot), ".")) break;
      const int c = NextSig(dot);
      if (c < 0) break;
      s.To = c;
    }
    return s;
  }

  // True at each "+" that Operators turned into "||". TypeOf and ColumnHints index it, so
  // Operators, which gives it its size, has to run before ColumnHints.
  std::vector<bool> Concat;

  // Judges an operand by its form and by the declared column types. A column with a text type is
  // Text and any other known column is Num, so dates count as numbers.
  VT TypeOf(const Span& s) {
    if (s.From < 0) return VT::Unknown;
    const Tok& first = At(s.From);
    if (s.From == s.To) {
      if (first.Kind == TK::String) return VT::Text;
      if (first.Kind == TK::Number) return VT::Num;
      if (first.Kind == TK::Ident || first.Kind == TK::QIdent) {
        if (const auto* c = FindColumn(QString(), first.Value))
          return IsTextFieldType(c->DataType) ? VT::Text : VT::Num;
      }
      return VT::Unknown;
    }
    if (IsOp(first, "(")) {
      for (int k = s.From + 1; k < s.To; ++k)
        if (Concat[static_cast<size_t>(k)] && At(k).Depth == first.Depth + 1) return VT::Text;
      return VT::Unknown;
    }
    const int n = NextSig(s.From);
    if (first.Kind == TK::Ident && n >= 0 && IsOp(At(n), "(")) {
      const QString fn = first.Value;
      if (fn == QLatin1String("CAST")) return CastTypes[static_cast<size_t>(s.From)];
      if (fn == QLatin1String("UPPER") || fn == QLatin1String("LOWER") || fn == QLatin1String("TRIM") ||
          fn == QLatin1String("SUBSTRING") || fn == QLatin1String("SUBSTR"))
        return VT::Text;
      if (fn == QLatin1String("MAX") || fn == QLatin1String("MIN"))
        return TypeOf(Span{n + 1, At(n).Match - 1});
      return VT::Num;
    }
    // qualified column
    if ((first.Kind == TK::Ident || first.Kind == TK::QIdent) && n >= 0 && IsOp(At(n), ".")) {
      const int c = NextSig(n);
      if (c >= 0)
        if (const auto* col = FindColumn(first.Value, At(c).Value))
          return IsTextFieldType(col->DataType) ? VT::Text : VT::Num;
    }
    return VT::Unknown;
  }

  // In SQLite a null operand makes the whole "||" null; ifnull turns it into an empty text
  // instead. Literals cannot be null and stay bare.
  void Wrap(const Span& s) {
    if (s.From < 0) return;
    if (s.From == s.To && (At(s.From).Kind == TK::String || At(s.From).Kind == TK::Number)) return;
    // In A+B+C the operand B belongs to both operators; this test keeps it from being wrapped
    // twice.
    if (At(s.From).Pre.startsWith(QLatin1String("ifnull("))) return;
    At(s.From).Pre = QStringLiteral("ifnull(") + At(s.From).Pre;
    At(s.To).Post += QStringLiteral(",'')");
  }

  // Decides for each binary "+" whether it adds or joins; one text operand is enough to make it a
  // join. With text columns, Code+'-'+Name becomes ifnull(Code,'')||'-'||ifnull(Name,'').
  void Operators() {
    Concat.assign(T.size(), false);
    // Deepest first, so a parenthesised concatenation is known as text outside.
    std::vector<int> plus;
    for (int i = 0; i < Size(); ++i)
      if (IsOp(At(i), "+")) plus.push_back(i);
    std::stable_sort(plus.begin(), plus.end(), [&](int a, int b) { return At(a).Depth > At(b).Depth; });
    for (int i : plus) {
      const int p = PrevSig(i);
      // A "+" after another operator, an opening parenthesis or a keyword has no left operand and
      // is a sign, so it stays.
      if (p < 0 || (At(p).Kind == TK::Op && !IsOp(At(p), ")")) ||
          (At(p).Kind == TK::Ident && Keywords().contains(At(p).Value)))
        continue;  // unary plus
      const Span l = LeftPrimary(i), r = RightPrimary(i);
      const VT lt = TypeOf(l), rt = TypeOf(r);
      if (lt == VT::Text || rt == VT::Text || (p >= 0 && Concat[static_cast<size_t>(p)])) {
        Concat[static_cast<size_t>(i)] = true;
        At(i).Out = QStringLiteral("||");
        Wrap(l);
        Wrap(r);
      }
    }
    for (int i = 0; i < Size(); ++i)
      if (IsOp(At(i), "/")) At(i).Out = QStringLiteral("*1.0/");
  }

  // ---- clauses ------------------------------------------------------------------------

  void UpdateSetTargets() {
    // UPDATE t AS D SET D."x"=... : the SET targets lose their qualifier.
    int set = -1;
    for (int i = 0; i < Size(); ++i)
      if (IsKw(At(i), "SET") && At(i).Depth == 0) {
        set = i;
        break;
      }
    if (set < 0) return;
    int itemStart = NextSig(set);
    while (itemStart >= 0) {
      const int dot = NextSig(itemStart);
      if (dot >= 0 && IsOp(At(dot), ".")) {
        // Empties just the qualifier and its dot on the left side: D."x"=D."y"+1 becomes
        // "x"=D."y"+1.
        At(itemStart).Out.clear();
        At(itemStart).Pre.clear();
        At(dot).Out.clear();
      }
      // next top-level comma
      int k = itemStart;
      int next = -1;
      for (; k < Size(); ++k) {
        // Commas inside a function call are deeper than 0, so they do not end an assignment; the
        // search stops at the WHERE of the update.
        if (At(k).Depth == 0 && IsKw(At(k), "WHERE")) break;
        if (At(k).Depth == 0 && IsOp(At(k), ",")) {
          next = NextSig(k);
          break;
        }
      }
      itemStart = next;
    }
  }

  // The ORDER BY of a compound select names columns of the combined result, for which a table's
  // qualifier has no meaning, so ORDER BY T.Name becomes ORDER BY Name.
  void CompoundOrderBy() {
    bool compound = false;
    int order = -1;
    for (int i = 0; i < Size(); ++i) {
      if (At(i).Depth != 0) continue;
      if (IsKw(At(i), "UNION") || IsKw(At(i), "EXCEPT") || IsKw(At(i), "INTERSECT")) compound = true;
      // The last ORDER at depth 0 is kept, which is the one that sorts the whole compound.
      if (IsKw(At(i), "ORDER")) order = i;
    }
    if (!compound || order < 0) return;
    for (int i = order; i < Size(); ++i) {
      if (IsOp(At(i), ".") && i > 0) {
        const int q = PrevSig(i);
        At(q).Out.clear();
        At(i).Out.clear();
      }
    }
  }

  void LiveRowId(TSqlTranslation& out) {
    // One table, no join, grouping, DISTINCT or compound: rows map to the table's rows.
    if (Tables.size() != 1 || Tables[0].Real.isEmpty()) return;
    int select = -1;
    for (int i = 0; i < Size(); ++i) {
      const Tok& t = At(i);
      if (t.Kind != TK::Ident) continue;
      if (t.Depth == 0 && t.Value == QLatin1String("SELECT") && select < 0) select = i;
      if (t.Value == QLatin1String("GROUP") || t.Value == QLatin1String("DISTINCT") ||
          t.Value == QLatin1String("UNION") || t.Value == QLatin1String("JOIN") ||
          t.Value == QLatin1String("HAVING"))
        return;
      // An aggregate folds many rows into one, so its result has no single table row behind it.
      // The test for "(" lets a column with such a name pass.
      if ((t.Value == QLatin1String("SUM") || t.Value == QLatin1String("COUNT") ||
           t.Value == QLatin1String("MIN") || t.Value == QLatin1String("MAX") ||
           t.Value == QLatin1String("AVG")) &&
          NextSig(i) >= 0 && IsOp(At(NextSig(i)), "("))
        return;
    }
    if (select < 0) return;
    const int first = NextSig(select);
    if (first < 0) return;
    // Once a table has an alias, SQLite no longer accepts its real name as a qualifier.
    const QString qual = Tables[0].Alias.isEmpty() ? At(TableTokens[0]).Out : Tables[0].Alias;
    // Puts the row id in front as the first result column: for a table with the alias I, SELECT
    // Name becomes SELECT I.rowid AS __vz_rowid,Name. ColumnHints makes no entry for this extra
    // column.
    At(first).Pre = qual + QStringLiteral(".rowid AS __vz_rowid,") + At(first).Pre;
    out.LiveTable = Tables[0].Real;
  }

  // Splits the select list at its top-level commas and gives one entry per result column to both
  // ColumnHints and TextColumns, which therefore stay the same length. An item that cannot be
  // matched to columns ends the work early, and the entries made so far remain.
  void ColumnHints(TSqlTranslation& out) {
    int select = -1, from = -1;
    for (int i = 0; i < Size(); ++i) {
      if (At(i).Depth != 0) continue;
      if (IsKw(At(i), "SELECT") && select < 0)
        select = i;
      else if (IsKw(At(i), "FROM") && select >= 0) {
        from = i;
        break;
      }
    }
    // Without a top-level FROM no hints are made.
    if (select < 0 || from < 0) return;
    int start = NextSig(select);
    if (start >= 0 && (IsKw(At(start), "DISTINCT") || IsKw(At(start), "ALL"))) start = NextSig(start);
    std::vector<std::pair<int, int>> items;
    int itemStart = start;
    for (int k = start; k <= from; ++k) {
      if (k == from || (At(k).Depth == 0 && IsOp(At(k), ","))) {
        items.emplace_back(itemStart, k);
        itemStart = k + 1;
      }
    }
    for (const auto& [a, b] : items) {
      std::vector<int> sig;
      for (int k = a; k < b; ++k)
        if (At(k).Kind != TK::Space) sig.push_back(k);
      if (sig.empty()) return;
      // "X.*" and "*"
      if (IsOp(At(sig.back()), "*")) {
        std::vector<const TableRef*> refs;
        // Three tokens mean X.*, which takes the columns of that one table; a lone "*" takes those
        // of the tables in the order they were scanned.
        if (sig.size() == 3) {
          auto it = AliasMap.find(At(sig[0]).Value.toUpper());
          if (it == AliasMap.end()) return;
          refs.push_back(&Tables[static_cast<size_t>(it.value())]);
        } else {
          for (const auto& r : Tables) refs.push_back(&r);
        }
        for (const auto* r : refs) {
          // The number of columns behind a sub-select is not known, so the hints after it could
          // land on the wrong columns; the work stops here.
          if (r->Real.isEmpty()) return;
          for (const auto& c : S.Columns(r->Real)) {
            out.ColumnHints.push_back(TFieldDef{c.Name, c.DataType, c.Size, false});
            out.TextColumns.push_back(false);
          }
        }
        continue;
      }
      // drop the alias
      if (sig.size() >= 2 && IsKw(At(sig[sig.size() - 2]), "AS"))
        sig.resize(sig.size() - 2);
      else if (sig.size() >= 2 && (At(sig.back()).Kind == TK::Ident || At(sig.back()).Kind == TK::QIdent) &&
               !IsOp(At(sig[sig.size() - 2]), "."))
        sig.pop_back();
      TFieldDef hint;
      // Recognises a plain column, either as one name or as name, dot, name; anything longer is an
      // expression and gives null.
      auto columnOf = [&](size_t from, size_t to) -> const TDbColumnInfo* {  // [from, to)
        const size_t n = to - from;
        if (n == 1 && (At(sig[from]).Kind == TK::Ident || At(sig[from]).Kind == TK::QIdent))
          return FindColumn(QString(), At(sig[from]).Value);
        if (n == 3 && IsOp(At(sig[from + 1]), "."))
          return FindColumn(At(sig[from]).Value, At(sig[from + 2]).Value);
        return nullptr;
      };
      if (const auto* c = columnOf(0, sig.size())) {
        hint = TFieldDef{c->Name, c->DataType, c->Size, false};
      } else if (sig.size() >= 4 && At(sig[0]).Kind == TK::Ident && IsOp(At(sig[1]), "(") &&
                 IsOp(At(sig.back()), ")")) {
        const QString fn = At(sig[0]).Value;
        size_t innerFrom = 2;
        if (IsKw(At(sig[2]), "DISTINCT")) innerFrom = 3;
        if (fn == QLatin1String("COUNT"))
          hint.DataType = TFieldType::ftInteger;
        else if (fn == QLatin1String("AVG"))
          hint.DataType = TFieldType::ftFloat;
        else if (fn == QLatin1String("SUM") || fn == QLatin1String("MIN") || fn == QLatin1String("MAX")) {
          if (const auto* c = columnOf(innerFrom, sig.size() - 1)) {
            hint.DataType = c->DataType;
            hint.Size = c->Size;
            // A sum can outgrow a small integer, and a sum of booleans is a count, so both are
            // widened to integer.
            if (fn == QLatin1String("SUM") &&
                (c->DataType == TFieldType::ftSmallint || c->DataType == TFieldType::ftBoolean))
              hint.DataType = TFieldType::ftInteger;
          }
        }
      }
      // The sources are tried from the most exact down: a column or simple aggregate, then the
      // numeric kind of the expression, then a text cast. The first that gives a type wins.
      if (hint.DataType == TFieldType::ftUnknown) hint.DataType = KindType(ExprKind(sig, 0, sig.size()));
      if (hint.DataType == TFieldType::ftUnknown) hint = CastTextHint(sig);
      // Set just when no field type was found but the item is known to be text, through a
      // concatenation at its own level or through TypeOf.
      bool text = false;
      if (hint.DataType == TFieldType::ftUnknown) {
        const int depth = At(sig.front()).Depth;
        for (int k : sig) text = text || (Concat[static_cast<size_t>(k)] && At(k).Depth == depth);
        text = text || TypeOf(Span{sig.front(), sig.back()}) == VT::Text;
      }
      out.ColumnHints.push_back(hint);
      out.TextColumns.push_back(text);
    }
  }

  // CAST(... AS CHAR(n)) as the whole item: a text field of n bytes, as the cast cuts it.
  TFieldDef CastTextHint(const std::vector<int>& sig) {
    TFieldDef hint;
    if (sig.size() < 4 || At(sig[0]).Kind != TK::Ident || At(sig[0]).Value != QLatin1String("CAST") ||
        !IsOp(At(sig[1]), "(") || At(sig[1]).Match != sig.back())
      return hint;
    const int inner = At(sig[1]).Depth + 1;
    // Searching from the end at the cast's own depth finds its own AS and not that of a cast
    // nested in the argument.
    for (size_t k = sig.size() - 2; k > 2; --k) {
      if (At(sig[k]).Depth != inner || !IsKw(At(sig[k]), "AS")) continue;
      QString type;
      // Uses Text because Functions has already blanked the Out of the type. For CAST(Code AS
      // CHAR(8)) the string passed on is "CHAR ( 8 )".
      for (size_t j = k + 1; j + 1 < sig.size(); ++j) type += At(sig[j]).Text + u' ';
      int size = 0;
      if (FieldTypeFromDeclared(type.trimmed(), &size) == TFieldType::ftString && size > 0) {
        hint.DataType = TFieldType::ftString;
        hint.Size = size;
      }
      break;
    }
    return hint;
  }

  // ---- types of expressions -------------------------------------------------------------
  // The numeric kind of an expression of the select list from what its operands declare:
  // money stays money through arithmetic with numbers (money x number, money / number,
  // money +- number), integers stay integers except through "/", COUNT is an integer.
  // Anything else (dates, texts, functions of our own, parameters) is not clear: the
  // values decide then.
  enum class EK { Unknown, Null, Int, Float, Money };

  // Null and Unknown both give ftUnknown: an expression that is just NULL says nothing about its
  // column's type.
  static TFieldType KindType(EK k) {
    switch (k) {
      case EK::Int:
        return TFieldType::ftInteger;
      case EK::Float:
        return TFieldType::ftFloat;
      case EK::Money:
        return TFieldType::ftCurrency;
      default:
        return TFieldType::ftUnknown;
    }
  }

  static EK KindOfField(TFieldType t) {
    switch (t) {
      case TFieldType::ftSmallint:
      case TFieldType::ftInteger:
      case TFieldType::ftLargeint:
      case TFieldType::ftWord:
      case TFieldType::ftAutoInc:
      // Booleans take part in arithmetic as whole numbers.
      case TFieldType::ftBoolean:
        return EK::Int;
      case TFieldType::ftFloat:
        return EK::Float;
      case TFieldType::ftCurrency:
        return EK::Money;
      default:
        return EK::Unknown;
    }
  }

  // The kind that several alternatives (CASE branches, COALESCE arguments) share.
  static EK CommonKind(EK a, EK b) {
    // NULL gives way to the other side, so the branches 1 and NULL share Int. Money with a number
    // gives Money, and Int with Float gives Float.
    if (a == EK::Null) return b;
    if (b == EK::Null) return a;
    if (a == EK::Unknown || b == EK::Unknown) return EK::Unknown;
    if (a == b) return a;
    if (a == EK::Money || b == EK::Money) return EK::Money;
    return EK::Float;
  }

  // Kind of "a op b", applied from the innermost operators outwards. A null operand makes the
  // result null whatever the other side is.
  static EK ArithmeticKind(EK a, const QString& op, EK b) {
    if (a == EK::Null || b == EK::Null) return EK::Null;
    if (a == EK::Unknown || b == EK::Unknown) return EK::Unknown;
    if (op == QLatin1String("/")) {
      // Money divided by a number is still money, while money by money is a ratio and so Float.
      // Two integers give Float too, since Operators writes the division with 1.0.
      if (a == EK::Money && b != EK::Money) return EK::Money;
      return EK::Float;
    }
    if (op == QLatin1String("*")) {
      // Exactly one money operand keeps the product money; money times money is no longer an
      // amount and becomes Float.
      if ((a == EK::Money) != (b == EK::Money)) return EK::Money;
      if (a == EK::Money) return EK::Float;
      return a == EK::Int && b == EK::Int ? EK::Int : EK::Float;
    }
    // + and -
    if (a == EK::Money || b == EK::Money) return EK::Money;
    return a == EK::Int && b == EK::Int ? EK::Int : EK::Float;
  }

  // sig[from, to): the significant tokens of an expression.
  EK ExprKind(const std::vector<int>& sig, size_t from, size_t to) {
    // Strips parentheses that enclose the whole expression. Comparing Match with the last token
    // keeps (A)+(B) intact, where the first parenthesis closes earlier.
    while (to - from >= 2 && IsOp(At(sig[from]), "(") && At(sig[from]).Match == sig[to - 1]) {
      ++from;
      --to;
    }
    if (from >= to) return EK::Unknown;
    const size_t n = to - from;
    const Tok& first = At(sig[from]);
    if (n == 1) {
      // Judged by the written form: 7 is Int, while 7.0 and 7e0 are Float.
      if (first.Kind == TK::Number)
        return first.Text.contains(u'.') || first.Text.contains(u'e') || first.Text.contains(u'E') ? EK::Float
                                                                                                  : EK::Int;
      if (IsKw(first, "NULL")) return EK::Null;
      if (first.Kind == TK::Ident || first.Kind == TK::QIdent) {
        const TDbColumnInfo* c = FindColumn(QString(), first.Value);
        return c ? KindOfField(c->DataType) : EK::Unknown;
      }
      return EK::Unknown;
    }
    if (n == 3 && IsOp(At(sig[from + 1]), ".")) {
      const TDbColumnInfo* c = FindColumn(first.Value, At(sig[from + 2]).Value);
      return c ? KindOfField(c->DataType) : EK::Unknown;
    }
    // Binary operators outside parentheses and CASE: the last of the lowest precedence
    // (+ and - before * and /) splits the expression.
    const int depth = first.Depth;
    int caseLevel = 0;
    size_t split = to, splitMul = to;
    for (size_t k = from; k < to; ++k) {
      const Tok& t = At(sig[k]);
      if (t.Depth != depth) continue;
      if (IsKw(t, "CASE")) ++caseLevel;
      if (IsKw(t, "END")) --caseLevel;
      // Operators inside a CASE belong to its branches, and an operator in the first position is a
      // sign, so neither may split the expression.
      if (caseLevel > 0 || t.Kind != TK::Op || k == from) continue;
      const Tok& prev = At(sig[k - 1]);
      // After an operator other than ")" a "+" or "-" is a sign: in A*-B the minus belongs to B
      // and the split is at "*".
      const bool unaryPosition = prev.Kind == TK::Op && !IsOp(prev, ")");
      // Later matches overwrite earlier ones, so A-B+C splits at "+" into A-B and C, which follows
      // the order of evaluation from left to right.
      if ((IsOp(t, "+") || IsOp(t, "-")) && !unaryPosition) split = k;
      if ((IsOp(t, "*") || IsOp(t, "/")) && !unaryPosition) splitMul = k;
      if (IsOp(t, "||") || IsOp(t, "=") || IsOp(t, "<") || IsOp(t, ">") || IsOp(t, "<=") || IsOp(t, ">=") ||
          IsOp(t, "<>") || IsOp(t, "!="))
        return EK::Unknown;
    }
    // Multiplication and division split just when no plus or minus was found: A+B*C splits at "+",
    // and B*C is judged in the next call.
    if (split == to) split = splitMul;
    if (split != to)
      return ArithmeticKind(ExprKind(sig, from, split), At(sig[split]).Text, ExprKind(sig, split + 1, to));
    // A leading sign does not change the kind of what follows it.
    if (IsOp(first, "-") || IsOp(first, "+")) return ExprKind(sig, from + 1, to);
    // CASE ... THEN a ... ELSE b END: what the branches share.
    if (IsKw(first, "CASE") && IsKw(At(sig[to - 1]), "END")) {
      EK kind = EK::Null;
      int level = 0;
      size_t start = to;
      bool any = false;
      for (size_t k = from + 1; k + 1 < to; ++k) {
        const Tok& t = At(sig[k]);
        if (t.Depth == depth && IsKw(t, "CASE")) ++level;
        if (t.Depth == depth && IsKw(t, "END")) --level;
        if (level > 0 || t.Depth != depth) continue;
        const bool opens = IsKw(t, "THEN") || IsKw(t, "ELSE");
        const bool closes = IsKw(t, "WHEN") || IsKw(t, "ELSE");
        // A branch is closed before a new one is opened, because ELSE does both. In CASE WHEN A
        // THEN 1 ELSE 2.5 END the ELSE closes 1 as Int and opens 2.5, which is Float, so the
        // result is Float.
        if (closes && start != to) {
          kind = CommonKind(kind, ExprKind(sig, start, k));
          any = true;
          start = to;
        }
        if (opens) start = k + 1;
      }
      // The last branch has no WHEN or ELSE after it; it ends at the END of the CASE.
      if (start != to) {
        kind = CommonKind(kind, ExprKind(sig, start, to - 1));
        any = true;
      }
      return any ? kind : EK::Unknown;
    }
    // Function calls.
    if (first.Kind == TK::Ident && IsOp(At(sig[from + 1]), "(") && At(sig[from + 1]).Match == sig[to - 1]) {
      const QString& fn = first.Value;
      size_t innerFrom = from + 2;
      const size_t innerTo = to - 1;
      if (innerFrom < innerTo && (IsKw(At(sig[innerFrom]), "DISTINCT") || IsKw(At(sig[innerFrom]), "ALL")))
        ++innerFrom;
      if (fn == QLatin1String("COUNT")) return EK::Int;
      if (fn == QLatin1String("EXTRACT")) return EK::Int;  // a part of a date: a whole number or null
      if (fn == QLatin1String("AVG")) return EK::Float;
      if (fn == QLatin1String("SUM") || fn == QLatin1String("MIN") || fn == QLatin1String("MAX") ||
          fn == QLatin1String("ABS")) {
        const EK k = ExprKind(sig, innerFrom, innerTo);
        // A null argument gives no type, so the kind becomes Unknown and does not give way as Null
        // would in CommonKind.
        return k == EK::Null ? EK::Unknown : k;
      }
      if (fn == QLatin1String("COALESCE") || fn == QLatin1String("IFNULL")) {
        EK kind = EK::Null;
        size_t start = innerFrom;
        const int inner = At(sig[from + 1]).Depth + 1;
        for (size_t k = innerFrom; k <= innerTo; ++k) {
          // The end of the arguments closes the last one just as a comma closes the others.
          // COALESCE(Price,0) with a currency column Price combines Money and Int into Money.
          if (k == innerTo || (At(sig[k]).Depth == inner && IsOp(At(sig[k]), ","))) {
            kind = CommonKind(kind, ExprKind(sig, start, k));
            start = k + 1;
          }
        }
        return kind == EK::Null ? EK::Unknown : kind;
      }
      if (fn == QLatin1String("CAST") && innerTo - innerFrom >= 3) {
        for (size_t k = innerTo - 1; k > innerFrom; --k) {
          if (At(sig[k]).Depth == At(sig[from + 1]).Depth + 1 && IsKw(At(sig[k]), "AS")) {
            QString type;
            for (size_t j = k + 1; j < innerTo; ++j) type += At(sig[j]).Text + u' ';
            // A cast to a text type gives Unknown here; CastTextHint deals with it when the cast
            // is the whole item.
            return KindOfField(FieldTypeFromDeclared(type.trimmed()));
          }
        }
      }
    }
    return EK::Unknown;
  }

  // ---- statements ---------------------------------------------------------------------

  QString Verb() const {
    // Opening parentheses are passed over, so a statement that starts with (SELECT is still a
    // select; any other token before the first word gives an empty verb.
    for (const auto& t : T)
      if (t.Kind == TK::Ident)
        return t.Value;
      else if (t.Kind != TK::Space && !(t.Kind == TK::Op && t.Text == QLatin1String("(")))
        break;
    return QString();
  }

  // SQLite changes one column per ALTER TABLE, so each item between commas becomes a statement of
  // its own, to be run in order. ADD A type, DROP C gives two.
  void AlterTable(TSqlTranslation& out) {
    // ALTER TABLE t ADD a type, ADD b type, DROP c
    if (TableTokens.empty()) Fail(QStringLiteral("ALTER TABLE のテーブル名がありません"));
    const QString table = At(TableTokens[0]).Out;
    const QString qualified =
        (Tables[0].Schema == QLatin1String("temp") ? QStringLiteral("temp.") : QStringLiteral("main.")) +
        table;
    int k = NextSig(TableTokens[0]);
    while (k >= 0) {
      const bool add = IsKw(At(k), "ADD");
      const bool drop = IsKw(At(k), "DROP");
      if (!add && !drop) Fail(QStringLiteral("ALTER TABLE の句 %1 は使えません").arg(At(k).Text));
      int name = NextSig(k);
      // The word COLUMN is optional in the dialect.
      if (name >= 0 && IsKw(At(name), "COLUMN")) name = NextSig(name);
      if (name < 0) Fail(QStringLiteral("ALTER TABLE のフィールド名がありません"));
      // The item ends at a comma of depth 0, so the one inside a type such as NUMERIC(10,2) does
      // not cut it.
      int end = name + 1;
      while (end < Size() && !(At(end).Depth == 0 && IsOp(At(end), ","))) ++end;
      const QString field =
          TDbSession::QuoteIdent(At(name).Kind == TK::QIdent ? At(name).Value : At(name).Text);
      if (add) {
        QString type;
        for (int m = name + 1; m < end; ++m) type += At(m).Text;
        out.Statements.push_back(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                     .arg(qualified, field, DialectTypeToColumnType(type.trimmed())));
      } else {
        out.Statements.push_back(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(qualified, field));
      }
      k = end < Size() ? NextSig(end) : -1;
    }
    out.ChangesSchema = true;
  }

  void CreateTableTypes() {
    // CREATE TABLE t (name type ..., PRIMARY KEY (...)): the dialect's types.
    if (TableTokens.empty()) return;
    // The name alone makes a table temporary in this dialect, while SQLite needs to be told with
    // TEMP.
    if (Tables[0].Real.startsWith(u'~')) {
      for (int i = 0; i < Size(); ++i)
        if (IsKw(At(i), "TABLE")) {
          At(i).Out = QStringLiteral("TEMP TABLE");
          break;
        }
    }
    const int open = NextSig(TableTokens[0]);
    if (open < 0 || !IsOp(At(open), "(")) return;
    const int close = At(open).Match;
    int itemStart = open + 1;
    for (int k = open + 1; k <= close; ++k) {
      if (k == close || (At(k).Depth == At(open).Depth + 1 && IsOp(At(k), ","))) {
        int name = itemStart;
        while (name < k && At(name).Kind == TK::Space) ++name;
        // Constraints of the table, such as PRIMARY KEY (A, B), hold no type and pass through as
        // written.
        if (name < k && !IsKw(At(name), "PRIMARY") && !IsKw(At(name), "UNIQUE") &&
            !IsKw(At(name), "CONSTRAINT")) {
          const int tyStart = NextSig(name);
          int tyEnd = tyStart;
          // The type runs up to the first constraint word: in Code CHAR(8) NOT NULL it is CHAR(8),
          // and NOT NULL is kept.
          while (tyEnd >= 0 && tyEnd < k && !IsKw(At(tyEnd), "NOT") && !IsKw(At(tyEnd), "NULL") &&
                 !IsKw(At(tyEnd), "DEFAULT") && !IsKw(At(tyEnd), "PRIMARY") && !IsKw(At(tyEnd), "UNIQUE"))
            ++tyEnd;
          // A bare name, as in the column list of an index, has its comma or closing parenthesis
          // next, so tyStart equals k and nothing is rewritten.
          if (tyStart >= 0 && tyStart < k) {
            QString type;
            for (int m = tyStart; m < tyEnd; ++m) type += At(m).Text;
            Blank(tyStart, tyEnd);
            // The trailing space replaces the one just blanked; without it the new type would run
            // into a following NOT NULL.
            At(tyStart).Out = DialectTypeToColumnType(type.trimmed()) + u' ';
          }
        }
        itemStart = k + 1;
      }
    }
  }

  // Runs the passes in the order they depend on: tables and aliases before double quotes, quotes
  // before literals, Functions before Operators for the cast types, and Operators before
  // ColumnHints for the concatenations. With live set, a select on a single table also gets its
  // row id.
  TSqlTranslation Run(bool live) {
    TSqlTranslation out;
    // A trailing semicolon is dropped; anything after it is not a statement of ours.
    while (!T.empty() && (T.back().Kind == TK::Space || IsOp(T.back(), ";"))) T.pop_back();
    // A semicolon within quotes is part of a String or QIdent token, so this refuses real
    // separators alone.
    for (const auto& t : T)
      if (IsOp(t, ";")) Fail(QStringLiteral("文は一つずつ実行してください"));
    if (T.empty()) Fail(QStringLiteral("SQL文が空です"));
    const QString verb = Verb();
    static const QStringList verbs{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                   QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                   QStringLiteral("CREATE"), QStringLiteral("ALTER"),
                                   QStringLiteral("DROP")};
    if (!verbs.contains(verb))
      Fail(QStringLiteral("%1 文は使えません").arg(verb.isEmpty() ? At(0).Text : verb));
    out.IsSelect = verb == QLatin1String("SELECT");
    out.ChangesSchema =
        verb == QLatin1String("CREATE") || verb == QLatin1String("ALTER") || verb == QLatin1String("DROP");
    ScanTables(verb);
    CollectSelectAliases();
    ClassifyDoubleQuotes(verb);
    Literals();
    // ALTER leaves early because AlterTable builds its statements itself and nothing is rendered
    // from the tokens as a whole.
    if (verb == QLatin1String("ALTER")) {
      AlterTable(out);
      out.ParamNames = ParamNames;
      return out;
    }
    if (verb == QLatin1String("CREATE")) CreateTableTypes();
    Functions();
    Operators();
    if (verb == QLatin1String("UPDATE")) UpdateSetTargets();
    if (out.IsSelect) {
      CompoundOrderBy();
      ColumnHints(out);
      if (live) LiveRowId(out);
    }
    Trims();
    out.Statements.push_back(Render(0, Size()).trimmed());
    out.ParamNames = ParamNames;
    return out;
  }
};

}  // namespace

// Reads the dialect's type into a field type and writes that back as a column declaration. Text
// columns get the CP932 collation, so that SQLite sorts and compares them by it; a type that is
// not recognised raises a Syntax error.
QString DialectTypeToColumnType(const QString& dialectType) {
  int size = 0;
  const TFieldType t = FieldTypeFromDeclared(dialectType, &size);
  if (t == TFieldType::ftUnknown)
    throw EDatabaseError(QStringLiteral("フィールドの型 %1 は使えません").arg(dialectType),
                         TDbErrorKind::Syntax);
  QString decl = FieldTypeToDeclared(t, size);
  if (IsTextFieldType(t)) decl += QStringLiteral(" COLLATE ") + QLatin1String(Cp932CollationName);
  return decl;
}

// A statement the program runs again and again (a query component opened at every save)
// is translated once: the translation is kept per thread while the catalogue it was made
// against stays (a table or column changed makes every kept translation go).
TSqlTranslation TSqlTranslator::Translate(const QString& sql, bool live) {
  // The translations here all belong to the one generation stored beside them, so a change of
  // generation empties the whole table.
  struct TKept {
    uint64_t Generation = 0;
    QHash<QString, TSqlTranslation> Translations;
  };
  thread_local TKept kept;
  FSession.ResolveTableName(QString());  // the catalogue checked, its generation current
  // The limit keeps statements with values written into their text from filling memory; past 500
  // entries the next call starts afresh.
  if (kept.Generation != FSession.CatalogueGeneration() || kept.Translations.size() > 500) {
    kept.Translations.clear();
    kept.Generation = FSession.CatalogueGeneration();
  }
  // The same text gives different results with and without the row id, so live is part of the key.
  const QString key = (live ? QStringLiteral("L") : QStringLiteral("S")) + sql;
  if (auto it = kept.Translations.constFind(key); it != kept.Translations.cend()) return it.value();
  Translator t(FSession, sql);
  // A statement that cannot be translated throws here, so nothing is kept for it and the next call
  // tries again.
  TSqlTranslation result = t.Run(live);
  // The translation may have changed the catalogue itself (it is read, never written, but
  // a check may have dropped it): kept only against the generation it was made on.
  if (kept.Generation == FSession.CatalogueGeneration()) kept.Translations.insert(key, result);
  return result;
}

// Wraps the condition in a small select, translates that and cuts off the front, so conditions
// follow the same rules as statements: Qty/2>1 comes back as Qty*1.0/2>1. The table supplies the
// columns that tell a double-quoted name from a text. Parameters come back as ?1, ?2 and so on,
// without their names.
QString TSqlTranslator::TranslateCondition(const QString& condition, const QString& table) {
  const QString stmt =
      table.isEmpty()
          ? QStringLiteral("SELECT 1 WHERE %1").arg(condition)
          : QStringLiteral("SELECT * FROM %1 WHERE %2").arg(TDbSession::QuoteIdent(table), condition);
  Translator t(FSession, stmt);
  const TSqlTranslation out = t.Run(false);
  const QString& s = out.Statements.front();
  // The spaces around WHERE come from the wrapper and are rendered as single spaces, so the first
  // match is the wrapper's own; 7 is the length of " WHERE ".
  const int where = s.indexOf(QLatin1String(" WHERE "));
  return where < 0 ? QString() : s.mid(where + 7);
}
