#pragma once
// MessageBox: a modal pop-up with a message and either an OK button or a Yes/No pair. Made for one
// message: Show opens it over the application, the first button press raises its event and closes
// it (the event comes first, so a listener still finds the box open). With the focus it answers keys:
// the back key (Escape) presses No or the only button, Return presses Yes or the only button. The pop-up
// layer owns an open box and releases it once closed; callers keep no reference.
#include "Core/SkinnableComponent.h"

#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class MessageBox : public Tavlo::Core::SkinnableComponent
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString message READ message NOTIFY messageChanged FINAL)
    Q_PROPERTY(QString buttons READ buttons NOTIFY messageChanged FINAL)
    Q_PROPERTY(double contentScale READ contentScale NOTIFY contentScaleChanged FINAL)
    Q_PROPERTY(int closeFadeMs READ closeFadeMs CONSTANT FINAL)
    Q_PROPERTY(int openFadeMs READ openFadeMs CONSTANT FINAL)
    Q_PROPERTY(QString okLabel READ okLabel CONSTANT FINAL)
    Q_PROPERTY(QString yesLabel READ yesLabel CONSTANT FINAL)
    Q_PROPERTY(QString noLabel READ noLabel CONSTANT FINAL)

public:
    // The button sets, also the names of the skin states that show them.
    static inline const QString BUTTON_OK = QStringLiteral("Ok");
    static inline const QString BUTTON_YESNO = QStringLiteral("YesNo");
    // Event types.
    static inline const QString OK_CLICK = QStringLiteral("okClick");
    static inline const QString YES_CLICK = QStringLiteral("yesClick");
    static inline const QString NO_CLICK = QStringLiteral("noClick");

    // Takes 80 % of the application's width at this moment.
    explicit MessageBox(QQuickItem* parent = nullptr);

    // Opens the box modal and centred over the application; the answer comes as an event.
    void Show(const QString& message, const QString& buttons);

    QString message() const { return _Message; }
    QString buttons() const { return _Buttons; }
    double contentScale() const { return _ContentScale; }
    int closeFadeMs() const;
    int openFadeMs() const;
    QString okLabel() const;
    QString yesLabel() const;
    QString noLabel() const;
    bool IsClosed() const { return _Closed; }

    Q_INVOKABLE void onOk() { Close(OK_CLICK); }
    Q_INVOKABLE void onYes() { Close(YES_CLICK); }
    Q_INVOKABLE void onNo() { Close(NO_CLICK); }
    // The device's back key: the box's cancelling button (No, or the only button, OK).
    void BackKeyPressed();
    // Return: the default button (Yes, or OK).
    void DefaultKeyPressed();

signals:
    void okClick();
    void yesClick();
    void noClick();
    void messageChanged();
    void contentScaleChanged();

protected:
    // Raises the event of this type, then closes the box.
    void Close(const QString& eventType);
    QString getCurrentSkinState() const override;
    QStringList requiredSkinParts() const override { return {QStringLiteral("groupContent")}; }
    void onCreationComplete() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString _Message;
    QString _Buttons;
    double _ContentScale = 1;
    bool _Closed = false;
};

} // namespace Tavlo::Viewer
