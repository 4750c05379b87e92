/*
 * Rebuilds the staff rows of settled slips for the dates picked in the dialog, and logs what could
 * not be matched. The button handler hands both dates to RunConversion, which first loads the
 * conversion table into WorkMenus and then, inside one transaction, clears the period's rows and
 * walks the slips twice: those with work records, then those without. Each slip is built as a bare
 * key, filled by the slip module, changed in memory and written back. WorkMenus and Log are
 * members shared by these steps, so both are emptied at the start of a run.
 */
#include "shell/options/ConvWorkDlg.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "shell/options/ConvWorkEntry.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/DateLocale.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The QPointer turns null by itself when the dialog is destroyed, so GetConvWorkDlg can tell that
// it has to make a new one.
QPointer<TConvWorkDlg>& ConvWorkDlgInstance() {
  static QPointer<TConvWorkDlg> dlg;
  return dlg;
}

TDbSession& ConvWorkSession() { return *TDbSession::ForFolder(Environment ? Environment->DatabaseDir : QString()); }

// Whole seconds, rounded down, with a leading space so that it can be appended to the label: 12900
// ms gives " 12[s]".
QString ConvWorkSeconds(const QElapsedTimer& timer) {
  return u' ' + FormatFloat(QStringLiteral(",0"), std::floor(timer.elapsed() / 1000.0)) + QStringLiteral("[s]");
}

// Replaces the slip's menu-staff rows by those of its lines.
void ConvWorkSaveMenuStaffs(TDbSession& db, TVesmarSlip* slip) {
  // RunConversion has already deleted by date; this deletes by slip, so rows of the slip that
  // carry a date outside the period go as well and cannot stand beside the new ones.
  db.ExecNative(QStringLiteral("DELETE FROM %1 WHERE ShopID = ? AND SlipID = ?").arg(db.TableIdent(QStringLiteral("Slip_MS.db"))),
                {slip->Shop->ID(), slip->ID()});
  GetDModuleSlip()->SaveMenuStaffs(slip, false);
}

// Sets only shop, ID and date; the caller's Load calls add the lines, works or visit types.
// CurrentShop must be set, because ConvWorkSaveMenuStaffs reads the ID through slip->Shop;
// RunConversion checks this before it starts.
std::unique_ptr<TVesmarSlip> ConvWorkSlip(int slipID, TDateTime date) {
  auto slip = TVesmarSlip::New();
  slip->Shop = CurrentShop;
  slip->SetID(slipID);
  slip->SetDate(date);
  return slip;
}

}  // namespace

TConvWorkDlg::TConvWorkDlg(QWidget* parent) : TXvModalForm(parent) {
  setObjectName(QStringLiteral("ConvWorkDlg"));
  setWindowTitle(QStringLiteral("ConvWorkDlg"));
  auto* layout = new QVBoxLayout(this);
  LabelText = new QLabel(QStringLiteral("作業データから担当者データを作成します。\r\n\r\n"
                                        "あらかじめ変換用データ（__work2menu.db）を作成しておいてください。\r\n\r\n"
                                        "よければ実行を押してください。"),
                         this);
  layout->addWidget(LabelText);
  auto* period = new QHBoxLayout;
  period->addWidget(new QLabel(QStringLiteral("変期間："), this));
  DBoxStart = new QDateEdit(ToQDate(EncodeDate(2005, 6, 26)), this);
  UseJapaneseDates(DBoxStart);
  DBoxStart->setObjectName(QStringLiteral("DBoxStart"));
  DBoxStart->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  DBoxStart->setCalendarPopup(true);
  period->addWidget(DBoxStart);
  period->addWidget(new QLabel(QStringLiteral("～"), this));
  DBoxEnd = new QDateEdit(ToQDate(EncodeDate(2005, 8, 26)), this);
  UseJapaneseDates(DBoxEnd);
  DBoxEnd->setObjectName(QStringLiteral("DBoxEnd"));
  DBoxEnd->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  DBoxEnd->setCalendarPopup(true);
  period->addWidget(DBoxEnd);
  period->addStretch();
  layout->addLayout(period);
  LabelInfo = new QLabel(this);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  layout->addWidget(LabelInfo);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  layout->addWidget(ProgressBar1);
  ProgressBar2 = new QProgressBar(this);
  ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
  layout->addWidget(ProgressBar2);
  ButtonExecute = new TXvButton(this);
  ButtonExecute->setObjectName(QStringLiteral("ButtonExecute"));
  ButtonExecute->SetCaption(QStringLiteral("実行"));
  ButtonExecute->SetShowRect(true);
  ButtonExecute->SetColor(0xFFE6E6);
  ButtonExecute->setFixedSize(100, 32);
  // The handler goes through ButtonExecuteClick, not straight to RunConversion, which raises its
  // errors and leaves showing them to the caller.
  ButtonExecute->OnClick = [this](QObject*) { ButtonExecuteClick(); };
  layout->addWidget(ButtonExecute, 0, Qt::AlignRight);
  resize(480, 300);
}

