-- POSTs the SOAP start-up batch named by TAVLO_BENCH_ENVELOPE over and over.
local f = assert(io.open(os.getenv("TAVLO_BENCH_ENVELOPE"), "rb"))
wrk.method = "POST"
wrk.body = f:read("*a")
f:close()
wrk.headers["Content-Type"] = "text/xml; charset=utf-8"
wrk.headers["SOAPAction"] = "\"http://tempuri.org/ProcessXmlRequest\""
