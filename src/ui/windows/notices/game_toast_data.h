// One toast notice. A record may be shown by several toast areas at once and is shared by
// them: an area that fills in a missing lifetime writes it into the record.
#pragma once

#include <memory>
#include <string>

namespace qemo {

class GameToastData {
 public:
  // No type, a lifetime of 2 s, no content.
  GameToastData();
  // Exactly these values, without defaults.
  GameToastData(std::string type, float duration, std::string content);
  explicit GameToastData(std::string content);
  GameToastData(std::string type, std::string content);

  // Routes the toast to the areas of the same type.
  std::string Type;
  // Seconds it stays before it fades; 0 or less takes the showing area's Duration.
  float LifeTime = 2;
  std::string Content;
};

using GameToastDataPtr = std::shared_ptr<GameToastData>;

}  // namespace qemo
