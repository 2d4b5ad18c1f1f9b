/*
 * Registers the screen adaptation components with the engine, each with its base class and its
 * "Qemo." name.
 */
#include "ui/windows/adaptation/register_ui_windows_adaptation_types.h"

#include "engine/runtime/class_registry.h"
#include "engine/widgets/register_engine_widgets_types.h"
#include "ui/windows/adaptation/parallax_effect.h"
#include "ui/windows/adaptation/ui_ancthor_updater.h"
#include "ui/windows/adaptation/ui_sa_improve.h"
#include "ui/windows/adaptation/ui_scale_controller.h"

namespace qemo {

void RegisterUIWindowsAdaptationTypes() {
  // UISAImprove below derives from engine::SpriteAnimation, a widget class, so the widget types go
  // first, ahead of the class built on them.
  engine::RegisterEngineWidgetsTypes();
  ENGINE_CLASS(ParallaxEffect, engine::Component, "Qemo.ParallaxEffect");
  ENGINE_CLASS(UIAncthorUpdater, engine::Component, "Qemo.UIAncthorUpdater");
  ENGINE_CLASS(UISAImprove, engine::SpriteAnimation, "Qemo.UISAImprove");
  ENGINE_CLASS(UIScaleController, engine::Component, "Qemo.UIScaleController");
}

}  // namespace qemo
