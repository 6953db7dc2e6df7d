#pragma once
// FeedControl: the base of a control whose data the service fills in from an outside source (the
// weather, a news feed). When the service could not fill it, the control says so with a short
// text and offers to ask for the content again; its screen is then never cached, so the next
// visit asks again too.
#include "Viewer/Component/ContentControl.h"

namespace Tavlo::Viewer {

class FeedControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool isUnavailable READ isUnavailable NOTIFY unavailableChanged FINAL)
    // The text that says the data is missing, and the retry button's label.
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY unavailableChanged FINAL)
    Q_PROPERTY(QString retryText READ retryText NOTIFY unavailableChanged FINAL)

public:
    static inline const QString RETRY_KEY = QStringLiteral("Dialog_Retry");

    explicit FeedControl(QQuickItem* parent = nullptr);

    bool isUnavailable() const { return !_UnavailableText.isEmpty(); }
    QString unavailableText() const { return _UnavailableText; }
    QString retryText() const { return _RetryText; }
    // The retry button: the content is asked for again.
    Q_INVOKABLE void Retry();

signals:
    void unavailableChanged();

protected:
    // Called from InitializeControl when the service sent no data: the text of key (its built-in
    // text when the table has none) is shown, and the screen is not cached.
    void SetUnavailable(const QString& key);

private:
    QString _UnavailableText;
    QString _RetryText;
};

} // namespace Tavlo::Viewer
