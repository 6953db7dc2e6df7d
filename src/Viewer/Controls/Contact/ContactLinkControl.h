#pragma once
// ContactLinkControl: what the phone and e-mail controls share: one value taken from the element's
// text as written (or set by the contact block that embeds the control), its font size and padding,
// and a tap that opens the value's address outside the app.
#include "Viewer/Component/ContentControl.h"

namespace Tavlo::Viewer {

class ContactLinkControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    // The value for the skin (phoneNumber or emailAddress in the subclasses).
    Q_PROPERTY(QString value READ Value NOTIFY valueChanged FINAL)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY layoutChanged FINAL)
    Q_PROPERTY(double paddingBottom READ paddingBottom WRITE setPaddingBottom NOTIFY layoutChanged FINAL)
    Q_PROPERTY(double paddingTop READ paddingTop WRITE setPaddingTop NOTIFY layoutChanged FINAL)
    // The caption beside the value, from the string table; empty (and not shown) when it has none.
    Q_PROPERTY(QString caption READ caption CONSTANT FINAL)

public:
    using ContentControl::ContentControl;

    QString Value() const { return _Value; }
    void SetValue(const QString& value);
    double fontSize() const { return _FontSize; }
    void setFontSize(double size);
    double paddingBottom() const { return _PaddingBottom; }
    void setPaddingBottom(double padding);
    double paddingTop() const { return _PaddingTop; }
    void setPaddingTop(double padding);
    QString caption() const { return Caption(CaptionKey()); }
    // A caption of the contact controls: the table's text, or none (no "[key]" marker).
    static QString Caption(const QString& key);

    // The value (skin part labelLink) was tapped; nothing happens without a value.
    Q_INVOKABLE void HandleLabelLinkClick();

signals:
    void valueChanged();
    void layoutChanged();

protected:
    void InitializeControl() override { SetValue(OwnText(ContentElement())); }
    // The address that a tap opens for the value, built from its parts.
    virtual QUrl AddressFor(const QString& value) const = 0;
    virtual QString CaptionKey() const = 0;

private:
    QString _Value;
    double _FontSize = 22;
    double _PaddingBottom = 0;
    double _PaddingTop = 0;
};

} // namespace Tavlo::Viewer
