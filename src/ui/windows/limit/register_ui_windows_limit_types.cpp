/*
 * Registers the online-time limit's store class under its engine name, after running the content
 * types' own registration.
 */
#include "ui/windows/limit/register_ui_windows_limit_types.h"

#include "content/register_content_types.h"
#include "engine/runtime/class_registry.h"
#include "ui/windows/limit/overdose_preventor.h"

namespace qemo {

void RegisterUIWindowsLimitTypes() {
  RegisterContentTypes();
  ENGINE_CLASS(OverdosePreventor, Store, "Qemo.OverdosePreventor");
}

}  // namespace qemo
