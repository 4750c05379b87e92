/*
 * Writes a target and its four team targets as a tree of DOM elements and reads such a tree back
 * into existing objects. The caller sets Target and may preset Element; with Element null, a
 * writer makes its own root and a reader starts at the document element. The whole-target class
 * handles its own values first, then runs one team class per child element on the same document
 * and joins their results into one bool. Values are found by name, so each write and its matching
 * read must agree on the names.
 */
#include "scores/model/VesmarGVXXMLClasses.h"

#include "core/model/ShopClasses.h"

namespace {

// The writer's own root element and comment when it has no element yet.
void GVXXmlBeginWrite(TQaXMLReaderWriter& w, const QString& rootName, const TObject* object, const QString& comment) {
  // A preset element means the object is part of a larger tree: its element already exists, so
  // neither a second root nor the comment is added.
  if (!w.Element.isNull()) return;
  w.Element = w.AddElement(QDomNode(), rootName, object);
  w.AddComment(comment);
}

// The element to read: the preset one, else the document element (null when none).
QDomElement GVXXmlReadElement(TQaXMLReaderWriter& r) {
  // The element found is kept in Element because GVXXmlReadTeam later looks for the team children
  // there. A preset element wins, which keeps a team reader inside its own child.
  if (r.Element.isNull()) r.Element = r.Document.documentElement();
  return r.Element;
}

// GVXXmlReadLeader ignores IDs of 0 or below, so the -1 written for no leader is not looked up as
// a staff member.
int GVXXmlLeaderID(const TStaff* leader) { return leader ? leader->ID() : -1; }

void GVXXmlReadLeader(const TQaXMLReaderWriter& r, const QDomElement& e, TStaff*& leader) {
  const int id = r.ReadInteger(e, QStringLiteral("LeaderID"), -1);
  // AllStaffList has to be filled before a target is read: a positive ID that arrives while the
  // list is null clears the leader, just as an unknown ID does.
  if (id > 0) leader = AllStaffList ? AllStaffList->FindByID(id) : nullptr;
}

// The current amount goes in as a float default and comes back through the same conversion to
// Currency, so callers need no separate test for a missing element.
Currency GVXXmlReadMoney(const TQaXMLReaderWriter& r, const QDomElement& e, const QString& name, Currency value) {
  return Currency(r.ReadFloat(e, name, value.ToExtended()));
}

// Narrows the result of ReadFloat to double. No scaling or range check is applied to a rate here
// or in the writers.
double GVXXmlReadRate(const TQaXMLReaderWriter& r, const QDomElement& e, const QString& name, double value) {
  return static_cast<double>(r.ReadFloat(e, name, value));
}

// A team written under the target's element by its own writer on the same document.
template <class TWriter, class TTeam>
bool GVXXmlWriteTeam(TQaXMLReaderWriter& parent, const QString& name, TTeam* team) {
  // Copies of a QDomDocument share one tree, so the team writer adds its nodes to the parent's
  // document and not to a separate one.
  TWriter writer(parent.Document);
  writer.Target = team;
  // Presetting Element makes GVXXmlBeginWrite return at once, so the team appears as, say, Front
  // under the target and not as a second root GVXTargetOfFront with its own comment.
  writer.Element = parent.AddElement(parent.Element, name, team);
  return writer.WriteObject();
}

// A team read from the target's child of that name; a missing child leaves the team.
template <class TReader, class TTeam>
bool GVXXmlReadTeam(TQaXMLReaderWriter& parent, const QString& name, TTeam* team) {
  // Looks at direct children and takes the first of that name, so a repeated team element further
  // on is ignored. The parent's Element must be set by now; its ReadObject does that through
  // GVXXmlReadElement.
  const QDomElement child = parent.Element.firstChildElement(name);
  // Absence counts as success: a document with no Education element still lets the whole read
  // return true.
  if (child.isNull()) return true;
  TReader reader(parent.Document);
  reader.Target = team;
  // Without this preset the team reader would fall back to the document element and look for its
  // values at the wrong level.
  reader.Element = child;
  return reader.ReadObject();
}

}  // namespace

// ---- front team -----------------------------------------------------------------------------

