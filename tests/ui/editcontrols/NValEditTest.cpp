// Number-entry fields driven by keystrokes: after each key the shown text (and where it
// matters the value and the beeps) must be what a calculator-like entry gives.
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Counts refused keys for the lifetime of the object.
class BeepCounter {
 public:
  // BeepHook is static and shared by all fields, and the lambda keeps this. The destructor has to
  // reset it, or the next refused key would call into a dead object; two counters at once would
  // cut each other off.
  BeepCounter() {
    TNValEditBase::BeepHook = [this] { ++Count; };
  }
  ~BeepCounter() { TNValEditBase::BeepHook = nullptr; }
  int Count = 0;
};

// One key of a sequence: a typed character, or one of the named keys below.
constexpr char kBackspace = '\b';
constexpr char kEsc = '\x1b';
// In a string literal "\x7f" takes in any hex digits that follow it, so this key has to come last
// or the literal must be split.
constexpr char kDelete = '\x7f';
// H and V stand for keys here, so PressKey cannot type these two letters.
constexpr char kHome = 'H';
constexpr char kPaste = 'V';

void PressKey(QWidget* w, char k) {
  switch (k) {
    case kBackspace:
      QTest::keyClick(w, Qt::Key_Backspace);
      break;
    case kEsc:
      QTest::keyClick(w, Qt::Key_Escape);
      break;
    case kDelete:
      QTest::keyClick(w, Qt::Key_Delete);
      break;
    case kHome:
      QTest::keyClick(w, Qt::Key_Home);
      break;
    case kPaste:
      QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
      break;
    default:
      QTest::keyClick(w, k);
      break;
  }
}

// Setup may be null, which keeps the defaults. TextAfterEachKey has one entry per character of
// Keys, including refused ones, where the text repeats; Beeps is the total for the row.
struct KeyRow {
  const char* Name;
  std::function<void(TNValEditBase&)> Setup;
  const char* Keys;
  std::vector<QString> TextAfterEachKey;
  int Beeps;
};

void RunKeyRows(const std::vector<KeyRow>& rows, bool money) {
  for (const KeyRow& row : rows) {
    SCOPED_TRACE(row.Name);
    QWidget form;
    TNValEditBase* edit = money ? static_cast<TNValEditBase*>(new TNValEditC(&form))
                                : static_cast<TNValEditBase*>(new TNValEdit(&form));
    if (row.Setup) row.Setup(*edit);
    // Created after Setup, so that beeps from setting properties are not counted, and destroyed
    // before the form.
    BeepCounter beeps;
    // The loop indexes the texts by key, so a row with too few would read past the end; a mismatch
    // ends the run here.
    ASSERT_EQ(std::strlen(row.Keys), row.TextAfterEachKey.size());
    for (size_t i = 0; row.Keys[i]; ++i) {
      PressKey(edit, row.Keys[i]);
      EXPECT_EQ(edit->Text(), row.TextAfterEachKey[i]) << "after key " << i;
    }
    EXPECT_EQ(beeps.Count, row.Beeps);
  }
}

}  // namespace

