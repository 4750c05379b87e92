// The XML object store and the team target's XML form: the exact written text, read back,
// defaults for missing and malformed values, texts and files in CP932 (checked by xmllint),
// and documents the store refuses.

#include "scores/ScoresTestFolder.h"
#include "scores/model/VesmarGVXXMLClasses.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"

using namespace vesmar::test;

// A reader/writer of no object of its own, for the value readers and the document rules
// (outside the anonymous namespace: its class name is written).
class TQaXmlProbe : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  // Creates the root only while Element is null, so an element set beforehand is written into as
  // it stands. The null parent makes the new element the document's root, and passing "this" adds
  // the ClassName attribute that the text tests look for.
  bool WriteObject() override {
    if (Element.isNull()) {
      Element = AddElement(QDomNode(), u"Probe"_qs, this);
      AddComment(u"試験"_qs);
    }
    WriteString(Element, u"Text"_qs, Text);
    return true;
  }
  // The current Text is passed as the default, so a document without that element leaves it
  // unchanged. False is returned when there is no document element to read.
  bool ReadObject() override {
    if (Element.isNull()) Element = Document.documentElement();
    if (Element.isNull()) return false;
    Text = ReadString(Element, u"Text"_qs, Text);
    return true;
  }
  QString Text;
};

namespace {

// A filled target: a leader for the front and material teams, none for the others.
void QaXmlFill(TGVXTarget& t, TStaff* front, TStaff* material) {
  // Gives most fields distinct nonzero values so that a swapped or skipped element shows up.
  // MagagineCount and two leaders stay unset, which is why the expected text holds a 0 and two IDs
  // of -1.
  t.Caption = u"2024年4月度の目標"_qs;
  t.CustomerCount = 150;
  t.TechSales = Currency(1200000);
  // Raw currency counts ten-thousandths: 1500005000 is 150000.5, and 13500005000 is 1350000.5. The
  // half yen checks that the decimals survive writing and reading.
  t.ItemSales = Currency::FromRaw(1500005000);
  t.TotalSales = Currency::FromRaw(13500005000);
  t.SalesPerCustomer = Currency(9000);
  TGVXTargetOfFront& f = *t.Front();
  f.ApproachSales = Currency(30000);
  f.TotalCountRate = 12.5;
  f.NewCountRate = 20;
  f.IntroduceCardCount = 40;
  f.IntroduceCount = 6;
  f.ApproachCount = 25;
  f.Leader = front;
  t.Gathering()->BillCount = 500;
  t.Gathering()->LeafCount = 300;
  t.Material()->ItemSales = Currency(150000);
  t.Material()->MaterialRate = 8.5;
  t.Material()->Leader = material;
  TGVXTargetOfEducation& e = *t.Education();
  e.NewReturnRate = 40;
  e.RetReturnRate = 60.5;
  e.FixReturnRate = 85;
  e.AllReturnRate = 70;
  e.PermRate = 10;
  e.ColorRate = 33;
  e.TreatmentRate = 15.25;
}

// The text is compared as a whole, so element order, the CR LF after the declaration and at the
// end, and the absence of white space between elements are all fixed. A leader is stored by ID,
// with -1 for none, and the comment appears in the root alone, not in the nested teams.
const QString kQaXmlFilledText = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"shift_jis\"?>\r\n"
    "<GVXTarget ClassName=\"TGVXTarget\"><!--GVX目標データ--><Caption>2024年4月度の目標</Caption>"
    "<CustomerCount>150</CustomerCount><TechSales>1200000</TechSales><ItemSales>150000.5</ItemSales>"
    "<TotalSales>1350000.5</TotalSales><SalesPerCustomer>9000</SalesPerCustomer>"
    "<Front ClassName=\"TGVXTargetOfFront\"><ApproachSales>30000</ApproachSales><TotalCountRate>12.5</TotalCountRate>"
    "<NewCountRate>20</NewCountRate><IntroduceCardCount>40</IntroduceCardCount><IntroduceCount>6</IntroduceCount>"
    "<ApproachCount>25</ApproachCount><LeaderID>7</LeaderID></Front>"
    "<Gathering ClassName=\"TGVXTargetOfGathering\"><BillCount>500</BillCount><LeafCount>300</LeafCount>"
    "<MagagineCount>0</MagagineCount><LeaderID>-1</LeaderID></Gathering>"
    "<Material ClassName=\"TGVXTargetOfMaterial\"><ItemSales>150000</ItemSales><MaterialRate>8.5</MaterialRate>"
    "<LeaderID>9</LeaderID></Material>"
    "<Education ClassName=\"TGVXTargetOfEducation\"><NewReturnRate>40</NewReturnRate>"
    "<RetReturnRate>60.5</RetReturnRate><FixReturnRate>85</FixReturnRate><AllReturnRate>70</AllReturnRate>"
    "<PermRate>10</PermRate><ColorRate>33</ColorRate><TreatmentRate>15.25</TreatmentRate><LeaderID>-1</LeaderID>"
    "</Education></GVXTarget>\r\n");

