/*
 * Enters the store-bound UI classes in the engine's class registry under "Qemo." names, after the
 * register functions for content and for the engine's widgets have run. The entries form three
 * families, based on UIStoreComponent, on UIStoreConvertorBase or directly on engine::Component.
 * The call keeps no record of having run, so repeating it repeats every registration step.
 */
#include "ui/binding/store/register_ui_binding_store_types.h"

#include "content/register_content_types.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/register_engine_widgets_types.h"
#include "ui/binding/store/ui_badge_icon.h"
#include "ui/binding/store/ui_set_active_by_bool.h"
#include "ui/binding/store/ui_set_active_by_value.h"
#include "ui/binding/store/ui_store.h"
#include "ui/binding/store/ui_store_button.h"
#include "ui/binding/store/ui_store_component.h"
#include "ui/binding/store/ui_store_convertor_base.h"
#include "ui/binding/store/ui_store_date_time_to_string_convertor.h"
#include "ui/binding/store/ui_store_do_button.h"
#include "ui/binding/store/ui_store_format_num_convertor.h"
#include "ui/binding/store/ui_store_item_list.h"
#include "ui/binding/store/ui_store_label_setter.h"
#include "ui/binding/store/ui_store_progress_bar_setter.h"
#include "ui/binding/store/ui_store_setter.h"
#include "ui/binding/store/ui_store_sprite_setter.h"
#include "ui/binding/store/ui_store_texture_setter.h"
#include "ui/binding/store/ui_store_texture_setter_listener.h"
#include "ui/binding/store/ui_store_time_convertor.h"

namespace qemo {

void RegisterUIBindingStoreTypes() {
  RegisterContentTypes();
  engine::RegisterEngineWidgetsTypes();
  // A plain component: it works on the root store directly and so has no use for the scope search
  // of UIStoreComponent.
  ENGINE_CLASS(UIBadgeIcon, engine::Component, "Qemo.UIBadgeIcon");
  ENGINE_CLASS(UISetActiveByBool, UIStoreComponent, "Qemo.UISetActiveByBool");
  ENGINE_CLASS(UISetActiveByValue, UIStoreComponent, "Qemo.UISetActiveByValue");
  // The scope itself is no UIStoreComponent; those components find it by walking up through their
  // parent objects.
  ENGINE_CLASS(UIStore, engine::Component, "Qemo.UIStore");
  ENGINE_CLASS(UIStoreButton, UIStoreComponent, "Qemo.UIStoreButton");
  ENGINE_CLASS(UIStoreComponent, engine::Component, "Qemo.UIStoreComponent");
  ENGINE_CLASS(UIStoreConvertorBase, engine::Component, "Qemo.UIStoreConvertorBase");
  // Convertors derive from UIStoreConvertorBase, which is not a UIStoreComponent, so they have no
  // GetStore, Do or Watch by inheritance.
  ENGINE_CLASS(UIStoreDateTimeToStringConvertor, UIStoreConvertorBase, "Qemo.UIStoreDateTimeToStringConvertor");
  ENGINE_CLASS(UIStoreDoButton, engine::Component, "Qemo.UIStoreDoButton");
  ENGINE_CLASS(UIStoreFormatNumConvertor, UIStoreConvertorBase, "Qemo.UIStoreFormatNumConvertor");
  ENGINE_CLASS(UIStoreItemList, UIStoreComponent, "Qemo.UIStoreItemList");
  // Two steps from UIStoreComponent: UIStoreSetter lies between, as it does for the sprite and
  // texture setters.
  ENGINE_CLASS(UIStoreLabelSetter, UIStoreSetter, "Qemo.UIStoreLabelSetter");
  ENGINE_CLASS(UIStoreProgressBarSetter, UIStoreComponent, "Qemo.UIStoreProgressBarSetter");
  ENGINE_CLASS(UIStoreSetter, UIStoreComponent, "Qemo.UIStoreSetter");
  ENGINE_CLASS(UIStoreSpriteSetter, UIStoreSetter, "Qemo.UIStoreSpriteSetter");
  ENGINE_CLASS(UIStoreTextureSetter, UIStoreSetter, "Qemo.UIStoreTextureSetter");
  ENGINE_CLASS(UIStoreTextureSetterListener, engine::Component, "Qemo.UIStoreTextureSetterListener");
  ENGINE_CLASS(UIStoreTimeConvertor, UIStoreConvertorBase, "Qemo.UIStoreTimeConvertor");
}

}  // namespace qemo