TEST(NValEdit, KeySequences) {
  auto fix2 = [](TNValEditBase& e) { e.SetFixDecimal(2); };
  auto noNeg = [](TNValEditBase& e) { e.SetPrmtNegative(false); };
  // Without Setup a field takes nine digits. Decimals fixed with SetFixDecimal come out of that
  // number, so two of them leave seven for the integer part and the eighth is refused. Backspace
  // on "12." removes the point together with the 2 and gives "1", and on "-1" it takes the sign
  // along and leaves the field empty. A minus is a toggle, not a character: "-5-" ends as "5".
  // Leading zeros show nothing, yet "0." appears once the point is typed.
  const std::vector<KeyRow> rows = {
      {"point and backspace", nullptr, "12.5\b\b", {"1", "12", "12.", "12.5", "12.", "1"}, 0},
      {"tenth digit refused",
       nullptr,
       "1234567890",
       {"1", "12", "123", "1,234", "12,345", "123,456", "1,234,567", "12,345,678", "123,456,789",
        "123,456,789"},
       1},
      {"eighth integer digit with two decimals",
       fix2,
       "12345678",
       {"1", "12", "123", "1,234", "12,345", "123,456", "1,234,567", "1,234,567"},
       1},
      {"two decimals, third refused", fix2, "3.145", {"3", "3.", "3.1", "3.14", "3.14"}, 1},
      {"minus toggles the sign", nullptr, "-5-", {"-", "-5", "5"}, 0},
      {"minus then point and decimals", nullptr, "-.5", {"-", "-0.", "-0.5"}, 0},
      {"minus refused without negatives", noNeg, "-5", {"", "5"}, 1},
      {"point refused with no decimals",
       [](TNValEditBase& e) { e.SetFixDecimal(0); },
       "1.2",
       {"1", "1", "12"},
       1},
      {"second point beeps", nullptr, "1..2", {"1", "1.", "1.", "1.2"}, 1},
      {"zero before the point", nullptr, "0.05", {"", "0.", "0.0", "0.05"}, 0},
      {"lone zeros stay empty", nullptr, "007", {"", "", "7"}, 0},
      {"backspace on a negative number", nullptr, "-12\b\b", {"-", "-1", "-12", "-1", ""}, 0},
      {"backspace on an empty field", nullptr, "\b", {""}, 0},
      {"delete without a selection keeps the value", nullptr, "12\x7f", {"1", "12", "12"}, 0},
      {"delete clears with DelAllClear",
       [](TNValEditBase& e) { e.SetDelAllClear(true); },
       "12\x7f",
       {"1", "12", ""},
       0},
      {"home selects, the digit replaces", nullptr, "12H3", {"1", "12", "12", "3"}, 0},
      {"leading yen sign",
       [](TNValEditBase& e) { e.SetLeadingChar(u'\\'); },
       "1234\b\b\b\b",
       {"\u00A51", "\u00A512", "\u00A5123", "\u00A51,234", "\u00A5123", "\u00A512", "\u00A51", ""},
       0},
      {"without separators",
       [](TNValEditBase& e) { e.SetPutAComma(false); },
       "12345",
       {"1", "12", "123", "1234", "12345"},
       0},
      {"zero display", [](TNValEditBase& e) { e.SetZeroDisplay(true); }, "5\b", {"5", "0"}, 0},
  };
  RunKeyRows(rows, false);
}

TEST(NValEdit, MoneyFieldKeySequences) {
  // This field type allows four decimals by default, so the 6 in "1.23456" is refused.
  // SetMaxDigits(13) lets the thirteenth digit in and refuses the fourteenth.
  const std::vector<KeyRow> rows = {
      {"fifth decimal refused",
       nullptr,
       "1.23456",
       {"1", "1.", "1.2", "1.23", "1.234", "1.2345", "1.2345"},
       1},
      {"thirteen digits at most",
       [](TNValEditBase& e) { e.SetMaxDigits(13); },
       "12345678901234",
       {"1", "12", "123", "1,234", "12,345", "123,456", "1,234,567", "12,345,678", "123,456,789",
        "1,234,567,890", "12,345,678,901", "123,456,789,012", "1,234,567,890,123", "1,234,567,890,123"},
       1},
      {"yen amount",
       [](TNValEditBase& e) {
         e.SetLeadingChar(u'\\');
         e.SetFixDecimal(0);
       },
       "-1500.",
       {"\u00A5-", "\u00A5-1", "\u00A5-15", "\u00A5-150", "\u00A5-1,500", "\u00A5-1,500"},
       1},
  };
  RunKeyRows(rows, true);
}

TEST(NValEdit, KeysChangeTheValue) {
  QWidget form;
  auto* edit = new TNValEdit(&form);
  // Looping over a std::string leaves out the terminating zero, which a loop over the bare literal
  // would send as a key.
  for (char k : std::string("-12.75")) PressKey(edit, k);
  EXPECT_EQ(edit->Value(), -12.75L);
  auto* money = new TNValEditC(&form);
  for (char k : std::string("19.99")) PressKey(money, k);
  EXPECT_EQ(money->Value(), Currency::FromRaw(199900));
}

TEST(NValEdit, SetValueShowsTheLimitedValue) {
  struct Row {
    const char* Name;
    std::function<void(TNValEditBase&)> Setup;
    long double Value;
    QString Text;
    // Stored differs from Value when a limit changes the number itself. Cutting decimals for
    // display does not: 1.234 shows as "1.23" and stays whole.
    long double Stored;
  };
  auto fix2 = [](TNValEditBase& e) { e.SetFixDecimal(2); };
  // With two decimals the largest value is 9,999,999.99, seven plus two digits, and 12345678.9 is
  // clamped to it. 0.004 would show as 0.00 and so gives an empty text while its value is kept.
  // One third uses all nine digits: the zero before the point and eight decimals.
  const std::vector<Row> rows = {
      {"separators", nullptr, 1234567, "1,234,567", 1234567},
      {"no separators", [](TNValEditBase& e) { e.SetPutAComma(false); }, 1234567, "1234567", 1234567},
      {"yen sign", [](TNValEditBase& e) { e.SetLeadingChar(u'\\'); }, 1234567, "\u00A51,234,567", 1234567},
      {"zero is empty", nullptr, 0, "", 0},
      {"zero display", [](TNValEditBase& e) { e.SetZeroDisplay(true); }, 0, "0", 0},
      {"zero display with yen",
       [](TNValEditBase& e) {
         e.SetZeroDisplay(true);
         e.SetLeadingChar(u'\\');
       },
       0, "\u00A50", 0},
      {"clamped to the largest value", fix2, 12345678.9L, "9,999,999.99", 9999999.99L},
      {"shown cut, stored whole", fix2, 1.234L, "1.23", 1.234L},
      {"below the zero threshold", fix2, 0.004L, "", 0.004L},
      {"sign dropped", [](TNValEditBase& e) { e.SetPrmtNegative(false); }, -5, "5", 5},
      {"negative", nullptr, -5, "-5", -5},
      {"free decimals shortened to the digits", nullptr, 1.0L / 3, "0.33333333", 1.0L / 3},
      {"largest free value", nullptr, 1e12L, "999,999,999", 999999999},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    QWidget form;
    TNValEdit edit(&form);
    if (row.Setup) row.Setup(edit);
    edit.SetValue(row.Value);
    EXPECT_EQ(edit.Text(), row.Text);
    EXPECT_EQ(edit.Value(), row.Stored);
  }
}

