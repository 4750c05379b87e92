/*
 * Builds the command frames for a serial card reader/writer, takes its answers apart and converts
 * the text record kept on a card. TCardRW assembles one frame at a time in Buffer, with BeginFrame
 * first, then the parameters, then EndFrame. In the other direction TCardRecv collects bytes into
 * Response, checks length and checksum and hands a good frame to OnResponse, where the
 * TCardResponse getters decode it. The record functions at the end produce the text for
 * WriteCommand and read what GetReadData returns.
 */
#include "cards/serial/CardRW.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

// ---- byte lists ------------------------------------------------------------------------------

void TByteList::Add(uint8_t b) {
  FItems.push_back(b);
  Changed();
}

// An index outside the list reads as 0, so callers can look at a short frame without a range check
// of their own.
uint8_t TByteList::Get(int index) const {
  if (index < 0 || index >= Count()) return 0;
  return FItems[static_cast<size_t>(index)];
}

// Only replaces existing bytes: an index outside the list is ignored and does not extend it.
void TByteList::Put(int index, uint8_t b) {
  if (index < 0 || index >= Count()) return;
  FItems[static_cast<size_t>(index)] = b;
  Changed();
}

void TByteList::Clear() {
  FItems.clear();
  Changed();
}

QByteArray TByteList::Bytes() const {
  return QByteArray(reinterpret_cast<const char*>(FItems.data()), Count());
}

void TCharList::AddBytes(const QByteArray& bytes) {
  for (char c : bytes) AddChar(c);
}

// ---- frame builder ---------------------------------------------------------------------------

void TCardRW::AddBytes(const QByteArray& bytes) {
  for (char c : bytes) Buffer.Add(static_cast<uint8_t>(c));
}

// Writes the six bytes each frame starts with: STX, length, command and three zero bytes.
// Parameters therefore start at index 6.
void TCardRW::BeginFrame(uint8_t command) {
  Buffer.Clear();
  Buffer.Add(CardCtl::STX);
  // Holds the place of the length, which EndFrame fills in once the frame's size is known.
  Buffer.Add(0);
  Buffer.Add(command);
  Buffer.Add(0);
  Buffer.Add(0);
  Buffer.Add(0);
  LastCommand = command;
}

// Closes the frame with ETX, length and checksum. The length counts from the length byte through
// ETX. An eject frame has 6 bytes plus ETX, so the length is 6, and the checksum makes it 8 bytes
// in all. The length is a single byte, so the parameters may take at most 249 bytes.
void TCardRW::EndFrame() {
  Buffer.Add(CardCtl::ETX);
  Buffer.Put(1, static_cast<uint8_t>(Buffer.Count() - 1));
  uint8_t bcc = 0;
  // The checksum is the XOR of everything after STX, ETX included. The length must be in place
  // before this loop, because it is part of the sum.
  for (int i = 1; i < Buffer.Count(); ++i) bcc ^= Buffer.Get(i);
  Buffer.Add(bcc);
}

void TCardRW::InitCommand(bool first, bool second) {
  BeginFrame(CardCmd::Init);
  Buffer.Add(first ? '1' : '0');
  if (second) Buffer.Add('1');
  EndFrame();
}

void TCardRW::ReadCommand() {
  BeginFrame(CardCmd::Read);
  AddBytes("010");
  EndFrame();
}

void TCardRW::WriteCommand(const QString& record) {
  BeginFrame(CardCmd::Write);
  AddBytes("010");
  // The record is cut and then filled with zero bytes to exactly kCardRecordBytes, so the frame
  // has the same size for any record. ParseSerialCardRecord drops that filling again by stopping
  // at the '@'.
  QByteArray bytes = ToCp932(record).left(kCardRecordBytes);
  bytes.append(kCardRecordBytes - bytes.size(), '\0');
  AddBytes(bytes);
  EndFrame();
}

void TCardRW::EjectCommand() {
  BeginFrame(CardCmd::Eject);
  EndFrame();
}

void TCardRW::CleaningCommand() {
  BeginFrame(CardCmd::Cleaning);
  EndFrame();
}

namespace {

// Accepts CR, LF and CR LF as line ends and keeps empty lines in between: "A", CR LF, CR LF, "B"
// gives "A", "" and "B". A line end at the very end of the text adds no further empty line.
QStringList CardRWSplitLines(const QString& text) {
  QStringList lines;
  QString line;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == u'\r' || c == u'\n') {
      lines.append(line);
      line.clear();
      if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.isEmpty()) lines.append(line);
  return lines;
}

}  // namespace

