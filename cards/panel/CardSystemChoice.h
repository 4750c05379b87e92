#pragma once
// The choice of the counter's card panel, made once when the main window starts.
//
//   1. Only on a PC with the front-desk role and [CardSystem] Enabled on (the settings
//      loader already turned Enabled off in a remote-desktop session unless
//      EnabledOnTerminal allows it).
//   2. By [CardSystem] SystemType: 1 the Carnow chain panel, 2 the vendor-library panel,
//      3 the course-card panel, 4 the point-only panel, any other value the standard
//      serial panel (which, for a value other than 0, stays hidden and opens no device).
//
// Every kind has its maker here; RegisterCardPanelMaker replaces one (a build or a test
// with another panel). A kind without a maker gives no panel. The makers construct the
// panel and then run its start (Init).

#include "cards/panel/VesmarFrameCardSystemIntf.h"

#include <functional>

class QWidget;
struct TCardSystemEnv;

enum class TCardPanelKind { None, Normal, Carnow, Zarir, ZarirForQuillon, Point };

// The kind the settings ask for (None: no panel on this PC).
TCardPanelKind ChooseCardPanel(bool frontRole, const TCardSystemEnv& env);
// The same for this PC's loaded settings (Environment).
TCardPanelKind ChooseCardPanel();

// Makes a panel of one kind with parent as owner and parent widget.
using TCardPanelMaker = std::function<IFrameCardSystem*(QWidget* parent)>;
void RegisterCardPanelMaker(TCardPanelKind kind, TCardPanelMaker maker);

// Creates the panel this PC's settings choose, or gives nil (no panel, or its kind is not
// available in this build).
IFrameCardSystem* CreateCardSystem(QWidget* parent);
