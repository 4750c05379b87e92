/*
 * Runs a card reader/writer through the vendor library, whose operations are asynchronous: a call
 * returns a function handle, which is polled until the function ends, and then the device error is
 * checked. Opening prepares the device and reads its print mode. Waiting for a card goes to a
 * worker thread that polls the same device handle and posts its end to the main thread, where the
 * magnetic data is read and the owner notified. Because the worker shares that handle, it must be
 * joined before the device is closed.
 */
#include "cards/vendor/ZarirCardReaderWriter.h"

#include "cards/serial/CardRW.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>

namespace {

void ZarirSleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Without an application object any thread counts as the main one, so ZarirOnMain then runs its
// function at once instead of queueing it.
bool ZarirOnMainThread() {
  return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs fn on the main thread (at once when already there).
void ZarirOnMain(std::function<void()> fn) {
  if (ZarirOnMainThread()) {
    fn();
    return;
  }
  // The call returns before fn runs, so fn must not capture references to the caller's locals.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

// Limit for one library function in WaitFunctionResult. The wait for a card has its own loop and
// no time limit.
constexpr int kZarirFunctionTimeoutMs = 30000;

}  // namespace

QString CardReaderWriterStatusText(uint8_t status) {
  switch (status) {
    case 0: return QStringLiteral("停止中");
    case 1: return QStringLiteral("動作中");
    case 2: return QStringLiteral("カード待機中");
    case 3: return QStringLiteral("カード挿入中");
    default: return QString();
  }
}

// ---- the wait thread ---------------------------------------------------------------------------

TZarirWaitForCardThread::TZarirWaitForCardThread(TZarirCardReaderWriter* reader, std::shared_ptr<ICrwLibrary> library,
                                                 uint32_t handle)
    : FReader(reader), FLibrary(std::move(library)), FHandle(handle) {}

// FReported is set first so the worker finishes without posting to a reader that may be going
// away. The join is required: destroying a std::thread that is still joinable ends the process.
TZarirWaitForCardThread::~TZarirWaitForCardThread() {
  FCancelled = true;
  FReported = true;
  Join();
}

void TZarirWaitForCardThread::Start() {
  // Set before the thread exists. Set afterwards, it could overwrite the false that a quickly
  // ending Execute stores, and Running would stay true.
  FRunning = true;
  FThread = std::thread([this] { Execute(); });
}

void TZarirWaitForCardThread::Join() {
  if (FThread.joinable()) FThread.join();
}

void TZarirWaitForCardThread::Cancel() {
  FCancelled = true;
  // Cancel and the worker both exchange FReported, and whichever comes first makes the only
  // report. WaitCancelled runs inside this call, possibly while the worker is still finishing its
  // last poll, so a caller that needs the thread gone must also Join.
  if (!FReported.exchange(true)) FReader->WaitCancelled();
}

// Starts the library's wait function and polls it every 5 ms until a card arrives, the wait is
// cancelled or the library refuses. Each way out reports first, if nobody has yet, and clears
// FRunning last.
void TZarirWaitForCardThread::Execute() {
  int32_t err = 0;
  int32_t func = 0;
  const int32_t started = FLibrary->CRWWaitForCard(FHandle, err, func);
  if (started != 0) {
    FFailed = true;
    if (!FReported.exchange(true))
      FReader->PostWaitEnd(true, Format(QStringLiteral("カード待機状態にできませんでした( エラーコード=%d )"), {started}));
    FRunning = false;
    return;
  }
  // Published so that Close can close the function when the loop ends through Cancel, which leaves
  // this handle set. The other ways out of the loop put it back to 0.
  FReader->FFunctionHandle = func;
  while (!FCancelled) {
    int32_t code = 0;
    const int32_t r = FLibrary->CRWResultFunction(FHandle, func, code);
    if (r == CrwCode::UnknownFunction) {
      FFailed = true;
      if (!FReported.exchange(true))
        FReader->PostWaitEnd(true, Format(QStringLiteral("カード待機状態にできませんでした( エラーコード=%d )"), {r}));
      FRunning = false;
      return;
    }
    // The function itself ended as cancelled, without Cancel having been called here. It is
    // closed, then polled until the library reports it finished or unknown, at most 100 times with
    // 5 ms pauses, about half a second.
    if (r == 0 && code == CrwCode::Cancelled) {
      FCancelled = true;
      if (FLibrary->CRWCloseFunction(FHandle, func) == 0) {
        int32_t rest = 0;
        for (int i = 0; i < 100; ++i) {
          const int32_t rr = FLibrary->CRWResultFunction(FHandle, func, rest);
          if (rr == 0 || rr == CrwCode::UnknownFunction) break;
          ZarirSleep(5);
        }
      }
      FReader->FFunctionHandle = 0;
      break;
    }
    // Finished with any other code counts as a card inserted. FCancelled normally remains false,
    // so the report below leads to WaitCompleted.
    if (r == 0) {
      FReader->FFunctionHandle = 0;
      break;
    }
    ZarirSleep(5);
  }
  // If Cancel has already reported, nothing is posted, even when a card arrived in the same
  // moment.
  if (!FReported.exchange(true)) FReader->PostWaitEnd(FCancelled, QString());
  FRunning = false;
}

// ---- the reader/writer ---------------------------------------------------------------------------

TZarirCardReaderWriter::TZarirCardReaderWriter(const QString& deviceName, std::shared_ptr<ICrwLibrary> library,
                                               const QString& libraryError)
    : FLibrary(std::move(library)), FLibraryError(libraryError), FDeviceName(deviceName) {
  // The version is 0 when there is no library. Construction still succeeds, and the stored error
  // is raised later by RequireLibrary.
  FDllVersion = FLibrary ? FLibrary->CRWDLLVersion() : 0;
  SetStatus(0);
}

TZarirCardReaderWriter::~TZarirCardReaderWriter() {
  // Close changes the status and may cancel a wait, which would call the handlers with an object
  // under destruction. They are dropped first.
  FOnReadCard = nullptr;
  FOnWaitCancelled = nullptr;
  FOnStatusChange = nullptr;
  try {
    Close();
  } catch (const std::exception&) {
  }
  // Close returns early when the device is not active, so the thread is released here too, while
  // the members it uses still exist.
  FWaitThread.reset();
}

std::shared_ptr<TZarirCardReaderWriter> TZarirCardReaderWriter::Create(const QString& deviceName) {
  QString error;
  std::shared_ptr<ICrwLibrary> library = CrwLibrary(&error);
  // The object must be owned by a shared_ptr: SetStatus and PostWaitEnd use weak_from_this, and
  // with an empty weak pointer their queued calls would do nothing.
  return std::make_shared<TZarirCardReaderWriter>(deviceName, std::move(library), error);
}

void TZarirCardReaderWriter::RequireLibrary() const {
  if (!FLibrary)
    throw ECardReaderWriterError(FLibraryError.isEmpty()
                                     ? QStringLiteral("カードリーダライタのライブラリが見つかりません。")
                                     : FLibraryError);
}

void TZarirCardReaderWriter::SetActive(bool value) {
  if (value == FActive) return;
  if (value)
    Open();
  else
    Close();
}

void TZarirCardReaderWriter::SetStatus(uint8_t value) {
  if (!ZarirOnMainThread()) {
    // The weak pointer lets a queued change lapse if the reader is destroyed first. Until the
    // queued call runs, GetStatus still returns the old value.
    std::weak_ptr<TZarirCardReaderWriter> weak = weak_from_this();
    ZarirOnMain([weak, value] {
      if (auto reader = weak.lock()) reader->SetStatus(value);
    });
    return;
  }
  FStatus = value;
  // Called on each set, also when the value is the same as before.
  if (FOnStatusChange) FOnStatusChange(this);
}

QString TZarirCardReaderWriter::WaitError() const {
  std::lock_guard lock(FErrorMutex);
  return FWaitError;
}

void TZarirCardReaderWriter::PostWaitEnd(bool cancelled, const QString& error) {
  {
    // The message is stored before the call is queued, so a handler of OnWaitCancelled already
    // finds it in WaitError. An empty text means the wait ended without an error.
    std::lock_guard lock(FErrorMutex);
    FWaitError = error;
  }
  std::weak_ptr<TZarirCardReaderWriter> weak = weak_from_this();
  ZarirOnMain([weak, cancelled] {
    if (auto reader = weak.lock()) {
      if (cancelled)
        reader->WaitCancelled();
      else
        reader->WaitCompleted();
    }
  });
}

// Blocks the calling thread, polling about every 10 ms. Result 0 means finished, UnknownFunction
// raises, and any other result counts as still running. The time is checked after the poll, so a
// function found finished on a late poll still succeeds.
void TZarirCardReaderWriter::WaitFunctionResult(int32_t func) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    ZarirSleep(10);
    const int32_t r = FLibrary->CRWResultFunction(FDeviceHandle, func, FFunctionResult);
    if (r == 0) return;
    if (r == CrwCode::UnknownFunction) throw ECardReaderWriterError(Format(QStringLiteral("無効な関数ハンドルです -[%d]"), {func}));
    if (clock.elapsed() > kZarirFunctionTimeoutMs)
      throw ECardReaderWriterError(QStringLiteral("カードリーダライタが応答しません。接続を確認して、リセットしてください。"));
  }
}

