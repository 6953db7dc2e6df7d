#!/usr/bin/env python3
"""A small SOAP 1.1 service of the .asmx form, written independently of the app, for tests.

It publishes a WSDL whose namespace, element names and SOAPAction differ from the reference
service's, with unqualified members and a structured result, and answers a start-up batch.
Usage: asmx_service.py [--lifetime SECONDS] [--error-record CODE]; prints "PORT <n>" once it
listens on 127.0.0.1. With --error-record every answer also carries a batch-wide ErrorResponse of
that code (a service in maintenance that still answers).
"""
import sys
import threading
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.sax.saxutils import escape, quoteattr

NS = "urn:example:batch-service"
ACTION = NS + "#ProcessXmlRequest"
ENV = "http://schemas.xmlsoap.org/soap/envelope/"

WSDL = """<?xml version="1.0" encoding="utf-8"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:xsd="http://www.w3.org/2001/XMLSchema"
    xmlns:soapb="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:b="{ns}" targetNamespace="{ns}">
  <types>
    <xsd:schema targetNamespace="{ns}">
      <xsd:complexType name="CallType"><xsd:sequence><xsd:element name="payload" type="xsd:string"/></xsd:sequence></xsd:complexType>
      <xsd:element name="BatchCall" type="b:CallType"/>
      <xsd:element name="BatchCallReply">
        <xsd:complexType><xsd:sequence><xsd:element name="outcome" type="b:Outcome"/></xsd:sequence></xsd:complexType>
      </xsd:element>
      <xsd:complexType name="Outcome"><xsd:sequence>
        <xsd:element name="Status" type="xsd:string"/><xsd:element name="RequestResult" type="xsd:string"/>
      </xsd:sequence></xsd:complexType>
    </xsd:schema>
  </types>
  <message name="CallIn"><part name="parameters" element="b:BatchCall"/></message>
  <message name="CallOut"><part name="parameters" element="b:BatchCallReply"/></message>
  <portType name="BatchPort">
    <operation name="Other"><input message="b:CallIn"/><output message="b:CallOut"/></operation>
    <operation name="ProcessXmlRequest"><input message="b:CallIn"/><output message="b:CallOut"/></operation>
  </portType>
  <binding name="BatchBinding" type="b:BatchPort">
    <soapb:binding style="document" transport="http://schemas.xmlsoap.org/soap/http"/>
    <operation name="Other"><soapb:operation soapAction="{ns}#Other"/></operation>
    <operation name="ProcessXmlRequest"><soapb:operation soapAction="{action}"/>
      <input><soapb:body use="literal"/></input><output><soapb:body use="literal"/></output></operation>
  </binding>
  <service name="BatchService">
    <port name="BatchPort" binding="b:BatchBinding"><soapb:address location="http://127.0.0.1:{port}/svc/batch"/></port>
  </service>
</definitions>
"""


ERROR_RECORD = None


def answer_batch(batch_text):
    batch = ET.fromstring(batch_text)
    records = list(batch)
    if batch.tag != "Data" or not records or records[0].tag != "DeviceCredentials":
        raise ValueError("not a batch")
    out = ET.Element("Data")
    for r in records[1:]:
        rid = r.get("RequestId", "")
        if r.tag == "ConfigureLanguageRequest":
            ET.SubElement(out, "SelectedLanguageResponse", SelectedLanguageId="2", RequestId=rid)
        elif r.tag == "AppSettingsRequest":
            s = ET.SubElement(out, "SettingsResponse", RequestId=rid)
            ET.SubElement(s, "Setting", key="viewBGColor", value="0xFFFFFF")
        elif r.tag == "AppStringTableRequest":
            s = ET.SubElement(out, "StringTableResponse", LoadedLanguageId="2", RequestId=rid)
            ET.SubElement(s, "String", key="Hello", value="Hello & welcome")
        elif r.tag == "ContentViewRequest":
            s = ET.SubElement(out, "ContentViewResponse", RequestId=rid)
            ET.SubElement(s, "Content", contentId="1", title="Start")
        else:
            ET.SubElement(out, "ErrorResponse", Code="Unknown", RequestId=rid)
    if ERROR_RECORD:
        ET.SubElement(out, "ErrorResponse", Code=ERROR_RECORD)
    return ET.tostring(out, encoding="unicode")


def envelope(inner):
    return ('<?xml version="1.0" encoding="utf-8"?><e:Envelope xmlns:e="%s"><e:Body>%s</e:Body></e:Envelope>'
            % (ENV, inner)).encode("utf-8")


def fault(text):
    return envelope("<e:Fault><faultcode>e:Client</faultcode><faultstring>%s</faultstring></e:Fault>" % escape(text))


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, status, body, ctype="text/xml; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path.lower() == "/service.asmx?wsdl":
            port = self.server.server_address[1]
            self.send(200, WSDL.format(ns=NS, action=ACTION, port=port).encode("utf-8"))
        else:
            self.send(404, b"not found", "text/plain")

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path != "/svc/batch":
            return self.send(404, b"not found", "text/plain")
        if self.headers.get("SOAPAction", "").strip('"') != ACTION:
            return self.send(500, fault("unexpected SOAPAction"))
        try:
            env = ET.fromstring(body)
            call = env.find("{%s}Body/{%s}BatchCall" % (ENV, NS))
            payload = call.find("payload")  # unqualified member
            result = answer_batch(payload.text or "")
        except Exception as e:  # any malformed request is the client's fault
            return self.send(500, fault("bad request: %s" % e))
        reply = ('<r:BatchCallReply xmlns:r=%s><outcome><Status>ok</Status><RequestResult>%s</RequestResult>'
                 '</outcome></r:BatchCallReply>' % (quoteattr(NS), escape(result)))
        self.send(200, envelope(reply))


def main():
    global ERROR_RECORD
    lifetime = 120.0
    args = sys.argv[1:]
    while len(args) >= 2 and args[0] in ("--lifetime", "--error-record"):
        if args[0] == "--lifetime":
            lifetime = float(args[1])
        else:
            ERROR_RECORD = args[1]
        args = args[2:]
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    # Stops by itself even when the test that started it does not.
    threading.Timer(lifetime, server.shutdown).start()
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
