// Image references: the text form, the factory functions and the element reader.
#include "Util/ServiceImageData.h"
#include "Util/Xml.h"

#include <QtTest>
#include <cmath>

using Tavlo::Util::ServiceImageData;
using Tavlo::Util::XmlElement;

// Lets the optional travel inside a QVariant, which addColumn and QFETCH rely on. The macro has to
// stand at global scope, ahead of the first use as a column type.
Q_DECLARE_METATYPE(std::optional<ServiceImageData>)

namespace {
// The arguments are the id, then crop x, y, width and height, in the order of the text
// "17,0,10,200,100".
const ServiceImageData kCropped(17, 0, 10, 200, 100);
const ServiceImageData kPlain17(17);
// A data row takes the column type from the value streamed into it, so "no image" needs an empty
// optional of the full type; std::nullopt would not fit the column.
const std::optional<ServiceImageData> kNone;
} // namespace

// Each pair of slots is a table and its check: Qt Test runs the check once for each row of the
// matching _data slot. All ways to make an image are compared with directly constructed values, so
// the constructor and operator== carry the whole test.
class TestServiceImageData : public QObject
{
    Q_OBJECT

private slots:
    void nanIdIsRefused()
    {
        // QFAIL returns from the slot when the constructor does not throw. The exception is caught
        // by hand because the exact message is checked as well as the type.
        try {
            ServiceImageData image(std::nan(""));
            QFAIL("no exception");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("ServiceImageData: ImageId must not be NaN!"));
        }
    }

    // The third column is the text written back, which may differ from the text read. Refused rows
    // leave it empty, and it is not compared for them.
    void deserialize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<ServiceImageData>>("expected");
        QTest::addColumn<QString>("serialized");
        QTest::newRow("id alone") << "17" << std::optional(kPlain17) << "17";
        QTest::newRow("id and crop") << "17,0,10,200,100" << std::optional(kCropped) << "17,0,10,200,100";
        // Blanks around a part are dropped and 0x11 is read as 17, so the text written back is the
        // plain decimal form.
        QTest::newRow("hex id, blanks")
            << " 0x11 ,0, 10,200 ,100" << std::optional(kCropped) << "17,0,10,200,100";
        // 1e2 is read as 100 and written without the exponent, while 0.5 and 200.25 keep their
        // fractions.
        QTest::newRow("fractions kept shortest")
            << "17,0.5,10,200.25,1e2" << std::optional(ServiceImageData(17, 0.5, 10, 200.25, 100))
            << "17,0.5,10,200.25,100";
        // One part or five parts make a reference; three or six give no image at all, not an image
        // without a crop.
        QTest::newRow("three parts") << "17,0,10" << kNone << "";
        QTest::newRow("six parts") << "17,0,10,200,100,5" << kNone << "";
        QTest::newRow("letters") << "abc" << kNone << "";
        // Letters in the id refuse the whole text. Letters in the crop, as in the row "crop
        // letters", only make the crop unusable.
        QTest::newRow("letters before crop") << "abc,0,10,200,100" << kNone << "";
        QTest::newRow("empty") << "" << kNone << "";
        QTest::newRow("one blank") << " " << kNone << "";
        // An image whose crop cannot be used is still an image: it is written without the crop.
        QTest::newRow("zero width crop")
            << "17,0,10,0,100" << std::optional(ServiceImageData(17, 0, 10, 0, 100)) << "17";
        // The letter becomes NaN in the crop. The comparison with the expected image must still
        // hold, although NaN is unequal to itself.
        QTest::newRow("crop letters")
            << "17,a,10,200,100" << std::optional(ServiceImageData(17, std::nan(""), 10, 200, 100)) << "17";
        QTest::newRow("negative height")
            << "17,0,10,200,-1" << std::optional(ServiceImageData(17, 0, 10, 200, -1)) << "17";
    }

    void deserialize()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<ServiceImageData>, expected);
        QFETCH(QString, serialized);
        const auto image = ServiceImageData::Deserialize(text);
        QCOMPARE(image.has_value(), expected.has_value());
        if (!image) return;
        QVERIFY(*image == *expected);
        QCOMPARE(image->Serialize(), serialized);
        // A comma in the expected text stands for a usable crop. The part behind the first comma
        // is the crop alone: "17,0,10,200,100" gives "0,10,200,100", and "17" gives an empty text.
        QCOMPARE(image->HasValidCropData(), serialized.contains(u','));
        QCOMPARE(image->CropDataString(), serialized.section(u',', 1));
        // What is written reads back to the same usable reference.
        QCOMPARE(ServiceImageData::Deserialize(serialized)->Serialize(), serialized);
    }

    void getServiceImageData_data()
    {
        QTest::addColumn<double>("id");
        QTest::addColumn<QString>("crop");
        QTest::addColumn<std::optional<ServiceImageData>>("expected");
        // An id of 0 or below yields no image here, even when the crop is well formed.
        QTest::newRow("id 0 with crop") << 0.0 << "0,10,200,100" << kNone;
        QTest::newRow("negative id") << -3.0 << "" << kNone;
        QTest::newRow("id 5 no crop") << 5.0 << "" << std::optional(ServiceImageData(5));
        QTest::newRow("id 5 null crop") << 5.0 << QString() << std::optional(ServiceImageData(5));
        QTest::newRow("id 17 with crop") << 17.0 << "0,10,200,100" << std::optional(kCropped);
        // A crop with two of its four parts refuses the image, unlike a complete crop with an
        // unusable size, which Deserialize keeps.
        QTest::newRow("short crop") << 17.0 << "0,10" << kNone;
    }

    void getServiceImageData()
    {
        QFETCH(double, id);
        QFETCH(QString, crop);
        QFETCH(std::optional<ServiceImageData>, expected);
        const auto image = ServiceImageData::GetServiceImageData(id, crop);
        QCOMPARE(image.has_value(), expected.has_value());
        if (image) QVERIFY(*image == *expected);
    }

    void fromImageXml_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<std::optional<ServiceImageData>>("expected");
        QTest::addColumn<bool>("throws");
        QTest::newRow("no id") << "<Image crop=\"0,10,200,100\"/>" << kNone << false;
        QTest::newRow("id") << "<Image id=\"17\"/>" << std::optional(kPlain17) << false;
        QTest::newRow("id and crop") << "<Image id=\"17\" crop=\"0,10,200,100\"/>" << std::optional(kCropped)
                                     << false;
        // An empty id attribute counts as the number 0 and, without a crop, still gives an image.
        // With a crop, id 0 gives none.
        QTest::newRow("empty id reads 0")
            << "<Image id=\"\"/>" << std::optional(ServiceImageData(0)) << false;
        // The same bad id ends in two ways: alone it throws, together with a crop it quietly gives
        // no image. Callers have to be ready for both.
        QTest::newRow("letters id") << "<Image id=\"x\"/>" << kNone << true;
        QTest::newRow("letters id with crop") << "<Image id=\"x\" crop=\"0,10,200,100\"/>" << kNone << false;
        QTest::newRow("id 0 with crop") << "<Image id=\"0\" crop=\"0,10,200,100\"/>" << kNone << false;
    }

    void fromImageXml()
    {
        QFETCH(QString, xml);
        QFETCH(std::optional<ServiceImageData>, expected);
        QFETCH(bool, throws);
        const XmlElement element = XmlElement::Parse(xml);
        QVERIFY(!element.IsNull());
        // The throwing rows must leave here, since the call below would throw again with nothing
        // to catch it.
        if (throws) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                     ServiceImageData::GetServiceImageDataFromImageXML(element));
            return;
        }
        const auto image = ServiceImageData::GetServiceImageDataFromImageXML(element);
        QCOMPARE(image.has_value(), expected.has_value());
        if (image) QVERIFY(*image == *expected);
    }
};

// Generates a main without an application object. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestServiceImageData)
#include "tst_serviceimagedata.moc"