TEST(NValEdit, PropertiesReapplyTheLimits) {
  QWidget form;
  TNValEdit edit(&form);
  edit.SetValue(123.456L);
  // Unlike a value passed to SetValue, which is stored whole, lowering FixDecimal afterwards
  // changes the stored number too.
  edit.SetFixDecimal(1);  // cut, not rounded
  EXPECT_EQ(edit.Text(), "123.4");
  EXPECT_EQ(edit.Value(), 123.4L);
  // Three digits with one decimal allow 99.9 at most, so 123.4 is clamped.
  edit.SetMaxDigits(3);
  EXPECT_EQ(edit.Text(), "99.9");
  edit.SetMaxDigits(1);  // not above FixDecimal: ignored
  EXPECT_EQ(edit.MaxDigits(), 3);
  edit.SetMaxDigits(16);
  EXPECT_EQ(edit.MaxDigits(), 3);
  edit.SetFixDecimal(7);  // clamped to MaxDigits - 1
  EXPECT_EQ(edit.FixDecimal(), 2);
  edit.SetValue(-4);
  edit.SetPrmtNegative(false);
  EXPECT_EQ(edit.Value(), 4);
}

TEST(NValEdit, MoneyFieldRoundsToFourDecimals) {
  QWidget form;
  TNValEditC edit(&form);
  // 1.23456 is 12345.6 ten-thousandths and rounds to 12346 raw units, where TNValEdit cuts.
  edit.SetValue(Currency(1.23456));
  EXPECT_EQ(edit.Value(), Currency::FromRaw(12346));
  EXPECT_EQ(edit.Text(), "1.2346");
  edit.SetMaxDigits(14);
  EXPECT_EQ(edit.MaxDigits(), 9);
  edit.SetFixDecimal(6);
  EXPECT_EQ(edit.FixDecimal(), 4);
}

TEST(NValEdit, MinusColourFollowsTheSign) {
  QWidget form;
  TNValEdit edit(&form);
  edit.SetMinusColor(clRed);
  edit.SetValue(-5);
  EXPECT_EQ(edit.ShownColor(), clRed);
  edit.SetFontColor(clBlue);  // recorded for positive values, the minus colour stays on screen
  EXPECT_EQ(edit.ShownColor(), clRed);
  edit.SetValue(5);
  EXPECT_EQ(edit.ShownColor(), clBlue);
  EXPECT_EQ(edit.palette().color(QPalette::Text), ToQColor(clBlue));
  // The key turns 5 into -5, so typing has to switch the colour just as SetValue does.
  QTest::keyClick(&edit, '-');
  EXPECT_EQ(edit.ShownColor(), clRed);
}

