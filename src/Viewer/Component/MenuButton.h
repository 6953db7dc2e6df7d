#pragma once
// MenuButton: the push button inside a menu entry: icon, label, info and a next-arrow on a
// gradient face. A tap calls menuButtonClick only while navigation is enabled; otherwise the
// button still shows its pressed look and nothing happens.
#include "MessageBoxButton.h"

#include <QtQml/qqmlregistration.h>
#include <functional>

namespace Tavlo::Viewer {

class MenuButton : public Tavlo::Viewer::MessageBoxButton
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(QString info READ info WRITE setInfo NOTIFY infoChanged FINAL)
    // An image reference in its text form; the address below wins when it is not empty.
    Q_PROPERTY(QString iconData READ iconData WRITE setIconData NOTIFY iconDataChanged FINAL)
    Q_PROPERTY(QString iconURL READ iconURL WRITE setIconURL NOTIFY iconURLChanged FINAL)
    Q_PROPERTY(bool isNavigationEnabled READ isNavigationEnabled WRITE setNavigationEnabled NOTIFY
                   isNavigationEnabledChanged FINAL)
    Q_PROPERTY(bool hasIcon READ hasIcon NOTIFY iconDataChanged FINAL)

public:
    explicit MenuButton(QQuickItem* parent = nullptr);

    QString text() const { return _Text; }
    void setText(const QString& text);
    QString info() const { return _Info; }
    void setInfo(const QString& info);
    QString iconData() const { return _IconData; }
    void setIconData(const QString& reference);
    QString iconURL() const { return _IconURL; }
    void setIconURL(const QString& url);
    bool isNavigationEnabled() const { return _IsNavigationEnabled; }
    void setNavigationEnabled(bool on);
    bool hasIcon() const;

    void SetMenuButtonClick(std::function<void()> click) { _MenuButtonClick = std::move(click); }

signals:
    void textChanged();
    void infoChanged();
    void iconDataChanged();
    void iconURLChanged();
    void isNavigationEnabledChanged();

private:
    void OnClicked();

    QString _Text;
    QString _Info;
    QString _IconData;
    QString _IconURL;
    bool _IsNavigationEnabled = true;
    std::function<void()> _MenuButtonClick;
};

} // namespace Tavlo::Viewer
