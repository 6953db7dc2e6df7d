// The control descriptors against the shared vocabulary: every element the vocabulary calls a
// control is made by exactly one descriptor, as that element's control, and every descriptor's
// element is such a control; the skins a descriptor loads ahead are skins the library carries, and
// the tap names the vocabulary gives a control hold every button, box and input of its skin.
#include "ViewerTestSupport.h"

#include "ServiceAccess/Vocabulary/Vocabulary.h"
#include "Viewer/Component/ContentControl.h"
#include "Viewer/ContentViewBuilder.h"
#include "Viewer/ControlDescriptors.h"
#include "Viewer/ViewerLibrary.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;
namespace Vocabulary = Tavlo::ServiceAccess::Vocabulary;

class ControlDescriptorsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitializeViewerLibrary(); }

    void everyVocabularyControlHasOne_data()
    {
        QTest::addColumn<QString>("element");
        for (const Vocabulary::Element& e : Vocabulary::Elements())
            if (e.control) QTest::newRow(e.name) << QString::fromLatin1(e.name);
    }
    void everyVocabularyControlHasOne()
    {
        QFETCH(QString, element);
        int found = 0;
        for (const ControlDescriptor& d : ControlDescriptors()) {
            if (d.element != element) continue;
            ++found;
            QCOMPARE(d.vocabulary, Vocabulary::FindElement(element));
            const std::unique_ptr<ContentControl> control(d.create());
            QVERIFY(control);
        }
        QCOMPARE(found, 1);
    }

    void everyDescriptorIsAVocabularyControl_data()
    {
        QTest::addColumn<int>("index");
        const auto all = ControlDescriptors();
        for (int i = 0; i < int(all.size()); ++i)
            QTest::newRow(qPrintable(all[size_t(i)].element)) << i;
    }
    void everyDescriptorIsAVocabularyControl()
    {
        QFETCH(int, index);
        const ControlDescriptor& d = ControlDescriptors()[size_t(index)];
        QVERIFY2(d.vocabulary && d.vocabulary->control, qPrintable(d.element));
        for (const QString& skin : d.preloadedSkins)
            QVERIFY2(QFile::exists(QStringLiteral(":/qt/qml/Tavlo/Viewer/%1.qml").arg(skin)),
                     qPrintable(skin));
    }

    void tapNamesAreTheSkinsParts_data() { everyDescriptorIsAVocabularyControl_data(); }
    void tapNamesAreTheSkinsParts()
    {
        QFETCH(int, index);
        const ControlDescriptor& d = ControlDescriptors()[size_t(index)];
        const std::unique_ptr<ContentControl> control(d.create());
        const QString name =
            ContentViewBuilder::ShortClassName(QString::fromLatin1(control->metaObject()->className()));
        QFile skin(QStringLiteral(":/qt/qml/Tavlo/Viewer/%1Skin.qml").arg(name));
        if (!skin.open(QIODevice::ReadOnly)) QSKIP("the control draws with another control's skin");
        static const QRegularExpression part(QStringLiteral(R"re(objectName:\s*"((?:btn|chk|txt)\w+)")re"));
        QSet<QString> inSkin, listed;
        for (auto m = part.globalMatch(QString::fromUtf8(skin.readAll())); m.hasNext();)
            inSkin.insert(m.next().captured(1));
        for (const char* tap : d.vocabulary->taps)
            listed.insert(QString::fromLatin1(tap));
        // The desktop app puts its own skin on some controls (the web screen's browser buttons), so
        // the list may name more than the library's skin; it must not name less.
        for (const QString& tap : std::as_const(inSkin))
            QVERIFY2(listed.contains(tap), qPrintable(tap + QStringLiteral(" is not among the tap names")));
    }
};

QTEST_MAIN(ControlDescriptorsTest)
#include "tst_controldescriptors.moc"