bool TGVXTargetOfFrontXML::WriteObject() {
  // Tested before GVXXmlBeginWrite, so a writer without a target adds no root element to the
  // document.
  if (!Target) return false;
  try {
    // Must come before the Write calls, which put their values under Element. If one of those
    // throws, the elements already added stay in the document and the result is false.
    GVXXmlBeginWrite(*this, QStringLiteral("GVXTargetOfFront"), Target, QStringLiteral("フロント班目標データ"));
    WriteFloat(Element, QStringLiteral("ApproachSales"), Target->ApproachSales.ToExtended());
    WriteFloat(Element, QStringLiteral("TotalCountRate"), Target->TotalCountRate);
    WriteFloat(Element, QStringLiteral("NewCountRate"), Target->NewCountRate);
    WriteInteger(Element, QStringLiteral("IntroduceCardCount"), Target->IntroduceCardCount);
    WriteInteger(Element, QStringLiteral("IntroduceCount"), Target->IntroduceCount);
    WriteInteger(Element, QStringLiteral("ApproachCount"), Target->ApproachCount);
    WriteInteger(Element, QStringLiteral("LeaderID"), GVXXmlLeaderID(Target->Leader));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TGVXTargetOfFrontXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = GVXXmlReadElement(*this);
    if (e.isNull()) return false;
    TGVXTargetOfFront& t = *Target;
    // Each value goes straight into the target. If a later read throws, the fields assigned before
    // it keep their new values although the result is false.
    t.ApproachSales = GVXXmlReadMoney(*this, e, QStringLiteral("ApproachSales"), t.ApproachSales);
    t.TotalCountRate = GVXXmlReadRate(*this, e, QStringLiteral("TotalCountRate"), t.TotalCountRate);
    t.NewCountRate = GVXXmlReadRate(*this, e, QStringLiteral("NewCountRate"), t.NewCountRate);
    t.IntroduceCardCount = ReadInteger(e, QStringLiteral("IntroduceCardCount"), t.IntroduceCardCount);
    t.IntroduceCount = ReadInteger(e, QStringLiteral("IntroduceCount"), t.IntroduceCount);
    t.ApproachCount = ReadInteger(e, QStringLiteral("ApproachCount"), t.ApproachCount);
    GVXXmlReadLeader(*this, e, t.Leader);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- customer-gathering team ------------------------------------------------------------------

bool TGVXTargetOfGatheringXML::WriteObject() {
  if (!Target) return false;
  try {
    GVXXmlBeginWrite(*this, QStringLiteral("GVXTargetOfGathering"), Target, QStringLiteral("動員班目標データ"));
    WriteInteger(Element, QStringLiteral("BillCount"), Target->BillCount);
    WriteInteger(Element, QStringLiteral("LeafCount"), Target->LeafCount);
    // The spelling of this name is part of the stored form and is the same in ReadObject. Changing
    // it on one side alone would make the read miss the value and keep the old count.
    WriteInteger(Element, QStringLiteral("MagagineCount"), Target->MagagineCount);
    WriteInteger(Element, QStringLiteral("LeaderID"), GVXXmlLeaderID(Target->Leader));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TGVXTargetOfGatheringXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = GVXXmlReadElement(*this);
    // With neither a preset element nor a document element, the read stops before the target is
    // touched.
    if (e.isNull()) return false;
    TGVXTargetOfGathering& t = *Target;
    t.BillCount = ReadInteger(e, QStringLiteral("BillCount"), t.BillCount);
    t.LeafCount = ReadInteger(e, QStringLiteral("LeafCount"), t.LeafCount);
    t.MagagineCount = ReadInteger(e, QStringLiteral("MagagineCount"), t.MagagineCount);
    GVXXmlReadLeader(*this, e, t.Leader);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- material team --------------------------------------------------------------------------

bool TGVXTargetOfMaterialXML::WriteObject() {
  if (!Target) return false;
  try {
    GVXXmlBeginWrite(*this, QStringLiteral("GVXTargetOfMaterial"), Target, QStringLiteral("材料班目標データ"));
    // This amount sits in the material team's element. The whole target writes a separate value of
    // the same name under its own element.
    WriteFloat(Element, QStringLiteral("ItemSales"), Target->ItemSales.ToExtended());
    WriteFloat(Element, QStringLiteral("MaterialRate"), Target->MaterialRate);
    WriteInteger(Element, QStringLiteral("LeaderID"), GVXXmlLeaderID(Target->Leader));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TGVXTargetOfMaterialXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = GVXXmlReadElement(*this);
    if (e.isNull()) return false;
    TGVXTargetOfMaterial& t = *Target;
    // With 500 in the object and no ItemSales in the document, 500 is passed in as the default and
    // stays.
    t.ItemSales = GVXXmlReadMoney(*this, e, QStringLiteral("ItemSales"), t.ItemSales);
    t.MaterialRate = GVXXmlReadRate(*this, e, QStringLiteral("MaterialRate"), t.MaterialRate);
    GVXXmlReadLeader(*this, e, t.Leader);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- education team -------------------------------------------------------------------------

bool TGVXTargetOfEducationXML::WriteObject() {
  if (!Target) return false;
  try {
    GVXXmlBeginWrite(*this, QStringLiteral("GVXTargetOfEducation"), Target, QStringLiteral("教育班目標データ"));
    WriteFloat(Element, QStringLiteral("NewReturnRate"), Target->NewReturnRate);
    WriteFloat(Element, QStringLiteral("RetReturnRate"), Target->RetReturnRate);
    WriteFloat(Element, QStringLiteral("FixReturnRate"), Target->FixReturnRate);
    // Stored as it stands, not worked out from the New, Ret and Fix rates, so the four can be set
    // and read independently.
    WriteFloat(Element, QStringLiteral("AllReturnRate"), Target->AllReturnRate);
    WriteFloat(Element, QStringLiteral("PermRate"), Target->PermRate);
    WriteFloat(Element, QStringLiteral("ColorRate"), Target->ColorRate);
    WriteFloat(Element, QStringLiteral("TreatmentRate"), Target->TreatmentRate);
    WriteInteger(Element, QStringLiteral("LeaderID"), GVXXmlLeaderID(Target->Leader));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TGVXTargetOfEducationXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = GVXXmlReadElement(*this);
    if (e.isNull()) return false;
    TGVXTargetOfEducation& t = *Target;
    // The names in this block have to match those in WriteObject; a rate whose name differs would
    // count as missing and keep its old value without an error.
    t.NewReturnRate = GVXXmlReadRate(*this, e, QStringLiteral("NewReturnRate"), t.NewReturnRate);
    t.RetReturnRate = GVXXmlReadRate(*this, e, QStringLiteral("RetReturnRate"), t.RetReturnRate);
    t.FixReturnRate = GVXXmlReadRate(*this, e, QStringLiteral("FixReturnRate"), t.FixReturnRate);
    t.AllReturnRate = GVXXmlReadRate(*this, e, QStringLiteral("AllReturnRate"), t.AllReturnRate);
    t.PermRate = GVXXmlReadRate(*this, e, QStringLiteral("PermRate"), t.PermRate);
    t.ColorRate = GVXXmlReadRate(*this, e, QStringLiteral("ColorRate"), t.ColorRate);
    t.TreatmentRate = GVXXmlReadRate(*this, e, QStringLiteral("TreatmentRate"), t.TreatmentRate);
    GVXXmlReadLeader(*this, e, t.Leader);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- the team target ------------------------------------------------------------------------

bool TGVXTargetXML::WriteObject() {
  if (!Target) return false;
  try {
    GVXXmlBeginWrite(*this, QStringLiteral("GVXTarget"), Target, QStringLiteral("GVX目標データ"));
    WriteString(Element, QStringLiteral("Caption"), Target->Caption);
    WriteInteger(Element, QStringLiteral("CustomerCount"), Target->CustomerCount);
    WriteFloat(Element, QStringLiteral("TechSales"), Target->TechSales.ToExtended());
    WriteFloat(Element, QStringLiteral("ItemSales"), Target->ItemSales.ToExtended());
    WriteFloat(Element, QStringLiteral("TotalSales"), Target->TotalSales.ToExtended());
    WriteFloat(Element, QStringLiteral("SalesPerCustomer"), Target->SalesPerCustomer.ToExtended());
    // Starts the combined result. An exception inside the team's WriteObject arrives here as
    // false, while one thrown as its element is being added ends the whole write in the catch
    // below.
    bool written = GVXXmlWriteTeam<TGVXTargetOfFrontXML>(*this, QStringLiteral("Front"), Target->Front());
    // The call stands left of && so that it runs even when written is already false. If Front
    // fails, the other three teams are still written and the final result is false; with the
    // operands swapped they would be skipped.
    written = GVXXmlWriteTeam<TGVXTargetOfGatheringXML>(*this, QStringLiteral("Gathering"), Target->Gathering()) &&
              written;
    written = GVXXmlWriteTeam<TGVXTargetOfMaterialXML>(*this, QStringLiteral("Material"), Target->Material()) && written;
    written =
        GVXXmlWriteTeam<TGVXTargetOfEducationXML>(*this, QStringLiteral("Education"), Target->Education()) && written;
    return written;
  } catch (const std::exception&) {
    return false;
  }
}

bool TGVXTargetXML::ReadObject() {
  if (!Target) return false;
  try {
    const QDomElement e = GVXXmlReadElement(*this);
    if (e.isNull()) return false;
    TGVXTarget& t = *Target;
    t.Caption = ReadString(e, QStringLiteral("Caption"), t.Caption);
    t.CustomerCount = ReadInteger(e, QStringLiteral("CustomerCount"), t.CustomerCount);
    t.TechSales = GVXXmlReadMoney(*this, e, QStringLiteral("TechSales"), t.TechSales);
    t.ItemSales = GVXXmlReadMoney(*this, e, QStringLiteral("ItemSales"), t.ItemSales);
    // The total and the sales per customer are taken as stored; nothing here recomputes them from
    // the other figures.
    t.TotalSales = GVXXmlReadMoney(*this, e, QStringLiteral("TotalSales"), t.TotalSales);
    t.SalesPerCustomer = GVXXmlReadMoney(*this, e, QStringLiteral("SalesPerCustomer"), t.SalesPerCustomer);
    // The target's own values are already replaced at this point, and a false from a team does not
    // undo them.
    bool read = GVXXmlReadTeam<TGVXTargetOfFrontXML>(*this, QStringLiteral("Front"), t.Front());
    // As in WriteObject, the call comes before the test of the earlier result, so one failing team
    // does not keep the later ones from being read.
    read = GVXXmlReadTeam<TGVXTargetOfGatheringXML>(*this, QStringLiteral("Gathering"), t.Gathering()) && read;
    read = GVXXmlReadTeam<TGVXTargetOfMaterialXML>(*this, QStringLiteral("Material"), t.Material()) && read;
    read = GVXXmlReadTeam<TGVXTargetOfEducationXML>(*this, QStringLiteral("Education"), t.Education()) && read;
    return read;
  } catch (const std::exception&) {
    return false;
  }
}
