-- POSTs the SOAP start-up batch named by TAVLO_BENCH_ENVELOPE, each time from a device never seen
-- before (its Identifier made unique per thread and request), so every batch records a new device.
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
  local device = "cold-" .. os.time() .. "-" .. thread_id .. "-" .. counter
  return wrk.format("POST", nil, {
    ["Content-Type"] = "text/xml; charset=utf-8",
    ["SOAPAction"] = "\"http://tempuri.org/ProcessXmlRequest\"",
  }, (body:gsub("bench%-device", device)))
end
