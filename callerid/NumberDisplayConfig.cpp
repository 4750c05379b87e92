/*
 * Compares, defaults, loads and saves the caller-ID monitor's settings record. Loading and saving
 * go through a TIniFile opened for that one call, and both must use the same section, key and text
 * form for a field, or a saved value will not come back. Defaults are built first, then handed to
 * the loader, which falls back to them key by key. The window position travels beside the record,
 * in a section of its own. Comparing two records gives one bit per settings group.
 */
#include "callerid/NumberDisplayConfig.h"

#include "platform/inifile/IniFiles.h"
#include "platform/rtl/TextLiterals.h"

#include <QDir>

namespace {

// These section names are shared by the load and save functions. Renaming one makes existing files
// look as if the key were missing, so the defaults come back.
const QString kCfgNumberDisplay = QStringLiteral("NumberDisplay");
const QString kCfgPort = QStringLiteral("PortSetting");
const QString kCfgAnimate = QStringLiteral("Animate");
const QString kCfgLog = QStringLiteral("LogFile");
const QString kCfgPhoneBook = QStringLiteral("PhoneBook");
const QString kCfgLastState = QStringLiteral("LastState");

// Only the low 8 bits of the number are kept, so a file value of 261 becomes 5 and 256 becomes 0.
// Whether the byte is a valid choice for its field is not checked here.
uint8_t CfgByte(const TIniFile& ini, const QString& section, const char* key, uint8_t def) {
  return static_cast<uint8_t>(ini.ReadInteger(section, F(key), def) & 0xFF);
}

// The default is passed as text, so a missing key takes the same parsing path as a present one. If
// parsing fails, def is returned rather than whatever may be left in color.
TColor CfgColor(const TIniFile& ini, const char* key, TColor def) {
  const QString text = ini.ReadString(kCfgNumberDisplay, F(key), ColorToString(def));
  TColor color = def;
  return TryStringToColor(text, color) ? color : def;
}

}  // namespace

// Each group is tested on its own and its bit ORed in: a changed BitRate together with a changed
// FontSize gives 2 | 4 = 6. Equal records give 0. A new field must be added to one of these tests,
// or a change to it goes unnoticed.
uint8_t NumberDisplayChangeFlags(const TNumberDisplayConfig& a, const TNumberDisplayConfig& b) {
  uint8_t flags = 0;
  if (a.AdapterType != b.AdapterType) flags |= ndcAdapter;
  if (a.PortNo != b.PortNo || a.PortDevice != b.PortDevice || a.BitRate != b.BitRate || a.CharSize != b.CharSize ||
      a.ParityBits != b.ParityBits || a.StopBit != b.StopBit || a.FlowCtrl != b.FlowCtrl ||
      a.BufLenTrans != b.BufLenTrans || a.BufLenReceive != b.BufLenReceive)
    flags |= ndcPort;
  if (a.BackColor != b.BackColor || a.FontSize != b.FontSize || a.FontColor != b.FontColor || a.FontName != b.FontName)
    flags |= ndcDisplay;
  if (a.ActionType != b.ActionType || a.TargetClassName != b.TargetClassName || a.CommandName != b.CommandName ||
      a.PhoneBookFileName != b.PhoneBookFileName)
    flags |= ndcAction;
  if (a.LogFileName != b.LogFileName || a.LogViewer != b.LogViewer) flags |= ndcLog;
  if (a.StoreLastState != b.StoreLastState || a.AnimateEnabled != b.AnimateEnabled || a.AnimateTime != b.AnimateTime)
    flags |= ndcWindow;
  return flags;
}

// Fields not set here keep the initial values of the struct. With programDir /opt/cid and the name
// monitor, the log file becomes /opt/cid/Logs/monitor.log; the path is only composed, no folder is
// created.
TNumberDisplayConfig DefaultNumberDisplayConfig(const QString& programDir, const QString& programBaseName) {
  TNumberDisplayConfig c;
  const QDir dir(programDir);
  c.FontName = U("ＭＳ ゴシック");
  c.LogFileName = dir.filePath(QStringLiteral("Logs/") + programBaseName + QStringLiteral(".log"));
  c.PhoneBookFileName = dir.filePath(QStringLiteral("phonebook.txt"));
  return c;
}

