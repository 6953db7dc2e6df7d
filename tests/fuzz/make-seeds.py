#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into OUT/<target>/ and the dictionary OUT/tavlo.dict, from the
test client, the demo client and the tests' own inputs. Usage: make-seeds.py OUT"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURE = os.path.join(ROOT, "tests", "service", "fixtures", "client")
DEMO = os.path.join(ROOT, "demo")
FUZZ = os.path.dirname(os.path.abspath(__file__))

CREDENTIALS = ('<DeviceCredentials ApplicationKey="App" AppId="245" OS="Linux" Version="1.2.4825 - 11.09.2012" '
               'Identifier="fuzz-device"/>')
BATCHES = [
    CREDENTIALS + '<ConfigureLanguageRequest AppId="245" PreferredLanguages="de-AT;en" RequestId="2"/>'
    '<AppSettingsRequest AppId="245" RequestId="3"/><AppStringTableRequest AppId="245" RequestId="4"/>'
    '<ContentViewRequest RequestId="5"/>',
    CREDENTIALS + '<ContentViewRequest ContentId="3" LanguageId="2" RequestId="2"/>'
    '<ContentViewRequest ContentId="404" RequestId="3"/>',
    CREDENTIALS + '<AppClientDataPostRequest ContentId="8" RequestId="2"><Data><Newsletter type="signin">'
    '<Email>a@example.com</Email></Newsletter></Data></AppClientDataPostRequest>',
    CREDENTIALS + '<AppClientDataPostRequest ContentId="7" RequestId="2"><Data><Sweepstake><FirstName>E</FirstName>'
    '<LastName>M</LastName><Street>S 1</Street><ZIP>10115</ZIP><City>B</City><Email>e@example.de</Email>'
    '<Answer>b</Answer></Sweepstake></Data></AppClientDataPostRequest>',
    CREDENTIALS + '<AppClientDataPostRequest ContentId="1" RequestId="2"><Data><UsedCoupon ContentId="6"/></Data>'
    '</AppClientDataPostRequest><ContentViewRequest GPS="47.1;11.2" RequestId="3"/>',
    '<ContentViewRequest RequestId="2"/>',
]
IMAGE_REQUESTS = [
    "id=10", "id=10&width=80&height=0", "id=11&height=15&width=0&type=png",
    "id=10&cropX=10&cropY=5&cropWidth=20&cropHeight=10&width=8&height=4&type=jpg",
    "id=20&original=true\nRange: bytes=0-99", "id=20&original=true\nRange: bytes=-44",
    "id=11&width=480\nIf-None-Match: \"x\", W/\"y\"",
]


def envelope(batch):
    return ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
            '<soap:Body><ProcessXmlRequest xmlns="http://tempuri.org/"><xmlRequest>' + escape(batch) +
            '</xmlRequest></ProcessXmlRequest></soap:Body></soap:Envelope>')


def result(answer):
    return ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">'
            '<soap:Body><ProcessXmlRequestResponse xmlns="http://tempuri.org/"><ProcessXmlRequestResult>' +
            escape(answer) + '</ProcessXmlRequestResult></ProcessXmlRequestResponse></soap:Body></soap:Envelope>')


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def contents():
    return sorted(glob.glob(os.path.join(DEMO, "contents", "*", "*.xml")) +
                  glob.glob(os.path.join(FIXTURE, "contents", "*", "*.xml")))