// The XML stores leaders as IDs, so reading one back needs staff with those IDs: 7 and 9 here.
// Folder has to stay declared first, because members are initialised in that order and the two
// pointers come from it.
class QaXmlTarget : public ::testing::Test {
 protected:
  TScoresTestFolder Folder;
  TStaff* Seven = Folder.AddStaff(7, u"山田"_qs);
  TStaff* Nine = Folder.AddStaff(9, u"佐藤"_qs);
};

// Compares the stored fields, with leaders as pointers. The derived education counts are left out
// on purpose of the comparison, since the XML does not hold them and a freshly read target has
// them at 0.
void QaXmlExpectSame(const TGVXTarget& a, const TGVXTarget& b) {
  EXPECT_EQ(a.Caption, b.Caption);
  EXPECT_EQ(a.CustomerCount, b.CustomerCount);
  EXPECT_EQ(a.TechSales, b.TechSales);
  EXPECT_EQ(a.ItemSales, b.ItemSales);
  EXPECT_EQ(a.TotalSales, b.TotalSales);
  EXPECT_EQ(a.SalesPerCustomer, b.SalesPerCustomer);
  const TGVXTargetOfFront &f = *a.Front(), &g = *b.Front();
  EXPECT_EQ(f.ApproachSales, g.ApproachSales);
  EXPECT_EQ(f.TotalCountRate, g.TotalCountRate);
  EXPECT_EQ(f.NewCountRate, g.NewCountRate);
  EXPECT_EQ(f.IntroduceCardCount, g.IntroduceCardCount);
  EXPECT_EQ(f.IntroduceCount, g.IntroduceCount);
  EXPECT_EQ(f.ApproachCount, g.ApproachCount);
  EXPECT_EQ(f.Leader, g.Leader);
  EXPECT_EQ(a.Gathering()->BillCount, b.Gathering()->BillCount);
  EXPECT_EQ(a.Gathering()->LeafCount, b.Gathering()->LeafCount);
  EXPECT_EQ(a.Gathering()->MagagineCount, b.Gathering()->MagagineCount);
  EXPECT_EQ(a.Gathering()->Leader, b.Gathering()->Leader);
  EXPECT_EQ(a.Material()->ItemSales, b.Material()->ItemSales);
  EXPECT_EQ(a.Material()->MaterialRate, b.Material()->MaterialRate);
  EXPECT_EQ(a.Material()->Leader, b.Material()->Leader);
  const TGVXTargetOfEducation &e = *a.Education(), &h = *b.Education();
  EXPECT_EQ(e.NewReturnRate, h.NewReturnRate);
  EXPECT_EQ(e.RetReturnRate, h.RetReturnRate);
  EXPECT_EQ(e.FixReturnRate, h.FixReturnRate);
  EXPECT_EQ(e.AllReturnRate, h.AllReturnRate);
  EXPECT_EQ(e.PermRate, h.PermRate);
  EXPECT_EQ(e.ColorRate, h.ColorRate);
  EXPECT_EQ(e.TreatmentRate, h.TreatmentRate);
  EXPECT_EQ(e.Leader, h.Leader);
}

}  // namespace