int TConvWorkDlg::Execute() { return ShowModal(); }

// Runs before the transaction is opened, so a missing table stops the conversion while the slip
// data is still untouched.
void TConvWorkDlg::LoadConversionTable() {
  WorkMenus.Clear();
  TDbSession& db = ConvWorkSession();
  const QString name = QString::fromLatin1(ConversionTableName);
  if (!db.TableExists(name))
    throw Exception(QStringLiteral("変換用データ（__work2menu.db）がデータフォルダにありません。\r\n"
                                   "変換用データを作成してから、もう一度実行してください。"));
  // The row indexes below follow the order of the columns in this SELECT.
  const auto rows = db.SelectRows(QStringLiteral("SELECT WorkID, Caption, StaffNo, Menus FROM %1").arg(db.TableIdent(name)));
  for (const auto& row : rows) {
    auto work = TWorkHasMenu::NewWithID(row[0].toInt(), row[1].toString());
    work->StaffNo = row[2].toInt();
    TStringList ids;
    ids.SetCommaText(row[3].toString());
    for (int i = 0; i < ids.Count(); ++i) {
      bool ok = false;
      const int id = ids[i].trimmed().toInt(&ok);
      // Text that is not a number, zero and negative IDs are passed over, and so are IDs not in
      // TechMenuList: "12,abc,0,15" leaves at most 12 and 15. The order is kept because the first
      // match wins later. A work left with no menus still goes into the list and ends up in the
      // log when a slip uses it.
      if (!ok || id <= 0 || !TechMenuList) continue;
      if (TVesmarMenuItem* menu = TechMenuList->FindByID(id)) work->Menus.push_back(menu);
    }
    WorkMenus.AddItem(work.release(), false);
  }
}