def feeds(seeds):
    """The feed readers' seeds: the tests' feeds and forecasts, the demo's, other encodings, and
    nesting far deeper than the readers follow."""
    fixtures = read(os.path.join(ROOT, "tests", "service", "FeedFixtures.h"))
    for literal in re.findall(r'R"F\((.*?)\)F"', fixtures, re.S):
        seeds["weather_feed" if literal.lstrip().startswith("{") else "news_feed"].append(literal)
    seeds["news_feed"].append(read(os.path.join(DEMO, "feeds", "news.xml")))
    seeds["weather_feed"].append(read(os.path.join(DEMO, "feeds", "forecast.json")))
    rss = '<rss version="2.0" xmlns:media="http://search.yahoo.com/mrss/"><channel><item>%s</item></channel></rss>'
    atom = '<feed xmlns="http://www.w3.org/2005/Atom" xml:base="http://x.test/"><entry>%s</entry></feed>'
    seeds["news_feed"] += [
        b'<?xml version="1.0" encoding="ISO-8859-1"?>' + (rss % "<title>Caf\xe9 \x80</title>").encode("latin-1"),
        "Content-Type: text/xml; charset=koi8-r\n" + rss % "<title>x</title>",
        ('<?xml version="1.0" encoding="UTF-16"?>' + rss % "<title>Grüß</title>").encode("utf-16"),
        rss % '<title>T & J < 3</title><guid>https://x.test/1</guid><pubDate>22 Dec 2026 09:00 EST</pubDate>'
              '<media:group><media:thumbnail url="t.jpg"/></media:group>'
              '<description>&lt;p&gt;a&lt;object&gt;b&lt;/p&gt;&lt;img src="i.png"&gt;</description>',
        atom % '<title type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">X</div></title>'
               '<content type="text/html" mode="base64">PHA+YTwvcD4=</content><link href="a"/>',
        # Nesting far past the limit, in the XML and in a description's HTML.
        rss % ("<title>" + "<x>" * 100000 + "y" + "</x>" * 100000 + "</title>"),
        atom % ('<content type="xhtml">' + "<div>" * 80000 + "</div>" * 80000 + "</content>"),
        rss % ("<description>" + "&lt;b&gt;" * 50000 + "&lt;/i&gt;" * 50000 + "</description>"),
    ]
    seeds["weather_feed"] += ["[" * 5000 + "]" * 5000, '{"current": ' * 2000 + "1" + "}" * 2000]


