-- POSTs newsletter sign-ins, each for an address of its own (unique per thread and request), so that
-- every request stores a row. The envelope named by TAVLO_BENCH_ENVELOPE holds "bench@example.org".
local f = assert(io.open(os.getenv("TAVLO_BENCH_ENVELOPE"), "rb"))
local body = f:read("*a")
f:close()
local counter = 0
local next_thread = 0

function setup(thread)
  next_thread = next_thread + 1
  thread:set("thread_id", next_thread)
end

function request()
  counter = counter + 1
  local address = "n" .. os.time() .. "-" .. thread_id .. "-" .. counter .. "@example.org"
  return wrk.format("POST", nil, {
    ["Content-Type"] = "text/xml; charset=utf-8",
    ["SOAPAction"] = "\"http://tempuri.org/ProcessXmlRequest\"",
  }, (body:gsub("bench@example%.org", address)))
end