QString TConvWorkDlg::RunConversion(TDateTime startDate, TDateTime endDate) {
  if (!CurrentShop)
    throw Exception(QStringLiteral("このPCの店舗が決まっていないため、変換できません。\r\n"
                                   "[General] ShopID の店舗を確認してください。"));
  Log.Clear();
  LoadConversionTable();

  TDbSession& db = ConvWorkSession();
  TDModuleSlip* dm = GetDModuleSlip();
  const int shopID = CurrentShop->ID();
  // Trunc drops the time of day and BETWEEN includes both ends: 2005/06/26 to 2005/08/26 becomes
  // 38529 to 38590. The order shop, start, end has to match the placeholders of the four
  // statements that take this list. A start after the end matches no rows.
  const QVariantList period{shopID, static_cast<double>(Trunc(startDate)), static_cast<double>(Trunc(endDate))};
  const QString works = db.TableIdent(QStringLiteral("Slip_W.db"));
  const QString slips = db.TableIdent(QStringLiteral("Slip.db"));
  const QString menuStaffs = db.TableIdent(QStringLiteral("Slip_MS.db"));

  TDbTransaction transaction(db);
  // Step 2: the work records.
  QElapsedTimer timer;
  timer.start();
  {
    const auto count = db.SelectRows(
        QStringLiteral("SELECT MIN(Date), COUNT(DISTINCT SlipID) FROM %1 WHERE ShopID = ? AND Date BETWEEN ? AND ?")
            .arg(works),
        period);
    // MIN gives NULL when the period has no work records; the label then shows no date and a count
    // of 0.
    const QVariant minDate = count.empty() ? QVariant() : count[0][0];
    const int slipCount = count.empty() ? 0 : count[0][1].toInt();
    LabelInfo->setText((minDate.isNull() ? QString() : FormatDateTime(QStringLiteral("yyyy/mm/dd"), minDate.toDouble())) +
                       QStringLiteral("～") + FormatFloat(QStringLiteral(",0"), static_cast<double>(slipCount)) + QStringLiteral("件の伝票"));
  }
  // Has to come before both walks, which write the new rows. A slip for which no lines are loaded
  // is not written again, so its rows of the period stay deleted.
  db.ExecNative(QStringLiteral("DELETE FROM %1 WHERE ShopID = ? AND Date BETWEEN ? AND ?").arg(menuStaffs), period);
  {
    const auto rows = db.SelectRows(
        QStringLiteral("SELECT SlipID, MIN(Date) FROM %1 WHERE ShopID = ? AND Date BETWEEN ? AND ? "
                       "GROUP BY SlipID ORDER BY SlipID")
            .arg(works),
        period);
    // At least 1, because a QProgressBar whose minimum and maximum are both 0 shows a busy
    // indicator instead of progress.
    ProgressBar1->setMaximum(std::max<int>(1, static_cast<int>(rows.size())));
    ProgressBar1->setValue(0);
    for (const auto& row : rows) {
      const int slipID = row[0].toInt();
      auto slip = ConvWorkSlip(slipID, row[1].toDouble());
      if (dm->LoadSlipLines(slip.get(), false) > 0) {
        dm->LoadSlipWorks(slip.get(), false);
        TVesmarStaffWorkList* slipWorks = slip->Works();
        for (int i = 0; i < slipWorks->Count(); ++i) {
          const TVesmarStaffWork* work = slipWorks->GetItem(i);
          // A work record without a staff member has nothing to assign and is passed over without
          // a log line.
          if (!work->Staff) continue;
          const TWorkHasMenu* conversion = WorkMenus.FindByID(work->ID());
          // Stays null both when the work is not in WorkMenus and when none of its menus is on the
          // slip. Past the check below, conversion is therefore known to be set as well. With
          // Menus 12,15 and only 15 on the slip, the line of 15 is taken.
          TVesmarSlipItem* line = nullptr;
          if (conversion)
            for (const TVesmarMenuItem* menu : conversion->Menus)
              if ((line = slip->Techs()->FindByID(menu->ID()))) break;
          const QString what = work->GetCaption() + u'(' + work->Staff->GetCaption() + u')';
          if (!line) {
            Log.Add(u'[' + QString::number(slipID) + QStringLiteral("]Menu not Found : ") + what);
            continue;
          }
          const int position = conversion->StaffNo;
          // Positions count from 0, so a line with three staff places accepts 0 to 2. The negative
          // test comes before the cast to size_t, which would turn -1 into a huge index.
          if (position < 0 || position >= static_cast<int>(line->Staffs.size())) {
            Log.Add(u'[' + QString::number(slipID) + QStringLiteral("]StaffNo out of range : ") + what);
            continue;
          }
          line->Staffs[static_cast<size_t>(position)] = work->Staff;
        }
        ConvWorkSaveMenuStaffs(db, slip.get());
      }
      ProgressBar1->setValue(ProgressBar1->value() + 1);
      // Keeps the window painting during a long run. It also delivers clicks, which is why
      // ButtonExecuteClick disables the button first.
      QCoreApplication::processEvents();
    }
  }
  LabelInfo->setText(LabelInfo->text() + ConvWorkSeconds(timer));

  // Step 3: the main staff of the slips without work records.
  {
    // The NOT EXISTS test has no date condition: a slip with work records on any date, even
    // outside the period, is left out here.
    const auto rows = db.SelectRows(
        QStringLiteral("SELECT S.SlipID, S.Date FROM %1 S WHERE S.ShopID = ? AND S.Date BETWEEN ? AND ? AND NOT EXISTS "
                       "(SELECT 1 FROM %2 W WHERE W.ShopID = S.ShopID AND W.SlipID = S.SlipID) ORDER BY S.SlipID")
            .arg(slips, works),
        period);
    ProgressBar2->setMaximum(std::max<int>(1, static_cast<int>(rows.size())));
    ProgressBar2->setValue(0);
    for (const auto& row : rows) {
      const int slipID = row[0].toInt();
      auto slip = ConvWorkSlip(slipID, row[1].toDouble());
      if (dm->LoadSlipLines(slip.get(), false) > 0) {
        // Must be loaded before the loop, which looks up each line's visit type among those of the
        // slip.
        dm->LoadSlipVisitTypes(slip.get(), false);
        TVesmarSlipItemList* techs = slip->Techs();
        for (int i = 0; i < techs->Count(); ++i) {
          TVesmarSlipItem* line = techs->GetItem(i);
          const TVesmarCategory* category = line->Category();
          const TVisitType* visitType = category ? category->VisitType : nullptr;
          const TVesmarSlipVisitType* onSlip = visitType ? slip->VisitTypes()->FindByID(visitType->ID()) : nullptr;
          // The staff member is reached from the line through its category and visit type to the
          // slip's own entry; a gap anywhere in that chain, or a line without staff places, leaves
          // the line as loaded.
          if (!onSlip || !onSlip->Staff || line->Staffs.empty()) continue;
          line->Staffs[0] = onSlip->Staff;
          Log.Add(u'[' + QString::number(slipID) + QStringLiteral("]MainStaff Insert :") + line->GetCaption() + u'=' +
                  onSlip->Staff->GetFullName());
        }
        ConvWorkSaveMenuStaffs(db, slip.get());
      }
      ProgressBar2->setValue(ProgressBar2->value() + 1);
      QCoreApplication::processEvents();
    }
  }
  // The timer is not restarted between the steps, so this second figure is the total: 12 s and
  // then 5 s show as " 12[s] 17[s]".
  LabelInfo->setText(LabelInfo->text() + ConvWorkSeconds(timer));
  // The log file is written only after this, so an error while saving it does not undo the new
  // rows.
  transaction.Commit();
  GetDModuleSlip()->NoteSettledSlipsChanged();
  ShowStoreNotice(GetDModuleSlip()->Notice);

  const QString dir = Environment ? Environment->InstallationDir : QString();
  // In this format nn stands for minutes, as mm is the month. The seconds keep the logs of
  // separate runs apart.
  LastLogFileName = IncludeTrailingPathDelimiter(dir) + QStringLiteral("ConvWorkLog_") +
                    FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now()) + QStringLiteral(".txt");
  Log.SaveToFile(LastLogFileName);
  return LastLogFileName;
}

