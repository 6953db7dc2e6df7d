#pragma once
// Shared pieces of the viewer tests: a control that records its hooks, a handler that records
// calls, and a QML engine whose skins can be replaced by an empty one.
#include "BL/AppSettingManager.h"
#include "BL/AppStringTableManager.h"
#include "Core/SkinnableComponent.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "Util/Xml.h"
#include "Viewer/Component/ContentControl.h"
#include "Viewer/Component/FeedControl.h"
#include "Viewer/Component/MessageBoxButton.h"
#include "Viewer/Interface/IContentEventHandler.h"
#include "Viewer/ViewerLibrary.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QQmlEngine>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <stdexcept>

// The text the app shows for a key: the client's, else its built-in one.
inline QString BuiltInText(const QString& key)
{
    return Tavlo::BL::AppStringTableManager::Instance().ReadNonBlank(key);
}

namespace ViewerTest {

using Tavlo::Util::XmlElement;
using Tavlo::Viewer::ContentControl;
using Tavlo::Viewer::IContentEventHandler;

inline XmlElement Xml(const char* text)
{
    QString error;
    XmlElement element = XmlElement::Parse(QByteArray(text), &error);
    if (element.IsNull()) qFatal("bad test XML: %s", qPrintable(error));
    return element;
}

// A fresh settings manager with this answer applied, handed to the skins.
inline void ApplyFreshSettings(const QList<std::pair<QString, QString>>& settings)
{
    Tavlo::BL::AppSettingManager::Reset();
    auto response = std::make_shared<Tavlo::ServiceAccess::SettingsResponse>();
    for (const auto& [key, value] : settings)
        response->AddSetting(key, value);
    Tavlo::BL::AppSettingManager::Instance().HandleResponse(response);
    Tavlo::Viewer::InitializeViewerLibrary();
}

// Records every hook with the name of the element it was built from.
class RecordingControl : public ContentControl
{
    Q_OBJECT
public:
    inline static QStringList Log; // "Unload:Text", ...
    std::function<void(RecordingControl*)> onInitialize;
    std::function<void()> onCustomBack;
    int historySteps = 0; // back key presses the control takes for itself, as a web page does

    QString Tag() const { return ContentElement().IsNull() ? QStringLiteral("-") : ContentElement().Name(); }
    void CustomBackButtonHandler() override
    {
        Log << QStringLiteral("Back:") + Tag();
        if (onCustomBack) onCustomBack();
    }
    bool BackKeyPressed() override
    {
        if (historySteps <= 0) return false;
        --historySteps;
        Log << QStringLiteral("BackKey:") + Tag();
        return true;
    }
    void OrientationChange() override { Log << QStringLiteral("Orientation:") + Tag(); }
    void ResumeControl() override { Log << QStringLiteral("Resume:") + Tag(); }
    void UnloadControl() override { Log << QStringLiteral("Unload:") + Tag(); }
    void DisposeControl() override { Log << QStringLiteral("Dispose:") + Tag(); }

protected:
    void InitializeControl() override
    {
        if (onInitialize) onInitialize(this);
    }
};

// A factory for a RecordingControl with some flags set in its "constructor".
inline std::function<ContentControl*()> Recording(std::function<void(RecordingControl*)> setup = {},
                                                  std::function<void(RecordingControl*)> init = {})
{
    return [setup, init] {
        auto* control = new RecordingControl;
        if (setup) setup(control);
        control->onInitialize = init;
        return control;
    };
}

struct RecordingHandler : IContentEventHandler
{
    QList<double> selected;
    QList<QStringList> selectedKeys;
    QList<XmlElement> subContents;
    QList<XmlElement> data;