// Splits the text into pages and builds the frame of the first one. Each entry of Pages is the
// 1-based number of the page's first line, '=' and the text, so a page that begins with the fourth
// line starts with "4=".
void TCardRW::PrintCommand(const QString& text) {
  Pages.clear();
  if (text.isEmpty()) {
    MorePages = false;
    PageCount = 0;
    PageIndex = 0;
    BeginFrame(CardCmd::Print);
    Buffer.Add('0');
    Buffer.Add('0');
    Buffer.Add(1);
    QStringList blanks;
    for (int i = 0; i < 20; ++i) blanks.append(QStringLiteral(" "));
    // An empty text still sends one page: 20 single spaces joined by 19 CRs make 39 bytes, and
    // spaces fill the rest.
    QByteArray bytes = blanks.join(u'\r').toLatin1();
    bytes.append(kCardPageBytes - bytes.size(), ' ');
    AddBytes(bytes);
    EndFrame();
    return;
  }
  const QStringList lines = CardRWSplitLines(text);
  const QString crlf = QStringLiteral("\r\n");
  QString page;
  int first = 1;
  auto closePage = [&] {
    Pages.append(QString::number(first) + u'=' + CrLfToCr(page));
  };
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines.at(i);
    // Counts each line end as two bytes although closePage shortens it to one, so a page closes
    // slightly before it is really full.
    if (Cp932Length(QString(page + line + crlf)) < kCardPageBytes) {
      page += line + crlf;
    } else {
      // A line too long for a page of its own starts a page; an empty page is not sent.
      if (!page.isEmpty()) closePage();
      first = i + 1;
      page = line + crlf;
    }
  }
  if (!page.isEmpty()) closePage();
  PageCount = static_cast<int>(Pages.size());
  PageIndex = 0;
  BuildPrintPage();
}

// Builds the frame for the page at PageIndex; raise PageIndex before calling this for the next
// page. The two flags say whether more pages follow and whether pages came before. With three
// pages they are '1' '0', then '1' '1', then '0' '1'.
void TCardRW::BuildPrintPage() {
  MorePages = PageCount - 1 > PageIndex;
  BeginFrame(CardCmd::Print);
  Buffer.Add(MorePages ? '1' : '0');
  Buffer.Add(PageIndex > 0 ? '1' : '0');
  QString entry;
  if (PageIndex >= 0 && PageIndex < Pages.size()) entry = Pages.at(PageIndex);
  // Splitting at the first '=' is enough, since only digits stand before it; any later '=' belongs
  // to the printed text.
  const qsizetype eq = entry.indexOf(u'=');
  const QString number = eq >= 0 ? entry.left(eq) : QString();
  const QString pageText = eq >= 0 ? entry.mid(eq + 1) : entry;
  Buffer.Add(static_cast<uint8_t>(StrToIntDef(number, 1)));
  // A single line longer than a page is cut to kCardPageBytes here; the rest of it is not sent.
  QByteArray bytes = ToCp932(Cp932LeftBytes(pageText, kCardPageBytes));
  bytes.append(kCardPageBytes - bytes.size(), ' ');
  AddBytes(bytes);
  EndFrame();
}

QString TCardRW::CommandName(uint8_t code) {
  switch (code) {
    case CardCmd::Init: return QStringLiteral("初期化");
    case CardCmd::Status: return QStringLiteral("状態取得");
    case CardCmd::Read: return QStringLiteral("読込み");
    case CardCmd::Cancel: return QStringLiteral("キャンセル");
    case CardCmd::Write: return QStringLiteral("書込み");
    case CardCmd::PrintSetting: return QStringLiteral("印字設定");
    case CardCmd::ExternalChar: return QStringLiteral("外字登録");
    case CardCmd::Print: return QStringLiteral("印字");
    case CardCmd::BarcodePrint: return QStringLiteral("バーコード印字");
    case CardCmd::Eject: return QStringLiteral("カード排出");
    case CardCmd::Cleaning: return QStringLiteral("クリーニング");
    case CardCmd::SetClock: return QStringLiteral("時刻設定");
    case CardCmd::GetClock: return QStringLiteral("時刻取得");
    default: return QStringLiteral("不明");
  }
}

// Expects the number from GetCardState, not the raw character of the frame.
QString TCardRW::CardStateText(int value) {
  switch (value) {
    case 1: return QStringLiteral("カードが入っていません");
    case 2: return QStringLiteral("カード確認");
    case 3: return QStringLiteral("カードが挿入口に残っています");
    default: return QStringLiteral("不明");
  }
}

QString TCardRW::ResultText(int value) {
  // The remainder drops everything from 128 up, so 129 reads like 1.
  switch (value % 128) {
    case 1: return QStringLiteral("正常終了");
    case 2: return QStringLiteral("読込みに失敗");
    case 3: return QStringLiteral("書込みに失敗");
    case 4: return QStringLiteral("カード詰まり");
    case 5: return QStringLiteral("プリンタエラー");
    case 6: return QStringLiteral("不正な処理");
    default: return QStringLiteral("不明");
  }
}

