#pragma once
// TextComponent: a body of text, shown plainly or as formatted text made from HTML or from layout
// markup. The conversion runs once, at creation complete; later changes show as plain text or keep
// the earlier formatted text.
#include "Core/SkinnableComponent.h"
#include "Viewer/Interface/IContentEventHandler.h"

#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class TextComponent : public Tavlo::Core::SkinnableComponent
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE SetText NOTIFY textChanged FINAL)
    Q_PROPERTY(QString richText READ richText NOTIFY richTextChanged FINAL)
    Q_PROPERTY(bool isTLF READ IsTLF WRITE SetIsTLF NOTIFY formatChanged FINAL)
    Q_PROPERTY(bool isHTML READ IsHTML WRITE SetIsHTML NOTIFY formatChanged FINAL)
    // Skins hand on the control's handler, through which links in the text open in the app.
    Q_PROPERTY(
        QObject* contentEventHandler READ contentEventHandlerObject WRITE setContentEventHandlerObject FINAL)

public:
    explicit TextComponent(QQuickItem* parent = nullptr);
    // The skin goes first, while its bindings can still read this object.
    ~TextComponent() override { delete skin(); }

    QString text() const { return _Text; }
    QString Text() const { return _Text; }
    void SetText(const QString& text);
    // Null until converted.
    QString richText() const { return _RichText; }
    bool IsTLF() const { return _IsTLF; }
    void SetIsTLF(bool on);
    bool IsHTML() const { return _IsHTML; }
    void SetIsHTML(bool on);
    void SetContentEventHandler(IContentEventHandler* handler) { _ContentEventHandler = handler; }
    QObject* contentEventHandlerObject() const { return dynamic_cast<QObject*>(_ContentEventHandler); }
    void setContentEventHandlerObject(QObject* handler);

    // A link in the formatted text was tapped: it opens as a web link does.
    Q_INVOKABLE void OpenLink(const QString& link);

signals:
    void textChanged();
    void richTextChanged();
    void formatChanged();

protected:
    QString getCurrentSkinState() const override;
    void onCreationComplete() override;

private:
    QString _Text;
    QString _RichText;
    bool _IsTLF = false;
    bool _IsHTML = false;
    IContentEventHandler* _ContentEventHandler = nullptr;
};

} // namespace Tavlo::Viewer
