#include "cards/panel/CardSystemChoice.h"

#include "cards/panel/VesmarPointSystemFrame.h"
#include "core/settings/VesmarEnvironments.h"

#include <map>

namespace {

std::map<TCardPanelKind, TCardPanelMaker>& CardChoiceMakers() {
  static std::map<TCardPanelKind, TCardPanelMaker> makers{
      {TCardPanelKind::Point, [](QWidget* parent) -> IFrameCardSystem* {
         auto* frame = new TFramePointSystem(parent);
         frame->Init();
         return frame;
       }}};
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
  if (it == CardChoiceMakers().end() || !it->second) return nullptr;
  return it->second(parent);
}
