#pragma once
// GalleryItemModel: a gallery's pictures as a list model for its strip, which makes pages only near
// the view: each row's item ({imageSource, reloadOnClick, isTrustedAccess}, the strip's modelData)
// is made when the strip asks for it, so memory follows what is on screen, not the gallery's length.
#include <QAbstractListModel>
#include <QVariantMap>
#include <vector>

namespace Tavlo::Viewer {

class GalleryItemModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Item
    {
        QString imageSource;
        bool isTrustedAccess = false;
    };

    using QAbstractListModel::QAbstractListModel;

    // Replaces every row.
    void SetItems(std::vector<Item> items, bool reloadOnClick);
    const std::vector<Item>& Items() const { return _Items; }
    bool ReloadOnClick() const { return _ReloadOnClick; }
    QVariantMap ItemAt(qsizetype row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Item> _Items;
    bool _ReloadOnClick = false;
};

} // namespace Tavlo::Viewer