// Written text is checked against the constant before it is read back, so an error that the writer
// and the reader share cannot cancel itself out.
TEST_F(QaXmlTarget, WrittenTextAndReadBackIntoAClearedTarget) {
  TGVXTarget target;
  QaXmlFill(target, Seven, Nine);
  QString text;
  {
    TGVXTargetXML writer;
    writer.Target = &target;
    ASSERT_TRUE(writer.GetXMLText(text));
  }
  EXPECT_EQ(text, kQaXmlFilledText);

  TGVXTarget read;
  // The text has LeaderID 7 for this team, so Nine must give way to Seven.
  read.Front()->Leader = Nine;  // a leader the text replaces
  read.Gathering()->Leader = Nine;  // LeaderID -1 keeps what the target had
  TGVXTargetXML reader;
  reader.Target = &read;
  ASSERT_TRUE(reader.LoadFromXMLText(text));
  EXPECT_EQ(read.Gathering()->Leader, Nine);
  // The source has no gathering leader, so the one that was kept is removed before the
  // field-by-field comparison.
  read.Gathering()->Leader = nullptr;
  QaXmlExpectSame(read, target);
  EXPECT_EQ(read.Education()->ColorCount, 0) << "derived counts are not stored";
  // The counts return once they are calculated from the restored figures: 150 × 33 / 100 = 49.5,
  // rounded to 50.
  read.CalcEducationCounts();
  EXPECT_EQ(read.Education()->ColorCount, 50);

  // Without comments the root holds no comment node.
  TGVXTargetXML quiet;
  // Switching the comments off leaves the rest alone: the root keeps its ClassName attribute and
  // Caption follows it directly.
  quiet.WriteComments = false;
  quiet.Target = &target;
  ASSERT_TRUE(quiet.GetXMLText(text));
  EXPECT_FALSE(text.contains(u"<!--"_qs));
  EXPECT_TRUE(text.contains(u"<GVXTarget ClassName=\"TGVXTarget\"><Caption>"_qs));
}

// Written alone, a team becomes the root, named TGVXTargetOfGathering's way without the leading T,
// and carries its own comment. Inside a target the same team is the element Gathering without a
// comment.
TEST_F(QaXmlTarget, ATeamWrittenOnItsOwn) {
  TGVXTargetOfGathering team;
  team.BillCount = 12;
  team.Leader = Seven;
  TGVXTargetOfGatheringXML writer;
  writer.Target = &team;
  QString text;
  ASSERT_TRUE(writer.GetXMLText(text));
  EXPECT_EQ(text, u"<?xml version=\"1.0\" encoding=\"shift_jis\"?>\r\n"
                  "<GVXTargetOfGathering ClassName=\"TGVXTargetOfGathering\"><!--動員班目標データ-->"
                  "<BillCount>12</BillCount><LeafCount>0</LeafCount><MagagineCount>0</MagagineCount>"
                  "<LeaderID>7</LeaderID></GVXTargetOfGathering>\r\n"_qs);
  TGVXTargetOfGathering read;
  TGVXTargetOfGatheringXML reader;
  reader.Target = &read;
  ASSERT_TRUE(reader.LoadFromXMLText(text));
  EXPECT_EQ(read.BillCount, 12);
  EXPECT_EQ(read.Leader, Seven);

  // The rows stand in the order of the writers array below; the two are matched by index, so they
  // must be changed together.
  struct Row {
    const char* Name;
    QString Text;
  } rows[] = {
      {"front", "フロント班目標データ"},
      {"material", "材料班目標データ"},
      {"education", "教育班目標データ"},
  };
  TGVXTargetOfFront front;
  TGVXTargetOfMaterial material;
  TGVXTargetOfEducation education;
  TGVXTargetOfFrontXML fw;
  fw.Target = &front;
  TGVXTargetOfMaterialXML mw;
  mw.Target = &material;
  TGVXTargetOfEducationXML ew;
  ew.Target = &education;
  // Calling through the base class shows that GetXMLText reaches the WriteObject of the actual
  // writer.
  TQaXMLReaderWriter* writers[] = {&fw, &mw, &ew};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(writers[i]->GetXMLText(text)) << rows[i].Name;
    EXPECT_TRUE(text.contains(u"<!--"_qs + rows[i].Text + u"-->"_qs)) << rows[i].Name;
  }
}