def main(out):
    seeds = {name: [] for name in ["answer", "wsdl", "markup", "soap_batch", "image_request", "importer",
                                   "content_builder", "news_feed", "weather_feed"]}
    for i, path in enumerate(contents()):
        body = re.sub(r"^<\?xml[^>]*>\s*", "", read(path))
        seeds["content_builder"].append(body)
        seeds["answer"].append(result(f'<Data><ContentViewResponse RequestId="{i}">{body}</ContentViewResponse></Data>'))
    settings = re.sub(r"^<\?xml[^>]*>\s*", "", read(os.path.join(FIXTURE, "settings.xml")))
    settings = settings.replace("<Settings>", '<SettingsResponse RequestId="3">').replace("</Settings>", "</SettingsResponse>")
    seeds["answer"].append(result('<Data><SelectedLanguageResponse RequestId="2" SelectedLanguageId="1"/>' + settings +
                                  '<ErrorResponse Code="OldVersion"/><SuccessResponse RequestId="4"/></Data>'))
    for path in glob.glob(os.path.join(FUZZ, "wsdl", "seeds", "*")):
        seeds["wsdl"].append(read(path))
    # The .asmx form of the tests' loopback server (a SOAP 1.2 binding beside the 1.1 one).
    support = read(os.path.join(ROOT, "tests", "support", "SoapTestServer.cpp"))
    for raw in re.findall(r'R"\((<\?xml.*?)\)"', support, re.S):
        seeds["wsdl"].append(raw + "http://127.0.0.1:8245/Service.asmx\" /></wsdl:port></wsdl:service></wsdl:definitions>")
    for literal in re.findall(r'InMarkup\("((?:[^"\\]|\\.)*)"\)', read(os.path.join(ROOT, "tests", "Util", "tst_textutil.cpp"))):
        seeds["markup"].append('<Markup xmlns="urn:x-tavlo:markup">' + literal.encode().decode("unicode_escape") + "</Markup>")
    for batch in BATCHES:
        seeds["soap_batch"].append(envelope("<Data>" + batch + "</Data>"))
        seeds["soap_batch"].append("<Data>" + batch + "</Data>")
    seeds["image_request"] = IMAGE_REQUESTS
    files = ["client.json", "settings.xml", "strings/de.xml", "strings/en.xml", "contents/de/1.xml", "contents/en/1.xml"]
    seeds["importer"].append("\0".join(read(os.path.join(FIXTURE, f)) for f in files))
    feeds(seeds)
    # Nesting past the limits (20,000 elements deep, markup 70 deep), which a walk by recursion
    # would not survive; such seeds need the larger -max_len of their targets (tests/fuzz/*/max_len).
    deep = "<MapButton>" * 20000 + "</MapButton>" * 20000
    markup = "<flow><p>" + "<span>" * 70 + "x" + "</span>" * 70 + "</p></flow>"
    for content in ('<Content contentId="1" title="Tief">' + deep + "</Content>",
                    '<Content contentId="1" title="Tief"><Text isTLF="true">' + escape(markup) + "</Text></Content>"):
        seeds["importer"].append("\0".join(content if f == "contents/de/1.xml" else read(os.path.join(FIXTURE, f))
                                           for f in files))
    seeds["content_builder"] += [
        '<Content contentId="1" title="Tief"><Text>a</Text>' + deep + "</Content>",
        '<Content contentId="1" title="Tief"><Text isHTML="true">' + escape("<b>" * 20000 + "x" + "</b>" * 20000) +
        '</Text><Text isTLF="true">' + escape(markup) + "</Text></Content>",
    ]
    seeds["markup"] += ["<Markup>" + "<span>" * 50000 + "<p>x</p>" + "</span>" * 50000 + "</Markup>",
                        "<Markup><p>" + "<b>" * 50000 + "x" + "</p></Markup>"]
    for name, items in seeds.items():
        folder = os.path.join(out, name)
        os.makedirs(folder, exist_ok=True)
        for i, text in enumerate(items):
            with open(os.path.join(folder, f"seed-{i:03}"), "wb") as f:
                f.write(text if isinstance(text, bytes) else text.encode("utf-8"))

    # The dictionary: every element and attribute name of the contents, answers and batches.
    names = set()
    for path in contents() + [os.path.join(FIXTURE, "settings.xml")]:
        for element in ET.parse(path).iter():
            names.add(element.tag)
            names.update(element.attrib)
    for text in BATCHES:
        names.update(re.findall(r"</?([A-Za-z]+)", text))
        names.update(re.findall(r'([A-Za-z]+)="', text))
    names.update(["ContentViewResponse", "SettingsResponse", "StringTableResponse", "SelectedLanguageResponse",
                  "ErrorResponse", "SuccessResponse", "Envelope", "Body", "Fault", "faultstring",
                  "ProcessXmlRequestResult", "RequestResult", "definitions", "binding", "operation", "address",
                  "soapAction", "location", "portType", "message", "element", "Markup", "cropX", "cropY",
                  "cropWidth", "cropHeight", "width", "height", "original", "type", "Range", "If-None-Match",
                  "rss", "channel", "item", "title", "link", "guid", "isPermaLink", "description", "pubDate",
                  "enclosure", "url", "feed", "entry", "content", "summary", "updated", "mode", "escaped",
                  "base64", "xhtml", "xml:base", "xmlns", "media:group", "media:content", "media:thumbnail",
                  "content:encoded", "encoding", "temperature_2m", "weather_code", "daily", "current"])
    with open(os.path.join(out, "tavlo.dict"), "w", encoding="utf-8") as f:
        for n in sorted(names):
            f.write(f'"{n}"\n')
        for token in ["<", "</", "/>", "=\"", "&lt;", "&amp;", "<![CDATA[", "]]>", "<?xml version=\"1.0\"?>",
                      "bytes=", "true", "png", "jpg"]:
            f.write('"' + token.replace("\\", "\\\\").replace('"', '\\"') + '"\n')


if __name__ == "__main__":
    main(sys.argv[1])
