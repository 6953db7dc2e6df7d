// bench-libs: TavloServiceAccess
// Throughput of the record layer (writing the start-up batch, reading a large answer into records
// and their maps) against bare pugixml parsing and writing the same bytes. Prints one ratio line.
#include "ServiceAccess/Transfer/AppSettingsRequest.h"
#include "ServiceAccess/Transfer/AppStringTableRequest.h"
#include "ServiceAccess/Transfer/ConfigureLanguageRequest.h"
#include "ServiceAccess/Transfer/ContentViewRequest.h"
#include "ServiceAccess/Transfer/ContentViewResponse.h"
#include "ServiceAccess/Transfer/DeviceCredentials.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"
#include "ServiceAccess/TransferDataList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Tavlo::ServiceAccess;
using Tavlo::Util::XmlElement;

namespace {
// Builds the answer by hand rather than through the record classes, so both sides parse identical
// bytes. The RequestIds 2 to 5 follow the numbering recordLayer gives its four requests, with the
// credentials taking place 1.
QByteArray makeAnswer()
{
    QByteArray a = "<Data><SelectedLanguageResponse SelectedLanguageId=\"1\" RequestId=\"2\"/>"
                   "<SettingsResponse RequestId=\"3\">";
    // The values are hexadecimal with a 0x prefix and grow with i: setting1 is 0x1003, setting39
    // is 0x27075.
    for (int i = 0; i < 40; ++i)
        a += "<Setting key=\"setting" + QByteArray::number(i) + "\" value=\"0x" +
             QByteArray::number(i * 4099, 16) + "\"/>";
    a += "</SettingsResponse><StringTableResponse LoadedLanguageId=\"1\" RequestId=\"4\">";
    // Each value holds a two-byte UTF-8 letter and an escaped ampersand, so the text is neither
    // plain ASCII nor free of entities. The \xbc escape ends at the r because r is no hex digit; a
    // following letter from a to f would be taken into it.
    for (int i = 0; i < 300; ++i)
        a += "<String key=\"Text" + QByteArray::number(i) + "\" value=\"Ein Text f\xc3\xbcr Nummer " +
             QByteArray::number(i) + " mit &amp; Zeichen\"/>";
    a += "</StringTableResponse><ContentViewResponse RequestId=\"5\"><Content contentId=\"1\" parentId=\"0\" "
         "title=\"Start\">";
    // 200 bodies of 720 bytes make 144,000 bytes, so the content outweighs the settings and
    // strings by far. The p tags around each body are escaped and therefore parse as text, not as
    // child elements.
    const QByteArray body(720, 'x');
    for (int i = 0; i < 200; ++i)
        a += "\n  <Text id=\"" + QByteArray::number(i) +
             "\" fontSize=\"14\" color=\"0x333333\" active=\"true\" "
             "image=\"123,0,0,200,100\"><Title>Heading " +
             QByteArray::number(i) + "</Title><Body>&lt;p&gt;" + body + "&lt;/p&gt;</Body></Text>";
    a += "\n</Content></ContentViewResponse></Data>";
    return a;
}

// The record layer: what the app does for the start-up batch and its answer.
size_t recordLayer(const QByteArray& answer)
{
    auto credentials = std::make_shared<DeviceCredentials>();
    credentials->SetApplicationKey("App");
    credentials->SetAppId(245);
    credentials->SetOS("Linux 6.1");
    credentials->SetVersion("1.2.4825 - 11.09.2012");
    credentials->SetIdentifier("0f8fad5b-d9cb-469f-a165-70867728950e");
    // The values set on these records are repeated as literals in barePugi. Change both together,
    // or the two sides no longer write the same batch.
    TransferDataList batch;
    batch.Append(credentials);
    auto lang = std::make_shared<ConfigureLanguageRequest>();
    lang->SetAppId(245);
    lang->SetPreferredLanguages({"de-AT", "en"});
    auto settings = std::make_shared<AppSettingsRequest>();
    settings->SetAppId(245);
    auto strings = std::make_shared<AppStringTableRequest>();
    strings->SetAppId(245);
    TransferDataPtr requests[] = {lang, settings, strings, std::make_shared<ContentViewRequest>()};
    for (const TransferDataPtr& r : requests) {
        batch.Append(r);
        // The id is the record's place in the batch, so it can be set only after the append: the
        // credentials make the count 1, and the four requests get 2, 3, 4 and 5.
        r->SetRequestId(batch.Count());
    }
    // Adding the output size to the sum returned keeps the writing from being dropped as unused
    // work.
    size_t sink = size_t(batch.ToUtf8().size());

    const TransferDataList records(XmlElement::Parse(answer));
    // Reaches into each record through its concrete type, so the maps and the content are part of
    // the measured work. The language answer has no branch here.
    for (const TransferDataPtr& r : records) {
        if (auto* s = dynamic_cast<SettingsResponse*>(r.get()))
            sink += size_t(s->Settings().Count());
        else if (auto* t = dynamic_cast<StringTableResponse*>(r.get()))
            sink += size_t(t->Strings().Count());
        else if (auto* c = dynamic_cast<ContentViewResponse*>(r.get()))
            sink += c->ContentXML().IsNull() ? 0 : 1;
    }
    return sink;
}

// pugixml may hand over its output in several pieces, so write appends instead of assigning.
struct Writer : pugi::xml_writer
{
    QByteArray out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
};

// The same bytes with bare pugixml: build and write the batch, parse the answer.
size_t barePugi(const QByteArray& answer)
{
    pugi::xml_document doc;
    pugi::xml_node data = doc.append_child("Data");
    pugi::xml_node c = data.append_child("DeviceCredentials");
    c.append_attribute("ApplicationKey") = "App";
    c.append_attribute("AppId") = "245";
    c.append_attribute("OS") = "Linux 6.1";
    c.append_attribute("Version") = "1.2.4825 - 11.09.2012";
    c.append_attribute("Identifier") = "0f8fad5b-d9cb-469f-a165-70867728950e";
    pugi::xml_node l = data.append_child("ConfigureLanguageRequest");
    l.append_attribute("AppId") = "245";
    l.append_attribute("PreferredLanguages") = "de-AT;en";
    l.append_attribute("RequestId") = "2";
    pugi::xml_node s = data.append_child("AppSettingsRequest");
    s.append_attribute("AppId") = "245";
    s.append_attribute("RequestId") = "3";
    pugi::xml_node t = data.append_child("AppStringTableRequest");
    t.append_attribute("AppId") = "245";
    t.append_attribute("RequestId") = "4";
    data.append_child("ContentViewRequest").append_attribute("RequestId") = "5";
    Writer w;
    // Uses the write options of XmlElement and no indent. Printing the Data node rather than the
    // document leaves out an XML declaration.
    data.print(w, "", XmlElement::WriteOptions);
    size_t sink = size_t(w.out.size());

    pugi::xml_document answerDoc;
    // load_buffer parses a copy of its own, which leaves the answer intact for the next pass;
    // parsing in place would overwrite it.
    answerDoc.load_buffer(answer.constData(), size_t(answer.size()), XmlElement::ParseOptions,
                          pugi::encoding_utf8);
    // Counts the direct children of Data, four for this answer. No maps are built, so this side
    // stays a floor for parsing alone.
    for (pugi::xml_node n : answerDoc.document_element().children())
        sink += n.type() == pugi::node_element ? 1 : 0;
    return sink;
}

// Returns the seconds for all reps passes together, not for one. The results go into the caller's
// sink, which main prints, so the calls cannot be optimised away.
template <class F> double timeRound(F f, const QByteArray& answer, int reps, size_t& sink)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i)
        sink += f(answer);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's samples in order. The list must not be empty; with
