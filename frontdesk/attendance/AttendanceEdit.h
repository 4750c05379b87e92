#pragma once
// Correcting and clearing a time card from the attendance pages.
//
// Both go through the access gate ([AccessControl] Enabled and LockTimeCard). Correcting
// runs the time-card dialog (which holds the staff member's time-card lock while open);
// clearing asks first and, on a shared data folder, holds the same lock while it writes, so
// it never overwrites a card another PC has open. A card that cannot be written is
// reported; the caller then reads the stored state again.

#include "frontdesk/staffplan/VesmarTimeCards.h"

enum class TAttendanceEditResult { Cancelled, Saved, Failed };

// True when the access gate is off or the password was given.
bool AttendanceEditAllowed();
// The staff member joins WorkingStaffs while in the shop and leaves it otherwise (today's
// cards only).
void UpdateWorkingStaffsForCard(const TTimeCard* card);
// The time-card dialog on the card; OK: the card takes the dialog's values and is saved.
TAttendanceEditResult EditAttendanceCard(TTimeCard* card);
// "…のタイムカードを取り消します。" Yes: the card is cleared and saved.
TAttendanceEditResult ClearAttendanceCard(TTimeCard* card);
