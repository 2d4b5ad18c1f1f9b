// The declaration and loss effects of one seat: one scene object per effect, whose
// animation plays when it becomes active.
#pragma once

#include <cstdint>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"

namespace qemo::mahjong {

enum class EffectType : int32_t {
  Chi = 0,
  Peng,
  Gang,
  Ting,
  Hu,
  TianHu,
  DiHu,
  GangShangHua,
  QiangGangHu,
  HaiDiLao,
  DianPao,
  GangShangPao,
  HaiDiPao,
  QuanQiuPao,
  YPDX,
  HuangZhuang,
  FengHu,
};

class UIMahjongDeclarationEffect : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIMahjongDeclarationEffect>& c);

  // Restarts the effect's animation (off, then on); types without an object do nothing.
  void ShowEffect(EffectType type);
  // The object of a type; null for Chi, Ting and values outside the enumeration.
  engine::GameObject* EffectObject(EffectType type) const;

  engine::Handle<engine::GameObject> Effect_Peng;
  engine::Handle<engine::GameObject> Effect_Gang;
  engine::Handle<engine::GameObject> Effect_Hu;
  engine::Handle<engine::GameObject> Effect_TianHu;
  engine::Handle<engine::GameObject> Effect_DiHu;
  engine::Handle<engine::GameObject> Effect_GangShangHua;
  engine::Handle<engine::GameObject> Effect_QiangGangHu;
  engine::Handle<engine::GameObject> Effect_HaiDiLao;
  engine::Handle<engine::GameObject> Effect_DianPao;
  engine::Handle<engine::GameObject> Effect_GangShangPao;
  engine::Handle<engine::GameObject> Effect_HaiDiPao;
  engine::Handle<engine::GameObject> Effect_QuanQiuPao;
  engine::Handle<engine::GameObject> Effect_YPDX;
  engine::Handle<engine::GameObject> Effect_HuangZhuang;
  engine::Handle<engine::GameObject> Effect_FengHu;
};

}  // namespace qemo::mahjong
