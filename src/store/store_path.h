// Keys of actions, events and requests that several parts of the client share, for
// Store::Do, Store::Register and Store::Request.
#pragma once

namespace qemo {

class StorePath {
 public:
  // Board: the paths and keys of the board's that layers below it name.
  static constexpr const char* BOARD_PLAYERS = "board.players";
  static constexpr const char* BOARD_CONFIG = "board.config";
  // One table action to the game server (also sent by the server's "board.do" command).
  static constexpr const char* BOARD_DO = "board.do";
  static constexpr const char* BOARD_JOIN_ROOM = "board.join.room";
  static constexpr const char* BOARD_CREATED_ROOM = "board.created.room";
  static constexpr const char* BOARD_INFO_SHOWED = "board.info.showed";

  // Records.
  static constexpr const char* RECORD_DOWNLOADED = "record.downloaded.replay";
  static constexpr const char* RECORD_SHOW_RECORDS = "record.show.records";
  static constexpr const char* RECORD_GET_ROUNDS = "record.get.rounds";
  static constexpr const char* RECORD_GOT_ROUNDS = "record.got.rounds";

  // Commands, message boxes, windows and masks.
  static constexpr const char* COMMAND_BROADCASTED = "command.broadcasted";
  static constexpr const char* MESSAGEBOX_SHOWED = "messageBox.showed";
  static constexpr const char* MESSAGEBOX_CLOSED = "messageBox.closed";
  static constexpr const char* WINDOW_SHOW = "window.show";
  static constexpr const char* WINDOW_HIDE = "window.hide";
  static constexpr const char* SHOW_MASK = "ShowMask";
  static constexpr const char* HIDE_MASK = "HideMask";

  // Mail.
  static constexpr const char* GOT_MAILS = "mail.got";
  static constexpr const char* GET_NEXT_MAILS = "mail.getNext";
  static constexpr const char* READ_MAILS = "mail.read";
  static constexpr const char* READ_DONE_MAILS = "mail.readDone";
  static constexpr const char* GET_ATTACHMENTS = "mail.getAttachments";
  static constexpr const char* GOT_ATTACHMENTS = "mail.gotAttachments";
  static constexpr const char* DELETE_MAILS = "mail.delete";
  static constexpr const char* DELETED_MAILS = "mail.deleted";

  // Market.
  static constexpr const char* GET_SHELF = "market.get.shelf";
  static constexpr const char* GOT_SHELF = "market.got.shelf";
  static constexpr const char* BUY = "market.buy";
  static constexpr const char* BOUGHT = "market.bought";

  // User.
  static constexpr const char* SUBMIT_FEEDBACK = "user.submit.feedback";
  static constexpr const char* SUBMITTED_FEEDBACK = "user.submitted.feedback";
  static constexpr const char* USER_ENTERED_LOBBY = "user.entered.lobby";
  static constexpr const char* USER_GO_BACK_LOBBY = "user.goBack.lobby";
  // The player's identity-card number and phone, never shown in the clear.
  static constexpr const char* USER_IDENTITY = "user.identity";
  static constexpr const char* USER_PHONE = "user.phone";
  // The profile's flag that the player submitted identity data (the adult check).
  static constexpr const char* USER_IDENTITY_SUBMITTED = "user.identitySubmitted";

  // Activities.
  static constexpr const char* SHOW_ACTIVITIES = "activity.show.activities";
  static constexpr const char* GET_ACTIVITIES = "activity.get.activities";
  static constexpr const char* GOT_ACTIVITIES = "activity.got.activities";

  // Voice.
  static constexpr const char* SPEECH_INITED = "speech.inited";

  // Egg game.
  static constexpr const char* INIT_EGG = "gizmo.init.egg";
  static constexpr const char* SMASH_EGG = "gizmo.smash.egg";
  static constexpr const char* INITED_EGG = "gizmo.inited.egg";
  static constexpr const char* SMASHED_EGG = "gizmo.smashed.egg";
};

}  // namespace qemo