void TZarirCardReaderWriter::CheckDevice(int32_t err, const QString& text) {
  if (err != 0) throw ECardReaderWriterError(text);
}

void TZarirCardReaderWriter::Open() {
  if (FActive) return;
  RequireLibrary();
  // Joins a thread left from an earlier wait before the device handle is replaced.
  FWaitThread.reset();
  FActive = false;
  FDeviceHandle = FLibrary->CRWOpenDevice(ToCp932(FDeviceName));
  // Line settings are applied only when the name starts with upper-case COM. For these two calls 0
  // means failure, the reverse of the function calls further down. The state is read first so that
  // whatever else it holds is written back as read.
  if (FDeviceName.left(3) == QStringLiteral("COM")) {
    TCrwCommState state;
    if (FLibrary->CRWGetCommDCBState(FDeviceHandle, state) == 0)
      throw ECardReaderWriterError(QStringLiteral("デバイスの状態を取得できません"));
    state.BaudRate = 9600;
    state.ByteSize = 8;
    state.Parity = 2;
    state.StopBits = 0;
    if (FLibrary->CRWSetCommDCBState(FDeviceHandle, state) == 0)
      throw ECardReaderWriterError(QStringLiteral("デバイスに情報を設定できません"));
  }
  int32_t func = 0;
  FCrwError = 0;
  const int32_t r = FLibrary->CRWInitial(FDeviceHandle, FCrwError, func, 1);
  if (r != 0 || func == 0) throw ECardReaderWriterError(Format(QStringLiteral("初期化に失敗しました( エラーコード = %d )"), {r}));
  WaitFunctionResult(func);
  CheckDevice(FCrwError, Format(QStringLiteral("CRWエラーコード = %d"), {FCrwError}));
  // Set before the print mode is read: if that step raises, the device counts as open and Close
  // will still close it.
  FActive = true;
  SetStatus(1);
  const int32_t m = FLibrary->CRWGetPrintMode(FDeviceHandle, FCrwError, func, FPrintMode);
  if (m != 0 || func == 0)
    throw ECardReaderWriterError(QStringLiteral("印刷情報の取得ができませんでした。(エラーコード=") + QString::number(m) + u')');
  WaitFunctionResult(func);
  CheckDevice(FCrwError, QStringLiteral("印刷情報の取得ができませんでした。。ＣＲＷエラーコード=") + QString::number(FCrwError) + u')');
}