QString TCardRW::ExecStateText(int value) {
  switch (value) {
    case 1: return QStringLiteral("完了");
    case 2: return QStringLiteral("実行不可");
    case 3: return QStringLiteral("実行中");
    case 4: return QStringLiteral("カード挿入待ち");
    // Unlike the other texts, an unknown state gives an empty string here.
    default: return QString();
  }
}

// ---- response --------------------------------------------------------------------------------

uint8_t TCardResponse::GetCommand() const { return Count() < 3 ? 0 : Get(2); }

// Maps the character at index 3 to the numbers CardStateText knows; '4' becomes 3, for example. A
// frame too short or an unlisted character gives 0.
int TCardResponse::GetCardState() const {
  if (Count() <= 3) return 0;
  switch (Get(3)) {
    case '0': return 1;
    case '1': return 2;
    case '4': return 3;
    default: return 0;
  }
}

// The numbers do not simply follow the characters: '3' becomes 4, while '5' stays 5 and '8'
// becomes 6. The cases must stay in step with ResultText.
int TCardResponse::GetResult() const {
  if (Count() <= 4) return 0;
  switch (Get(4)) {
    case '0': return 1;
    case '1': return 2;
    case '2': return 3;
    case '3': return 4;
    case '5': return 5;
    case '8': return 6;
    default: return 0;
  }
}

int TCardResponse::GetExecState() const {
  if (Count() <= 5) return 0;
  switch (Get(5)) {
    case '0': return 1;
    case '2': return 2;
    case '3': return 3;
    case '4': return 4;
    default: return 0;
  }
}

// Returns the card's text only for a read command that has finished (state 1). The data lies
// between the six leading bytes and ETX: in a frame of 20 bytes ETX is at index 18, which leaves
// 12 bytes from index 6.
QString TCardResponse::GetReadData() const {
  if (GetCommand() != CardCmd::Read || GetExecState() != 1) return QString();
  const QByteArray bytes = Bytes();
  const int end = Count() - 2;  // index of ETX
  if (end <= 6) return QString();
  return FromCp932(bytes.mid(6, end - 6));
}

// Reads twelve digits from index 6, two each for year, month, day, hour, minute and second, with
// years counted from 2000. The hour, for instance, comes from indexes 12 and 13. A wrong command,
// a short frame, a non-digit or an impossible date or time gives 0.
TDateTime TCardResponse::GetClock() const {
  if (GetCommand() != CardCmd::GetClock || Count() < 18) return 0;
  int parts[6];
  for (int i = 0; i < 6; ++i) {
    const uint8_t hi = Get(6 + 2 * i);
    const uint8_t lo = Get(7 + 2 * i);
    if (hi < '0' || hi > '9' || lo < '0' || lo > '9') return 0;
    parts[i] = (hi - '0') * 10 + (lo - '0');
  }
  TDateTime date = 0;
  TDateTime time = 0;
  if (!TryEncodeDate(2000 + parts[0], parts[1], parts[2], date)) return 0;
  if (!TryEncodeTime(parts[3], parts[4], parts[5], 0, time)) return 0;
  return date + time;
}

QString TCardResponse::GetDescription() const {
  QString text = TCardRW::CommandName(GetCommand());
  if (GetCommand() == CardCmd::GetClock)
    text += QStringLiteral(" (") + FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), GetClock()) +
            u')';
  text += QStringLiteral(" : ") + TCardRW::CardStateText(GetCardState()) + QStringLiteral(" / ") +
          TCardRW::ResultText(GetResult()) + QStringLiteral(" / ") +
          TCardRW::ExecStateText(GetExecState());
  return text;
}

// ---- receiver --------------------------------------------------------------------------------

int TCardRecv::ReceiveText(const QByteArray& text) {
  for (char c : text) ReceiveChar(static_cast<uint8_t>(c));
  return static_cast<int>(text.size());
}

void TCardRecv::FrameError(const QString& message) {
  // The state is reset before the callback, so the receiver is already waiting for a new STX when
  // the handler runs.
  Receiving = false;
  WaitLength = false;
  ExpectedLength = 0;
  if (OnFrameError) OnFrameError(message);
}

