/*
 * Ties each effect type to the scene object bound for it and replays that object on request.
 * ShowEffect asks EffectObject for the object and toggles it, so the switch is the one place where
 * types and objects meet. Nothing here switches an effect off again once it was shown.
 */
#include "mahjong/hud/ui_mahjong_declaration_effect.h"

#include "core/patch_slot.h"

#define PATCH_CLASS UIMahjongDeclarationEffect

namespace qemo::mahjong {

void UIMahjongDeclarationEffect::Bind(engine::ClassBinder<UIMahjongDeclarationEffect>& c) {
  using E = UIMahjongDeclarationEffect;
  // A new effect needs an enumerator, a member, a line here and a case in EffectObject.
  c.Field("Effect_Peng", &E::Effect_Peng)
      .Field("Effect_Gang", &E::Effect_Gang)
      .Field("Effect_Hu", &E::Effect_Hu)
      .Field("Effect_TianHu", &E::Effect_TianHu)
      .Field("Effect_DiHu", &E::Effect_DiHu)
      .Field("Effect_GangShangHua", &E::Effect_GangShangHua)
      .Field("Effect_QiangGangHu", &E::Effect_QiangGangHu)
      .Field("Effect_HaiDiLao", &E::Effect_HaiDiLao)
      .Field("Effect_DianPao", &E::Effect_DianPao)
      .Field("Effect_GangShangPao", &E::Effect_GangShangPao)
      .Field("Effect_HaiDiPao", &E::Effect_HaiDiPao)
      .Field("Effect_QuanQiuPao", &E::Effect_QuanQiuPao)
      .Field("Effect_YPDX", &E::Effect_YPDX)
      .Field("Effect_HuangZhuang", &E::Effect_HuangZhuang)
      .Field("Effect_FengHu", &E::Effect_FengHu);
}

engine::GameObject* UIMahjongDeclarationEffect::EffectObject(EffectType type) const {
  PATCHABLE(EffectObject, type);
  switch (type) {
    case EffectType::Peng: return Effect_Peng.Get();
    case EffectType::Gang: return Effect_Gang.Get();
    case EffectType::Hu: return Effect_Hu.Get();
    case EffectType::TianHu: return Effect_TianHu.Get();
    case EffectType::DiHu: return Effect_DiHu.Get();
    case EffectType::GangShangHua: return Effect_GangShangHua.Get();
    case EffectType::QiangGangHu: return Effect_QiangGangHu.Get();
    case EffectType::HaiDiLao: return Effect_HaiDiLao.Get();
    case EffectType::DianPao: return Effect_DianPao.Get();
    case EffectType::GangShangPao: return Effect_GangShangPao.Get();
    case EffectType::HaiDiPao: return Effect_HaiDiPao.Get();
    case EffectType::QuanQiuPao: return Effect_QuanQiuPao.Get();
    case EffectType::YPDX: return Effect_YPDX.Get();
    case EffectType::HuangZhuang: return Effect_HuangZhuang.Get();
    case EffectType::FengHu: return Effect_FengHu.Get();
    default: return nullptr;
  }
}

void UIMahjongDeclarationEffect::ShowEffect(EffectType type) {
  PATCHABLE_VOID(ShowEffect, type);
  // Null also comes back for a listed type whose handle is empty, so the check below covers more
  // than Chi and Ting.
  engine::GameObject* effect = EffectObject(type);
  if (!effect) return;
  // SetActive(true) alone would change nothing on an object still active from an earlier effect;
  // switching it off first makes the next call a real activation.
  effect->SetActive(false);
  effect->SetActive(true);
}

}  // namespace qemo::mahjong
