// The forecast reader: a provider's answer read and written into a "Weather" element in both of
// the demo's languages.
#include "WeatherFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    if (const auto report = Tavlo::Service::WeatherFeed::Parse(bytes, &error)) {
        for (const char* language : {"de", "en"}) {
            auto weather = Tavlo::Util::XmlElement::Create("Weather");
            Tavlo::Service::WeatherFeed::Write(weather, QStringLiteral("Sonnwies"), *report,
                                               QString::fromLatin1(language));
            (void)weather.ToUtf8();
        }
    }
    return 0;
}