void TZarirCardReaderWriter::Close() {
  if (!FActive) return;
  // A running wait is cancelled and an inserted card ejected first. Errors from either are dropped
  // so that the device still gets closed.
  if (FStatus == 2) {
    try {
      CancelWait();
    } catch (const std::exception&) {
    }
  } else if (FStatus == 3) {
    try {
      CardOut();
    } catch (const std::exception&) {
    }
  }
  // The order matters: the worker polls with the device handle, so it must end first, then a
  // function left open by Cancel is closed, and the device goes last.
  if (FWaitThread) FWaitThread->Join();
  if (const int32_t func = FFunctionHandle.exchange(0); func != 0) FLibrary->CRWCloseFunction(FDeviceHandle, func);
  FLibrary->CRWCloseDevice(FDeviceHandle);
  FDeviceHandle = 0;
  FActive = false;
  FWaitThread.reset();
  SetStatus(0);
}

void TZarirCardReaderWriter::WaitForCard() {
  if (!FActive) Open();
  if (FWaitThread) {
    // Cancelling an earlier wait runs its OnWaitCancelled here, before the new wait begins. The
    // join then lets the old thread object be replaced.
    if (FWaitThread->Running()) FWaitThread->Cancel();
    FWaitThread->Join();
  }
  {
    std::lock_guard lock(FErrorMutex);
    FWaitError.clear();
  }
  FWaitThread = std::make_unique<TZarirWaitForCardThread>(this, FLibrary, FDeviceHandle);
  // Status 2 goes out before the worker starts, so it always precedes the end that the worker
  // reports.
  SetStatus(2);
  FWaitThread->Start();
}

