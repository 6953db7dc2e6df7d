#pragma once
// ErrorStartupScreen: replaces the splash screen when start-up fails. Shows the start-up image, a
// message and Retry/Exit (connection failure) or Update (old version); on iOS no Exit.
#include "Core/SkinnableComponent.h"

#include <QColor>
#include <QKeyEvent>
#include <QUrl>

namespace Tavlo::App {

class ErrorStartupScreen : public Core::SkinnableComponent
{
    Q_OBJECT
    Q_PROPERTY(QUrl startupImage READ startupImage WRITE setStartupImage NOTIFY startupImageChanged FINAL)
    Q_PROPERTY(quint32 backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY
                   backgroundColorChanged FINAL)
    Q_PROPERTY(QColor backgroundQColor READ backgroundQColor NOTIFY backgroundColorChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY skinStateChanged FINAL)
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT FINAL)
    Q_PROPERTY(QString exitLabel READ exitLabel CONSTANT FINAL)
    Q_PROPERTY(QString updateLabel READ updateLabel CONSTANT FINAL)

public:
    static inline const QString RETRY_CONNECTION = QStringLiteral("retryConnection");
    static inline const QString NAVIGATE_TO_STORE = QStringLiteral("navigateToStore");
    static inline const QString EXIT_APP = QStringLiteral("exitApp");

    explicit ErrorStartupScreen(const QString& errorCode, QQuickItem* parent = nullptr);

    void setErrorCode(const QString& code);
    QString ErrorCode() const { return _ErrorCode; }

    QUrl startupImage() const { return _StartupImage; }
    void setStartupImage(const QUrl& image);
    quint32 backgroundColor() const { return _BackgroundColor; }
    void setBackgroundColor(quint32 color);
    QColor backgroundQColor() const { return QColor::fromRgb(_BackgroundColor); }
    // The message of the current form, read directly from the string table (no text when missing).
    QString message() const;
    QString retryLabel() const;
    QString exitLabel() const;
    QString updateLabel() const;

    Q_INVOKABLE void onRetryClick() { emit retryConnection(); }
    Q_INVOKABLE void onUpdateClick() { emit navigateToStore(); }
    Q_INVOKABLE void onExitAppClick() { emit exitApp(); }

signals:
    void retryConnection();
    void navigateToStore();
    void exitApp();
    void startupImageChanged();
    void backgroundColorChanged();

protected:
    // Modal: keys end here (pointer input ends at the ground beneath the skin).
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
    void keyReleaseEvent(QKeyEvent* e) override { e->accept(); }
    // "oldVersion" for the code "OldVersion", else "connectionFail"; "_iphone" appended on iOS.
    QString getCurrentSkinState() const override;

private:
    QString _ErrorCode;
    QUrl _StartupImage;
    quint32 _BackgroundColor = 0xFFFFFF;
};

} // namespace Tavlo::App
