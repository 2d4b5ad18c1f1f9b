/*
 * Fills one attachment cell from its JSON object. SetData keeps the object for Data(), then picks
 * one of two icon forms by the attachment's style, and last writes the name and amount. Widgets
 * missing from the template are skipped one by one.
 */
#include "lobby/windows/ui_mail_gift.h"

#include <string>
#include <vector>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"
#include "lobby/services/mail_controller.h"

#define PATCH_CLASS UIMailGift

namespace qemo {

namespace {

// Keeps empty pieces and returns at least one, so SetData can index pieces[0] unchecked: "a@b"
// gives "a" and "b", "a@" gives "a" and an empty piece, and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
    pieces.push_back(text.substr(start, at - start));
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace

UIMailGift::~UIMailGift() = default;

void UIMailGift::Bind(engine::ClassBinder<UIMailGift>& c) {
  c.Field("Icon", &UIMailGift::Icon)
      .Field("Amount", &UIMailGift::Amount)
      .Field("Text", &UIMailGift::Text)
      .Field("Name", &UIMailGift::Name)
      .Field("HasGot", &UIMailGift::HasGot)
      .Field("Count", &UIMailGift::Count);
}

void UIMailGift::SetData(const JsonObjectPtr& attachment) {
  PATCHABLE_VOID(SetData, attachment);
  _data = attachment;
  const std::string icon = JsonUtil::Get<std::string>(attachment, "icon");
  // An icon of "coin@Bonus" sets the sprite "coin" and the caption "Bonus"; pieces after the
  // second are ignored. The other branch passes the icon on whole, even with a separator in it,
  // and hides the caption.
  if (JsonUtil::Get<std::string>(attachment, "style") == CAPTIONED_STYLE) {
    const std::vector<std::string> pieces = Split(icon, CAPTION_SEPARATOR);
    if (engine::Sprite* sprite = Icon.Get()) sprite->SetSpriteName(pieces[0]);
    // With no caption the caption label stays as the template has it.
    if (engine::Label* text = Text.Get(); text && pieces.size() >= 2) {
      text->gameObject()->SetActive(true);
      text->SetText(pieces[1]);
    }
  } else {
    if (engine::Sprite* sprite = Icon.Get()) sprite->SetSpriteName(icon);
    if (engine::Label* text = Text.Get()) text->gameObject()->SetActive(false);
  }
  if (engine::Label* name = Name.Get()) name->SetText(JsonUtil::Get<std::string>(attachment, "name"));
  if (engine::Label* amount = Amount.Get()) {
    amount->SetText(AMOUNT_PREFIX + std::to_string(MailController::MailInt(attachment, "amount")));
  }
}

}  // namespace qemo
