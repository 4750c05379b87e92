/*
 * Lets tests check an export package without using the program's own reading code, and gives them
 * a throwaway installation with a database. MarzelReadPackage writes the embedded Python script to
 * a temp folder, runs it on the package and parses the JSON it prints; MarzelEntry and
 * MarzelEntryNames then pick entries out of that object. TMarzelFolder builds the installation in
 * its constructor and undoes it in its destructor. It works through process-wide state such as
 * Environment, so two of them alive at once would disturb each other.
 */
#pragma once
// Shared pieces of the aggregation tests: an independent reader of the export package and
// an installation whose data folder holds the tables the export and the import use.

#include "support/Installation.h"
#include "support/TestSupport.h"
#include "support/MasterTables.h"

#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vesmar::test {

// Reads the package: header of five little-endian int32, then per entry the name length,
// the CP932 name, the size before compression and one zlib stream, inflated to its end.
inline const char* const kMarzelPackageReader = R"PY(
import sys, struct, zlib, json, configparser
import xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read()
header = list(struct.unpack_from('<5i', data, 0))
pos = 20
entries = []
for _ in range(header[4]):
    (n,) = struct.unpack_from('<i', data, pos); pos += 4
    name = data[pos:pos + n].decode('cp932'); pos += n
    (size,) = struct.unpack_from('<i', data, pos); pos += 4
    d = zlib.decompressobj(15)
    raw = d.decompress(data[pos:])
    if not d.eof: raise SystemExit('stream not ended: ' + name)
    if len(raw) != size: raise SystemExit('size mismatch: ' + name)
    pos = len(data) - len(d.unused_data)
    e = {'name': name, 'size': size}
    if name.endswith('.xml'):
        root = ET.fromstring(raw)
        e['fields'] = [f.get('attrname') for f in root.iter('FIELD')]
        e['key'] = root.find('METADATA/PARAMS').get('PRIMARY_KEY')
        e['rows'] = [r.attrib for r in root.iter('ROW')]
    else:
        cp = configparser.ConfigParser(); cp.optionxform = str
        cp.read_string(raw.decode('cp932'))
        e['ini'] = {s: dict(cp[s]) for s in cp.sections()}
    entries.append(e)
if pos != len(data): raise SystemExit('trailing bytes')
print(json.dumps({'header': header, 'entries': entries}))
)PY";

// The script ends with an error if a stream is cut short, a size differs from the stored one, or
// bytes remain after the last entry. It finds the next entry from what zlib left unused: with 1000
// bytes of data and 300 unused, the next one starts at 700. A failing reader is recorded as a
// failed expectation and does not stop the caller, who gets whatever object the output parses to,
// an empty one if there was no output.
inline QJsonObject MarzelReadPackage(const TempFolder& temp, const QString& package) {
  const QString script = temp.File(QStringLiteral("reader.py"));
  // The script goes to reader.py in the caller's temp folder, which must therefore still exist,
  // and is written anew on each call.
  WriteBytes(script, kMarzelPackageReader);
  const ProcessResult r = RunProgram(TestPython(), {script, package});
  // SystemExit with a message makes Python print it to the error stream and exit with 1, so the
  // text streamed here names the entry that broke the format.
  EXPECT_EQ(r.ExitCode, 0) << r.Err.constData();
  return QJsonDocument::fromJson(r.Out).object();
}

// Searches in package order and returns the first entry with exactly this name, case included. If
// there is none, the result is an empty object, and looking up rows, fields or ini in it gives
// empty values, so a missing entry shows up as a failed comparison in the test.
inline QJsonObject MarzelEntry(const QJsonObject& package, const QString& name) {
  for (const auto& e : package[QStringLiteral("entries")].toArray())
    if (e.toObject()[QStringLiteral("name")].toString() == name) return e.toObject();
  return {};
}

// Keeps the order of the package and any repeated names, so comparing the result with a list
// checks order and count as well as names.
inline QStringList MarzelEntryNames(const QJsonObject& package) {
  QStringList names;
  for (const auto& e : package[QStringLiteral("entries")].toArray()) names << e.toObject()[QStringLiteral("name")].toString();
  return names;
}

// A PC's installation with the master tables and the slip, line and customer tables.
class TMarzelFolder {
 public:
  // The steps depend on each other: the installation files must be on disk before the settings are
  // loaded, and Environment must be set up from them before its DatabaseDir can be used to create
  // the tables. The ini text is the caller's, so each test chooses its own settings.
  explicit TMarzelFolder(const QString& ini) {
    WriteInstallation(FTemp.Path(), ini);
    LoadInstallationSettings(FTemp.Path());
    // The callback ignores the text it is given, so messages from creating the tables do not reach
    // the test output.
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 2});
    // Tables are created only if missing, so a name that also appears in the second list below
    // would do no harm.
    for (const char* table : kMasterTables) creator.CreateTableIfMissing(QString::fromLatin1(table));
    for (const char* table : {"Slip_R.db", "Slip_T.db", "Slip_I.db", "Customer.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
  }
  // Takes down the shared state in roughly the reverse order of its use: data modules first, then
  // this thread's database sessions, then the settings provider, and Environment last. The body
  // runs before FTemp is destroyed, so the sessions are let go while their folder still exists.
  ~TMarzelFolder() {
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    // An empty provider replaces whatever was set, so that a later test does not get settings tied
    // to this folder.
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }
  // A copy would run the destructor a second time and tear down the shared state while the other
  // object was still in use.
  TMarzelFolder(const TMarzelFolder&) = delete;
  TMarzelFolder& operator=(const TMarzelFolder&) = delete;

  const TempFolder& Temp() const { return FTemp; }
  QString File(const QString& name) const { return FTemp.File(name); }
  // The session is looked up again on each call from the current DatabaseDir and not stored, so
  // there is no member here that could outlive ReleaseThreadSessions. The reference should not be
  // kept beyond the life of this object.
  TDbSession& Session() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  // Values go in params and not in the SQL text, so a test need not quote strings or format dates.
  // It is const because it changes the database and no member of this object.
  void Exec(const QString& sql, const QVariantList& params = {}) const { Session().ExecNative(sql, params); }
  QVariant Value(const QString& sql, const QVariantList& params = {}) const {
    return Session().SelectValue(sql, params);
  }

 private:
  // As the only member it is constructed before the constructor body, which needs its path, and
  // destroyed after the destructor body has released the database.
  TempFolder FTemp;
};

}  // namespace vesmar::test
