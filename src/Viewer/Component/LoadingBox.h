#pragma once
// LoadingBox: a modal pop-up with a looping loading animation, shown while a request is in flight.
// Its owner opens it with the pop-up layer and closes it with Close(); each request makes a new one.
#include "Core/SkinnableComponent.h"

#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class LoadingBox : public Tavlo::Core::SkinnableComponent
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(double contentScale READ contentScale NOTIFY contentScaleChanged FINAL)
    Q_PROPERTY(int closeFadeMs READ closeFadeMs CONSTANT FINAL)

public:
    explicit LoadingBox(QQuickItem* parent = nullptr);

    // Opens the box modal and centred over the application.
    void Open();
    // Takes the box off the pop-up layer, which releases it.
    void Close();
    bool IsOpen() const;
    double contentScale() const { return _ContentScale; }
    int closeFadeMs() const;

signals:
    void contentScaleChanged();

protected:
    QString getCurrentSkinState() const override;
    QStringList requiredSkinParts() const override { return {QStringLiteral("groupContent")}; }
    void onCreationComplete() override;

private:
    double _ContentScale = 1;
    bool _Closed = false;
};

} // namespace Tavlo::Viewer
