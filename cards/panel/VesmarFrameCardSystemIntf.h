#pragma once
// IFrameCardSystem: what the rest of the program sees of the counter's card panel, whichever
// kind [CardSystem] SystemType chose at start (CardSystemChoice.h).
//
// The panel is a widget owned by the main window's tool panel and lives as long as that
// panel; the main window, the reception page and the slip list page hold plain pointers to
// this interface that never free it (hold them in a QPointer of the panel's widget, or drop
// them when the panel is destroyed). A nil pointer means "no card panel" and every caller
// checks for it.
//
// Events: OnCardRead fires after a card was read and the panel's card data filled;
// OnCustomerEntered after a customer number was typed into the panel and Enter pressed.
// Panels without a device (the point-only panel) never fire them and drop the handlers.

#include <functional>

class QObject;
class QWidget;
class TCustomer;
class TVesmarCardData;
class TVesmarSlip;

using TCardReadEvent = std::function<void(QObject* Sender, TVesmarCardData* CardData)>;
using TCustomerEnteredEvent = std::function<void(QObject* Sender, TCustomer* Customer)>;

class IFrameCardSystem {
 public:
  virtual ~IFrameCardSystem() = default;

  virtual TCardReadEvent GetOnCardRead() const = 0;
  virtual void SetOnCardRead(TCardReadEvent event) = 0;
  virtual TCustomerEnteredEvent GetOnCustomerEntered() const = 0;
  virtual void SetOnCustomerEntered(TCustomerEnteredEvent event) = 0;
  // Ejects the card in the device (Track: remember the eject as the pending step).
  virtual void EjectCard(bool Track) = 0;
  // Erases the card in the device; the result is informative only.
  virtual bool ClearCard() = 0;
  // Shows (and keeps, not owned) the slip's points; false for nil, which changes nothing.
  virtual bool SetSlip(TVesmarSlip* Slip) = 0;
  // True when the card last read carries no customer.
  virtual bool IsBlankCard() = 0;
  virtual void CloseDevice() = 0;

  // The panel's widget (for the tool panel's layout and for guarding the pointer).
  virtual QWidget* PanelWidget() = 0;
};