    void ContentSelected(double contentId, const QStringList& keys = {}) override
    {
        selected << contentId;
        selectedKeys << keys;
    }
    void SubContentSelected(const XmlElement& sub) override { subContents << sub; }
    void DataSubmitted(const XmlElement& d, std::function<void(bool)> = {}) override { data << d; }
};

// A loopback picture server that counts the requests it answers. Every answer is a PNG made by
// `picture` for that request (counted from 1) and may be kept by the client for an hour.
class PictureServer : public QTcpServer
{
public:
    int requests = 0;
    std::function<QImage(int request)> picture;
    explicit PictureServer(std::function<QImage(int)> make) : picture(std::move(make))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    ++requests;
                    QByteArray png;
                    QBuffer buffer(&png);
                    buffer.open(QIODevice::WriteOnly);
                    picture(requests).save(&buffer, "PNG");
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: public, "
                                  "max-age=3600\r\nContent-Length: " +
                                  QByteArray::number(png.size()) + "\r\n\r\n" + png);
                    socket->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
};
// Puts a control that has read its element into the window with its skin, at the given width;
// nullptr when the skin does not come.
template <typename T> T* ShowIn(QQuickItem* parent, T* control, double width = 480)
{
    control->setWidth(width);
    control->setParentItem(parent);
    control->setParent(parent);
    if (!QTest::qWaitFor([control] { return control->isCreationComplete(); }, 2000)) return nullptr;
    return control;
}

// Made for content `contentId` from xml and shown with its real skin: a control whose service
// data may be missing. When it is, the control shows `text` with a retry that asks for the content
// again, and its screen may not be cached; otherwise none of that. Returns the control.
template <typename T>
T* ShowFeed(QQuickItem* parent, const QString& xml, bool unavailable, const QString& text,
            double contentId = 70)
{
    static RecordingHandler handler; // outlives the control
    handler = {};
    auto* control = new T;
    control->SetCurrentContentId(contentId);
    control->InitializeContentControl(XmlElement::Parse(xml), &handler);
    if (!ShowIn(parent, control)) return nullptr;
    QQuickItem* panel = control->skinPart(QStringLiteral("unavailablePanel"));
    auto* retry =
        panel ? panel->findChild<Tavlo::Viewer::MessageBoxButton*>(QStringLiteral("btnRetry")) : nullptr;
    const bool panelRight = retry && panel->isVisible() == unavailable && retry->isVisible() == unavailable;
    if (control->isUnavailable() != unavailable || control->AllowViewChaching() == unavailable || !panelRight)
        return nullptr;
    if (!unavailable) return control;
    emit retry->clicked();
    const bool right = control->unavailableText() == text &&
                       retry->label() == BuiltInText(Tavlo::Viewer::FeedControl::RETRY_KEY) &&
                       handler.selected == QList<double>{contentId};
    return right ? control : nullptr;
}

// One engine for the test process; skins named in EmptySkins get an empty Item.
class QmlFixture
{
public:
    QmlFixture()
    {
        Tavlo::Viewer::InitializeViewerLibrary();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        Tavlo::Core::SkinnableComponent::SetDefaultEngine(&engine);
        QFile file(dir.filePath(QStringLiteral("EmptySkin.qml")));
        if (file.open(QIODevice::WriteOnly)) file.write("import QtQuick\nItem {}\n");
    }
    ~QmlFixture() { Tavlo::Core::SkinnableComponent::SetDefaultEngine(nullptr); }

    void UseEmptySkin(const QString& skinClassName)
    {
        Tavlo::Core::SkinnableComponent::SetSkinOverride(
            skinClassName, QUrl::fromLocalFile(dir.filePath(QStringLiteral("EmptySkin.qml"))));
    }
    // A skin of the test's own, e.g. one that has only the parts the behaviour needs.
    void UseSkin(const QString& skinClassName, const char* qml)
    {
        const QString path = dir.filePath(skinClassName + QStringLiteral(".qml"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(qml);
        Tavlo::Core::SkinnableComponent::SetSkinOverride(skinClassName, QUrl::fromLocalFile(path));
    }

    QQmlEngine engine;
    QTemporaryDir dir;
};

} // namespace ViewerTest