// The target is filled beforehand, so a value that is kept can be told from one reset to zero.
TEST_F(QaXmlTarget, MissingElementsKeepValuesAndLeaders) {
  TGVXTarget target;
  QaXmlFill(target, Seven, Nine);
  TGVXTargetXML reader;
  reader.Target = &target;
  // No CustomerCount, a malformed TechSales, no Gathering, a Front without LeaderID, a
  // Material leader nobody has, an Education leader of 0.
  ASSERT_TRUE(reader.LoadFromXMLText(QStringLiteral(
      "<GVXTarget ClassName=\"TGVXTarget\"><Caption>新しい目標</Caption><TechSales>abc</TechSales>"
      "<ItemSales>99.03125</ItemSales><Front><ApproachCount>3</ApproachCount></Front>"
      "<Material><LeaderID>55</LeaderID></Material><Education><LeaderID>0</LeaderID><PermRate>x</PermRate>"
      "</Education></GVXTarget>")));
  EXPECT_EQ(target.Caption, u"新しい目標"_qs);
  EXPECT_EQ(target.CustomerCount, 150);
  EXPECT_EQ(target.TechSales, Currency(1200000));
  // 99.03125 is 990312.5 ten-thousandths, a tie that goes to the even 990312.
  EXPECT_EQ(target.ItemSales, Currency::FromRaw(990312)) << "rounded to the fourth decimal, half to even";
  EXPECT_EQ(target.Front()->ApproachCount, 3);
  EXPECT_EQ(target.Front()->IntroduceCount, 6);
  EXPECT_EQ(target.Front()->Leader, Seven);
  // The text has no Gathering element at all, and the whole team keeps its values.
  EXPECT_EQ(target.Gathering()->BillCount, 500);
  EXPECT_EQ(target.Material()->Leader, nullptr) << "a positive ID nobody has clears the leader";
  EXPECT_EQ(target.Material()->MaterialRate, 8.5);
  // The Education team had no leader during the first load, so that load could not show whether 0
  // keeps or clears one. A leader is set and the text loaded again to settle it.
  target.Education()->Leader = Nine;
  ASSERT_TRUE(reader.LoadFromXMLText(u"<GVXTarget><Education><LeaderID>0</LeaderID></Education></GVXTarget>"_qs));
  EXPECT_EQ(target.Education()->Leader, Nine) << "0 keeps the leader";
  EXPECT_EQ(target.Education()->PermRate, 10);

  // An empty text, a text that does not parse and one with a document type: nothing read.
  TGVXTarget before;
  // The snapshot is taken once; a refused text must leave every stored field as it was, not just
  // return false.
  before.Assign(&target);
  // The first of the three texts is empty and the second lacks its closing tag. The last two are
  // refused for their document type alone, whether the declaration is internal or names an
  // external file, so no entity is ever expanded into a caption.
  for (const QString& text :
       {QString(), u"<GVXTarget><Caption>x</Caption>"_qs,
        u"<!DOCTYPE GVXTarget [<!ENTITY c \"入力\">]><GVXTarget><Caption>&c;</Caption></GVXTarget>"_qs,
        u"<!DOCTYPE GVXTarget SYSTEM \"file:///etc/passwd\"><GVXTarget><Caption>y</Caption></GVXTarget>"_qs}) {
    EXPECT_FALSE(reader.LoadFromXMLText(text)) << text.toStdString();
    QaXmlExpectSame(target, before);
  }
  TGVXTargetXML none;
  EXPECT_FALSE(none.LoadFromXMLText(kQaXmlFilledText)) << "no target attached";
}

TEST_F(QaXmlTarget, WritingTwiceOrWithoutATargetFails) {
  TGVXTargetXML writer;
  QString text = u"old"_qs;
  // A failed call empties the output text, so the caller's "old" content cannot be taken for a
  // result.
  EXPECT_FALSE(writer.GetXMLText(text));
  EXPECT_TRUE(text.isEmpty());
  TGVXTarget target;
  writer.Target = &target;
  ASSERT_TRUE(writer.GetXMLText(text));
  // The same writer again: its element is set, so the values go under it a second time;
  // a fresh element would be a second root, which the document refuses.
  writer.Element = QDomElement();
  // With Element null again, WriteObject tries to create another root in the same document.
  // GetXMLText reports this as false with an empty text, while the direct AddElement call below
  // lets the EXmlStoreError through.
  EXPECT_FALSE(writer.GetXMLText(text));
  EXPECT_TRUE(text.isEmpty());
  EXPECT_THROW(writer.AddElement(QDomNode(), u"Second"_qs, nullptr), EXmlStoreError);
}