void TZarirCardReaderWriter::CancelWait() {
  // Has no effect on a wait that has already reported: a completion waiting in the queue is still
  // delivered.
  if (FWaitThread) FWaitThread->Cancel();
}

void TZarirCardReaderWriter::WaitCompleted() {
  SetStatus(3);
  // A failed read does not hold back OnReadCard. ReadMSData clears the payload first, so the
  // handler then finds MSData empty.
  try {
    ReadMSData();
  } catch (const std::exception&) {
  }
  if (FOnReadCard) FOnReadCard(this);
}

void TZarirCardReaderWriter::WaitCancelled() {
  SetStatus(1);
  if (FOnWaitCancelled) FOnWaitCancelled(this);
}

void TZarirCardReaderWriter::ReadMSData() {
  FMSData.clear();
  RequireLibrary();
  char buffer[128] = {};
  int32_t track = 8;
  int32_t size = 128;
  int32_t func = 0;
  FCrwError = 0;
  const int32_t r = FLibrary->CRWGetMSData(FDeviceHandle, FCrwError, func, track, size, buffer);
  if (r != 0 || func == 0)
    throw ECardReaderWriterError(QStringLiteral("ＭＳデータ読取りできませんでした(エラーコード=") + QString::number(r) + u')');
  WaitFunctionResult(func);
  CheckDevice(FCrwError, QStringLiteral("ＣＲＷエラーコード=") + QString::number(FCrwError) + u')');
  // Guarantees an end for QByteArray, which reads up to the first zero byte, even if the library
  // filled all 128 bytes.
  buffer[sizeof(buffer) - 1] = '\0';
  const QString text = FromCp932(QByteArray(buffer));
  // Ten characters or fewer cannot hold tag, version and payload, so the card counts as empty and
  // nothing is raised. This comes before the tag check. A text of 13 characters passes on and
  // yields a payload of 3; the two version characters are skipped without being compared.
  if (text.size() <= 10) return;
  if (text.left(8).compare(SerialCardVendorTag(), Qt::CaseInsensitive) != 0)
    throw ECardReaderWriterError(QStringLiteral("ベンダーIDが不正です"));
  FMSData = text.mid(10);
}

void TZarirCardReaderWriter::WriteMSData() {
  const QByteArray data = ToCp932(SerialCardVendorTag() + QStringLiteral("01") + FMSData);
  ZarirSleep(100);
  StoreMSData(data);
}

// Works in two functions: the first hands the data to the library, the second writes it to the
// card, and each must finish before the next step. On a closed device it returns silently, where
// CardOut raises.
void TZarirCardReaderWriter::StoreMSData(const QByteArray& data) {
  if (!FActive) return;
  int32_t func = 0;
  FCrwError = 0;
  const int32_t r = FLibrary->CRWSetMSData(FDeviceHandle, FCrwError, func, 8, data);
  ZarirSleep(100);
  if (r != 0 || func == 0)
    throw ECardReaderWriterError(QStringLiteral("ＭＳデータ設定できませんでした(エラーコード=") + QString::number(r) + u')');
  WaitFunctionResult(func);
  int32_t result = 0;
  const int32_t w = FLibrary->CRWWriteMSData(FDeviceHandle, FCrwError, func, result);
  ZarirSleep(100);
  if (w != 0 || func == 0)
    throw ECardReaderWriterError(QStringLiteral("ＭＳデータ書込みできませんでした(エラーコード=") + QString::number(w) + u')');
  WaitFunctionResult(func);
  CheckDevice(FCrwError, QStringLiteral("ＣＲＷエラーコード=") + QString::number(FCrwError) + QStringLiteral(") 結果値=") +
                             QString::number(result));
}