TEST(NValEdit, PasteReadsTheClipboardText) {
  struct Row {
    QString Clip;
    long double Value;
    bool Money;
  };
  // A comma counts as a separator only where it marks groups of three in the integer part:
  // "1,234.5" is read, "12,34" and "1,23,456" give 0. Full-width digits and a leading currency
  // sign are accepted. The money row rounds 3.14159 to 3.1416.
  const std::vector<Row> rows = {
      {QString::fromUtf8("１，２３４"), 1234, false},
      {"12,34", 0, false},
      {"1,234.5", 1234.5L, false},
      {"abc", 0, false},
      {"1234", 1234, false},
      {"-123,456", -123456, false},
      {"1,23,456", 0, false},
      {",123", 0, false},
      {"1,234.5,6", 0, false},
      {QString::fromUtf8("\u00A51,000"), 1000, false},
      {"$25", 25, false},
      {"", 0, false},
      {QString::fromUtf8("￥２，５００"), 2500, true},
      {"3.14159", 3.1416L, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Clip.toStdString());
    QWidget form;
    TNValEditBase* edit = row.Money ? static_cast<TNValEditBase*>(new TNValEditC(&form))
                                    : static_cast<TNValEditBase*>(new TNValEdit(&form));
    // The 77 shows that unreadable text sets the value to 0 and does not just leave the old one.
    if (auto* e = dynamic_cast<TNValEdit*>(edit)) e->SetValue(77);
    QApplication::clipboard()->setText(row.Clip);
    PressKey(edit, kPaste);
    // Value() gives a long double in one class and a Currency in the other, so the base pointer is
    // cast back.
    if (auto* e = dynamic_cast<TNValEdit*>(edit)) {
      EXPECT_EQ(e->Value(), row.Value);
    } else if (auto* c = dynamic_cast<TNValEditC*>(edit)) {
      EXPECT_EQ(c->Value(), Currency(row.Value));
    }
  }
}

TEST(NValEdit, OutsideTextIsReadAsANumber) {
  QWidget form;
  TNValEdit edit(&form);
  edit.SetText("1,234.5");
  EXPECT_EQ(edit.Value(), 1234.5L);
  EXPECT_EQ(edit.Text(), "1,234.5");
  edit.SetText("x");
  EXPECT_EQ(edit.Value(), 0);
  EXPECT_EQ(edit.Text(), "");
}

TEST(NValEdit, ChangeFiresOnEveryShownChange) {
  QWidget form;
  TNValEdit edit(&form);
  int changes = 0;
  edit.OnChange = [&](QObject* sender) {
    EXPECT_EQ(sender, &edit);
    EXPECT_TRUE(edit.isModified());
    ++changes;
  };
  edit.SetValue(5);
  edit.SetValue(5);  // same text: no change
  // Appends to the 5 and is the second change; the repeated SetValue and the arrow key add none.
  QTest::keyClick(&edit, '1');
  QTest::keyClick(&edit, Qt::Key_Left);  // ignored
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(edit.Text(), "51");
}

TEST(NValEdit, KeyPressHandlerSeesAndCanSwallowKeys) {
  QWidget form;
  TNValEdit edit(&form);
  QString seen;
  edit.OnKeyPress = [&](QObject*, QChar& key) {
    seen += key;
    // key is a reference: a null QChar swallows it. It is added to seen first, so the 9 is
    // recorded there though it does not reach the text.
    if (key == u'9') key = QChar();
  };
  for (char k : std::string("192")) QTest::keyClick(&edit, k);
  EXPECT_EQ(seen, "192");
  EXPECT_EQ(edit.Text(), "12");
}

TEST(NValEdit, TabSelectsAllAndEscRestores) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* first = new TNValEdit(&form);
  auto* edit = new TNValEdit(&form);
  layout->addWidget(first);
  layout->addWidget(edit);
  edit->SetValue(250);
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  first->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(first, Qt::Key_Tab);
  ASSERT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->selectedText(), "250");
  // The selection from Tab makes the 7 replace 250 rather than extend it.
  for (char k : std::string("73")) QTest::keyClick(edit, k);
  EXPECT_EQ(edit->Text(), "73");
  // Esc brings back the 250 that was there before typing, and leaves it unselected: the point
  // typed next is appended.
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(edit->Text(), "250");
  EXPECT_EQ(edit->Value(), 250);
  // Leaving the field drops a trailing point.
  QTest::keyClick(edit, '.');
  EXPECT_EQ(edit->Text(), "250.");
  first->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(edit->Text(), "250");
}

TEST(NValEdit, EnterNextMovesTheFocus) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* edit = new TNValEdit(&form);
  auto* next = new TNValEdit(&form);
  layout->addWidget(edit);
  layout->addWidget(next);
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  edit->setFocus(Qt::OtherFocusReason);
  // EnterNext is off by default, so the first Return must leave the focus alone.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(edit->hasFocus());
  edit->SetEnterNext(true);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(next->hasFocus());
  // Set on the field that now has the focus; Up then goes back to the one before it.
  next->SetArrowNext(true);
  QTest::keyClick(next, Qt::Key_Up);
  EXPECT_TRUE(edit->hasFocus());
}

TEST(NValEdit, ReadOnlyRefusesEditing) {
  QWidget form;
  TNValEdit edit(&form);
  edit.SetValue(42);
  edit.SetReadOnly(true);
  // Digit, sign change and deletion are tried by key, then paste, as each could alter the value.
  for (char k : std::string("7-\b")) PressKey(&edit, k);
  QApplication::clipboard()->setText("9");
  PressKey(&edit, kPaste);
  EXPECT_EQ(edit.Value(), 42);
}