TEST(QaXmlValues, ReadersFallBackToTheirDefaults) {
  TQaXmlProbe probe;
  ASSERT_TRUE(probe.LoadFromXMLText(QStringLiteral(
      "<Probe><B1>-1</B1><B2>2</B2><B3>yes</B3><B4>0</B4><B5>True</B5><B6>false</B6><B7>0.5</B7>"
      "<I1>42</I1><I2>12x</I2><I3>-7</I3><F1>2.5</F1><F2>abc</F2><F3>1E3</F3>"
      "<D1>2004/03/05 10:20:30</D1><D2></D2><D3>2004/13/40</D3><S1></S1><Deep><Inner>in</Inner></Deep></Probe>")));
  // ReadObject left the root element in Element; the value readers take it as the node from which
  // names are looked up.
  const QDomElement e = probe.Element;
  // Numbers count as true unless they are zero, so -1, 2 and 0.5 are true and 0 is false; the
  // words True and false are read as well. For the readable values the default is the opposite of
  // the expected result, so a silent fallback would fail. "yes" is tried with both defaults
  // because it must return whichever was given.
  struct BoolRow {
    const char* Name;
    bool Default, Expected;
  } bools[] = {{"B1", false, true}, {"B2", false, true}, {"B3", false, false}, {"B3", true, true},
               {"B4", true, false}, {"B5", false, true}, {"B6", true, false}, {"B7", false, true},
               {"None", true, true}};
  for (const BoolRow& r : bools)
    EXPECT_EQ(probe.ReadBoolean(e, QString::fromLatin1(r.Name), r.Default), r.Expected) << r.Name << r.Default;
  EXPECT_EQ(probe.ReadInteger(e, u"I1"_qs, 5), 42);
  // The whole text has to be a number: "12x" gives the default 5, not the leading 12.
  EXPECT_EQ(probe.ReadInteger(e, u"I2"_qs, 5), 5);
  EXPECT_EQ(probe.ReadInteger(e, u"I3"_qs, 5), -7);
  EXPECT_EQ(probe.ReadInteger(e, u"None"_qs, 5), 5);
  EXPECT_EQ(probe.ReadFloat(e, u"F1"_qs, 1), 2.5L);
  EXPECT_EQ(probe.ReadFloat(e, u"F2"_qs, 1), 1);
  EXPECT_EQ(probe.ReadFloat(e, u"F3"_qs, 1), 1000);
  // Where long double is wider than double, 0.1L holds digits a double cannot. The exact
  // comparison would fail if the default took a detour through a double or a text.
  const long double precise = 0.1L;
  EXPECT_EQ(probe.ReadFloat(e, u"None"_qs, precise), precise) << "a missing value gives the default itself";
  const TDateTime fallback = EncodeDate(2000, 1, 1);
  EXPECT_DOUBLE_EQ(probe.ReadDateTime(e, u"D1"_qs, fallback), EncodeDateTime(2004, 3, 5, 10, 20, 30, 0));
  // ReadDate drops the time from the stored 10:20:30 and returns the day alone.
  EXPECT_EQ(probe.ReadDate(e, u"D1"_qs, fallback), EncodeDate(2004, 3, 5)) << "midnight";
  EXPECT_EQ(probe.ReadDateTime(e, u"D2"_qs, fallback), fallback);
  // Month 13 and day 40 are not carried over into a later date; the whole value counts as
  // unreadable and the fallback is returned.
  EXPECT_EQ(probe.ReadDateTime(e, u"D3"_qs, fallback), fallback);
  // The default loses its time too, so ReadDate returns a plain date whether or not the element
  // exists.
  EXPECT_EQ(probe.ReadDate(e, u"None"_qs, EncodeDateTime(2001, 2, 3, 4, 5, 6, 0)), EncodeDate(2001, 2, 3));
  // Presence matters for texts: an empty element gives an empty string, and the default is for
  // missing elements. An empty date, as in D2 above, cannot be read and does give the default.
  EXPECT_EQ(probe.ReadString(e, u"S1"_qs, u"d"_qs), QString()) << "an empty element is an empty text";
  // A slash in the name steps down into child elements, and a missing last step gives the default
  // just like a missing single name.
  EXPECT_EQ(probe.ReadString(e, u"Deep/Inner"_qs, u"d"_qs), u"in"_qs);
  EXPECT_EQ(probe.ReadString(e, u"Deep/None"_qs, u"d"_qs), u"d"_qs);
  EXPECT_EQ(probe.ReadString(QDomNode(), u"I1"_qs, u"d"_qs), u"d"_qs);

  // The writers' text forms.
  TQaXmlProbe w;
  // Without an object as the third argument the element gets no ClassName attribute, as the
  // expected text shows.
  w.Element = w.AddElement(QDomNode(), u"Values"_qs, nullptr);
  // True is written as -1 and false as 0, the numeric forms that ReadBoolean accepts above.
  w.WriteBoolean(w.Element, u"T"_qs, true);
  w.WriteBoolean(w.Element, u"F"_qs, false);
  w.WriteInteger(w.Element, u"I"_qs, -12);
  w.WriteFloat(w.Element, u"R"_qs, 0.1L);
  // Floats are written with at most fifteen significant digits, so a third is cut to
  // 0.333333333333333 and does not come back as exactly the same number.
  w.WriteFloat(w.Element, u"G"_qs, 1.0L / 3);
  w.WriteDateTime(w.Element, u"DT"_qs, EncodeDateTime(2004, 3, 5, 9, 8, 7, 0));
  w.WriteDate(w.Element, u"D"_qs, EncodeDateTime(2004, 3, 5, 9, 8, 7, 0));
  // An XML parser turns a literal CR LF into LF, so the CR must be written as the reference &#13;
  // to survive. Quotation marks need no escape within element text.
  w.WriteString(w.Element, u"S"_qs, u"a<b>&\"c\"\r\nd"_qs);
  EXPECT_EQ(w.DocumentText(), u"<?xml version=\"1.0\" encoding=\"shift_jis\"?>\r\n<Values><T>-1</T><F>0</F><I>-12</I>"
                              "<R>0.1</R><G>0.333333333333333</G><DT>2004/03/05 09:08:07</DT><D>2004/03/05</D>"
                              "<S>a&lt;b&gt;&amp;\"c\"&#13;\nd</S></Values>\r\n"_qs);
  TQaXmlProbe back;
  ASSERT_TRUE(back.LoadFromXMLText(w.DocumentText()));
  EXPECT_EQ(back.ReadString(back.Element, u"S"_qs, QString()), u"a<b>&\"c\"\r\nd"_qs) << "CR LF kept";
}