// Every field of c is overwritten, so nothing it held before survives. Numbers are taken as they
// stand in the file, without a range check.
void LoadNumberDisplayConfig(const QString& iniFileName, TNumberDisplayConfig& c, const TNumberDisplayConfig& d) {
  const TIniFile ini(iniFileName);
  c.StoreLastState = ini.ReadBool(kCfgNumberDisplay, F("StoreLastState"), d.StoreLastState);
  c.AdapterType = CfgByte(ini, kCfgNumberDisplay, "AdapterType", d.AdapterType);
  c.PortNo = ini.ReadInteger(kCfgPort, F("PortNo"), d.PortNo);
  c.PortDevice = ini.ReadString(kCfgPort, F("Device"), d.PortDevice);
  c.BitRate = ini.ReadInteger(kCfgPort, F("BitRate"), d.BitRate);
  c.CharSize = ini.ReadInteger(kCfgPort, F("CharSize"), d.CharSize);
  c.ParityBits = CfgByte(ini, kCfgPort, "ParityBits", d.ParityBits);
  c.StopBit = CfgByte(ini, kCfgPort, "StopBit", d.StopBit);
  c.FlowCtrl = CfgByte(ini, kCfgPort, "FlowCtrl", d.FlowCtrl);
  c.BufLenTrans = ini.ReadInteger(kCfgPort, F("BufLenTrans"), d.BufLenTrans);
  c.BufLenReceive = ini.ReadInteger(kCfgPort, F("BufLenReceive"), d.BufLenReceive);
  c.ActionType = CfgByte(ini, kCfgNumberDisplay, "ActionType", d.ActionType);
  c.TargetClassName = ini.ReadString(kCfgNumberDisplay, F("TargetClassName"), d.TargetClassName);
  c.CommandName = ini.ReadString(kCfgNumberDisplay, F("CommandName"), d.CommandName);
  c.BackColor = CfgColor(ini, "BackColor", d.BackColor);
  c.FontSize = ini.ReadInteger(kCfgNumberDisplay, F("FontSize"), d.FontSize);
  c.FontName = ini.ReadString(kCfgNumberDisplay, F("FontName"), d.FontName);
  c.FontColor = CfgColor(ini, "FontColor", d.FontColor);
  c.AnimateEnabled = ini.ReadBool(kCfgAnimate, F("Enabled"), d.AnimateEnabled);
  c.AnimateTime = ini.ReadInteger(kCfgAnimate, F("Time"), d.AnimateTime);
  c.LogFileName = ini.ReadString(kCfgLog, F("FileName"), d.LogFileName);
  c.LogViewer = ini.ReadString(kCfgLog, F("Viewer"), d.LogViewer);
  c.PhoneBookFileName = ini.ReadString(kCfgPhoneBook, F("FileName"), d.PhoneBookFileName);
}

void SaveNumberDisplayConfig(const QString& iniFileName, const TNumberDisplayConfig& c, QPoint position) {
  TIniFile ini(iniFileName);
  // The position is written on every save, whatever StoreLastState says.
  ini.WriteInteger(kCfgLastState, F("Left"), position.x());
  ini.WriteInteger(kCfgLastState, F("Top"), position.y());
  ini.WriteInteger(kCfgNumberDisplay, F("AdapterType"), c.AdapterType);
  ini.WriteInteger(kCfgPort, F("PortNo"), c.PortNo);
  // An empty device is written only over an existing key, so that clearing the setting replaces
  // the old path. A file that has no such key does not gain an empty one.
  if (!c.PortDevice.isEmpty() || ini.ValueExists(kCfgPort, F("Device")))
    ini.WriteString(kCfgPort, F("Device"), c.PortDevice);
  ini.WriteInteger(kCfgPort, F("BitRate"), c.BitRate);
  ini.WriteInteger(kCfgPort, F("CharSize"), c.CharSize);
  ini.WriteInteger(kCfgPort, F("ParityBits"), c.ParityBits);
  ini.WriteInteger(kCfgPort, F("StopBit"), c.StopBit);
  ini.WriteInteger(kCfgPort, F("FlowCtrl"), c.FlowCtrl);
  ini.WriteInteger(kCfgPort, F("BufLenTrans"), c.BufLenTrans);
  ini.WriteInteger(kCfgPort, F("BufLenReceive"), c.BufLenReceive);
  ini.WriteInteger(kCfgNumberDisplay, F("ActionType"), c.ActionType);
  ini.WriteString(kCfgNumberDisplay, F("TargetClassName"), c.TargetClassName);
  ini.WriteString(kCfgNumberDisplay, F("CommandName"), c.CommandName);
  // Colours are stored as text by ColorToString, the form CfgColor reads back.
  ini.WriteString(kCfgNumberDisplay, F("BackColor"), ColorToString(c.BackColor));
  ini.WriteInteger(kCfgNumberDisplay, F("FontSize"), c.FontSize);
  ini.WriteString(kCfgNumberDisplay, F("FontName"), c.FontName);
  ini.WriteString(kCfgNumberDisplay, F("FontColor"), ColorToString(c.FontColor));
  ini.WriteBool(kCfgNumberDisplay, F("StoreLastState"), c.StoreLastState);
  ini.WriteBool(kCfgAnimate, F("Enabled"), c.AnimateEnabled);
  ini.WriteInteger(kCfgAnimate, F("Time"), c.AnimateTime);
  ini.WriteString(kCfgLog, F("FileName"), c.LogFileName);
  ini.WriteString(kCfgLog, F("Viewer"), c.LogViewer);
  ini.WriteString(kCfgPhoneBook, F("FileName"), c.PhoneBookFileName);
}

// The two coordinates fall back separately: with only Left=40 in the file, the result is x 40 and
// the y of the fallback.
QPoint LoadNumberDisplayLastState(const QString& iniFileName, QPoint fallback) {
  const TIniFile ini(iniFileName);
  return QPoint(ini.ReadInteger(kCfgLastState, F("Left"), fallback.x()),
                ini.ReadInteger(kCfgLastState, F("Top"), fallback.y()));
}
