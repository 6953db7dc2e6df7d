"""An independent SOAP client (zeep) loads the WSDL and sends the start-up batch."""
import shutil
import tempfile
import unittest
import xml.etree.ElementTree as ET

import service_harness as h

try:
    import zeep
except ImportError:  # pragma: no cover
    zeep = None


class ZeepTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tavlo-zeep-")
        db = h.new_db(cls.tmp)
        h.run_cli("import", h.FIXTURE, "--db", db)
        cls.svc = h.Service(db)

    @classmethod
    def tearDownClass(cls):
        cls.svc.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_wsdl_describes_this_endpoint(self):
        status, headers, body = self.svc.http("GET", "/Service.asmx?WSDL")
        self.assertEqual(status, 200)
        wsdl = ET.fromstring(body)
        address = wsdl.find(".//{http://schemas.xmlsoap.org/wsdl/soap/}address")
        self.assertEqual(address.get("location"), self.svc.base + "/Service.asmx")
        # A Host header that is not a plain host and port is not echoed.
        status, _, body = self.svc.http("GET", "/Service.asmx?wsdl", headers={"Host": 'evil"/><x a="'})
        address = ET.fromstring(body).find(".//{http://schemas.xmlsoap.org/wsdl/soap/}address")
        self.assertEqual(address.get("location"), self.svc.base + "/Service.asmx")

    def test_startup_batch_through_zeep(self):
        client = zeep.Client(self.svc.base + "/Service.asmx?WSDL")
        result = client.service.ProcessXmlRequest(
            xmlRequest=h.STARTUP_BATCH.format(device="zeep-1", languages="en"))
        data = ET.fromstring(result)
        self.assertEqual([(r.tag, r.get("RequestId")) for r in data],
                         [("SelectedLanguageResponse", "2"), ("SettingsResponse", "3"),
                          ("StringTableResponse", "4"), ("ContentViewResponse", "5")])
        self.assertEqual(data[0].get("SelectedLanguageId"), "2")

    def test_fault_reaches_zeep(self):
        client = zeep.Client(self.svc.base + "/Service.asmx?WSDL")
        # A batch is text; an oversized one is refused as a SOAP fault, which zeep raises.
        with self.assertRaises(zeep.exceptions.Fault):
            client.service.ProcessXmlRequest(xmlRequest="x" * (1024 * 1024 + 1))


if __name__ == "__main__":
    if zeep is None:
        print("SKIP: python3-zeep is not installed")
        raise SystemExit(h.SKIP)
    unittest.main(verbosity=2)
