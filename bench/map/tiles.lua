-- wrk script: GET the sampled tile paths (written by crewdesk-bench-map) in turn.
local paths = {}
for line in io.lines(os.getenv("MAP_BENCH_PATHS")) do paths[#paths + 1] = line end
local i = 0
request = function()
  i = i % #paths + 1
  return wrk.format("GET", paths[i])
end