// A single space stays under the ten-character limit of ReadMSData, so an erased card reads as one
// without payload.
void TZarirCardReaderWriter::EraseMSData() { StoreMSData(QByteArray(" ")); }

void TZarirCardReaderWriter::ClearCard() {
  // If erasing the magnetic data raises, the printed area is left as it was.
  EraseMSData();
  ErasePrint();
}

void TZarirCardReaderWriter::ErasePrint() {
  if (!FActive) return;
  int32_t func = 0;
  FCrwError = 0;
  const int32_t r = FLibrary->CRWErasePrint(FDeviceHandle, FCrwError, func);
  if (r != 0 || func == 0)
    throw ECardReaderWriterError(QStringLiteral("印刷データの消去ができませんでした。(エラーコード=") + QString::number(r) + u')');
  WaitFunctionResult(func);
  CheckDevice(FCrwError, QStringLiteral("印刷データの消去ができませんでした。ＣＲＷエラーコード=") + QString::number(FCrwError) + u')');
}

// Erases the old print, clears the print buffer, places the lines in it one by one and only then
// prints. A refused line raises before CRWPrint, by which time the old print is already gone.
void TZarirCardReaderWriter::Print() {
  ErasePrint();
  ZarirSleep(100);
  if (!FActive) return;
  int32_t func = 0;
  FCrwError = 0;
  int32_t r = FLibrary->CRWPrintBufferClear(FDeviceHandle, FCrwError, func);
  if (r != 0 || func == 0)
    throw ECardReaderWriterError(QStringLiteral("プリントバッファをクリアできませんでした。(エラーコード=") + QString::number(r) + u')');
  WaitFunctionResult(func);
  CheckDevice(FCrwError, QStringLiteral("プリントバッファをクリアできませんでした。ＣＲＷエラーコード=") + QString::number(FCrwError) + u')');
  int x = FPrintX;
  int y = FPrintY;
  for (const QString& line : FPrintLines) {
    r = FLibrary->CRWPrintData(FDeviceHandle, FCrwError, func, x, y, FPrintStyle, ToCp932(line));
    if (r != 0 || func == 0)
      throw ECardReaderWriterError(QStringLiteral("プリントバッファに書き込みできませんでした。(エラーコード=") + QString::number(r) + u')');
    WaitFunctionResult(func);
    CheckDevice(FCrwError,
                QStringLiteral("プリントバッファに書き込みできませんでした。ＣＲＷエラーコード=") + QString::number(FCrwError) + u')');
    // Style 1 moves down 30 per line: from the defaults x 4, y 0 the lines start at y 0, 30, 60.
    // Other styles move left: from x 400 they start at 400, 370, 340.
    if (FPrintStyle == 1)
      y += 30;
    else
      x -= 30;  // vertical columns run from right to left
  }
  ZarirSleep(100);
  int32_t result = 0;
  r = FLibrary->CRWPrint(FDeviceHandle, FCrwError, func, result);
  ZarirSleep(100);
  if (r != 0 || func == 0)
    throw ECardReaderWriterError(QStringLiteral("カードに印字できませんでした。(エラーコード=") + QString::number(r) + u')');
  WaitFunctionResult(func);
  CheckDevice(FCrwError, QStringLiteral("カードに印字できませんでした。ＣＲＷエラーコード=") + QString::number(FCrwError) + u')');
}

void TZarirCardReaderWriter::CardOut() {
  RequireLibrary();
  if (!FActive) throw ECardReaderWriterError(QStringLiteral("カードリーダライタが開かれていません"));
  int32_t func = 0;
  // A local error variable is used, so FCrwError keeps the result of the previous operation.
  int32_t err = 0;
  const int32_t r = FLibrary->CRWCardOut(FDeviceHandle, err, func, 0);
  if (r != 0 || func == 0) throw ECardReaderWriterError(Format(QStringLiteral("カードを排出できませんでした( エラーコード=%d )"), {r}));
  WaitFunctionResult(func);
  if (err != 0) throw ECardReaderWriterError(Format(QStringLiteral("CRWエラーコード = %d"), {err}));
  SetStatus(1);
}

