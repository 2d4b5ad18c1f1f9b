// The rule summary of the current room: owner, rounds, bonus tiles, rules and payment,
// read from the room configuration in the server's dic form ("board.config").
#pragma once

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"

namespace qemo {

class UIConfigPanel : public engine::Component {
 public:

  ~UIConfigPanel() override;
  static void Bind(engine::ClassBinder<UIConfigPanel>& c);

  virtual void SetData(const JsonObjectPtr& config);
  // The rules line: players or FengHu-SanBi, the discard rule, honours and thirteen orphans.
  static std::string RuleText(int32_t maxPlayers, int32_t canFengHuSanBi, int32_t phjp, int32_t hasZi, int32_t ssy);
  static std::string BonusText(int32_t bonusCount);

  // Set in the scene.
  engine::Handle<engine::Label> Name;
  engine::Handle<engine::Label> Round;
  engine::Handle<engine::Label> Bonus;
  engine::Handle<engine::Label> Rule;
  engine::Handle<engine::Label> PaymentType;
  engine::Handle<engine::Grid> Container;
};

}  // namespace qemo
