#pragma once
// CouponDetailControl ("CouponDetail"): the line saying how long a coupon is valid, from the dates
// "from" and "to" (the first YYYY-MM-DD in each) in the client's date pattern.
#include "Viewer/Component/ContentControl.h"

#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class CouponDetailControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    Q_PROPERTY(QString text READ text NOTIFY textChanged FINAL)

public:
    static inline const QString FROM_KEY = QStringLiteral("Label_Coupon_ValidFrom");

    explicit CouponDetailControl(QQuickItem* parent = nullptr) : ContentControl(parent) {}

    QString text() const { return _Text; }

signals:
    void textChanged();

protected:
    void InitializeControl() override;

private:
    QString _Text;
};

} // namespace Tavlo::Viewer
