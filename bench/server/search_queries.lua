-- wrk script: GET /search/text with varied keywords, as the search panels send them.
-- Usage: wrk -s search_queries.lua -H "x-beta-api-key: KEY" http://HOST:PORT/crewdesk-api
local queries = {
  {"KSEA", "airport", 20}, {"EGLL", "airport", 20}, {"ZSPD", "all", 30}, {"RJTT", "airport", 20},
  {"LFPG", "all", 30}, {"EDDF", "airport", 20}, {"YSSY", "all", 30}, {"KJFK", "airport", 20},
  {"ZSS", "airport", 20}, {"KSF", "airport", 20}, {"EG", "all", 30}, {"LI", "all", 30},
  {"SHANGHAI", "airport", 20}, {"LONDON", "all", 30}, {"INTL", "airport", 20}, {"FIELD", "all", 30},
  {"MUNICIPAL", "airport", 20}, {"SAN", "all", 30}, {"HEATHROW", "airport", 20}, {"TOKYO", "all", 30},
  {"SEA", "all", 30}, {"LAX", "all", 30}, {"BOS", "all", 30}, {"J1", "all", 30},
  {"UL620", "all", 30}, {"V4", "all", 30}, {"ALKIA", "all", 30}, {"PUDONG", "airport", 20},
  {"FRANKFURT", "all", 30}, {"SYDNEY", "airport", 20}, {"NDB", "all", 30}, {"AIR", "all", 30},
}
local i = 0
request = function()
  i = i % #queries + 1
  local q = queries[i]
  return wrk.format("GET", wrk.path .. "/search/text?keyword=" .. q[1] .. "&type=" .. q[2] .. "&page=1&limit=" .. q[3])
end