TEST(QaXmlValues, TextsAndFilesAreCp932) {
  TempFolder temp;
  TQaXmlProbe probe;
  probe.Text = u"髙橋～①\U0001F600\x01"_qs;  // an emoji has no CP932 form; a control character cannot stand
  QString text;
  ASSERT_TRUE(probe.GetXMLText(text));
  // The emoji takes two UTF-16 units but leaves a single question mark, and the control character
  // vanishes without a substitute.
  EXPECT_TRUE(text.contains(u"<Probe ClassName=\"TQaXmlProbe\"><!--試験--><Text>髙橋～①?</Text></Probe>"_qs));

  // A file of JIS X 0208 text, as any Shift_JIS reader takes it.
  const QString plain = temp.File(u"plain.xml"_qs);
  TQaXmlProbe plainWriter;
  // This text keeps to JIS X 0208 because an outside Shift_JIS decoder need not know the Windows
  // extensions used further down.
  plainWriter.Text = u"高橋 目標"_qs;
  ASSERT_TRUE(plainWriter.SaveToFile(plain));
  // A machine without xmllint fails the test here; the check is not skipped.
  ASSERT_TRUE(HasProgram(u"xmllint"_qs));
  const ProcessResult lint = RunProgram(u"xmllint"_qs, {u"--noout"_qs, plain});
  EXPECT_EQ(lint.ExitCode, 0) << lint.Err.toStdString();
  const ProcessResult path = RunProgram(u"xmllint"_qs, {u"--xpath"_qs, u"string(/Probe/Text)"_qs, plain});
  // xmllint prints its result in UTF-8 with a line end, hence the conversion and the trimming.
  EXPECT_EQ(QString::fromUtf8(path.Out).trimmed(), u"高橋 目標"_qs) << path.Err.toStdString();

  // The Windows extensions (髙 0xFB 0xFC, ① 0x87 0x40) are written in CP932, as the
  // stored files hold them, and read back.
  const QString file = temp.File(u"probe.xml"_qs);
  TQaXmlProbe writer;
  writer.Text = u"髙橋～①"_qs;
  ASSERT_TRUE(writer.SaveToFile(file));
  const QByteArray bytes = ReadBytes(file);
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"shift_jis\"?>\r\n"));
  EXPECT_TRUE(bytes.contains(QByteArray("\xFB\xFC\x8B\xB4\x81\x60\x87\x40")));
  TQaXmlProbe reader;
  // The file declares shift_jis yet contains extension characters, so reading it back works only
  // if that name is decoded as CP932.
  ASSERT_TRUE(reader.LoadFromFile(file));
  EXPECT_EQ(reader.Text, u"髙橋～①"_qs);
  // A UTF-8 file that says so is read in its own encoding.
  const QString utf8 = temp.File(u"utf8.xml"_qs);
  WriteBytes(utf8, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Probe><Text>") + u"髙橋"_qs.toUtf8() +
                       QByteArray("</Text></Probe>"));
  TQaXmlProbe utf8Reader;
  ASSERT_TRUE(utf8Reader.LoadFromFile(utf8));
  EXPECT_EQ(utf8Reader.Text, u"髙橋"_qs);
  // Undeclared files: valid UTF-8 is read as UTF-8, anything else as CP932.
  const QString bare = temp.File(u"bare.xml"_qs);
  WriteBytes(bare, QByteArray("<Probe><Text>") + u"髙橋"_qs.toUtf8() + QByteArray("</Text></Probe>"));
  TQaXmlProbe bareReader;
  ASSERT_TRUE(bareReader.LoadFromFile(bare));
  EXPECT_EQ(bareReader.Text, u"髙橋"_qs);
  // The byte 0xFB can never occur in UTF-8, so the validity test fails and the content is decoded
  // as CP932. The path and the reader are the same as before; only the bytes differ.
  WriteBytes(bare, QByteArray("<Probe><Text>\xFB\xFC\x8B\xB4</Text></Probe>"));
  ASSERT_TRUE(bareReader.LoadFromFile(bare));
  EXPECT_EQ(bareReader.Text, u"髙橋"_qs);
  TQaXmlProbe missing;
  missing.Text = u"keep"_qs;
  // A missing file is an ordinary failure: false is returned and Text stays as it was. Saving into
  // a folder that does not exist, by contrast, throws EInOutError.
  EXPECT_FALSE(missing.LoadFromFile(temp.File(u"none.xml"_qs)));
  EXPECT_EQ(missing.Text, u"keep"_qs);

  EXPECT_THROW(writer.SaveToFile(temp.File(u"no-folder/x.xml"_qs)), EInOutError);
}

