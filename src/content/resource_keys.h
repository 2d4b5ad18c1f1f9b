// The paths under the root's "resource": the server configuration that ResourceController
// writes from the gate answer (its members named by the server), the values the controller
// keeps there itself, and the resource initialisation's report. The one home of every
// "resource." key, so that the services and screens above read the same spelling.
#pragma once

namespace qemo {

class ResourceKeys {
 public:
  static constexpr const char* RESOURCE_PATH = "resource";
  // Raised on each report of the resource initialisation and of the patch update (context:
  // the reporting operation).
  static constexpr const char* INITING = "resource.initing";

  // Kept by ResourceController.
  static constexpr const char* VERSION_PATH = "resource.version";
  static constexpr const char* INTERNET_REACHABILITY_PATH = "resource.internetReachability";
  static constexpr const char* INTERNET_REACHABILITY_TYPE_PATH = "resource.internetReachability.type";
  static constexpr const char* INTERNET_REACHABILITY_STRENGTH_PATH = "resource.internetReachability.signalStrength";

  // Content hosts, bundles and the patch update.
  static constexpr const char* ASSET_BUNDLE_HOSTS_PATH = "resource.assetBundle.hosts";
  static constexpr const char* MANIFEST_BUNDLE_VERSION_PATH = "resource.assetBundle.manifestBundleVersion";
  static constexpr const char* MANIFEST_BUNDLE_NAME_PATH = "resource.assetBundle.manifestBundleName";
  static constexpr const char* ASSET_BUNDLE_INFO_PATH = "resource.assetBundle.info";
  static constexpr const char* ASSET_BUNDLE_NEED_RESTART_PATH = "resource.assetBundle.needRestart";
  static constexpr const char* APP_STORE_REVIEWING_PATH = "resource.appStoreReviewing";

  // The connection.
  static constexpr const char* REQUEST_TIMEOUT_PATH = "resource.requestTimeout";
  static constexpr const char* AUTO_RECONNECT_COUNT_PATH = "resource.autoReconnectCount";
  static constexpr const char* REQUEST_ERROR_RETRY_COUNT_PATH = "resource.requestErrorRetryCount";

  // Switches.
  static constexpr const char* FCM_ENABLED_PATH = "resource.enables.fcm";
  static constexpr const char* GUEST_LOGIN_PATH = "resource.enables.guestLogin";
  static constexpr const char* WECHAT_LOGIN_PATH = "resource.enables.wxLogin";
  static constexpr const char* SIGN_IN_ENABLED_PATH = "resource.enables.signIn";
  static constexpr const char* ALMS_TAG_PATH = "resource.alms.tag";

  // Location reports: on or off, and the upload interval in ms before and after the first
  // accepted upload.
  static constexpr const char* GPS_PATH = "resource.GPS";
  static constexpr const char* GPS_CYCLE1_PATH = "resource.GPSCycle1";
  static constexpr const char* GPS_CYCLE2_PATH = "resource.GPSCycle2";
  // The remote log: present means on; where its lines go and the highest level sent.
  static constexpr const char* LOG_PATH = "resource.log";
  static constexpr const char* LOG_PROJECT_PATH = "resource.log.project";
  static constexpr const char* LOG_HOST_PATH = "resource.log.host";
  static constexpr const char* LOG_STORE_PATH = "resource.log.store";
  static constexpr const char* LOG_TYPE_PATH = "resource.log.type";

  // Addresses.
  static constexpr const char* LIVE800_PATH = "resource.Live800";
  static constexpr const char* JOIN_ROOM_URL_PATH = "resource.joinRoomUrl";
  static constexpr const char* ICON_URL_PATH = "resource.IconUrl";
  static constexpr const char* SY_ICON_URL_PATH = "resource.SyIconUrl";
  static constexpr const char* DOWNLOAD_URL_PATH = "resource.DownloadUrl";
  static constexpr const char* DOWNLOAD_QR_URL_PATH = "resource.DownloadQRUrl";
  // Where the voice stand-in posts recorded messages.
  static constexpr const char* VOICE_UPLOAD_URL_PATH = "resource.voice.uploadUrl";

  // The mahjong game's private rooms: the round counts offered, and the cost table, whose
  // member "{players}-{rounds}-{type}.cost" follows this prefix.
  static constexpr const char* PRIVATE_ROOM_MAX_ROUNDS_PATH = "resource.privateRoomRounds.qemo.maxRounds";
  static constexpr const char* PRIVATE_ROOM_COSTS_PREFIX = "resource.privateRoomRounds.qemo.costs.";

  // The emoji a player can throw at a seat: [{"type": "bomb" | "kiss" | "flower" | "hammer", ...}].
  static constexpr const char* EMOJI_ITEMS_PATH = "resource.emojiItems";
};

}  // namespace qemo