void TCardRecv::ReceiveChar(uint8_t b) {
  if (OnReceiveChar) OnReceiveChar(b, true);
  // Outside a frame only ACK, NAK and STX count, and other bytes are dropped. Inside a frame the
  // same values are plain data, which is why this test comes first.
  if (!Receiving) {
    if (b == CardCtl::ACK) {
      if (OnAck) OnAck();
    } else if (b == CardCtl::NAK) {
      if (OnNak) OnNak();
    } else if (b == CardCtl::STX) {
      Receiving = true;
      Response.Clear();
      WaitLength = true;
      ExpectedLength = 0;
      Response.Add(b);
    }
    return;
  }
  Response.Add(b);
  if (WaitLength) {
    WaitLength = false;
    // Six is the smallest possible length: the length byte itself, the command, three state bytes
    // and ETX.
    if (b < 6) {
      FrameError(QStringLiteral("カードリーダーから不正な応答を受信しました（長さ不正）。"
                                "カードを取り出して、もう一度操作してください。"));
      return;
    }
    ExpectedLength = b;
  }
  // The length leaves out STX and the checksum, hence the 2: with a length of 6 the frame is
  // complete at 8 bytes.
  if (ExpectedLength > 0 && Response.Count() >= ExpectedLength + 2) {
    Receiving = false;
    uint8_t bcc = 0;
    // The same sum as in EndFrame, from the length byte through ETX; the received checksum is left
    // out.
    for (int i = 1; i < Response.Count() - 1; ++i) bcc ^= Response.Get(i);
    if (Response.Get(Response.Count() - 2) != CardCtl::ETX ||
        bcc != Response.Get(Response.Count() - 1)) {
      FrameError(QStringLiteral("カードリーダーからの応答が壊れています（チェックサム不一致）。"
                                "カードを取り出して、もう一度操作してください。"));
      return;
    }
    // Response is reused and cleared at the next STX, so a handler that needs the data later has
    // to take it out now.
    if (OnResponse) OnResponse(Response);
  }
}

// Gives up a frame that has started but not finished and reports it through OnFrameError. When no
// frame is under way it does nothing and returns false.
bool TCardRecv::Abort() {
  if (!Receiving) return false;
  FrameError(QStringLiteral("カードリーダーからの応答が途中で途切れました。"
                            "接続を確認して、もう一度操作してください。"));
  return true;
}

// ---- chunks and texts ------------------------------------------------------------------------

QByteArray TSjisChunkJoiner::CompleteSjisChunk(const QByteArray& chunk) {
  // A lead byte held back from the previous chunk goes in front, so its character is whole again.
  // After the chunk 41 82 only 41 is returned; a following A0 then gives 82 A0.
  QByteArray bytes = FKept + chunk;
  FKept.clear();
  qsizetype i = 0;
  while (i < bytes.size()) {
    // The scan has to walk from the start, because the second byte of a character can have the
    // value of a lead byte. Looking at the last byte alone could not tell the two apart.
    if (IsCp932LeadByte(static_cast<unsigned char>(bytes.at(i)))) {
      if (i + 1 >= bytes.size()) {
        FKept = bytes.right(1);
        bytes.chop(1);
        break;
      }
      i += 2;
    } else {
      ++i;
    }
  }
  return bytes;
}

// Hands out a lead byte whose second half never came; call it when the stream ends.
QByteArray TSjisChunkJoiner::Flush() {
  QByteArray kept = FKept;
  FKept.clear();
  return kept;
}

QString CrLfToCr(const QString& text) {
  QString result = text;
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  return result;
}

// ---- record ----------------------------------------------------------------------------------

QString SerialCardVendorTag() { return QStringLiteral("VSMRCARD"); }

// The fields have fixed places: tag 8, version 2, date 10, company 5, shop 5, customer 10 and '@',
// 41 characters in all. The widths are minimums, so a company or shop number above 99999 would
// shift all fields behind it.
QString BuildSerialCardRecord(int companyID, int shopID, int customerID, TDateTime date) {
  return SerialCardVendorTag() + QStringLiteral("01") +
         FormatDateTime(QStringLiteral("yyyy/mm/dd"), date) +
         QStringLiteral("%1").arg(companyID, 5, 10, QLatin1Char('0')) +
         QStringLiteral("%1").arg(shopID, 5, 10, QLatin1Char('0')) +
         QStringLiteral("%1").arg(customerID, 10, 10, QLatin1Char('0')) + u'@';
}

TSerialCardRecord ParseSerialCardRecord(const QString& readData) {
  TSerialCardRecord record;
  QString data = readData;
  const qsizetype at = data.indexOf(u'@');
  // Cuts off whatever follows the end mark, such as the zero bytes WriteCommand added.
  if (at >= 0) data.truncate(at + 1);
  if (data.size() < 10) return record;
  if (data.left(8) != SerialCardVendorTag() || StrToIntDef(data.mid(8, 2), 0) != 1) return record;
  // Valid vouches only for the tag and version. Fields missing from a short record, or not
  // numeric, come out as 0, so check the numbers too before using them. The date at positions 10
  // to 19 is skipped.
  record.Valid = true;
  record.CompanyID = StrToIntDef(data.mid(20, 5), 0);
  record.ShopID = StrToIntDef(data.mid(25, 5), 0);
  record.CustomerID = StrToIntDef(data.mid(30, 10), 0);
  return record;
}
