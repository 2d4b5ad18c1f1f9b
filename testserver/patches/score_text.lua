-- The sample patch: a seat's score at the mahjong table reads "N分".
hotfix.install("UIPlayerInfo.ScoreText", function(self, score)
  return tostring(score) .. "分"
end)
