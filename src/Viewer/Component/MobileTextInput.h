#pragma once
// MobileTextInput: the one-line text input of the forms in the mobile look: a caption above, the
// field, and an error text below it (empty: no error). The skin ("MobileTextInputSkin", or the skin
// the application names for "TextInput") edits through the part `textDisplay` and hands each edit
// back through `text`; the return key raises `accepted` and Tab `nextRequested`, which forms (FormFlow) use
// to move from field to field.
#include "Core/SkinnableComponent.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class MobileTextInput : public Tavlo::Core::SkinnableComponent
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged FINAL)
    Q_PROPERTY(QString errorString READ errorString WRITE setErrorString NOTIFY errorStringChanged FINAL)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged FINAL)
    // Qt.ImhEmailCharactersOnly, Qt.ImhDigitsOnly, ...: which keyboard the device offers.
    Q_PROPERTY(int inputMethodHints READ inputMethodHints WRITE setInputMethodHints NOTIFY
                   inputMethodHintsChanged FINAL)
    // Dots instead of the characters (a PIN, a password).
    Q_PROPERTY(bool secret READ secret WRITE setSecret NOTIFY secretChanged FINAL)
    // The caption's colour: dark by default, for a form on a light card.
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY labelColorChanged FINAL)
    Q_PROPERTY(int maximumLength READ maximumLength WRITE setMaximumLength NOTIFY maximumLengthChanged FINAL)
    // What the keyboard's action key says (Qt::EnterKeyNext, Qt::EnterKeySend, ...); forms set it.
    Q_PROPERTY(int enterKeyType READ enterKeyType WRITE setEnterKeyType NOTIFY enterKeyTypeChanged FINAL)
    // The field has the keyboard focus (the skin tells).
    Q_PROPERTY(bool inputFocus READ inputFocus WRITE setInputFocus NOTIFY inputFocusChanged FINAL)

public:
    static inline const QString StyleSelector = QStringLiteral("TextInput");

    explicit MobileTextInput(QQuickItem* parent = nullptr);

    QString text() const { return _Text; }
    void setText(const QString& text);
    QString label() const { return _Label; }
    void setLabel(const QString& label);
    QString errorString() const { return _ErrorString; }
    void setErrorString(const QString& error);
    QString placeholder() const { return _Placeholder; }
    void setPlaceholder(const QString& text);
    int inputMethodHints() const { return _InputMethodHints; }
    void setInputMethodHints(int hints);
    bool secret() const { return _Secret; }
    void setSecret(bool on);
    QColor labelColor() const { return _LabelColor; }
    void setLabelColor(const QColor& color);
    int maximumLength() const { return _MaximumLength; }
    void setMaximumLength(int length);
    int enterKeyType() const { return _EnterKeyType; }
    void setEnterKeyType(int type);
    bool inputFocus() const { return _InputFocus; }
    void setInputFocus(bool on);

    // Puts the keyboard focus into the field.
    Q_INVOKABLE void focusInput();
    // The skin's return key.
    Q_INVOKABLE void accept() { emit accepted(); }
    // The skin's Tab (forward) and Shift+Tab.
    Q_INVOKABLE void moveFocus(bool forward) { emit nextRequested(forward); }

signals:
    void textChanged();
    void labelChanged();
    void errorStringChanged();
    void placeholderChanged();
    void inputMethodHintsChanged();
    void secretChanged();
    void maximumLengthChanged();
    void labelColorChanged();
    void accepted();
    void nextRequested(bool forward);
    void enterKeyTypeChanged();
    void inputFocusChanged();

protected:
    QString skinClassName() const override;
    QString getCurrentSkinState() const override;
    QStringList requiredSkinParts() const override { return {QStringLiteral("textDisplay")}; }

private:
    QString _Text;
    QString _Label;
    QString _ErrorString;
    QString _Placeholder;
    int _InputMethodHints = 0;
    bool _Secret = false;
    int _MaximumLength = 1000;
    int _EnterKeyType = Qt::EnterKeyDefault;
    bool _InputFocus = false;
    QColor _LabelColor{0x3a, 0x45, 0x50};
};

} // namespace Tavlo::Viewer
