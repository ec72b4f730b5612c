-- wrk script: GET /airport/{icao}/runways over a round of large and small airports.
local airports = {
  "KSEA", "EGLL", "ZSPD", "RJTT", "LFPG", "EDDF", "YSSY", "KJFK", "KORD", "KATL", "OMDB", "VHHH",
  "WSSS", "ZBAA", "CYYZ", "SBGR", "FAJS", "LEMD", "LIRF", "EHAM", "NZAA", "KLAX", "KDEN", "UUEE",
  "ZSSS", "ZSQD", "NZSP", "EGKK", "LOWI", "KSFO", "PHNL", "BIKF",
}
local i = 0
request = function()
  i = i % #airports + 1
  return wrk.format("GET", wrk.path .. "/airport/" .. airports[i] .. "/runways")
end
