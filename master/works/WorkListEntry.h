#pragma once
// The work item list ("作業一覧") as the pages of other folders open it (the chains' work
// sheet), without the page itself.

class QWidget;

// Shows the work item list with backPage as the page its "戻る" returns to.
void ShowWorkList(QWidget* backPage);