void TZarirCardReaderWriter::SetPrintMode(const TCrwPrintMode& mode) {
  RequireLibrary();
  int32_t func = 0;
  FCrwError = 0;
  const int32_t r = FLibrary->CRWSetPrintMode(FDeviceHandle, FCrwError, func, mode);
  ZarirSleep(100);
  if (r != 0 || func == 0)
    throw ECardReaderWriterError(QStringLiteral("印刷情報の設定ができませんでした。(エラーコード=") + QString::number(r) + u')');
  WaitFunctionResult(func);
  CheckDevice(FCrwError, QStringLiteral("印刷情報の設定ができませんでした。。ＣＲＷエラーコード=") + QString::number(FCrwError) + u')');
  // Copied only after the device accepted the mode, so a failure leaves the old values.
  // Values[11], which GetPrintModeText shows as the head width, keeps what Open read.
  for (int i = 0; i < 11; ++i) FPrintMode.Values[i] = mode.Values[i];
}

QString TZarirCardReaderWriter::GetPrintModeText() const {
  const int32_t* v = FPrintMode.Values;
  QStringList lines;
  lines << QStringLiteral("===== 印字設定 =====");
  lines << QStringLiteral("漢字 = ") +
               (v[0] == 0 ? QStringLiteral("シフトJIS漢字コード") : v[0] == 1 ? QStringLiteral("JIS漢字コード") : QStringLiteral("?"));
  // An unknown font code is shown as the standard font, while the kanji code and head width show
  // "?" for unknown values.
  QString font = QStringLiteral("標準");
  if (v[1] == 1) font = QStringLiteral("半角ANK太字");
  if (v[1] == 2) font = QStringLiteral("全角ANK太字");
  if (v[1] == 4) font = QStringLiteral("サイズ16ドット");
  lines << QStringLiteral("フォント = ") + font;
  const char16_t* names[] = {u"半角文字間スペース = ", u"全角文字間スペース = ", u"行間スペース = ", u"印字エネルギー = ",
                             u"消去エネルギー = ",     u"印字エネルギー補正 = ", u"位置補正 = ",     u"始点補正 = ",
                             u"終点補正 = "};
  // The captions start at the third value: names[0] goes with v[2] and names[8] with v[10].
  for (int i = 0; i < 9; ++i) lines << QString::fromUtf16(names[i]) + QString::number(v[i + 2]);
  lines << QStringLiteral("印字ヘッド幅 = ") +
               (v[11] == 0 ? QStringLiteral("10mm") : v[11] == 1 ? QStringLiteral("38mm") : QStringLiteral("?"));
  return lines.join(QStringLiteral("\r\n"));
}

// The first matching line wins, so "DeviceName=COM3" gives COM3. If none matches, the name becomes
// empty. An open device is not touched; the new name is used at the next Open.
void TZarirCardReaderWriter::SetDeviceNameFromSettings(const QStringList& nameValueLines) {
  for (const QString& line : nameValueLines) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq > 0 && line.left(eq).compare(QStringLiteral("DeviceName"), Qt::CaseInsensitive) == 0) {
      FDeviceName = line.mid(eq + 1);
      return;
    }
  }
  FDeviceName.clear();
}

// Text that is not a whole number falls back to the same defaults as the member initialisers:
// style 1, x 4, y 0. Other option names are ignored.
void TZarirCardReaderWriter::SetPrintOption(const QString& name, const QString& value) {
  bool ok = false;
  const int number = value.trimmed().toInt(&ok);
  if (name.compare(QStringLiteral("PrintStyle"), Qt::CaseInsensitive) == 0)
    FPrintStyle = ok ? number : 1;
  else if (name.compare(QStringLiteral("PrintX"), Qt::CaseInsensitive) == 0)
    FPrintX = ok ? number : 4;
  else if (name.compare(QStringLiteral("PrintY"), Qt::CaseInsensitive) == 0)
    FPrintY = ok ? number : 0;
}
