#pragma once
// TextControl: a "Text" element, shown as a heading, a body (plain, HTML or layout markup), both,
// or a web link when the element has neither heading nor body.
#include "Viewer/Component/ContentControl.h"

namespace Tavlo::Viewer {

class TextControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString header READ header NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString text READ text NOTIFY textChanged FINAL)
    Q_PROPERTY(QString link READ link NOTIFY linkChanged FINAL)
    Q_PROPERTY(bool isTLF READ isTLF NOTIFY isTLFChanged FINAL)
    Q_PROPERTY(bool isHTML READ isHTML NOTIFY isHTMLChanged FINAL)

public:
    explicit TextControl(QQuickItem* parent = nullptr);

    QString header() const { return _Header; }
    QString text() const { return _Text; }
    QString link() const { return _Link; }
    bool isTLF() const { return _IsTLF; }
    bool isHTML() const { return _IsHTML; }
    // Replaces the body.
    void SetText(const QString& text);

signals:
    void headerChanged();
    void textChanged();
    void linkChanged();
    void isTLFChanged();
    void isHTMLChanged();

protected:
    void InitializeControl() override;
    QString getCurrentSkinState() const override;

private:
    template <typename T> void Assign(T& field, const T& value, void (TextControl::*changed)());

    QString _Header;
    QString _Text;
    QString _Link;
    bool _IsTLF = false;
    bool _IsHTML = false;
};

} // namespace Tavlo::Viewer
