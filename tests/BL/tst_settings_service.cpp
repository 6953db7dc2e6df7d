// The managers' requests travel through the controller to a loopback service, and each answer
// reaches the manager that asked for it.
#include "BL/AppSettingManager.h"
#include "BL/AppStringTableManager.h"
#include "BL/Controller.h"
#include "SoapTestServer.h"
#include "Util/GlobalSettings.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Tavlo;
using BL::AppSettingManager;
using BL::AppStringTableManager;
using BL::Controller;

// Each test gets a loopback server of its own and freshly reset singletons, so request numbering
// starts again at 1 and the RequestIds written into the canned answers match.
class TestSettingsService : public QObject
{
    Q_OBJECT

    TestSupport::SoapTestServer* _Server = nullptr;

    // Sends the current batch and waits for its answer to be handled.
    bool SendAndWait()
    {
        // The spy is attached before the batch goes out. wait() runs the event loop and returns
        // false if no transferComplete comes within 10 seconds, so callers wrap the result in
        // QVERIFY.
        QSignalSpy complete(&Controller::Instance(), &Controller::transferComplete);
        Controller::Instance().SendRequests();
        return complete.wait(10000);
    }

private slots:
    void init()
    {
        // The server has to exist before its address can be put into the global settings, which
        // the next lines do for each test.
        _Server = new TestSupport::SoapTestServer(this);
        Util::GlobalSettings::ServiceWSDL = _Server->WsdlUrl();
        Util::GlobalSettings::ServiceRequestTimeout = 10;
        Controller::ResetForTest();
        AppSettingManager::Reset();
        AppStringTableManager::ResetForTest();
    }

    void cleanup()
    {
        // The controller is reset while the server it was talking to still exists. The explicit
        // delete is needed because the server's parent, the test object, outlives the single test.
        Controller::ResetForTest();
        delete _Server;
    }

    void answersReachTheirManagers()
    {
        // The order of the two calls below fixes the ids: the settings request becomes RequestId 1
        // and the string table request RequestId 2.
        Controller::Instance().InitializeRequest();
        AppSettingManager::Instance().AddAppSettingsRequest(245);
        AppStringTableManager::Instance().AddStringTableRequest(245);
        // Answers in another order than the requests: routing is by RequestId.
        _Server->EnqueueResult(
            "<Data><StringTableResponse RequestId=\"2\"><String key=\"Dialog_Yes\" value=\"Yes\"/>"
            "</StringTableResponse><SettingsResponse RequestId=\"1\">"
            "<Setting key=\"ViewBGColor\" value=\"0x010203\"/></SettingsResponse></Data>");
        QSignalSpy applied(&AppSettingManager::Instance(), &AppSettingManager::loadAppSettingComplete);
        QVERIFY(SendAndWait());
        QCOMPARE(applied.count(), 1);
        QCOMPARE(AppSettingManager::Instance().viewBGColor(), 0x010203u);
        QCOMPARE(AppStringTableManager::Instance().GetString(QStringLiteral("Dialog_Yes")),
                 QStringLiteral("Yes"));
    }

    void postBringsSettingsBack()
    {
        AppSettingManager& manager = AppSettingManager::Instance();
        // The post takes RequestId 1 and the settings request that follows it in the same batch
        // takes 2, so the canned answer is addressed to 2.
        manager.SetSetting(QStringLiteral("FontFamily"), QStringLiteral("Verdana"));
        _Server->EnqueueResult(
            "<Data><SettingsResponse RequestId=\"2\"><Setting key=\"FontFamily\" value=\"Verdana\"/>"
            "</SettingsResponse></Data>");
        // SendAndWait is not used here because SendAppSettingsPostRequest sends the batch itself.
        QSignalSpy complete(&Controller::Instance(), &Controller::transferComplete);
        manager.SendAppSettingsPostRequest(245);
        QVERIFY(complete.wait(10000));
        QCOMPARE(_Server->ReceivedBatches(),
                 QStringList{"<Data><AppSettingsPostRequest AppId=\"245\" RequestId=\"1\">"
                             "<Setting key=\"FontFamily\" value=\"Verdana\"/></AppSettingsPostRequest>"
                             "<AppSettingsRequest AppId=\"245\" RequestId=\"2\"/></Data>"});
        QCOMPARE(manager.fontFamily(), QStringLiteral("Verdana"));
    }

    void answerAfterResetIsDropped()
    {
        Controller::Instance().InitializeRequest();
        AppSettingManager::Instance().AddAppSettingsRequest(245);
        _Server->EnqueueResult(
            "<Data><SettingsResponse RequestId=\"1\"><Setting key=\"ViewBGColor\" value=\"0x1\"/>"
            "</SettingsResponse></Data>");
        AppSettingManager::Reset(); // the manager that asked is gone before the answer comes
        // The transfer still completes although nobody is left to take the answer.
        QVERIFY(SendAndWait());
        // Instance() now yields the state after the reset, which must not have picked up the late
        // answer.
        QVERIFY(!AppSettingManager::Instance().HasSettings());
    }
};

QTEST_GUILESS_MAIN(TestSettingsService)
#include "tst_settings_service.moc"
