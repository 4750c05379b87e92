#pragma once
// FrontNeedsReload: set by the pages that save or delete a slip dated today behind the
// reception page's back (the slip lists); the reception page reloads its in-shop and settled
// lists at its next refresh and clears it. It is the same flag as FrontListsStale of the slip
// model, under the name the back office uses.

extern bool& FrontNeedsReload;
