#pragma once
// The XML form of the team target (TGVXTarget and its four team objects) on the object
// store. Each reader/writer has the object it writes or reads in Target (not owned).
//
//   <GVXTarget ClassName="TGVXTarget"><!--GVX目標データ-->
//     Caption, CustomerCount, TechSales, ItemSales, TotalSales, SalesPerCustomer,
//     <Front ClassName="TGVXTargetOfFront"> ApproachSales, TotalCountRate, NewCountRate,
//         IntroduceCardCount, IntroduceCount, ApproachCount, LeaderID </Front>
//     <Gathering ClassName="TGVXTargetOfGathering"> BillCount, LeafCount, MagagineCount,
//         LeaderID </Gathering>
//     <Material ClassName="TGVXTargetOfMaterial"> ItemSales, MaterialRate, LeaderID </Material>
//     <Education ClassName="TGVXTargetOfEducation"> NewReturnRate, RetReturnRate,
//         FixReturnRate, AllReturnRate, PermRate, ColorRate, TreatmentRate, LeaderID </Education>
//   </GVXTarget>
// Money is written as a float of yen. LeaderID is the leader's staff ID, -1 without one. A
// team written on its own is a root element GVXTargetOfFront ... with the comment
// "フロント班目標データ", "動員班目標データ", "材料班目標データ" or "教育班目標データ".
//
// Reading takes every value with the object's current value as the default, so missing
// elements leave fields as they were; a missing team element leaves that team. A LeaderID
// above 0 sets the leader to that staff member of AllStaffList (none when no one has it);
// 0 or below (or none) keeps the leader. The derived education counts are not stored.

#include "scores/model/QaXMLClasses.h"
#include "scores/model/VesmarGVXClasses.h"

class TGVXTargetOfFrontXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TGVXTargetOfFront* Target = nullptr;
};

class TGVXTargetOfGatheringXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TGVXTargetOfGathering* Target = nullptr;
};

class TGVXTargetOfMaterialXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TGVXTargetOfMaterial* Target = nullptr;
};

class TGVXTargetOfEducationXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  bool ReadObject() override;
  TGVXTargetOfEducation* Target = nullptr;
};

class TGVXTargetXML : public TQaXMLReaderWriter {
 public:
  using TQaXMLReaderWriter::TQaXMLReaderWriter;
  bool WriteObject() override;
  // False, the target unchanged, for a document without a document element.
  bool ReadObject() override;
  TGVXTarget* Target = nullptr;
};
