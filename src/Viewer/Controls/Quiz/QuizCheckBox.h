#pragma once
// QuizCheckBox: one answer box of the quiz: a box and the answer text beside it. It only shows
// whether it is ticked; the quiz control owns that state and flips it on a tap.
#include "Viewer/Component/MessageBoxButton.h"

#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class QuizCheckBox : public Tavlo::Viewer::MessageBoxButton
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged FINAL)

public:
    explicit QuizCheckBox(QQuickItem* parent = nullptr) : MessageBoxButton(parent) {}

    bool selected() const { return _Selected; }
    void setSelected(bool on);

signals:
    void selectedChanged();

protected:
    // "up", "over", "down", "disabled", each with "AndSelected" behind it while ticked.
    QString getCurrentSkinState() const override;

private:
    bool _Selected = false;
};

} // namespace Tavlo::Viewer
