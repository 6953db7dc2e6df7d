-- Mixed traffic for bench/soak: of every ten requests four start-up batches of new devices, three
-- content requests, two pictures of sizes not asked for before, one newsletter sign-in.
local app = os.getenv("TAVLO_SOAK_APP") or "245"
local contents = {1, 10, 20, 21, 22, 30, 40, 50, 60, 65, 70, 80, 90}
local picture = os.getenv("TAVLO_SOAK_PICTURE") or "1001"
local counter, thread_id, next_thread = 0, 0, 0

local function escape(s)
  return (s:gsub("&", "&amp;"):gsub("<", "&lt;"):gsub(">", "&gt;"))
end

local function envelope(batch)
  return '<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
    .. '<soap:Body><ProcessXmlRequest xmlns="http://tempuri.org/"><xmlRequest>' .. escape(batch)
    .. '</xmlRequest></ProcessXmlRequest></soap:Body></soap:Envelope>'
end

local function credentials(device)
  return '<DeviceCredentials ApplicationKey="App" AppId="' .. app .. '" OS="Linux" Version="1.2.4825 - 11.09.2012" '
    .. 'Identifier="' .. device .. '"/>'
end

local soap = {["Content-Type"] = "text/xml; charset=utf-8", ["SOAPAction"] = '"http://tempuri.org/ProcessXmlRequest"'}

function setup(thread)
  next_thread = next_thread + 1
  thread:set("thread_id", next_thread)
end

function request()
  counter = counter + 1
  local device = "soak-" .. os.time() .. "-" .. thread_id .. "-" .. counter
  local kind = counter % 10
  if kind < 4 then
    return wrk.format("POST", "/Service.asmx?kind=startup", soap, envelope("<Data>" .. credentials(device)
      .. '<ConfigureLanguageRequest AppId="' .. app .. '" PreferredLanguages="de-AT;en" RequestId="2"/>'
      .. '<AppSettingsRequest AppId="' .. app .. '" RequestId="3"/><AppStringTableRequest AppId="' .. app
      .. '" RequestId="4"/><ContentViewRequest RequestId="5"/></Data>'))
  elseif kind < 7 then
    local id = contents[(counter % #contents) + 1]
    return wrk.format("POST", "/Service.asmx?kind=content", soap, envelope("<Data>" .. credentials("soak-reader-" .. thread_id)
      .. '<ContentViewRequest ContentId="' .. id .. '" RequestId="2"/></Data>'))
  elseif kind < 9 then
    local w = 64 + ((thread_id * 7919 + counter) % 1000)
    return wrk.format("GET", "/Image.ashx?id=" .. picture .. "&width=" .. w .. "&height=0")
  else
    return wrk.format("POST", "/Service.asmx?kind=submission", soap, envelope("<Data>" .. credentials(device)
      .. '<AppClientDataPostRequest ContentId="65" RequestId="2"><Data><Newsletter type="signin"><Email>'
      .. device .. '@example.com</Email></Newsletter></Data></AppClientDataPostRequest></Data>'))
  end
end