// an even count this gives the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main()
{
    const QByteArray answer = makeAnswer();
    size_t sink = 0;
    // An odd number of rounds makes the median a measured value: of 31 sorted times it is the one
    // at index 15.
    const int reps = 20, rounds = 31;
    timeRound(recordLayer, answer, reps, sink); // warm up
    timeRound(barePugi, answer, reps, sink);
    std::vector<double> record, bare;
    // The two sides take turns, so a slow spell of the machine falls on both instead of shifting
    // one median.
    for (int r = 0; r < rounds; ++r) {
        record.push_back(timeRound(recordLayer, answer, reps, sink));
        bare.push_back(timeRound(barePugi, answer, reps, sink));
    }
    // Same bytes in both, so the throughput ratio is the inverse ratio of the times.
    const double ratio = median(bare) / median(record);
    // Medians are seconds per round, so times 1000 and divided by reps gives milliseconds per
    // pass: 0.05 s for 20 passes is 2.5 ms.
    std::fprintf(stderr, "answer %lld bytes; record %.3f ms, bare %.3f ms per pass (sink %zu)\n",
                 static_cast<long long>(answer.size()), median(record) * 1000 / reps,
                 median(bare) * 1000 / reps, sink);
    // Bare time over record time: 1.8 ms against 2.0 ms gives 0.90, which just meets the goal. The
    // goal is only printed; the exit code is 0 either way.
    std::printf("ratio codec-throughput %.2f goal >= 0.9\n", ratio);
    return 0;
}