// Elements nested deeper than any document the writers make are refused before the DOM reads
// them, from a text and from a file alike: up to kQaXmlMaxDepth levels read.
TEST(QaXmlValues, NestingDeeperThanTheLimitIsRefused) {
  // The loop starts at 2 because Probe itself is the first level: a depth of 3 adds two nested
  // elements, so the deepest one stands at exactly the depth asked for.
  const auto nested = [](int depth) {
    // The document element, its value and a chain of elements down to the depth.
    QString open, close;
    for (int level = 2; level <= depth; ++level) {
      open += u"<a>"_qs;
      close += u"</a>"_qs;
    }
    return u"<Probe><Text>read</Text>"_qs + open + close + u"</Probe>"_qs;
  };
  TempFolder temp;
  // The rows sit directly around the limit, which is itself still allowed. The depth of 200000
  // shows that the check copes with input far beyond it and does not itself fail on the nesting.
  struct Row {
    int Depth;
    bool Read;
  } rows[] = {{kQaXmlMaxDepth - 1, true}, {kQaXmlMaxDepth, true}, {kQaXmlMaxDepth + 1, false}, {200000, false}};
  for (const Row& r : rows) {
    TQaXmlProbe fromText;
    // The preset text shows whether any reading took place: a refused document must leave "kept",
    // and an accepted one must replace it with "read".
    fromText.Text = u"kept"_qs;
    EXPECT_EQ(fromText.LoadFromXMLText(nested(r.Depth)), r.Read) << r.Depth;
    EXPECT_EQ(fromText.Text, r.Read ? u"read"_qs : u"kept"_qs) << r.Depth;
    const QString file = temp.File(u"nested.xml"_qs);
    // The nested text is pure ASCII, so its CP932 bytes are valid UTF-8 as well and the missing
    // declaration makes no difference to the outcome.
    WriteBytes(file, ToCp932(nested(r.Depth)));
    TQaXmlProbe fromFile;
    fromFile.Text = u"kept"_qs;
    EXPECT_EQ(fromFile.LoadFromFile(file), r.Read) << r.Depth;
    EXPECT_EQ(fromFile.Text, r.Read ? u"read"_qs : u"kept"_qs) << r.Depth;
  }
}
