// One toast on screen: shows its record's text, fades in, stays for the record's lifetime,
// then fades out (or vanishes) and destroys its object.
#pragma once

#include "core/date_time.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/label.h"
#include "engine/widgets/widget.h"
#include "ui/windows/notices/game_toast_data.h"

namespace qemo {

class UIGameToast : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIGameToast>& c);

  GameToastDataPtr DataContext() const;

  void SetData(GameToastDataPtr data, bool isFadeOut);
  // Ends the toast once its lifetime is strictly over.
  void HideToast();

  engine::Handle<engine::Label> Content;
  engine::Handle<engine::Widget> BG;

 protected:
  void Update() override;

 private:
  GameToastDataPtr _dataContext;
  DateTime _startTime;
  bool _isFadeOut = false;
  float _fadeTime = 0;
  bool _isFading = false;
};

}  // namespace qemo