// The button is enabled again on each path before the message appears. Database errors have their
// own handler because their engine text goes only to the error log, while other exceptions, such
// as the missing table, are shown with their own message.
void TConvWorkDlg::ButtonExecuteClick() {
  ButtonExecute->setEnabled(false);
  try {
    RunConversion(FromQDate(DBoxStart->date()), FromQDate(DBoxEnd->date()));
    ButtonExecute->setEnabled(true);
    ShowMessage(QStringLiteral("完了しました"));
  } catch (const EDatabaseError& e) {
    ButtonExecute->setEnabled(true);
    AddErrorLogLine(QStringLiteral(" [ConvWork] ") + QString::fromUtf8(e.what()));
    ShowError(QStringLiteral("担当者データを作成できませんでした。担当者データは実行前のままです。\r\n"
                             "データの修復を行ってから、もう一度実行してください。"));
  } catch (const std::exception& e) {
    ButtonExecute->setEnabled(true);
    AddErrorLogLine(QStringLiteral(" [ConvWork] ") + QString::fromUtf8(e.what()));
    ShowError(ExceptionMessage(e));
  }
}

// The dialog has no parent and is kept between calls, so the chosen dates and the last log are
// still there when it is opened again.
TConvWorkDlg* GetConvWorkDlg() {
  QPointer<TConvWorkDlg>& dlg = ConvWorkDlgInstance();
  if (!dlg) dlg = new TConvWorkDlg;
  return dlg;
}

// Deleting a null pointer does nothing, so this may be called when no dialog was made.
void FreeConvWorkDlg() { delete ConvWorkDlgInstance().data(); }

void ExecuteConvWorkDlg() { GetConvWorkDlg()->Execute(); }
