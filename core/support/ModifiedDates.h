#pragma once
// Modified_Date.txt: the dates of settled slips changed after their day (a next date or a
// reservation set later), one "yyyy/mm/dd" a line, which the data exchange sends with the
// program files so the head office takes those days again. It lies beside the program, where
// the outside programs of the exchange read it. When the program's folder cannot be written
// the list goes into the installation's folder (beside the main INI file) and the error log
// says so once, when that copy is made; as soon as the program's folder can be written again
// the copy's dates move into the list beside the program and the copy goes. A copy that
// earlier versions kept in the installation's folder moves the same way, so no date is lost.
//
// Lines are only ever added, never merged: a date may stand several times.

#include "platform/rtl/DateUtils.h"

#include <QString>

// Appends the date (a date above 0); false when nothing could be written anywhere (the
// error is logged).
bool AppendModifiedDate(TDateTime date);
// The one list the data exchange packs (the copy's dates moved first where that is possible):
// beside the program, or the installation's copy while the program's folder cannot be
// written; empty when there is none.
QString ModifiedDatesFileToSend();
