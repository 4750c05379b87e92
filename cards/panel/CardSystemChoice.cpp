/*
 * Picks the counter's card panel from the PC's role and settings, then builds it through a table
 * of makers keyed by panel kind. The choosing step only reads settings, so it can be called
 * without creating a widget. Creation looks the chosen kind up in the shared table, which
 * registration can change beforehand.
 */
#include "cards/panel/CardSystemChoice.h"

#include "cards/panel/VesmarPointSystemFrame.h"
#include "cards/serial/CarnowCardSystemFrame.h"
#include "cards/serial/NormalCardSystemFrame.h"
#include "cards/vendor/ZarirCardSystemFrame.h"
#include "cards/vendor/ZarirCardSystemFrameForQuillon.h"
#include "core/settings/VesmarEnvironments.h"

#include <map>

namespace {

// Constructs the panel, then runs its start (the second phase of a tool frame).
template <class T>
IFrameCardSystem* CardChoiceMake(QWidget* parent) {
  auto* frame = new T(parent);
  frame->Init();
  return frame;
}

// The table is a function-local static, filled on the first call, so a registration made during
// another file's static initialisation still finds the built-in makers and replaces one of them.
std::map<TCardPanelKind, TCardPanelMaker>& CardChoiceMakers() {
  static std::map<TCardPanelKind, TCardPanelMaker> makers{
      {TCardPanelKind::Point, &CardChoiceMake<TFramePointSystem>},
      {TCardPanelKind::Normal, &CardChoiceMake<TFrameNormalCardSystem>},
      {TCardPanelKind::Carnow, &CardChoiceMake<TFrameCarnowCardSystem>},
      {TCardPanelKind::Zarir, &CardChoiceMake<TFrameZarirCardSystem>},
      {TCardPanelKind::ZarirForQuillon, &CardChoiceMake<TFrameZarirCardSystemForQuillon>},
  };
  return makers;
}

}  // namespace

TCardPanelKind ChooseCardPanel(bool frontRole, const TCardSystemEnv& env) {
  if (!frontRole || !env.Enabled) return TCardPanelKind::None;
  switch (env.SystemType) {
    case 1: return TCardPanelKind::Carnow;
    case 2: return TCardPanelKind::Zarir;
    case 3: return TCardPanelKind::ZarirForQuillon;
    case 4: return TCardPanelKind::Point;
    default: return TCardPanelKind::Normal;
  }
}

TCardPanelKind ChooseCardPanel() {
  if (!Environment) return TCardPanelKind::None;
  return ChooseCardPanel(Environment->HasRole(akFront), Environment->CardSystem);
}

void RegisterCardPanelMaker(TCardPanelKind kind, TCardPanelMaker maker) { CardChoiceMakers()[kind] = std::move(maker); }

IFrameCardSystem* CreateCardSystem(QWidget* parent) {
  const TCardPanelKind kind = ChooseCardPanel();
  if (kind == TCardPanelKind::None) return nullptr;
  const auto it = CardChoiceMakers().find(kind);
  // An empty std::function counts as no maker: calling it would throw, so registering one for a
  // kind turns that kind off.
  if (it == CardChoiceMakers().end() || !it->second) return nullptr;
  return it->second(parent);
}
